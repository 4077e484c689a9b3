#pragma once
// Catalogue dates: real numbers of days since 30 December 1899 00:00, the time
// of day as the fraction, in local time (1.5 is 31 December 1899 12:00).

#include <QDateTime>
#include <ctime>

namespace dd {

double DateTimeToCatalogue(const QDateTime &local);
QDateTime CatalogueToDateTime(double days);
// The local clock now.
double CatalogueNow();
// A file time (UTC seconds and nanoseconds since 1970) in local time,
// milliseconds kept.
double FileTimeToCatalogue(std::time_t seconds, long nanoseconds);

} // namespace dd
