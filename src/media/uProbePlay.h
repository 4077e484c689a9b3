#pragma once
// The play mode of the probe tool: builds a file exactly as the player does
// (graph manager, build thread, start and finished steps), shows nothing,
// prints the build result and time, the notifier messages, the duration and the time
// to the first frame drawn, then obeys commands read from standard input:
//   play | pause | seek <100ns> | step +1 | step -1 | rate <r> | quit
// printing after each one the position and the presentation time of the
// frame delivered after it.  Output lines start with an upper-case keyword.
//
// Needs a QCoreApplication and gst_init.  Returns the exit status: 0 after
// quit (or the end of the input), 1 when the build fails, 2 for bad usage.

#include <QStringList>

namespace dd {

int RunProbePlay(const QStringList &arguments);

} // namespace dd
