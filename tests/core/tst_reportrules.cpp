/*
 * Checks the page 1 rules as plain functions: month lengths and call dates, cargo or ballast by
 * direction, and the tonnage limits of ports and barges. Most tests take their rows from a slot
 * with the same name plus _data, while the short ones compare directly. The limit tests share two
 * helpers: port builds a port with fixed limits, and describe turns a breach into one line, so a
 * single comparison covers its kind, its barge flag, its shown text and its number. Many rows sit
 * exactly on a limit and one above it, since a value equal to a limit is still allowed.
 */
#include "core/report/page1.h"
#include "core/report/portlimits.h"

#include <QTest>

using namespace kalvestra::report;

// These two let the enums be columns of test data. They name the types in full and stand at global
// scope, as the macro requires.
Q_DECLARE_METATYPE(kalvestra::report::Direction)
Q_DECLARE_METATYPE(kalvestra::report::Kind)

namespace {

// A port with a `pl_porty` row: usual and hard limits of deadweight and gross tonnage.
PortLimits port(const char *code)
{
    // The numbers are usual then hard deadweight, then usual then hard gross tonnage. The expected
    // texts below repeat them, so a change here must be carried over to the deadweight, gross and
    // hard-limit rows. The code is the only part that differs between ports.
    return PortLimits{QString::fromLatin1(code), QStringLiteral("Port"), 80000, 120000, 60000, 90000};
}

// "" when nothing is exceeded; else "hard" or "usual", "barge" for a barge's own limit, and the
// limit as the messages show it.
QString describe(const std::optional<Breach> &breach)
{
    // Gives a null string, which compares equal to the "" of the rows.
    if (!breach)
        return {};
    // The three texts are put in by one call and the number by a second one, which fills the %4
    // that is left. A barge over 8 000 gives "hard barge [8 000] 8000": the text as messages show
    // it, then the plain value.
    return QStringLiteral("%1%2 [%3] %4")
        .arg(breach->kind == Breach::Kind::Hard ? QStringLiteral("hard") : QStringLiteral("usual"),
             breach->barge ? QStringLiteral(" barge") : QString(), breach->shown)
        .arg(breach->limit);
}

} // namespace

// The rules of page 1 of the report editor that need no window: the calendar of the day list,
// the date of a call, which count each voyage kind counts in, and the tonnage limits of the
// reporting port.
class TstReportRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Many slots bear the name of the function they test. Inside the class the bare name would
    // find the slot, so the bodies call the function with its full namespace.
    void daysInMonth_data();
    void daysInMonth();
    void leapYearOfTheCalendar_data();
    void leapYearOfTheCalendar();
    void dayTexts();
    void callDate_data();
    void callDate();
    void countsWithCargo_data();
    void countsWithCargo();
    void tickedKindsOfTheDirection_data();
    void tickedKindsOfTheDirection();
    void callsWord();
    void majorPortsAndBarges();
    void bargeGrossLimit_data();
    void bargeGrossLimit();
    void deadweightBreach_data();
    void deadweightBreach();
    void grossBreach_data();
    void grossBreach();
    void hardBreachesOnly();
    void netAboveNineTenths_data();
    void netAboveNineTenths();
    void rightAligned();
};

void TstReportRules::daysInMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");

    // A named array, as the loop runs over the months of 31 days. They are tried in 2023 and the
    // months of 30 days in 2024, so neither group may depend on a leap year.
    const int longMonths[] = {1, 3, 5, 7, 8, 10, 12};
    for (const int month : longMonths)
        QTest::addRow("month %d", month) << month << 2023 << 31;
    for (const int month : {4, 6, 9, 11})
        QTest::addRow("month %d", month) << month << 2024 << 30;
    QTest::newRow("February, leap") << 2 << 2024 << 29;
    QTest::newRow("February, not leap") << 2 << 2023 << 28;
    // A month out of range gives 31 and no error, so callers get a full day list even for a month
    // that does not exist.
    QTest::newRow("no month") << 13 << 2024 << 31;
}

void TstReportRules::daysInMonth()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(kalvestra::report::daysInMonth(month, year), days);
}

// The years are picked to tell the century rule from a simple division by 4.
void TstReportRules::leapYearOfTheCalendar_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");

    QTest::newRow("2024") << 2024 << true;
    QTest::newRow("2023") << 2023 << false;
    QTest::newRow("2026") << 2026 << false;
    // A century year that is leap, because 2000 divides by 400.
    QTest::newRow("2000") << 2000 << true;
    // The calendar's century rule: the one difference from "the last two digits divisible by 4".
    QTest::newRow("1900") << 1900 << false;
    // Divides by 4 and by 100 but not by 400, so February has 28 days.
    QTest::newRow("2100") << 2100 << false;
    QTest::newRow("2104") << 2104 << true;
    QTest::newRow("2110") << 2110 << false;
}

