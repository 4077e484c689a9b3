#pragma once
// The C library's heap kept lean for a long-running player:
//   - LimitMallocArenas: the many short-lived threads of each playing graph
//     (streaming, decoding) would each get an arena of their own, and free
//     memory left in one arena serves no other; a few shared arenas keep
//     the heap from growing file after file.  A limit the user set
//     (MALLOC_ARENA_MAX, GLIBC_TUNABLES) is left alone.
//   - ReturnFreeHeap: hands the free pages of every arena back to the
//     system, after a graph was torn down and the next one built.
// Both do nothing where the C library is not glibc.

namespace dd {

// Call first thing in main, before any thread starts.
void LimitMallocArenas();

// Any thread; takes a few milliseconds.
void ReturnFreeHeap();

} // namespace dd
