#pragma once
// The macro recording state shared by every action of the process.  While a
// macro is recorded, MacroLines() holds the lines written so far; each line is
// the script call that replays one change made by the user or a script.
// MacroApplying() is true while the action that wrote the last line runs its
// apply cycle, so the changes it makes in consequence write no line.
// User-interface thread only.

#include <QString>
#include <QStringList>
#include <functional>

namespace dd {

// The lines being recorded; nullptr when no macro is being recorded.
QStringList *MacroLines();
// Told each line as it is recorded (the script page writes it into its
// editor at once).
using TMacroLineSink = std::function<void(const QString &line)>;

// Starts recording with no lines (an earlier recording is dropped, and its
// sink with it); `sink`, when given, is told every line recorded from now on.
void StartMacroLines(TMacroLineSink sink = {});
// Ends recording (the sink is dropped) and returns what was recorded.
QStringList StopMacroLines();

bool MacroApplying();
void SetMacroApplying(bool applying);

// Writes one macro line for the duration of an apply cycle: when a macro is
// being recorded and no other action is applying, appends `line` (unless
// `writeLine` is false) and marks the cycle as applying; the destructor clears
// the mark it set, also when the cycle ends with an error.
class TMacroRecord {
public:
    explicit TMacroRecord(const QString &line, bool writeLine = true);
    ~TMacroRecord();
    TMacroRecord(const TMacroRecord &) = delete;
    TMacroRecord &operator=(const TMacroRecord &) = delete;

    // True when this record set MacroApplying.
    bool Recording() const { return m_recording; }

private:
    bool m_recording = false;
};

} // namespace dd
