/*
 * Runs the control rules on reports that are valid but for a chosen change and compares the
 * findings, written as text such as "9H 11W". A builder such as base() or barge() makes the
 * report, from() changes it, and findingsOf() checks it against the dictionaries of
 * makeDictionaries(). The rule tests share one body, verifyFindings(), and the two columns created
 * by addColumns(). Further tests cover the weights the check resets in the report, the marks it
 * derives and the table of rules 1 to 42.
 */
#include "core/control/controlrules.h"

#include <QStringList>
#include <QTest>

using namespace kalvestra::control;
using kalvestra::report::PortLimits;

// Reports and cargo rows travel through test data columns, which store them as QVariant; both
// types need this declaration at global scope.
Q_DECLARE_METATYPE(kalvestra::control::ControlReport)
Q_DECLARE_METATYPE(kalvestra::control::CargoRow)

namespace {

// Its last two digits must match the end of nr_form: "0000125" is sequence 00001 of year 25.
const QString Year = QStringLiteral("2025");

// Ports where a barge is judged by the limits from the dictionary, as the last loop of
// tonnageLimits_data checks.
const char *const MajorPorts[] = {"PLGDN", "PLGDY", "PLSZZ", "PLSWI", "PLPLC", "PLTBZ"};

// The gross tonnage a barge may reach at the ports of each group.
struct BargeGroup
{
    // Inclusive: a gross tonnage equal to the limit passes and limit + 1 gives finding 4H.
    qint64 limit;
    QList<const char *> ports;
};
const BargeGroup BargeGroups[] = {
    {20000, {"PLDAR"}},
    {10000, {"PLELB", "PLKOL", "PLSPA", "PLHEL", "PLMID"}},
    {5000, {"PLFBK", "PLKRM", "PLNWA", "PLSOP", "PLUST", "PLWLA"}},
};

// The usual limits of every port (100) lie far below the fixture's ship: the control never
// judges by them. The hard limits of the ports other than the major ones do too, so that a barge
// judged there by the port's own limits shows. PLSOP, a barge port of the 5 000 group, is left
// out of the dictionary on purpose; PLPUC is in no barge group.
ControlDictionaries makeDictionaries()
{
    ControlDictionaries d;
    // Fills in 100 for both usual limits and takes the two hard ones, deadweight first and gross
    // tonnage second.
    const auto addPort = [&d](const char *code, qint64 dwtK, qint64 gtK) {
        const QString key = QString::fromLatin1(code);
        d.pl_porty.insert(key, PortLimits{key, QStringLiteral("Port"), 100, dwtK, 100, gtK});
    };
    // The gross limit lies above 100 000 on purpose: a gross of 100 001 then breaks rule 13 alone,
    // without rule 2.
    addPort("PLGDY", 120000, 150000);
    // These limits of 10 000 and 12 000 lie above the 8 000 deadweight and 10 000 gross a barge
    // may have at other ports, so a barge of 9 000 / 11 000 tells the two sets of limits apart.
    for (const char *code : {"PLGDN", "PLSZZ", "PLSWI", "PLPLC", "PLTBZ"})
        addPort(code, 10000, 12000);
    for (const BargeGroup &group : BargeGroups)
        for (const char *code : group.ports)
            if (QByteArray(code) != "PLSOP")
                addPort(code, 1000, 1000);
    addPort("PLPUC", 1000, 1000);

    d.bandery.insert(QStringLiteral("MLT"), QStringLiteral("Malta"));
    d.kraje.insert(QStringLiteral("DE"), QStringLiteral("Niemcy"));
    for (const char *type : {"10", "34", "35", "36", "43"})
        d.typystat.insert(QString::fromLatin1(type), QStringLiteral("Typ"));
    // Maps the port id used in passenger and cargo rows to a port code. Rule 27 needs the code to
    // recognise the reporting port in a row, as PLGDY0001 stands for PLGDY.
    d.porty.insert(QStringLiteral("DEHAM0001"), QStringLiteral("DEHAM"));
    d.porty.insert(QStringLiteral("PLGDY0001"), QStringLiteral("PLGDY"));
    d.porty.insert(QStringLiteral("PLGDN0001"), QStringLiteral("PLGDN"));
    // The value is the highest weight per loaded unit, which rule 39 judges by. A group missing
    // here, such as 77, is unknown and gives 38H.
    for (const char *group : {"11", "32", "33", "34", "3X", "51", "52", "53", "54", "56",
                              "59", "5X", "61", "62", "63", "64", "65", "66", "69", "6X"})
        d.grupylad.insert(QString::fromLatin1(group), 30.0);
    // A limit of its own for 31, with a fraction, so that the rule 39 rows can hit it exactly: 25
    // over 2 loaded units is 12.5.
    d.grupylad.insert(QStringLiteral("31"), 12.5);
    return d;
}

// A row in ballast is told apart by the last argument; it counts for rule 24 but not as passengers
// for rules 23 and 42.
PassengerRow passengers(const char *port, double count, double tourists = 0, bool ballast = false)
{
    return PassengerRow{QString::fromLatin1(port), count, tourists, ballast};
}

// The counts default to 0, so a call with three arguments makes a row with weight alone. The order
// of the unit counts is total, empty, loaded. The record number is fixed at 11; weightReset_data
// replaces it where it matters.
CargoRow cargo(const char *group, const char *goods, double weight, double total = 0, double empty = 0,
               double loaded = 0)
{
    return CargoRow{11,
                    QStringLiteral("DEHAM0001"),
                    QString::fromLatin1(goods),
                    QString::fromLatin1(group),
                    weight,
                    total,
                    empty,
                    loaded};
}

// A valid arrival with cargo at Gdynia: one passenger row, one cargo row, nothing to find.
ControlReport base()
{
    // The values leave room for the limits tested later: gross 4000 allows a net of 3600, and
    // deadweight 5000 with one call allows 5500 of cargo. Changing one of them shifts the expected
    // findings of many rows.
    ControlReport r;
    r.recno = 1;
    r.kod_portu = QStringLiteral("PLGDY");
    r.nr_form = QStringLiteral("0000125");
    r.nr_statku = QStringLiteral("1234567");
    r.nr_wywolaw = QStringLiteral("SPAB");
    r.nazwa_stat = QStringLiteral("NORDIC STAR");
    r.kod_ban4 = QStringLiteral("MLT");
    r.typ_statku = QStringLiteral("10");
    r.nosnosc = 5000;
    r.poj_brutto = 4000;
    r.poj_netto = 2000;
    r.kod_ban2 = QStringLiteral("DE");
    r.kierunek = QStringLiteral("1");
    r.lad_lad = true;
    r.liczba_lad = 1;
    r.data_r = QDate(2025, 3, 14);
    r.pasazero = {passengers("DEHAM0001", 10)};
    r.przewozy = {cargo("11", "010", 3000)};
    return r;
}

// The same ship as a barge reporting at `port`.
ControlReport barge(const char *port)
{
    // Only the port and the type differ from base(), so deadweight 5000 and gross 4000 stay within
    // the barge limits of each group.
    ControlReport r = base();
    r.kod_portu = QString::fromLatin1(port);
    r.typ_statku = QStringLiteral("34");
    return r;
}

// A cruise ship leaving with one call with cargo and one in ballast: 1 000 passengers back
// aboard from shore excursions, 500 a call.
ControlReport cruise()
{
    // The ballast row carries one passenger because rule 24 wants the ballast call and the ballast
    // passengers to agree. The tourists are 600 + 400 = 1000 over two calls, exactly 500 each, so
    // one more tourist breaks rule 22.
    ControlReport r = base();
    r.typ_statku = QStringLiteral("36");
    r.kierunek = QStringLiteral("2");
    r.liczba_bal = 1;
    r.pasazero = {passengers("DEHAM0001", 10, 600), passengers("DEHAM0001", 1, 400, true)};
    r.przewozy.clear();
    return r;
}

// A valid ballast/ballast voyage: two calls in ballast, no passengers, no cargo.
ControlReport ballastVoyage()
{
    // The single ballast row counts 2 and so equals liczba_bal, which rule 18 compares with the
    // sum of the rows.
    ControlReport r = base();
    r.lad_lad = false;
    r.bal_bal = true;
    r.liczba_lad = 0;
    r.liczba_bal = 2;
    r.pasazero.clear();
    r.przewozy.clear();
    r.balasty = {BallastRow{QStringLiteral("DEHAM0001"), 2, QString()}};
    return r;
}

// Takes the report by value, so the change works on a copy and each table row starts from its own
// report.
template <typename Change> ControlReport from(ControlReport report, Change change)
{
    change(report);
    return report;
}

// A cargo row replacing the fixture's one.
ControlReport withCargo(const CargoRow &row)
{
    ControlReport r = base();
    r.przewozy = {row};
    return r;
}

// Turns findings into a compact text: rule number plus H, W or N, joined by blanks in the order
// given. A hard 9 and a warning 11 become "9H 11W", and no findings give an empty string. Since
// the order is kept, comparing the texts checks it as well.
QString describe(const QList<Finding> &findings)
{
    QStringList parts;
    for (const Finding &finding : findings) {
        // N stands for a kind that is neither hard nor warning.
        const char *kind = finding.kind == Severity::Hard ? "H" : finding.kind == Severity::Warning ? "W" : "N";
        parts << QString::number(finding.number) + QLatin1String(kind);
    }
    return parts.join(QLatin1Char(' '));
}

// Takes its own copy of the report because checkReport can set weights in it to 0. The
// dictionaries are built at the first call and then reused.
QString findingsOf(ControlReport report)
{
    static const ControlDictionaries dictionaries = makeDictionaries();
    return describe(checkReport(report, dictionaries, Year).findings);
}

} // namespace