void TstReportRules::leapYearOfTheCalendar()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    // The leap year is seen only through the length of February; no separate function is called
    // for it.
    QCOMPARE(kalvestra::report::daysInMonth(2, year), leap ? 29 : 28);
}

void TstReportRules::dayTexts()
{
    const QStringList days = kalvestra::report::dayTexts(2, 2024);
    // The list has one text for each day, 29 for February 2024, so a list of fixed length would
    // fail here.
    QCOMPARE(days.size(), 29);
    QCOMPARE(days.first(), QStringLiteral("01"));
    // Day n stands at index n - 1, with a leading zero below 10: index 8 holds "09" and index 9
    // holds "10".
    QCOMPARE(days.at(8), QStringLiteral("09"));
    QCOMPARE(days.at(9), QStringLiteral("10"));
    QCOMPARE(days.last(), QStringLiteral("29"));
    QCOMPARE(kalvestra::report::dayTexts(4, 2024).last(), QStringLiteral("30"));
}

// Only the day may be left out, and then it counts as the 1st. A missing month or year, or a day
// the month does not have, gives an invalid date.
void TstReportRules::callDate_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QDate>("date"); // invalid: no date

    // clang-format off
    QTest::newRow("a day")                 << "15" << "03" << "2024" << QDate(2024, 3, 15);
    QTest::newRow("no day: the 1st")       << ""   << "03" << "2024" << QDate(2024, 3, 1);
    // Two spaces count as an empty day, not as a bad number.
    QTest::newRow("blank day: the 1st")    << "  " << "11" << "2024" << QDate(2024, 11, 1);
    QTest::newRow("29 February, leap")     << "29" << "02" << "2024" << QDate(2024, 2, 29);
    // The day is not pulled back to the 28th; a day that does not exist in that year gives no
    // date.
    QTest::newRow("29 February, not leap") << "29" << "02" << "2023" << QDate();
    QTest::newRow("31 April")              << "31" << "04" << "2024" << QDate();
    QTest::newRow("month 13")              << "01" << "13" << "2024" << QDate();
    QTest::newRow("no month")              << "01" << ""   << "2024" << QDate();
    QTest::newRow("no year")               << "01" << "03" << ""     << QDate();
    // Text that is neither blank nor a number is refused and does not fall back to the 1st.
    QTest::newRow("a letter in the day")   << "1a" << "03" << "2024" << QDate();
    // clang-format on
}

void TstReportRules::callDate()
{
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QDate, date);
    // Two invalid dates compare equal, which is how the rows with QDate() can pass.
    QCOMPARE(kalvestra::report::callDate(day, month, year), date);
}

// The first half of a kind tells the state on arrival and the second half the state on departure.
// So BalLad counts as ballast on arrival and as cargo on departure, and LadBal the other way
// round.
void TstReportRules::countsWithCargo_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<bool>("cargo");

    // clang-format off
    QTest::newRow("balast / ładunek, arrival")    << Kind::BalLad << Direction::Arrival   << false;
    QTest::newRow("balast / ładunek, departure")  << Kind::BalLad << Direction::Departure << true;
    QTest::newRow("ładunek / balast, arrival")    << Kind::LadBal << Direction::Arrival   << true;
    QTest::newRow("ładunek / balast, departure")  << Kind::LadBal << Direction::Departure << false;
    QTest::newRow("ładunek / ładunek, arrival")   << Kind::LadLad << Direction::Arrival   << true;
    QTest::newRow("ładunek / ładunek, departure") << Kind::LadLad << Direction::Departure << true;
    QTest::newRow("balast / balast, arrival")     << Kind::BalBal << Direction::Arrival   << false;
    QTest::newRow("balast / balast, departure")   << Kind::BalBal << Direction::Departure << false;
    // clang-format on
}

void TstReportRules::countsWithCargo()
{
    QFETCH(Kind, kind);
    QFETCH(Direction, direction);
    QFETCH(bool, cargo);
    QCOMPARE(kalvestra::report::countsWithCargo(kind, direction), cargo);

    // The same expectation is checked again through the page, so that the ticks of Page1 and the
    // free function cannot drift apart.
    Page1 page;
    page.kierunek = direction;
    page.setTicked(kind, true);
    QVERIFY(page.ticked(kind));
    QVERIFY(page.anyKindTicked());
    QCOMPARE(page.cargoKindTicked(), cargo);
    // With a single kind ticked, ballast is the exact opposite of cargo. That no longer holds with
    // two kinds, as the next test shows.
    QCOMPARE(page.ballastKindTicked(), !cargo);
    // Taking the tick away must leave the page as it was before, with no kind ticked.
    page.setTicked(kind, false);
    QVERIFY(!page.anyKindTicked());
}

