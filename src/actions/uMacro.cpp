#include "uMacro.h"

#include <memory>

namespace dd {

namespace {

struct MacroState {
    std::unique_ptr<QStringList> lines;
    bool applying = false;
};

MacroState &state()
{
    static MacroState s;
    return s;
}

} // namespace

QStringList *MacroLines()
{
    return state().lines.get();
}

void StartMacroLines()
{
    state().lines = std::make_unique<QStringList>();
}

QStringList StopMacroLines()
{
    QStringList lines;
    if (state().lines)
        lines = std::move(*state().lines);
    state().lines.reset();
    return lines;
}

bool MacroApplying()
{
    return state().applying;
}

void SetMacroApplying(bool applying)
{
    state().applying = applying;
}

TMacroRecord::TMacroRecord(const QString &line, bool writeLine)
{
    MacroState &s = state();
    if (!s.lines || s.applying)
        return;
    if (writeLine)
        s.lines->append(line);
    s.applying = true;
    m_recording = true;
}

TMacroRecord::~TMacroRecord()
{
    // Cleared also when the apply cycle ended with an error: otherwise every
    // later change of the recording would be taken for a consequence.
    if (m_recording)
        state().applying = false;
}

} // namespace dd