// The rules the month's control judges every unsent report by: the findings of each rule on a
// report that breaks it and nothing else, the weights the control resets, and the marks.
class tst_controlrules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the data of a slot by its name plus _data, so each rule group needs its own
    // pair of slots even though the bodies are the same.
    void headerRules_data();
    void headerRules() { verifyFindings(); }
    void tonnageLimits_data();
    void tonnageLimits() { verifyFindings(); }
    void passengerRules_data();
    void passengerRules() { verifyFindings(); }
    void cargoRules_data();
    void cargoRules() { verifyFindings(); }
    void cargoUnitRules_data();
    void cargoUnitRules() { verifyFindings(); }
    void afterTheCargoRows_data();
    void afterTheCargoRows() { verifyFindings(); }
    void weightReset_data();
    void weightReset();
    void marks_data();
    void marks();
    void ruleTable();

private:
    void addColumns();
    void verifyFindings();
};

// Has to run before the first row of a table is added, as verifyFindings() fetches the columns by
// these names.
void tst_controlrules::addColumns()
{
    QTest::addColumn<ControlReport>("report");
    QTest::addColumn<QString>("findings"); // rule numbers, H hard, W warning, in rule order
}

// The comparison is of the whole text, so a finding that should not be there fails the row just as
// a missing one does.
void tst_controlrules::verifyFindings()
{
    QFETCH(ControlReport, report);
    QFETCH(QString, findings);
    QCOMPARE(findingsOf(report), findings);
}

