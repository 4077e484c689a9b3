/*
 * Writes a failed DD_CHECK to Qt's critical log, naming the condition, file and line.
 */
#include "uCheck.h"

#include <QDebug>

namespace dd {

void ReportFailedCheck(const char *condition, const char *file, int line)
{
    qCritical().noquote().nospace() << "check failed: \"" << condition << "\" in " << file << ":" << line;
}

} // namespace dd