// Ticks two kinds at once, or none, and checks how the direction sorts them into cargo and
// ballast.
void TstReportRules::tickedKindsOfTheDirection_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<bool>("cargo");
    QTest::addColumn<bool>("ballast");
    QTest::addColumn<bool>("two");

    // Each pair holds the two kinds that carry cargo in that direction; LadLad is in both.
    const QList<Kind> arrivalCargo{Kind::LadBal, Kind::LadLad};
    const QList<Kind> departureCargo{Kind::BalLad, Kind::LadLad};
    // clang-format off
    QTest::newRow("arrival, both cargo kinds")   << Direction::Arrival   << arrivalCargo   << true  << false << true;
    QTest::newRow("departure, both cargo kinds") << Direction::Departure << departureCargo << true  << false << true;
    // On arrival BalLad is in ballast and LadLad has cargo, so both answers are true, but there is
    // just one cargo kind and the last column is false.
    QTest::newRow("arrival, departure's pair")   << Direction::Arrival   << departureCargo << true  << true  << false;
    QTest::newRow("departure, arrival's pair")   << Direction::Departure << arrivalCargo   << true  << true  << false;
    // Without a direction the ticks belong to neither side, so all three answers are false
    // although two kinds are ticked.
    QTest::newRow("no direction")                << Direction::None      << arrivalCargo   << false << false << false;
    QTest::newRow("nothing ticked")              << Direction::Arrival   << QList<Kind>{}  << false << false << false;
    // clang-format on
}

void TstReportRules::tickedKindsOfTheDirection()
{
    QFETCH(Direction, direction);
    QFETCH(QList<Kind>, kinds);
    QFETCH(bool, cargo);
    QFETCH(bool, ballast);
    QFETCH(bool, two);

    Page1 page;
    page.kierunek = direction;
    // Ticks add up: setting the second kind must not clear the first.
    for (const Kind kind : kinds)
        page.setTicked(kind, true);
    QCOMPARE(page.cargoKindTicked(), cargo);
    QCOMPARE(page.ballastKindTicked(), ballast);
    QCOMPARE(page.twoCargoKinds(), two);
}

void TstReportRules::callsWord()
{
    // The genitive plural that the messages need after a number or "liczba": arrivals, then
    // departures.
    QCOMPARE(kalvestra::report::callsWord(Direction::Arrival), QStringLiteral("wejść"));
    QCOMPARE(kalvestra::report::callsWord(Direction::Departure), QStringLiteral("wyjść"));
}

void TstReportRules::majorPortsAndBarges()
{
    // The code is passed as the failure message too, so a failing loop names its port.
    for (const char *code : {"PLGDN", "PLGDY", "PLSZZ", "PLSWI", "PLPLC", "PLTBZ"})
        QVERIFY2(isMajorPort(QString::fromLatin1(code)), code);
    // "PLGD" is the start of two major codes and must still be refused: the whole code has to
    // match. The empty code is no major port either.
    for (const char *code : {"PLDAR", "PLUST", "PLGD", ""})
        QVERIFY2(!isMajorPort(QString::fromLatin1(code)), code);
    // Type 34 is the barge type; the limit tests below use it wherever a barge's own limits are
    // meant.
    QVERIFY(isBarge(QStringLiteral("34")));
    QVERIFY(!isBarge(QStringLiteral("35")));
    QVERIFY(!isBarge(QString()));
}

// Limits come in three steps: 20 000 for PLDAR, then 10 000 and 5 000 for the two listed groups.
void TstReportRules::bargeGrossLimit_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<qint64>("limit"); // 0: none

    QTest::newRow("PLDAR") << "PLDAR" << qint64(20000);
    for (const char *code : {"PLELB", "PLKOL", "PLSPA", "PLHEL", "PLMID"})
        QTest::newRow(code) << QString::fromLatin1(code) << qint64(10000);
    for (const char *code : {"PLFBK", "PLKRM", "PLNWA", "PLSOP", "PLUST", "PLWLA"})
        QTest::newRow(code) << QString::fromLatin1(code) << qint64(5000);
    QTest::newRow("another port") << "PLNEP" << qint64(0);
    // A major port has no barge limit of its own; there a barge falls under the limits of the
    // port, as the rows for PLGDN and PLSZZ below show.
    QTest::newRow("a major port") << "PLGDY" << qint64(0);
}