// Covers rules 1 and 5 to 18. A row name starts with the rule number; "with" names another rule
// that the same change must break.
void tst_controlrules::headerRules_data()
{
    addColumns();
    using R = ControlReport &;
    // clang-format off
    QTest::newRow("the fixture: nothing")         << base() << "";
    QTest::newRow("1 port not in pl_porty")       << from(base(), [](R r) { r.kod_portu = "PLXXX"; }) << "1H";

    // Two separate reasons give 5H: the first five digits are all zero, as here, or the last two
    // aren't the 25 of Year, as in the next rows.
    QTest::newRow("5 sequence 00000")             << from(base(), [](R r) { r.nr_form = "0000025"; }) << "5H";
    QTest::newRow("5 previous year's digits")     << from(base(), [](R r) { r.nr_form = "0000124"; }) << "5H";
    QTest::newRow("5 next year's digits")         << from(base(), [](R r) { r.nr_form = "0000126"; }) << "5H";
    QTest::newRow("5 a high sequence is valid")   << from(base(), [](R r) { r.nr_form = "9876525"; }) << "";

    // Without a ship code the call sign is required, and an empty one also fails the length check
    // of rule 7, so both findings come.
    QTest::newRow("6 (with 7) no code, no call sign") << from(base(), [](R r) { r.nr_statku = ""; r.nr_wywolaw = ""; }) << "6H 7H";
    QTest::newRow("7 call sign of 3")             << from(base(), [](R r) { r.nr_statku = ""; r.nr_wywolaw = "SPA"; }) << "7H";
    // The raw text has five characters, which would pass; it is the trimmed length of 3 that
    // counts. Lengths of 4 to 9 are accepted.
    QTest::newRow("7 call sign of 3 after trimming") << from(base(), [](R r) { r.nr_statku = ""; r.nr_wywolaw = "  SPA"; }) << "7H";
    QTest::newRow("7 call sign of 10")            << from(base(), [](R r) { r.nr_statku = ""; r.nr_wywolaw = "SPABCDEFGH"; }) << "7H";
    QTest::newRow("7 call sign of 4 is valid")    << from(base(), [](R r) { r.nr_statku = ""; }) << "";
    QTest::newRow("7 call sign of 9 is valid")    << from(base(), [](R r) { r.nr_statku = ""; r.nr_wywolaw = "SPABCDEFG"; }) << "";
    QTest::newRow("7 a code needs no call sign")  << from(base(), [](R r) { r.nr_wywolaw = ""; }) << "";

    QTest::newRow("8 code of 6")                  << from(base(), [](R r) { r.nr_statku = "123456"; }) << "8H";
    // Seven characters with the blank, six without it: the length is taken after trimming here
    // too.
    QTest::newRow("8 code of 6 after trimming")   << from(base(), [](R r) { r.nr_statku = " 123456"; }) << "8H";
    QTest::newRow("8 code of 8")                  << from(base(), [](R r) { r.nr_statku = "12345678"; }) << "8H";
    QTest::newRow("8 letter first")               << from(base(), [](R r) { r.nr_statku = "A234567"; }) << "8H";
    QTest::newRow("8 letter sixth")               << from(base(), [](R r) { r.nr_statku = "12345A7"; }) << "8H";
    // The first six characters must be digits, while the seventh may be a letter.
    QTest::newRow("8 letter seventh is valid")    << from(base(), [](R r) { r.nr_statku = "123456A"; }) << "";

    QTest::newRow("9 flag unknown")               << from(base(), [](R r) { r.kod_ban4 = "XXX"; }) << "9H";
    QTest::newRow("10 ship type unknown")         << from(base(), [](R r) { r.typ_statku = "99"; }) << "10H";
    QTest::newRow("10 no ship type")              << from(base(), [](R r) { r.typ_statku = ""; }) << "10H";
    QTest::newRow("11 deadweight 0")              << from(base(), [](R r) { r.nosnosc = 0; }) << "11W";

    QTest::newRow("12 no tonnage")                << from(base(), [](R r) { r.poj_brutto = 0; r.poj_netto = 0; }) << "12H";
    // Gross and net add up to 0 here. The net of 60 000 is above 50 000 and above nine tenths of
    // the gross, yet 13 and 14 must stay silent once 12 has fired.
    QTest::newRow("12 alone: 13 and 14 otherwise") << from(base(), [](R r) { r.poj_brutto = -60000; r.poj_netto = 60000; }) << "12H";
    QTest::newRow("13 gross 100000 is valid")     << from(base(), [](R r) { r.poj_brutto = 100000; }) << "";
    QTest::newRow("13 gross 100001")              << from(base(), [](R r) { r.poj_brutto = 100001; }) << "13W";
    // The gross is raised to 60 000 so that nine tenths of it, 54 000, stays above the net and
    // rule 14 doesn't interfere with the limit of rule 13.
    QTest::newRow("13 net 50000 is valid")        << from(base(), [](R r) { r.poj_brutto = 60000; r.poj_netto = 50000; }) << "";
    QTest::newRow("13 net 50001")                 << from(base(), [](R r) { r.poj_brutto = 60000; r.poj_netto = 50001; }) << "13W";
    // Nine tenths of the gross 4000 is 3600, which still passes; 3601 gives 14H.
    QTest::newRow("14 net nine tenths is valid")  << from(base(), [](R r) { r.poj_netto = 3600; }) << "";
    QTest::newRow("14 net above nine tenths")     << from(base(), [](R r) { r.poj_netto = 3601; }) << "14H";
    QTest::newRow("14 net only")                  << from(base(), [](R r) { r.poj_brutto = 0; }) << "14H";
    // Rules 13 and 14 are independent: a net of 50 001 is above 50 000 and also above 3600.
    QTest::newRow("13 and 14 net 50001 of 4000")  << from(base(), [](R r) { r.poj_netto = 50001; }) << "13W 14H";

    QTest::newRow("15 country unknown")           << from(base(), [](R r) { r.kod_ban2 = "XX"; }) << "15H";

    QTest::newRow("16 direction 3")               << from(base(), [](R r) { r.kierunek = "3"; }) << "16H";
    QTest::newRow("16 no direction")              << from(base(), [](R r) { r.kierunek = ""; }) << "16H";
    // The fixture sets lad_lad alone, so clearing it leaves no voyage kind. Another kind in its
    // place is enough, as the bal_lad and lad_bal rows show.
    QTest::newRow("16 no voyage kind")            << from(base(), [](R r) { r.lad_lad = false; }) << "16H";
    QTest::newRow("16 no call")                   << from(base(), [](R r) { r.liczba_lad = 0; }) << "16H";
    QTest::newRow("16 no date")                   << from(base(), [](R r) { r.data_r = QDate(); }) << "16H";
    QTest::newRow("16 any voyage kind: bal_lad")  << from(base(), [](R r) { r.lad_lad = false; r.bal_lad = true; }) << "";
    QTest::newRow("16 any voyage kind: lad_bal")  << from(base(), [](R r) { r.lad_lad = false; r.lad_bal = true; }) << "";

    QTest::newRow("17 ballast voyage: nothing")   << ballastVoyage() << "";
    // With no rows at all rule 17 fires and rule 18 doesn't; a wrong sum is reported only where
    // there are rows.
    QTest::newRow("17 ballast voyage, no rows")   << from(ballastVoyage(), [](R r) { r.balasty.clear(); }) << "17H";
    QTest::newRow("18 ballast rows sum to less")  << from(ballastVoyage(), [](R r) { r.balasty.first().liczba = 1; }) << "18H";
    QTest::newRow("18 ballast rows sum to more")
        << from(ballastVoyage(), [](R r) { r.balasty.append(BallastRow{"DEHAM0001", 1, {}}); }) << "18H";
    // An asterisk in usuniety marks a deleted row. The sum stays 2, not 2 + 3 = 5, and still
    // matches the two calls.
    QTest::newRow("18 a deleted row does not count")
        << from(ballastVoyage(), [](R r) { r.balasty.append(BallastRow{"DEHAM0001", 3, "*"}); }) << "";
    // The deleted row still exists, so this isn't rule 17; it adds nothing, so the sum is 0
    // against 2 calls and rule 18 fires.
    QTest::newRow("18 deleted rows only")
        << from(ballastVoyage(), [](R r) { r.balasty.first().usuniety = "*"; }) << "18H";
    QTest::newRow("18 two rows make the sum")
        << from(ballastVoyage(), [](R r) { r.balasty = {BallastRow{"DEHAM0001", 1, {}}, BallastRow{"DEHAM0001", 1, {}}}; }) << "";

    // Breaks four rules in different parts of the report, flag, deadweight, passenger port and
    // cargo group, to check that the findings come in ascending rule number.
    QTest::newRow("in rule order")
        << from(base(), [](R r) { r.kod_ban4 = "XXX"; r.nosnosc = 0; r.pasazero.first().id_kod_por = "XXHAM0001";
                                  r.przewozy.first().kod_lad = "77"; })
        << "9H 11W 20H 38H";
    // clang-format on
}

