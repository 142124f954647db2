#pragma once

#include "core/clock.h"

namespace kalvestra::test {

// A clock that stands still at the time the test gives it.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(const QDateTime &now)
        : m_now(now)
    { }

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }

private:
    QDateTime m_now;
};

} // namespace kalvestra::test