void TstReportRules::bargeGrossLimit()
{
    QFETCH(QString, port);
    QFETCH(qint64, limit);
    // The function returns no value where a port has no limit, and value_or turns that into the 0
    // of the rows.
    QCOMPARE(kalvestra::report::bargeGrossLimit(port).value_or(0), limit);
}

void TstReportRules::deadweightBreach_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("deadweight");
    QTest::addColumn<QString>("breach");

    // clang-format off
    QTest::newRow("below the usual")     << "PLGDY" << "31" << qint64(80000)  << "";
    // One above the usual limit is a breach, while 80 000 itself is not. The shown text is padded
    // to six characters, hence the space in the brackets.
    QTest::newRow("above the usual")     << "PLGDY" << "31" << qint64(80001)  << "usual [ 80000] 80000";
    // Equal to the hard limit is not above it, so this is still only a usual breach.
    QTest::newRow("at the hard")         << "PLGDY" << "31" << qint64(120000) << "usual [ 80000] 80000";
    // Both limits are exceeded here, and the hard one is reported.
    QTest::newRow("above the hard")      << "PLGDY" << "31" << qint64(120001) << "hard [120000] 120000";
    // The small port alone does not bring in the barge limits; the ship type has to be 34 as well.
    QTest::newRow("ship at a small port") << "PLDAR" << "31" << qint64(120001) << "hard [120000] 120000";
    QTest::newRow("barge at 8 000")      << "PLDAR" << "34" << qint64(8000)   << "";
    // Outside the major ports a barge has a fixed limit of 8 000, far below the port's 80 000, and
    // it is a hard one from the start.
    QTest::newRow("barge above 8 000")   << "PLDAR" << "34" << qint64(8001)   << "hard barge [8 000] 8000";
    // A barge has no usual deadweight: the port's own do not apply to it.
    QTest::newRow("barge above the port's usual") << "PLNEP" << "34" << qint64(7999) << "";
    // At a major port the 8 000 does not apply: the barge is judged by the port's limits like a
    // ship.
    QTest::newRow("barge at a major port") << "PLGDN" << "34" << qint64(80001) << "usual [ 80000] 80000";
    QTest::newRow("barge at a major port, hard") << "PLGDN" << "34" << qint64(120001) << "hard [120000] 120000";
    // clang-format on
}

void TstReportRules::deadweightBreach()
{
    QFETCH(QString, port);
    QFETCH(QString, type);
    QFETCH(qint64, deadweight);
    QFETCH(QString, breach);
    // The fetched string is also named port and hides the helper, so :: is needed to reach the
    // function.
    QCOMPARE(describe(kalvestra::report::deadweightBreach(::port(qPrintable(port)), type, deadweight)), breach);
}

void TstReportRules::grossBreach_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<QString>("breach");

    // clang-format off
    QTest::newRow("below the usual")          << "PLGDY" << "31" << qint64(60000) << "";
    QTest::newRow("above the usual")          << "PLGDY" << "31" << qint64(60001) << "usual [ 60000] 60000";
    QTest::newRow("above the hard")           << "PLGDY" << "31" << qint64(90001) << "hard [ 90000] 90000";
    // At 20 000 the barge is above its usual 4 000 but not above the hard limit of PLDAR; one
    // more, in the next row, makes it hard.
    QTest::newRow("PLDAR barge at 20 000")    << "PLDAR" << "34" << qint64(20000) << "usual barge [4 000] 4000";
    QTest::newRow("PLDAR barge above 20 000") << "PLDAR" << "34" << qint64(20001) << "hard barge [20 000] 20000";
    QTest::newRow("PLDAR barge of 15 000")    << "PLDAR" << "34" << qint64(15000) << "usual barge [4 000] 4000";
    // Exactly the usual 4 000 of a barge, so nothing is reported.
    QTest::newRow("PLDAR barge of 4 000")     << "PLDAR" << "34" << qint64(4000)  << "";
    // The hard limit follows the port: 10 000 here and 5 000 for PLUST, while the usual 4 000 is
    // the same for both groups.
    QTest::newRow("PLKOL barge above 10 000") << "PLKOL" << "34" << qint64(10001) << "hard barge [10 000] 10000";
    QTest::newRow("PLKOL barge at 10 000")    << "PLKOL" << "34" << qint64(10000) << "usual barge [4 000] 4000";
    QTest::newRow("PLUST barge above 5 000")  << "PLUST" << "34" << qint64(5001)  << "hard barge [5 000] 5000";
    // PLNEP has no barge limit, so even 900 000 is just a usual breach. The port's own hard 90 000
    // is not used for a barge here.
    QTest::newRow("barge without a port limit") << "PLNEP" << "34" << qint64(900000) << "usual barge [4 000] 4000";
    // At a major port the usual 4 000 gives way to the port's 60 000.
    QTest::newRow("barge at a major port")    << "PLSZZ" << "34" << qint64(60001) << "usual [ 60000] 60000";
    QTest::newRow("barge at a major port, hard") << "PLSZZ" << "34" << qint64(90001) << "hard [ 90000] 90000";
    // clang-format on
}