// Covers rules 2 to 4 and their relation to rule 1. Ships are judged by the limits of the port,
// barges outside the major ports by 8 000 deadweight and the gross limit of their port group.
void tst_controlrules::tonnageLimits_data()
{
    addColumns();
    using R = ControlReport &;
    // clang-format off
    QTest::newRow("2 deadweight at the limit")    << from(base(), [](R r) { r.nosnosc = 120000; }) << "";
    QTest::newRow("2 deadweight above the limit") << from(base(), [](R r) { r.nosnosc = 120001; }) << "2H";
    QTest::newRow("2 gross at the limit")         << from(base(), [](R r) { r.kod_portu = "PLGDN"; r.poj_brutto = 12000; }) << "";
    QTest::newRow("2 gross above the limit")      << from(base(), [](R r) { r.kod_portu = "PLGDN"; r.poj_brutto = 12001; }) << "2H";
    // 150 001 is above the port's 150 000 and above the general 100 000, so a hard error and a
    // warning come from one value.
    QTest::newRow("2 (with 13) gross above 100000 and the limit") << from(base(), [](R r) { r.poj_brutto = 150001; }) << "2H 13W";
    // Deadweight 5000 and gross 4000 are both above the port's 1000, which still gives a single
    // finding. The barge in the next row has the same figures at the same port and passes.
    QTest::newRow("2 a ship at PLDAR by its own limit") << from(base(), [](R r) { r.kod_portu = "PLDAR"; }) << "2H";

    QTest::newRow("barge at PLDAR: nothing")      << barge("PLDAR") << "";
    QTest::newRow("3 barge at PLDAR 8000")        << from(barge("PLDAR"), [](R r) { r.nosnosc = 8000; }) << "";
    QTest::newRow("3 barge at PLDAR 8001")        << from(barge("PLDAR"), [](R r) { r.nosnosc = 8001; }) << "3H";
    QTest::newRow("3 and 4 barge at PLDAR")       << from(barge("PLDAR"), [](R r) { r.nosnosc = 8001; r.poj_brutto = 20001; }) << "3H 4H";
    // The 8 000 deadweight limit holds for a barge even at a port that belongs to no barge group;
    // the next row shows that the gross tonnage isn't limited there.
    QTest::newRow("3 barge at PLPUC 8001")        << from(barge("PLPUC"), [](R r) { r.nosnosc = 8001; }) << "3H";
    QTest::newRow("4 barge at PLPUC, no group")   << from(barge("PLPUC"), [](R r) { r.poj_brutto = 60000; }) << "";
    // The figures are above 8 000 and 5 000, so 3H and 4H would be due, but a port missing from
    // the dictionary yields rule 1 alone.
    QTest::newRow("1 barge at PLSOP, not in pl_porty")
        << from(barge("PLSOP"), [](R r) { r.nosnosc = 9000; r.poj_brutto = 6000; }) << "1H";
    QTest::newRow("1 barge at an unknown port")   << from(barge("PLXXX"), [](R r) { r.nosnosc = 9000; }) << "1H";
    // clang-format on

    for (const BargeGroup &group : BargeGroups) {
        // Tests each remaining port at its group's gross limit and one above it. PLSOP is skipped
        // because it isn't in the dictionary and would give 1H instead of the expected text.
        for (const char *port : group.ports) {
            if (QByteArray(port) == "PLSOP")
                continue;
            const qint64 limit = group.limit;
            QTest::addRow("4 barge at %s %lld", port, limit)
                << from(barge(port), [limit](R r) { r.poj_brutto = limit; }) << "";
            QTest::addRow("4 barge at %s %lld", port, limit + 1)
                << from(barge(port), [limit](R r) { r.poj_brutto = limit + 1; }) << "4H";
        }
    }
    // A barge at a major port is judged by the port's own limits, not by 8 000 nor a group's.
    const ControlDictionaries dictionaries = makeDictionaries();
    // Uses 9 000 / 11 000, which the barge limits would refuse, and then one above each of the
    // port's own limits.
    for (const char *port : MajorPorts) {
        const PortLimits limits = dictionaries.pl_porty.value(QString::fromLatin1(port));
        QTest::addRow("2 barge at %s 9000 / 11000", port) << from(barge(port), [](R r) {
            r.nosnosc = 9000;
            r.poj_brutto = 11000;
        }) << "";
        // The lambda holds a reference to limits, which is enough because from() calls it at once,
        // within this pass of the loop.
        QTest::addRow("2 barge at %s deadweight %lld", port, limits.dwt_k + 1)
            << from(barge(port), [&limits](R r) { r.nosnosc = limits.dwt_k + 1; }) << "2H";
        // At PLGDY the gross becomes 150 001, which also breaks the general 100 000 of rule 13. At
        // the other ports it is 12 001, which breaks rule 2 alone.
        QTest::addRow("2 barge at %s gross %lld", port, limits.gt_k + 1) << from(barge(port), [&limits](R r) {
            r.poj_brutto = limits.gt_k + 1;
            r.poj_netto = 0;
        }) << (limits.gt_k + 1 > 100000 ? "2H 13W" : "2H");
    }
}

