#pragma once
// The run log: one plain-text file that holds the lines of the current run
// only.  OpenLog empties the file and writes the opening lines, WriteLog
// appends one line and flushes it, CloseLog writes the closing lines.  The
// file is readable at any time and always holds every line written so far.
//
// A process-wide facility with one re-entrant lock; any thread may write.
// A line that cannot be written (missing folder, no access) stays pending and
// the next write tries again, so nothing is lost once the file becomes
// writable; the first failure of a run is reported once on standard error.
// Before OpenLog and after CloseLog, WriteLog does nothing.

#include <QString>
#include <QStringList>

namespace dd {

// $XDG_STATE_HOME/dodidove/DoDidove.txt (~/.local/state by default).
QString DefaultLogFileName();

// Starts the run's log in fileName (its folder is created when missing):
// empty line, separator, "*** Log file for DoDidove ***", "Started on " and
// the time stamp.
void OpenLog(const QString &fileName);
// Appends text as one line.  A text holding line breaks is written as it
// stands.
void WriteLog(const QString &text);
// Empty line, separator, title, "Terminated at " and the time stamp; then
// the log is closed.
void CloseLog();

bool LogIsOpen();
QString LogFileName();
// The lines of this run, in the order written.
QStringList LogLines();

// The current local date and time as the log writes them: the locale's long
// date, " at ", the locale's long time.
QString LogTimeStamp();

} // namespace dd