void TstReportRules::grossBreach()
{
    QFETCH(QString, port);
    QFETCH(QString, type);
    QFETCH(qint64, gross);
    QFETCH(QString, breach);
    QCOMPARE(describe(kalvestra::report::grossBreach(::port(qPrintable(port)), type, gross)), breach);
}

void TstReportRules::hardBreachesOnly()
{
    // The whole-page check repeats only the hard limits: a usual breach is no breach there.
    QCOMPARE(describe(hardDeadweightBreach(port("PLGDY"), QStringLiteral("31"), 80001)), QString());
    // One above the hard limit is reported with the same text as in the full check.
    QCOMPARE(describe(hardDeadweightBreach(port("PLGDY"), QStringLiteral("31"), 120001)),
             QStringLiteral("hard [120000] 120000"));
    QCOMPARE(describe(hardDeadweightBreach(port("PLDAR"), QStringLiteral("34"), 8001)),
             QStringLiteral("hard barge [8 000] 8000"));
    // 15 000 is above the usual 4 000 but below the 20 000 of PLDAR, so nothing comes back.
    QCOMPARE(describe(hardGrossBreach(port("PLDAR"), QStringLiteral("34"), 15000)), QString());
    QCOMPARE(describe(hardGrossBreach(port("PLDAR"), QStringLiteral("34"), 20001)),
             QStringLiteral("hard barge [20 000] 20000"));
    // Without a hard barge limit for the port there is nothing to exceed, whatever the tonnage.
    QCOMPARE(describe(hardGrossBreach(port("PLNEP"), QStringLiteral("34"), 900000)), QString());
    QCOMPARE(describe(hardGrossBreach(port("PLGDY"), QStringLiteral("31"), 90001)),
             QStringLiteral("hard [ 90000] 90000"));
}

// Net tonnage may be up to nine tenths of the gross, that value included.
void TstReportRules::netAboveNineTenths_data()
{
    QTest::addColumn<qint64>("net");
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<bool>("above");

    QTest::newRow("nine tenths") << qint64(900) << qint64(1000) << false;
    QTest::newRow("one above") << qint64(901) << qint64(1000) << true;
    QTest::newRow("fraction: 9 of 10") << qint64(9) << qint64(10) << false;
    // Nine tenths of 11 is 9.9, and 10 is above it.
    QTest::newRow("fraction: 10 of 11") << qint64(10) << qint64(11) << true;
    // With no gross the bound is 0, so any positive net is above it, while 0 against 0 in the next
    // row is not.
    QTest::newRow("no gross") << qint64(1) << qint64(0) << true;
    QTest::newRow("nothing") << qint64(0) << qint64(0) << false;
    // The bound is 899 999.1, so the largest whole number below it must still pass.
    QTest::newRow("large") << qint64(899999) << qint64(999999) << false;
}

void TstReportRules::netAboveNineTenths()
{
    QFETCH(qint64, net);
    QFETCH(qint64, gross);
    QFETCH(bool, above);
    QCOMPARE(kalvestra::report::netAboveNineTenths(net, gross), above);
}

void TstReportRules::rightAligned()
{
    // The second argument is a width in characters, filled with spaces on the left; the padded
    // numbers in the limit messages look the same.
    QCOMPARE(kalvestra::report::rightAligned(8000, 6), QStringLiteral("  8000"));
    QCOMPARE(kalvestra::report::rightAligned(120000, 6), QStringLiteral("120000"));
    QCOMPARE(kalvestra::report::rightAligned(5, 2), QStringLiteral(" 5"));
    // A number longer than the width is kept whole: seven digits stay seven digits in a width of
    // 6.
    QCOMPARE(kalvestra::report::rightAligned(1234567, 6), QStringLiteral("1234567"));
}

// These rules need no window, so the tests run without a display. The .moc include below supplies
// the meta-object code for the class above.
QTEST_GUILESS_MAIN(TstReportRules)
#include "tst_reportrules.moc"