// Covers rules 19 to 24: the passenger rows, tourists per call on a cruise ship, and the match
// between ballast calls and ballast passengers.
void tst_controlrules::passengerRules_data()
{
    addColumns();
    using R = ControlReport &;
    // clang-format off
    QTest::newRow("19 row without port")          << from(base(), [](R r) { r.pasazero = {passengers("", 10)}; }) << "19H";
    // A row without a port is a fault even when it counts no one; the next row shows that tourists
    // make the missing port acceptable.
    QTest::newRow("19 row without port, no passengers") << from(base(), [](R r) { r.pasazero = {passengers("", 0)}; }) << "19H";
    QTest::newRow("19 row without port, with tourists") << from(base(), [](R r) { r.pasazero = {passengers("", 10, 5)}; }) << "";
    // Two rows lack a port, but a rule is reported once per report, not once per row.
    QTest::newRow("19 two rows, one finding")
        << from(base(), [](R r) { r.pasazero = {passengers("", 10), passengers("DEHAM0001", 3), passengers("", 5)}; }) << "19H";
    QTest::newRow("20 port not in porty")         << from(base(), [](R r) { r.pasazero.append(passengers("XXHAM0001", 4)); }) << "20H";
    QTest::newRow("21 port with no one")          << from(base(), [](R r) { r.pasazero.append(passengers("DEHAM0001", 0)); }) << "21H";
    // Tourists alone are enough to keep a port row from being empty.
    QTest::newRow("21 port with tourists only")   << from(base(), [](R r) { r.pasazero.append(passengers("DEHAM0001", 0, 5)); }) << "";

    QTest::newRow("22 cruise: nothing")           << cruise() << "";
    // 601 + 400 = 1001 tourists over 2 calls is 500.5 a call, just above 500. The rows of both
    // calls are added up, the ballast one included.
    QTest::newRow("22 cruise 1001 tourists in 2 calls")  << from(cruise(), [](R r) { r.pasazero.first().liczba_4a = 601; }) << "22W";
    // Rule 22 looks at departures of type 36 only: with direction 1, or with type 35 in the next
    // row, the same 1001 tourists pass.
    QTest::newRow("22 arrival is not judged")     << from(cruise(), [](R r) { r.kierunek = "1"; r.pasazero.first().liczba_4a = 601; }) << "";
    QTest::newRow("22 passenger ship is not judged")
        << from(cruise(), [](R r) { r.typ_statku = "35"; r.pasazero.first().liczba_4a = 601; }) << "";
    // With no calls there is nothing to divide the tourists by. The ballast row is removed as
    // well, because it would break rule 24 once liczba_bal is 0.
    QTest::newRow("22 (with 16) no call is not judged")
        << from(cruise(), [](R r) { r.liczba_lad = 0; r.liczba_bal = 0; r.pasazero.removeLast(); }) << "16H";

    // The cargo has to go too, or rule 41 would fire on a passenger ship. That leaves nothing
    // carried on a call with cargo, hence 42H beside 23H.
    QTest::newRow("23 (with 42) passenger ship, no passengers")
        << from(base(), [](R r) { r.typ_statku = "35"; r.pasazero.clear(); r.przewozy.clear(); }) << "23H 42H";
    // Removing the first row leaves the ballast row, whose passenger satisfies neither rule 23 nor
    // rule 42.
    QTest::newRow("23 (with 42) cruise ship, ballast passengers only")
        << from(cruise(), [](R r) { r.pasazero.removeFirst(); }) << "23H 42H";
    QTest::newRow("23 passenger ship with passengers") << from(base(), [](R r) { r.typ_statku = "35"; r.przewozy.clear(); }) << "";
    // Rule 23 applies only when there is a call with cargo. The ballast call and its passenger row
    // come together to keep rules 16 and 24 quiet.
    QTest::newRow("23 passenger ship without a call with cargo")
        << from(base(), [](R r) { r.typ_statku = "35"; r.liczba_lad = 0; r.liczba_bal = 1; r.przewozy.clear();
                                  r.pasazero = {passengers("DEHAM0001", 1, 0, true)}; }) << "";

    // Rule 24 works both ways: a ballast call without ballast passengers breaks it, and so do
    // ballast passengers without a ballast call.
    QTest::newRow("24 ballast call without ballast passengers") << from(base(), [](R r) { r.liczba_bal = 1; }) << "24H";
    QTest::newRow("24 ballast passengers without ballast call")
        << from(base(), [](R r) { r.pasazero.append(passengers("DEHAM0001", 1, 0, true)); }) << "24H";
    QTest::newRow("24 ballast call with ballast passengers")
        << from(base(), [](R r) { r.liczba_bal = 2; r.pasazero.append(passengers("DEHAM0001", 2, 0, true)); }) << "";
    // clang-format on
}

