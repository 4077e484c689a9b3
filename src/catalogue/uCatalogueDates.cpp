/*
 * Converts between QDateTime and catalogue day numbers: whole days counted from the epoch date,
 * plus the local time of day as a fraction of 86,400,000 ms.
 */
#include "uCatalogueDates.h"

#include <cmath>

namespace dd {

namespace {
constexpr double kMsPerDay = 86400000.0;
const QDate kEpoch(1899, 12, 30);
} // namespace

double DateTimeToCatalogue(const QDateTime &local)
{
    const QDateTime time = local.toLocalTime();
    return double(kEpoch.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime CatalogueToDateTime(double days)
{
    const double whole = std::floor(days);
    const double fraction = days - whole;
    const QDate date = kEpoch.addDays(qint64(whole));
    // Rounds to the nearest millisecond; the modulo turns a fraction that rounds up to a full day
    // (0.9999999999) into midnight of the same date rather than an invalid time.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(fraction * kMsPerDay + 0.5) % 86400000));
}

double CatalogueNow()
{
    return DateTimeToCatalogue(QDateTime::currentDateTime());
}

double FileTimeToCatalogue(std::time_t seconds, long nanoseconds)
{
    const qint64 ms = qint64(seconds) * 1000 + nanoseconds / 1000000;
    return DateTimeToCatalogue(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
}

} // namespace dd
