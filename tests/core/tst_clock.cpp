/*
 * Checks the time and date values of a clock through FixedClock, which reports whatever moment it
 * was given, so the results don't depend on when the tests run.
 */
#include "core/clock.h"
#include "support/fixedclock.h"

#include <QTest>

using namespace kalvestra;

class TestClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondsSinceMidnight_data();
    void secondsSinceMidnight();
    void today();
};

void TestClock::secondsSinceMidnight_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("expected");

    // clang-format off
    QTest::newRow("midnight")              << QTime(0, 0)             << 0;
    // 12 * 3600 + 34 * 60 + 56 = 45296. The 999 milliseconds are dropped, not rounded up.
    QTest::newRow("part of a second cut")  << QTime(12, 34, 56, 999)  << 45296;
    // Rounding up would give 86400 here, one more than the last second of a day.
    QTest::newRow("last second")           << QTime(23, 59, 59, 999)  << 86399;
    // clang-format on
}

void TestClock::secondsSinceMidnight()
{
    QFETCH(QTime, time);
    QFETCH(int, expected);
    const test::FixedClock clock(QDateTime(QDate(2024, 3, 15), time));
    QCOMPARE(clock.secondsSinceMidnight(), expected);
}

void TestClock::today()
{
    test::FixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    QCOMPARE(clock.today(), QDate(2024, 12, 31));
    // Moves the same clock on by one second, across a year's end; today() must follow it and not
    // keep the first date.
    clock.set(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    QCOMPARE(clock.today(), QDate(2025, 1, 1));
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