// Covers the rules that judge a cargo row: required fields, port, weight and units, cargo group
// and weight per unit.
void tst_controlrules::cargoRules_data()
{
    addColumns();
    using R = ControlReport &;
    // clang-format off
    QTest::newRow("25 (with 26) no port")         << from(base(), [](R r) { r.przewozy.first().id_kod_por = ""; }) << "25H 26H";
    QTest::newRow("25 no goods")                  << from(base(), [](R r) { r.przewozy.first().kod_tow = ""; }) << "25H";
    QTest::newRow("25 (with 38) no cargo group")  << from(base(), [](R r) { r.przewozy.first().kod_lad = ""; }) << "25H 38H";
    QTest::newRow("26 port not in porty")         << from(base(), [](R r) { r.przewozy.first().id_kod_por = "XXHAM0001"; }) << "26H";
    // The id PLGDY0001 belongs to PLGDY, the port that reports. Another port in the same country
    // is accepted.
    QTest::newRow("27 the reporting port itself") << from(base(), [](R r) { r.przewozy.first().id_kod_por = "PLGDY0001"; }) << "27H";
    QTest::newRow("27 another Polish port")       << from(base(), [](R r) { r.przewozy.first().id_kod_por = "PLGDN0001"; }) << "";
    QTest::newRow("29 no weight, no units")       << withCargo(cargo("11", "010", 0)) << "29H";
    // Rule 29 wants a weight or units, not both; two empty units are enough.
    QTest::newRow("29 units without weight")      << withCargo(cargo("11", "010", 0, 2, 2)) << "";
    QTest::newRow("38 cargo group unknown")       << withCargo(cargo("77", "010", 3000)) << "38H";
    QTest::newRow("39 per unit at the limit")     << withCargo(cargo("31", "010", 25, 2, 0, 2)) << "";
    // 25.5 / 2 = 12.75 is above the 12.5 of group 31, while the row above gives exactly 12.5 and
    // passes.
    QTest::newRow("39 per unit above the limit")  << withCargo(cargo("31", "010", 25.5, 2, 0, 2)) << "39H";
    // 1000 on one loaded unit would be far too much for a known group, but without a group there
    // is no limit to compare with.
    QTest::newRow("39 (with 25) unknown group is not judged") << withCargo(cargo("", "010", 1000, 1, 0, 1)) << "25H 38H";
    // clang-format on

    for (const char *group : {"31", "32", "33", "34", "3X", "51", "61", "63", "65", "66"}) {
        // The row has two units in total, none of them loaded or empty. In these groups a weight
        // and loaded units have to come together, and this row and the next break that from either
        // side.
        QTest::addRow("36 %s weight, no loaded units", group) << withCargo(cargo(group, "010", 20, 2)) << "36H";
        QTest::addRow("36 %s loaded units, no weight", group) << withCargo(cargo(group, "010", 0, 2, 0, 2)) << "36H";
        // 20 over 2 loaded units is 10 a unit, below the 12.5 of group 31 and the 30 of the
        // others, so rule 39 stays silent.
        QTest::addRow("36 %s weight and loaded units", group) << withCargo(cargo(group, "010", 20, 2, 0, 2)) << "";
    }
    // Group 54 isn't split into loaded and empty units, so rule 36 leaves it alone; it falls under
    // rule 37, which looks at the total.
    QTest::newRow("36 54 weight, no loaded units") << withCargo(cargo("54", "010", 20, 2)) << "";
    for (const char *group : {"54", "56", "62"}) {
        // Rule 37 pairs the weight with the total number of units, where rule 36 pairs it with the
        // loaded ones.
        QTest::addRow("37 %s units, no weight", group) << withCargo(cargo(group, "010", 0, 2)) << "37H";
        QTest::addRow("37 %s weight, no units", group) << withCargo(cargo(group, "010", 20)) << "37H";
        QTest::addRow("37 %s weight and units", group) << withCargo(cargo(group, "010", 20, 2)) << "";
    }
}

// Covers rules 30 to 34 on rows whose units are all empty, and rule 35 on units that are neither
// empty nor loaded.
void tst_controlrules::cargoUnitRules_data()
{
    addColumns();

    // One rule with its cargo groups, goods that must break it and goods that must pass; the loops
    // below combine each group with each of the goods.
    struct Case
    {
        int rule;
        QList<const char *> groups;
        QList<const char *> wrongGoods;
        QList<const char *> goods;
    };
    // All units empty: two units, both empty, no weight.
    const Case allEmpty[] = {
        {30, {"31", "3X"}, {"010", "111"}, {"161"}},
        {31, {"51"}, {"010", "111"}, {"121"}},
        {32, {"59", "5X", "61"}, {"010", "161"}, {"111", "121", "122", "173"}},
        {33, {"63", "65", "66"}, {"010", "111", "121"}, {"122", "173"}},
        {34, {"69", "6X"}, {"010", "121"}, {"111", "122", "173"}},
    };
    // The rows have a total of 2, 2 empty units and no weight. Goods that pass for one rule can
    // fail for another: 111 is accepted by 32 but refused by 33.
    for (const Case &c : allEmpty) {
        for (const char *group : c.groups) {
            for (const char *goods : c.wrongGoods)
                QTest::addRow("%d %s all empty, goods %s", c.rule, group, goods)
                    << withCargo(cargo(group, goods, 0, 2, 2)) << QStringLiteral("%1H").arg(c.rule);
            for (const char *goods : c.goods)
                QTest::addRow("%d %s all empty, goods %s", c.rule, group, goods)
                    << withCargo(cargo(group, goods, 0, 2, 2)) << QString();
        }
    }
    // The test for all empty is that the total equals the empty units, and 0 equals 0. Even a row
    // with a weight of 20 and no units falls under rule 32.
    QTest::newRow("32 no units at all is all empty") << withCargo(cargo("59", "010", 20)) << "32H";

    // Units, neither empty nor loaded.
    for (const char *group : {"59", "5X", "69", "6X"}) {
        // Two units with 0 empty and 0 loaded. Goods 161, which rule 30 asks for in groups 31 and
        // 3X, are refused here.
        for (const char *goods : {"010", "161"})
            QTest::addRow("35 %s units neither empty nor loaded, goods %s", group, goods)
                << withCargo(cargo(group, goods, 0, 2)) << "35H";
        // The same four goods pass for all four groups. Goods 121 are therefore accepted here for
        // 69 and 6X, although rule 34 refuses them when the units are empty.
        for (const char *goods : {"111", "121", "122", "173"})
            QTest::addRow("35 %s units neither empty nor loaded, goods %s", group, goods)
                << withCargo(cargo(group, goods, 0, 2)) << "";
    }
    // One empty unit out of three is enough to stop rule 35, whatever the goods; one loaded unit
    // does the same in the next row.
    QTest::newRow("35 some units empty") << withCargo(cargo("59", "010", 0, 3, 1)) << "";
    QTest::newRow("35 some units loaded") << withCargo(cargo("69", "010", 20, 3, 0, 1)) << "";
}

