#include "uPasRuntime.h"

namespace dd::pascal {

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
        std::string().swap(v.s);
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

std::string TExpr::EvalStr(TExec &ex)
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
