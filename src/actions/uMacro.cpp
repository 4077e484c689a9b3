#include "uMacro.h"

#include <memory>

namespace dd {

namespace {

struct MacroState {
    std::unique_ptr<QStringList> lines;
    TMacroLineSink sink;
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

void StartMacroLines(TMacroLineSink sink)
{
    state().lines = std::make_unique<QStringList>();
    state().sink = std::move(sink);
}

QStringList StopMacroLines()
{
    QStringList lines;
    if (state().lines)
        lines = std::move(*state().lines);
    state().lines.reset();
    state().sink = nullptr;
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
    // Marked first: what the sink does is not recorded.
    s.applying = true;
    m_recording = true;
    if (writeLine) {
        s.lines->append(line);
        if (s.sink) {
            TMacroLineSink sink = s.sink; // the sink may stop the recording
            sink(line);
        }
    }
}

TMacroRecord::~TMacroRecord()
{
    // Cleared also when the apply cycle ended with an error: otherwise every
    // later change of the recording would be taken for a consequence.
    if (m_recording)
        state().applying = false;
}

} // namespace dd