// Covers rules 40 to 42, which need the totals of all cargo rows rather than one row.
void tst_controlrules::afterTheCargoRows_data()
{
    addColumns();
    using R = ControlReport &;
    // clang-format off
    QTest::newRow("40 weight sum at 110 %")
        << from(base(), [](R r) { r.przewozy.append(cargo("11", "010", 2500)); }) << "";
    // 3000 + 2501 = 5501 is above 5000 * 1.1 = 5500, while the row above reaches 5500 exactly and
    // passes.
    QTest::newRow("40 weight sum above 110 %")
        << from(base(), [](R r) { r.przewozy.append(cargo("11", "010", 2501)); }) << "40H";
    // The limit grows with the number of calls with cargo: 5000 * 2 * 1.1 = 11 000.
    QTest::newRow("40 two calls at 110 %")
        << from(base(), [](R r) { r.liczba_lad = 2; r.przewozy.first().waga_tow = 11000; }) << "";
    QTest::newRow("40 two calls above 110 %")
        << from(base(), [](R r) { r.liczba_lad = 2; r.przewozy.first().waga_tow = 11001; }) << "40H";
    QTest::newRow("40 type 43 is not judged")
        << from(base(), [](R r) { r.typ_statku = "43"; r.przewozy.first().waga_tow = 30000; }) << "";
    // With a deadweight of 0 the limit would be 0 and any cargo would break it, so the rule is
    // left out and only the warning of rule 11 remains.
    QTest::newRow("40 (with 11) no deadweight is not judged")
        << from(base(), [](R r) { r.nosnosc = 0; r.przewozy.first().waga_tow = 30000; }) << "11W";
    // The ballast call and its passenger row are there so that neither rule 16, no call, nor rule
    // 24 adds a finding.
    QTest::newRow("40 no call with cargo is not judged")
        << from(base(), [](R r) { r.liczba_lad = 0; r.liczba_bal = 1; r.przewozy.first().waga_tow = 30000;
                                  r.pasazero.append(passengers("DEHAM0001", 1, 0, true)); }) << "";

    // The type alone is changed; the fixture's cargo of 3000 is what a passenger ship may not
    // carry.
    QTest::newRow("41 passenger ship with a weight")
        << from(base(), [](R r) { r.typ_statku = "35"; }) << "41H";
    // Units without weight count as cargo as well, so an empty weight column doesn't satisfy rule
    // 41.
    QTest::newRow("41 cruise ship with units")
        << from(base(), [](R r) { r.typ_statku = "36"; r.przewozy = {cargo("52", "010", 0, 2)}; }) << "41H";

    QTest::newRow("42 calls with cargo and nothing carried")
        << from(base(), [](R r) { r.pasazero.clear(); r.przewozy.clear(); }) << "42H";
    // Tourists keep the row from breaking rule 21, but rule 42 counts passengers, cargo weight and
    // units, and here there are none.
    QTest::newRow("42 tourists are not passengers")
        << from(base(), [](R r) { r.pasazero = {passengers("DEHAM0001", 0, 5)}; r.przewozy.clear(); }) << "42H";
    QTest::newRow("42 passengers only")
        << from(base(), [](R r) { r.przewozy.clear(); }) << "";
    QTest::newRow("42 units only")
        << from(base(), [](R r) { r.pasazero.clear(); r.przewozy = {cargo("52", "010", 0, 2)}; }) << "";
    // clang-format on
}

// The weights of groups 52, 53 and 64 must become 0 before the rules judge the report. In the last
// row 10 000 over 2 units would be 5000 a unit against a limit of 30, and the sum of 13 000 would
// exceed 5500; after the reset neither counts.
void tst_controlrules::weightReset_data()
{
    QTest::addColumn<QList<CargoRow>>("rows");
    QTest::addColumn<QList<double>>("weights"); // of the rows after the check
    // Record numbers of the rows whose weight was changed, in row order.
    QTest::addColumn<QList<qint64>>("reset");
    QTest::addColumn<QString>("findings");

    // Gives a row its own record number, as cargo() uses the same one for each row and the reset
    // list couldn't be told apart.
    const auto row = [](qint64 recno, CargoRow r) {
        r.recno = recno;
        return r;
    };
    // clang-format off
    QTest::newRow("53 of 12.5 without units")
        << QList<CargoRow>{row(21, cargo("53", "010", 12.5))} << QList<double>{0} << QList<qint64>{21} << "29H";
    QTest::newRow("53 with units")
        << QList<CargoRow>{row(22, cargo("53", "010", 12.5, 3))} << QList<double>{0} << QList<qint64>{22} << "";
    // The weight is already 0, so nothing changes and the record isn't listed as reset.
    QTest::newRow("52 without weight")
        << QList<CargoRow>{row(23, cargo("52", "010", 0, 3))} << QList<double>{0} << QList<qint64>{} << "";
    QTest::newRow("64 with weight")
        << QList<CargoRow>{row(24, cargo("64", "010", 4, 2))} << QList<double>{0} << QList<qint64>{24} << "";
    QTest::newRow("54 keeps its weight")
        << QList<CargoRow>{row(25, cargo("54", "010", 20, 2))} << QList<double>{20} << QList<qint64>{} << "";
    // Mixes rows that are reset with rows that aren't: 31 and 33 are listed, while 32 and 34 keep
    // 3000 and 20.
    QTest::newRow("in row order")
        << QList<CargoRow>{row(31, cargo("64", "010", 4, 2)), row(32, cargo("11", "010", 3000)),
                           row(33, cargo("52", "010", 1.5, 1)), row(34, cargo("54", "010", 20, 2))}
        << QList<double>{0, 3000, 0, 20} << QList<qint64>{31, 33} << "";
    // Rules 39 and 40 would both fire on the weight before the reset.
    QTest::newRow("the reset weight is judged")
        << QList<CargoRow>{row(41, cargo("11", "010", 3000)), row(42, cargo("53", "010", 10000, 2, 0, 2))}
        << QList<double>{3000, 0} << QList<qint64>{42} << "";
    // clang-format on
}

