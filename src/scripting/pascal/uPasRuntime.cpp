#include "uPasRuntime.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define DD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DD_ASAN 1
#endif
#endif

#ifdef DD_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace dd::pascal {

size_t MemoryInUse()
{
#ifdef DD_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // The resident size: a few microseconds to read, where malloc's own
    // statistics walk every free chunk (milliseconds on a fragmented heap).
    // Memory freed and taken again does not count twice.
    static const long pageSize = sysconf(_SC_PAGESIZE);
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return 0;
    text[n] = 0;
    unsigned long size = 0, resident = 0;
    if (std::sscanf(text, "%lu %lu", &size, &resident) != 2)
        return 0;
    return size_t(resident) * size_t(pageSize);
#endif
}

void TRunMeter::Start(int64_t timeLimitMs, size_t memoryLimit)
{
    const TClock::time_point now = TClock::now();
    m_timed = timeLimitMs > 0;
    if (m_timed)
        m_deadline = now + std::chrono::milliseconds(timeLimitMs);
    m_memoryLimit = memoryLimit;
    m_base = memoryLimit != 0 ? MemoryInUse() : 0;
    m_used = m_pending = 0;
    m_lastMeasure = now;
    m_ticks = m_timed || memoryLimit != 0 ? kTickPeriod : kNoTicks;
}

void TRunMeter::Measure(TClock::time_point now)
{
    const size_t inUse = MemoryInUse();
    m_used = inUse > m_base ? inUse - m_base : 0;
    m_pending = 0;
    m_lastMeasure = now;
}

void TRunMeter::Check()
{
    m_ticks = kTickPeriod;
    const TClock::time_point now = TClock::now();
    if (m_timed && now >= m_deadline)
        throw TScriptLimitError("Time limit exceeded");
    if (m_memoryLimit != 0 && now - m_lastMeasure >= std::chrono::milliseconds(1)) {
        Measure(now);
        if (m_used > m_memoryLimit)
            throw TScriptLimitError("Memory limit exceeded");
    }
}

void TRunMeter::ReserveSlow(size_t bytes)
{
    // Reservations since the last measure are counted as if all were still
    // held; the heap is read again only when that estimate passes the limit.
    m_pending = bytes > SIZE_MAX - m_pending ? SIZE_MAX : m_pending + bytes;
    if (m_used <= m_memoryLimit && m_pending <= m_memoryLimit - m_used)
        return;
    Measure(TClock::now());
    if (m_used > m_memoryLimit || bytes > m_memoryLimit - m_used)
        throw TScriptLimitError("Memory limit exceeded");
    m_pending = bytes;
}

TValue *TValueStack::PushChunk(size_t count)
{
    size_t size = count > kChunkSize ? count : kChunkSize;
    if (m_chunks.empty()) {
        m_chunks.push_back({std::make_unique<TValue[]>(size), size, 0});
        m_chunk = 0;
    } else {
        // Move on to the next chunk; earlier frames stay where they are.
        // Chunks above the current one are unused, so a small one may be
        // replaced.
        m_chunks[m_chunk].used = m_top;
        size_t next = m_chunk + 1;
        if (next >= m_chunks.size())
            m_chunks.push_back({std::make_unique<TValue[]>(size), size, 0});
        else if (m_chunks[next].size < count)
            m_chunks[next] = {std::make_unique<TValue[]>(size), size, 0};
        m_chunk = next;
    }
    m_top = count;
    return &m_chunks[m_chunk].slots[0];
}

namespace {
// Empties a released slot so the next frame finds it clean and large strings
// or arrays are freed at once.
void ResetSlot(TValue &v)
{
    v.i = 0;
    if (v.s.capacity() > 64)
        TText().swap(v.s);
    else
        v.s.clear();
    v.box.reset();
}
} // namespace

void TValueStack::Release(TMark mark)
{
    while (m_chunk > mark.chunk) {
        for (size_t k = 0; k < m_top; ++k)
            ResetSlot(m_chunks[m_chunk].slots[k]);
        --m_chunk;
        m_top = m_chunks[m_chunk].used;
    }
    for (size_t k = mark.top; k < m_top; ++k)
        ResetSlot(m_chunks[m_chunk].slots[k]);
    m_top = mark.top;
}

void RunError(const std::string &text) { throw TScriptError(text); }

int64_t TExpr::EvalInt(TExec &ex)
{
    TValue v;
    Eval(ex, v);
    return v.i;
}

double TExpr::EvalReal(TExec &ex)
{
    TValue v;
    Eval(ex, v);
    return v.r;
}

TText TExpr::EvalStr(TExec &ex)
{
    TValue v;
    Eval(ex, v);
    return std::move(v.s);
}

void TExpr::Eval(TExec &ex, TValue &out)
{
    if (TValue *ref = Ref(ex)) {
        StoreValue(out, *ref, nullptr);
        return;
    }
    switch (type->kind) {
    case TKind::Real: out.r = EvalReal(ex); break;
    case TKind::String: case TKind::Set: out.s = EvalStr(ex); break;
    default: out.i = EvalInt(ex); break;
    }
}

} // namespace dd::pascal
