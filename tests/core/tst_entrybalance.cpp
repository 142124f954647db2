/*
 * Checks how `entryExitBalance` turns one month's port reports into a count of reports and two
 * lists of ships, `list_wej` and `kont_wej`. Each test builds `MonthCall` values with the helpers
 * below, runs them through the function with the same two name tables, and compares the lists as
 * rows of text, or as `ShipCalls` values where names are cut. Qt Test runs a `_data` slot first
 * and then the slot of the same name once for each row, so column names and `QFETCH` names must
 * match. The tests share nothing but the constant tables, so they can run in any order.
 */
#include "core/control/entrybalance.h"

#include <QStringList>
#include <QTest>
#include <algorithm>

using namespace kalvestra::control;

// `oneColumnApart` carries whole `MonthCall` values in its data table, which needs the type known
// to Qt's meta-type system. The macro has to stay at global scope, outside any namespace.
Q_DECLARE_METATYPE(kalvestra::control::MonthCall)

namespace {

// Flag names by three-letter code, used both as input to the balance and by `line` to build the
// expected text. The lengths matter to `cuts`: the VCT name has exactly 25 characters and the CAF
// name 28. `unknownCode` relies on "ZZZ" and the empty code being absent.
const QHash<QString, QString> Flags{
    {QStringLiteral("MLT"), QStringLiteral("Malta")},
    {QStringLiteral("VCT"), QStringLiteral("Saint Vincent i Grenadyny")},
    {QStringLiteral("CAF"), QStringLiteral("Republika Środkowoafrykańska")},
};
// Operator countries by two-letter code, a separate key set from `Flags`. The VC name is 25
// characters long and the CD name 29, which `cuts` uses on either side of the limit. "ZZ" must
// stay absent for `unknownCode`.
const QHash<QString, QString> Countries{
    {QStringLiteral("DE"), QStringLiteral("Niemcy")},
    {QStringLiteral("VC"), QStringLiteral("Saint Vincent i Grenadyny")},
    {QStringLiteral("CD"), QStringLiteral("Demokratyczna Republika Konga")},
};

// A ship's report of March: `direction` "1" an arrival, "2" a departure.
MonthCall report(const char *name, const char *direction, qint64 withCargo = 1, qint64 inBallast = 0)
{
    MonthCall c;
    c.mc = QStringLiteral("03");
    c.nr_statku = QStringLiteral("9123456");
    c.nr_wywolaw = QStringLiteral("SQAB");
    c.nazwa_stat = QString::fromLatin1(name);
    c.kod_ban4 = QStringLiteral("MLT");
    c.typ_statku = QStringLiteral("10");
    c.nosnosc = 5000;
    c.kod_ban2 = QStringLiteral("DE");
    c.kierunek = QString::fromLatin1(direction);
    c.liczba_lad = withCargo;
    c.liczba_bal = inBallast;
    return c;
}

// Takes the report by value, so the caller's ship is left unchanged and several ships can be
// derived from one template.
MonthCall with(MonthCall c, const char *nr_statku, const char *nazwa)
{
    c.nr_statku = QString::fromLatin1(nr_statku);
    c.nazwa_stat = QString::fromLatin1(nazwa);
    return c;
}

// `arrivals` and `departures` reports of one call each.
QList<MonthCall> reports(const MonthCall &ship, int arrivals, int departures)
{
    QList<MonthCall> calls;
    MonthCall c = ship;
    // The cargo, ballast and direction values of `ship` are overwritten here, so every report
    // stands for exactly one call and the direction given to `report` has no effect on the result.
    c.liczba_lad = 1;
    c.liczba_bal = 0;
    c.kierunek = QStringLiteral("1");
    for (int i = 0; i < arrivals; ++i)
        calls << c;
    c.kierunek = QStringLiteral("2");
    for (int i = 0; i < departures; ++i)
        calls << c;
    return calls;
}

// The printout's line of a ship with short names (no cut applies).
QString line(const MonthCall &ship, qint64 arrivals, qint64 departures)
{
    // The first `arg` fills %1 to %5 in one go; each later one fills the lowest number still left,
    // so the order of the calls is the order of the columns. The layout must match the one in
    // `lines`, or every comparison fails.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8/%9")
        .arg(ship.nr_statku, ship.nr_wywolaw, ship.nazwa_stat, Flags.value(ship.kod_ban4), ship.typ_statku)
        .arg(ship.nosnosc)
        .arg(Countries.value(ship.kod_ban2))
        .arg(arrivals)
        .arg(departures);
}

// Turns result rows into text so that a failed `QCOMPARE` shows readable values. The month is not
// part of a row, so two ships that differ only by month print the same first seven columns.
QStringList lines(const QList<ShipCalls> &ships)
{
    QStringList out;
    for (const ShipCalls &s : ships)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8/%9")
                   .arg(s.nr_statku, s.nr_wywolaw, s.nazwa, s.bandera, s.typ_statku)
                   .arg(s.nosnosc)
                   .arg(s.kraj_przewoz)
                   .arg(s.suma1)
                   .arg(s.suma2);
    return out;
}

} // namespace

