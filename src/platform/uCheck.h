#pragma once
// DD_CHECK(condition, action): a soft assert for the invariants the program
// relies on (which thread calls, who owns what).  When the condition does not
// hold, the failure is logged with the file and line of the check, and then
// `action` runs to recover (return, break, a repair) instead of crashing a
// release build.  The condition is evaluated once, in every build.
//
//   DD_CHECK(window, return false);
//   DD_CHECK(QThread::currentThread() == thread(), moveToThread(...));

namespace dd {

// Logs a failed check (a critical message naming the condition, the file and
// the line).  Any thread.
void ReportFailedCheck(const char *condition, const char *file, int line);

} // namespace dd

#define DD_CHECK(condition, action)                                                                                    \
    if (condition) {                                                                                                   \
    } else {                                                                                                           \
        ::dd::ReportFailedCheck(#condition, __FILE__, __LINE__);                                                       \
        action;                                                                                                        \
    }                                                                                                                  \
    do {                                                                                                               \
    } while (false)
