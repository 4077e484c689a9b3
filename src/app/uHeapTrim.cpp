#include "uHeapTrim.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace dd {

namespace {

// Two cores' worth: the threads allocate through their own caches first,
// so a shared arena is rarely contended.
constexpr int kArenas = 2;

} // namespace

void LimitMallocArenas()
{
#if defined(__GLIBC__)
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max")))
        return;
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void ReturnFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace dd