// Runs the same rows through checkReport and through resetWeights on its own; both must leave the
// same weights and name the same records.
void tst_controlrules::weightReset()
{
    QFETCH(QList<CargoRow>, rows);
    QFETCH(QList<double>, weights);
    QFETCH(QList<qint64>, reset);
    QFETCH(QString, findings);

    const ControlDictionaries dictionaries = makeDictionaries();
    ControlReport report = base();
    report.przewozy = rows;
    // The report is changed in place, which is why the weights are read from it after this call.
    const ReportCheck check = checkReport(report, dictionaries, Year);
    QList<double> after;
    // as_const keeps the loop from detaching the implicitly shared list, which would copy it.
    for (const CargoRow &r : std::as_const(report.przewozy))
        after << r.waga_tow;
    QCOMPARE(after, weights);
    QCOMPARE(check.weightsReset, reset);
    QCOMPARE(describe(check.findings), findings);

    // Starts from a new report with the original rows, because the weights in the first one have
    // been reset already and a second run would find nothing to do.
    ControlReport again = base();
    again.przewozy = rows;
    QCOMPARE(resetWeights(again), reset);
    after.clear();
    for (const CargoRow &r : std::as_const(again.przewozy))
        after << r.waga_tow;
    QCOMPARE(after, weights);
}

// A hard error sets both marks to "X", a warning alone sets only bledny, and without findings both
// stay empty.
void tst_controlrules::marks_data()
{
    QTest::addColumn<ControlReport>("report");
    QTest::addColumn<bool>("hard");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("uznany_k");
    QTest::addColumn<QString>("bledny");

    using R = ControlReport &;
    // clang-format off
    QTest::newRow("clean")         << base() << false << false << "" << "";
    QTest::newRow("a warning")     << from(base(), [](R r) { r.nosnosc = 0; }) << false << true << "" << "X";
    // Several findings of one kind still give a single "X".
    QTest::newRow("two warnings")  << from(base(), [](R r) { r.nosnosc = 0; r.poj_brutto = 100001; }) << false << true << "" << "X";
    QTest::newRow("a hard error")  << from(base(), [](R r) { r.kod_ban4 = "XXX"; }) << true << false << "X" << "X";
    QTest::newRow("both")          << from(base(), [](R r) { r.kod_ban4 = "XXX"; r.nosnosc = 0; }) << true << true << "X" << "X";
    // A weight reset is no finding, so it leaves no mark on the report.
    QTest::newRow("a reset weight only") << withCargo(cargo("53", "010", 12.5, 3)) << false << false << "" << "";
    // clang-format on
}

// Compares the two flags and the two marks from the same check, so a mark that disagrees with its
// flag shows up.
void tst_controlrules::marks()
{
    QFETCH(ControlReport, report);
    QFETCH(bool, hard);
    QFETCH(bool, warning);
    QFETCH(QString, uznany_k);
    QFETCH(QString, bledny);

    const ReportCheck check = checkReport(report, makeDictionaries(), Year);
    QCOMPARE(check.hasHardError(), hard);
    QCOMPARE(check.hasWarning(), warning);
    QCOMPARE(check.uznany_k(), uznany_k);
    QCOMPARE(check.bledny(), bledny);
}

// Checks that the table lists rules 1 to 42 in order with the right kind, and that a lookup by
// number returns the matching entry.
void tst_controlrules::ruleTable()
{
    QStringList expected;
    for (int number = 1; number <= 42; ++number) {
        // Rule 28 is the one of neither kind, rules 11, 13 and 22 are warnings, and the remaining
        // ones are hard.
        const char *kind = number == 28 ? "N" : (number == 11 || number == 13 || number == 22) ? "W" : "H";
        expected << QString::number(number) + QLatin1String(kind);
    }

    QStringList table;
    for (const ControlRule &rule : controlRules()) {
        // Wraps the rule in a single finding so that describe() produces the same notation as the
        // expected list.
        table << describe({Finding{rule.number, rule.kind}});
        // Tests the pointer before reading the first character, so a null name and an empty one
        // both fail with the rule's number in the message.
        QVERIFY2(rule.name && *rule.name, qPrintable(QStringLiteral("rule %1 has no name").arg(rule.number)));
        QVERIFY(rule.fires);
    }
    // Comparing the whole lists also catches a rule that is missing, doubled or out of order.
    QCOMPARE(table, expected);

    for (int number = 1; number <= 42; ++number) {
        // Rule numbers start at 1 while the list index starts at 0, hence number - 1 below.
        const ControlRule &rule = controlRule(number);
        QCOMPARE(rule.number, number);
        QCOMPARE(describe({Finding{rule.number, rule.kind}}), expected.at(number - 1));
    }
}

QTEST_GUILESS_MAIN(tst_controlrules)
#include "tst_controlrules.moc"