// The month's entry/exit balance: the arrivals and departures of every ship, and the ships whose
// calls do not add up.
class tst_entrybalance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows on both sides of the limit: a difference of one in either direction is accepted, a
    // difference of two is an error. So 3 / 2 stays out of `kont_wej`, while 3 / 1 and 1 / 3 go
    // in.
    void differenceOfTheCalls_data()
    {
        QTest::addColumn<int>("arrivals");
        QTest::addColumn<int>("departures");
        QTest::addColumn<bool>("error");
        // clang-format off
        QTest::newRow("3 / 2") << 3 << 2 << false;
        QTest::newRow("2 / 3") << 2 << 3 << false;
        QTest::newRow("2 / 2") << 2 << 2 << false;
        QTest::newRow("1 / 0") << 1 << 0 << false;
        QTest::newRow("0 / 1") << 0 << 1 << false;
        QTest::newRow("3 / 1") << 3 << 1 << true;
        QTest::newRow("1 / 3") << 1 << 3 << true;
        QTest::newRow("2 / 0") << 2 << 0 << true;
        QTest::newRow("0 / 2") << 0 << 2 << true;
        // clang-format on
    }

    void differenceOfTheCalls()
    {
        QFETCH(int, arrivals);
        QFETCH(int, departures);
        QFETCH(bool, error);

        const MonthCall ship = report("NORDIC STAR", "1");
        const EntryExitBalance balance = entryExitBalance(reports(ship, arrivals, departures), Flags, Countries);
        // The ship is expected in `list_wej` whether or not its calls add up; only `kont_wej`
        // depends on `error`.
        const QStringList expected{line(ship, arrivals, departures)};
        QCOMPARE(balance.reports, arrivals + departures);
        QCOMPARE(lines(balance.list_wej), expected);
        QCOMPARE(lines(balance.kont_wej), error ? expected : QStringList());
    }

    // A report's calls are its calls with cargo plus those in ballast; a report with neither
    // direction adds to neither count.
    void callsOfAReport()
    {
        // All seven reports share one code number and call sign, so the name alone separates the
        // ships. NORDIC STAR has 2 + 1 = 3 arrivals against 1 departure, BALTIC SUN 1 against 1,
        // and POLAR WIND 1 + 1 = 2 against 0, because its two calls without a direction are left
        // out.
        const QList<MonthCall> calls{
            report("NORDIC STAR", "1", 2, 1), report("NORDIC STAR", "2", 1, 0), report("BALTIC SUN", "1", 0, 1),
            report("BALTIC SUN", "2", 1, 0),  report("BALTIC SUN", "1", 0, 0),  report("POLAR WIND", "1", 1, 1),
            report("POLAR WIND", "", 0, 2),
        };
        const EntryExitBalance balance = entryExitBalance(calls, Flags, Countries);
        // Reports that add no calls, the one with zeros and the one without a direction, still
        // count as reports.
        QCOMPARE(balance.reports, 7);
        QCOMPARE(lines(balance.list_wej),
                 (QStringList{line(calls.at(2), 1, 1), line(calls.at(0), 3, 1), line(calls.at(5), 2, 0)}));
        QCOMPARE(lines(balance.kont_wej), (QStringList{line(calls.at(0), 3, 1), line(calls.at(5), 2, 0)}));
    }

    // Ships that differ in any one of the eight columns are two ships, listed in the order of the
    // columns; `second` sorts after `first`.
    void oneColumnApart_data()
    {
        QTest::addColumn<MonthCall>("first");
        QTest::addColumn<MonthCall>("second");

        const MonthCall ship = report("NORDIC STAR", "1");
        MonthCall other = ship;
        other.mc = QStringLiteral("04");
        QTest::newRow("month") << ship << other;
        other = ship;
        other.nr_statku = QStringLiteral("9123457");
        QTest::newRow("code number") << ship << other;
        other = ship;
        other.nr_wywolaw = QStringLiteral("SQAC");
        QTest::newRow("call sign") << ship << other;
        other = ship;
        other.nazwa_stat = QStringLiteral("NORDIC STARS");
        QTest::newRow("name") << ship << other;
        other = ship;
        other.kod_ban4 = QStringLiteral("VCT");
        QTest::newRow("flag") << ship << other;
        other = ship;
        other.typ_statku = QStringLiteral("20");
        QTest::newRow("ship type") << ship << other;
        other = ship;
        other.nosnosc = 6000;
        QTest::newRow("deadweight") << ship << other;
        // Compared as text, "10000" would come before "900"; this row passes only if deadweight is
        // ordered as a number.
        MonthCall small = ship;
        small.nosnosc = 900;
        other.nosnosc = 10000;
        QTest::newRow("deadweight, by value") << small << other;
        other = ship;
        other.kod_ban2 = QStringLiteral("VC");
        QTest::newRow("operator country") << ship << other;
    }

    void oneColumnApart()
    {
        QFETCH(MonthCall, first);
        QFETCH(MonthCall, second);

        // Two arrivals of one and two departures of the other: one ship would balance.
        const QList<MonthCall> calls = reports(second, 0, 2) + reports(first, 2, 0);
        const EntryExitBalance balance = entryExitBalance(calls, Flags, Countries);
        const QStringList expected{line(first, 2, 0), line(second, 0, 2)};
        QCOMPARE(balance.reports, 4);
        QCOMPARE(lines(balance.kont_wej), expected);
        // `list_wej` goes by name, and in most rows both ships have the same name. Both sides are
        // sorted so that the test checks which ships are listed without fixing the order of equal
        // names.
        QStringList listed = lines(balance.list_wej);
        std::sort(listed.begin(), listed.end());
        QStringList sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(listed, sorted);
    }

    // `list_wej` by name, `kont_wej` by code number (the first column that differs here).
    void orderOfTheLists()
    {
        const MonthCall zeta = with(report("", "1"), "1000000", "ZETA");
        const MonthCall alfa = with(report("", "1"), "2000000", "ALFA");
        // The empty code number sorts before the others, so MIRA leads `kont_wej` although it is
        // third by name.
        const MonthCall mira = with(report("", "1"), "", "MIRA");
        const MonthCall beta = with(report("", "1"), "1500000", "BETA");
        const QList<MonthCall> calls
            = reports(beta, 1, 1) + reports(alfa, 0, 3) + reports(zeta, 3, 0) + reports(mira, 2, 0);
        const EntryExitBalance balance = entryExitBalance(calls, Flags, Countries);
        QCOMPARE(lines(balance.list_wej),
                 (QStringList{line(alfa, 0, 3), line(beta, 1, 1), line(mira, 2, 0), line(zeta, 3, 0)}));
        QCOMPARE(lines(balance.kont_wej), (QStringList{line(mira, 2, 0), line(zeta, 3, 0), line(alfa, 0, 3)}));
    }

    void unbalancedTypes_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"41", "42", "43", "49"})
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    // Ships of these types are left out of both lists even at 3 / 0, which would otherwise be an
    // error, yet their reports are counted: 3 + 2 = 5.
    void unbalancedTypes()
    {
        QFETCH(QString, type);
        QVERIFY(isUnbalancedType(type));

        MonthCall tug = with(report("", "1"), "9000001", "HERKULES");
        tug.typ_statku = type;
        const MonthCall ship = report("NORDIC STAR", "1");
        const EntryExitBalance balance = entryExitBalance(reports(tug, 3, 0) + reports(ship, 1, 1), Flags, Countries);
        QCOMPARE(balance.reports, 5);
        QCOMPARE(lines(balance.list_wej), QStringList{line(ship, 1, 1)});
        QCOMPARE(lines(balance.kont_wej), QStringList());
    }

    void balancedTypes_data()
    {
        QTest::addColumn<QString>("type");
        // Includes the neighbours of the excluded codes, 40, 44 and 48, and values that are not
        // numbers, so neither a range from 41 to 49 nor a test for a leading 4 would pass.
        for (const char *type : {"10", "33", "34", "35", "36", "40", "44", "48", "4X", "XX", ""})
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    void balancedTypes()
    {
        QFETCH(QString, type);
        QVERIFY(!isUnbalancedType(type));

        MonthCall ship = report("NORDIC STAR", "1");
        ship.typ_statku = type;
        const EntryExitBalance balance = entryExitBalance(reports(ship, 3, 0), Flags, Countries);
        QCOMPARE(lines(balance.kont_wej), QStringList{line(ship, 3, 0)});
    }

    void unknownCode_data()
    {
        QTest::addColumn<QString>("kod_ban4");
        QTest::addColumn<QString>("kod_ban2");
        QTest::newRow("flag") << QStringLiteral("ZZZ") << QStringLiteral("DE");
        QTest::newRow("country") << QStringLiteral("MLT") << QStringLiteral("ZZ");
        QTest::newRow("no flag") << QString() << QStringLiteral("DE");
        QTest::newRow("no country") << QStringLiteral("MLT") << QString();
    }

    // A ship whose flag or country code is not in its table appears in neither list, but its
    // reports still count, giving 6. The known ship has the same 3 / 0 calls, so only the code can
    // explain the difference.
    void unknownCode()
    {
        QFETCH(QString, kod_ban4);
        QFETCH(QString, kod_ban2);

        MonthCall unknown = with(report("", "1"), "9000001", "GHOST");
        unknown.kod_ban4 = kod_ban4;
        unknown.kod_ban2 = kod_ban2;
        const MonthCall ship = report("NORDIC STAR", "1");
        const EntryExitBalance balance
            = entryExitBalance(reports(unknown, 3, 0) + reports(ship, 3, 0), Flags, Countries);
        QCOMPARE(balance.reports, 6);
        QCOMPARE(lines(balance.list_wej), QStringList{line(ship, 3, 0)});
        QCOMPARE(lines(balance.kont_wej), QStringList{line(ship, 3, 0)});
    }

    // Names are cut to 30 characters, flags and countries to 25, and a text of exactly that length
    // stays whole. The limit counts characters, not UTF-8 bytes: the cut flag "Republika
    // Środkowoafrykań" has 25 characters but 27 bytes.
    void cuts_data()
    {
        QTest::addColumn<QString>("nazwa_stat");
        QTest::addColumn<QString>("kod_ban4");
        QTest::addColumn<QString>("kod_ban2");
        QTest::addColumn<QString>("nazwa");
        QTest::addColumn<QString>("bandera");
        QTest::addColumn<QString>("kraj_przewoz");
        // clang-format off
        QTest::newRow("name of 34")
            << "MSC MEDITERRANEAN SHIPPING COMPANY" << "MLT" << "DE"
            << "MSC MEDITERRANEAN SHIPPING COM" << "Malta" << "Niemcy";
        QTest::newRow("name of 30")
            << "ATLANTIC NAVIGATOR OF THE NORT" << "MLT" << "DE"
            << "ATLANTIC NAVIGATOR OF THE NORT" << "Malta" << "Niemcy";
        QTest::newRow("flag of 28")
            << "NORDIC STAR" << "CAF" << "DE"
            << "NORDIC STAR" << "Republika Środkowoafrykań" << "Niemcy";
        QTest::newRow("flag and country of 25")
            << "NORDIC STAR" << "VCT" << "VC"
            << "NORDIC STAR" << "Saint Vincent i Grenadyny" << "Saint Vincent i Grenadyny";
        QTest::newRow("country of 29")
            << "NORDIC STAR" << "MLT" << "CD"
            << "NORDIC STAR" << "Malta" << "Demokratyczna Republika K";
        // clang-format on
    }

    void cuts()
    {
        QFETCH(QString, nazwa_stat);
        QFETCH(QString, kod_ban4);
        QFETCH(QString, kod_ban2);
        QFETCH(QString, nazwa);
        QFETCH(QString, bandera);
        QFETCH(QString, kraj_przewoz);

        MonthCall ship = report("", "1");
        ship.nazwa_stat = nazwa_stat;
        ship.kod_ban4 = kod_ban4;
        ship.kod_ban2 = kod_ban2;
        const EntryExitBalance balance = entryExitBalance(reports(ship, 2, 0), Flags, Countries);
        // `line` does not cut names, so the expected row is written out as a `ShipCalls` value,
        // its fields in declaration order. With 2 / 0 calls the ship lands in both lists, which
        // shows that both carry the cut texts.
        const QList<ShipCalls> expected{ShipCalls{ship.nr_statku, ship.nr_wywolaw, nazwa, bandera, ship.typ_statku,
                                                  ship.nosnosc, kraj_przewoz, 2, 0}};
        QCOMPARE(balance.list_wej, expected);
        QCOMPARE(balance.kont_wej, expected);
    }

    void emptyMonth()
    {
        const EntryExitBalance balance = entryExitBalance({}, Flags, Countries);
        QCOMPARE(balance.reports, 0);
        QCOMPARE(lines(balance.list_wej), QStringList());
        QCOMPARE(lines(balance.kont_wej), QStringList());
    }
};

// Supplies a `main` that needs no GUI. The moc output is included after it because the `Q_OBJECT`
// class is defined in a source file and must be complete at that point.
QTEST_GUILESS_MAIN(tst_entrybalance)
#include "tst_entrybalance.moc"
