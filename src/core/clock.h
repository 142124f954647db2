#pragma once

#include <QDate>
#include <QDateTime>

namespace kalvestra {

// The source of the current local date and time, so that rules depending on the day, the
// month or the second can be tested with a fixed time.
class Clock
{
public:
    virtual ~Clock();

    virtual QDateTime now() const = 0;

    QDate today() const;
    int secondsSinceMidnight() const;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
};

} // namespace kalvestra
