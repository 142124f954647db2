/*
 * Derives the day and the whole second from now(), the one method a clock must supply.
 */
#include "clock.h"

namespace kalvestra {

Clock::~Clock() = default;

QDate Clock::today() const
{
    return now().date();
}

int Clock::secondsSinceMidnight() const
{
    return now().time().msecsSinceStartOfDay() / 1000;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace kalvestra
