/*
 * Checks SqlReportLookups against a real database that is made anew for each case. init() creates
 * the empty tables, the test body fills them through insert() or insertReport(), asks a
 * SqlReportLookups built on the same connection and compares the answer with literal values. Rows
 * are told apart by a number planted in them, such as a deadweight or a report number, so a wrong
 * pick shows which row was taken. Most decoy rows differ from the wanted one in a single respect,
 * and the order of the inserts matters where "first", "later" or "table order" is tested.
 */
#include "store/schemasql.h"
#include "store/sqlreportlookups.h"
#include "support/tablerows.h"
#include "testdatabase.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;
using report::Direction;
using report::Language;
using report::Page1;
using report::ShipKey;

namespace {

using kalvestra::test::Fields;
using kalvestra::test::insert;

// A stored report of one ship: its particulars as on `page`, then the fields given.
void insertReport(Database &db, const Page1 &page, const QDate &date, const Fields &fields)
{
    // A field can come twice, once from the page and once from `fields`; the tests rely on the
    // later value being the one stored. With a page of month 03, {mc, "04"} gives a report of
    // April. The page's `dzien` is not written at all: the day reaches the row only through
    // `date`.
    Fields all{{u"nr_statku", page.nr_statku},
               {u"nr_wywolaw", page.nr_wywolaw},
               {u"nazwa_stat", page.nazwa_stat},
               {u"kod_ban4", page.kod_ban4},
               {u"typ_statku", page.typ_statku},
               {u"nosnosc", page.nosnosc},
               {u"poj_brutto", page.poj_brutto},
               {u"poj_netto", page.poj_netto},
               {u"kod_ban2", page.kod_ban2},
               {u"kierunek", page.kierunek == Direction::Departure ? QStringLiteral("2") : QStringLiteral("1")},
               {u"bal_lad", page.bal_lad},
               {u"lad_bal", page.lad_bal},
               {u"lad_lad", page.lad_lad},
               {u"bal_bal", page.bal_bal},
               {u"liczba_lad", page.liczba_lad},
               {u"liczba_bal", page.liczba_bal},
               {u"mc", page.mc},
               {u"rok", page.rok},
               {u"data_r", date}};
    // `delmark` is no column in this list but a switch: it is taken out and handed to insert() as
    // the row's deletion mark. The text field `usuniety` goes in as ordinary data, so a test can
    // set either one without the other.
    bool deleted = false;
    for (const auto &[field, value] : fields) {
        if (QStringView(field) == u"delmark")
            deleted = value.toBool();
        else
            all.append({field, value});
    }
    // `all` keeps the page's fields in front and the caller's behind them, which is what lets the
    // caller override the page.
    insert(db, u"statki", all, deleted);
}

// The page of the month's reports of one ship.
Page1 shipPage()
{
    // Members not set here keep the defaults of Page1. The tests count on those being unlike the
    // values they later change them to: bal_lad, lad_lad and bal_bal are switched to true,
    // liczba_bal to 1, while lad_bal, true here, is switched to false.
    Page1 page;
    page.nr_statku = QStringLiteral("9123456");
    page.nr_wywolaw = QStringLiteral("SPAB");
    page.nazwa_stat = QStringLiteral("ŁÓDŹ ŻEGLARZ");
    page.kod_ban4 = QStringLiteral("PL");
    page.typ_statku = QStringLiteral("10");
    page.nosnosc = 12000;
    page.poj_brutto = 8000;
    page.poj_netto = 4000;
    page.kod_ban2 = QStringLiteral("PL");
    page.kierunek = Direction::Arrival;
    page.lad_bal = true;
    page.liczba_lad = 1;
    // Day, month and year agree with the date 2024-03-05 that the identical-report tests store;
    // change them together.
    page.dzien = QStringLiteral("05");
    page.mc = QStringLiteral("03");
    page.rok = QStringLiteral("2024");
    return page;
}

// A list as key and columns, to compare in one go.
QList<QStringList> shown(const QList<fieldflow::Choice> &choices)
{
    // The key goes in front of the columns, so a choice with key PL and columns Polska, PL is
    // shown as PL, Polska, PL. That is why the code appears twice in the expected lists.
    QList<QStringList> rows;
    for (const fieldflow::Choice &c : choices)
        rows << (QStringList{c.key.toString()} + c.columns);
    return rows;
}

} // namespace

// The report editor's look-ups over the installation's tables: ship particulars from the latest
// report or the ship register, the identical report, a ship's calls in the month, and the
// dictionary lists in Polish alphabetical order.
class TstReportLookups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip here, before the first test, makes Qt Test pass over all the tests of the class, so
    // none of them has to ask again whether a database can be had.
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test calls a slot ending in `_data` first, then runs the slot of the same name without
    // the ending once for each row it made. init() and cleanup() run around each row, so rows
    // don't see each other's inserts.
    void shipFromTheLatestLiveReport_data();
    void shipFromTheLatestLiveReport();
    void shipGivesEveryParticular();
    void shipWithoutARegister();
    void identicalReportComparesEveryField_data();
    void identicalReportComparesEveryField();
    void identicalReportInTheUpdateModes_data();
    void identicalReportInTheUpdateModes();
    void callsOfTheShipInTheMonth_data();
    void callsOfTheShipInTheMonth();
    void flagsAndCountriesInPolishOrder_data();
    void flagsAndCountriesInPolishOrder();
    void portCountriesAndPorts();
    void shipTypesWithTheirCategories();
    void singleLookups();

private:
    // Set from init() to cleanup() and null outside them. Test bodies reach the database only
    // through it.
    std::unique_ptr<TestDatabase> m_test;
};

void TstReportLookups::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

// The schema is created in one transaction and committed before the body runs, so each case starts
// from tables without the rows of an earlier one.
void TstReportLookups::init()
{
    m_test = std::make_unique<TestDatabase>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
}

// Runs after a failed case too. The lookups are locals of the test body, so they are gone before
// the database they were built on.
void TstReportLookups::cleanup()
{
    m_test.reset();
}

// Each row names the key to search by, the value typed and the deadweight of the one row that
// should be found. The rows are inserted in the test itself, the same set for each case.
void TstReportLookups::shipFromTheLatestLiveReport_data()
{
    // The enum travels as an int and is cast back with ShipKey(key), so the type needs no
    // registration with Qt's meta-type system.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("value");
    // The values below are wrapped in qint64() because a test column takes only its declared type;
    // a plain int would stop the test program.
    QTest::addColumn<qint64>("deadweight"); // of the row found; -1: none
    // clang-format off
    QTest::newRow("latest date, any port")          << int(ShipKey::Code) << "1000001" << qint64(2);
    // Records 4 and 5 share the date 2024-05-01; 5 was inserted after 4 and must win.
    QTest::newRow("same date: the later record")    << int(ShipKey::Code) << "1000002" << qint64(5);
    // Of the dates May, June and July only May's record, 6, is live: 7 carries the mark, 8 only
    // the text in `usuniety`.
    QTest::newRow("deleted rows passed over")       << int(ShipKey::Code) << "1000003" << qint64(6);
    QTest::newRow("a date before none")             << int(ShipKey::Code) << "1000007" << qint64(14);
    // The only report of 1000004 is deleted, so the search goes on to the register, where
    // deadweights 9 and 10 both fit and 9 was inserted first.
    QTest::newRow("register: its first row")        << int(ShipKey::Code) << "1000004" << qint64(9);
    // The register holds 13 for this ship. A live report, however old, comes before it.
    QTest::newRow("register only without reports")  << int(ShipKey::Code) << "1000005" << qint64(12);
    QTest::newRow("found nowhere")                  << int(ShipKey::Code) << "1000006" << qint64(-1);
    QTest::newRow("call sign")                      << int(ShipKey::CallSign) << "SPCC" << qint64(6);
    QTest::newRow("call sign in the register")      << int(ShipKey::CallSign) << "SPDD" << qint64(9);
    // The name is on records 1, 2 and 3, dated March, May and April, so the answer is 2, as for
    // the code.
    QTest::newRow("name")                           << int(ShipKey::Name) << "DAR MŁODZIEŻY" << qint64(2);
    QTest::newRow("name with blanks around")        << int(ShipKey::Name) << "  DAR MŁODZIEŻY  " << qint64(2);
    // Only the letter case differs from the stored name. The count of calls further down does the
    // opposite and ignores case.
    QTest::newRow("name is compared exactly")       << int(ShipKey::Name) << "Dar Młodzieży" << qint64(-1);
    QTest::newRow("name in the register")           << int(ShipKey::Name) << "ZAWISZA" << qint64(9);
    QTest::newRow("stored names trimmed")           << int(ShipKey::Name) << "BŁYSKAWICA" << qint64(16);
    QTest::newRow("stored names trimmed: register") << int(ShipKey::Name) << "SOŁDEK" << qint64(20);
    // Many of the stored reports have an empty call sign. A search that compared the empty value
    // as it stands would hit one of them instead of finding nothing.
    QTest::newRow("no value is no ship")            << int(ShipKey::CallSign) << "" << qint64(-1);
    QTest::newRow("blank value is no ship")         << int(ShipKey::CallSign) << "   " << qint64(-1);
    // clang-format on
}

// The deadweight serves as the identity of a row: each insert has one of its own, and the
// comparison at the end looks at nothing else.
void TstReportLookups::shipFromTheLatestLiveReport()
{
    QFETCH(int, key);
    QFETCH(QString, value);
    QFETCH(qint64, deadweight);
    Database &db = m_test->db();
    // Counts up through the lambda below to give each report its own number: the first is 00001
    // followed by 24, that is 0000124. The table has a unique index, statki_nrform, that repeated
    // numbers could offend.
    int number = 0;
    const auto report
        = [&db, &number](const char *code, const char *callSign, const char *name, int dwt, const QDate &date,
                         const char *port = "PLGDY", const char *usuniety = "", bool deleted = false) {
              insert(db, u"statki",
                     {{u"kod_portu", QString::fromUtf8(port)},
                      {u"nr_form", QStringLiteral("%1").arg(++number, 5, 10, QLatin1Char('0')) + QStringLiteral("24")},
                      {u"nr_statku", QString::fromUtf8(code)},
                      {u"nr_wywolaw", QString::fromUtf8(callSign)},
                      {u"nazwa_stat", QString::fromUtf8(name)},
                      {u"nosnosc", dwt},
                      {u"data_r", date},
                      {u"usuniety", QString::fromUtf8(usuniety)}},
                     deleted);
          };
    report("1000001", "", "DAR MŁODZIEŻY", 1, QDate(2024, 3, 1));
    report("1000001", "", "DAR MŁODZIEŻY", 2, QDate(2024, 5, 1), "PLSZZ");
    report("1000001", "", "DAR MŁODZIEŻY", 3, QDate(2024, 4, 1));
    // Same ship and same date: the order of these two calls is what the case of the later record
    // tests, so they must not be swapped.
    report("1000002", "", "", 4, QDate(2024, 5, 1));
    report("1000002", "", "", 5, QDate(2024, 5, 1));
    report("1000003", "SPCC", "", 6, QDate(2024, 5, 1));
    report("1000003", "SPCC", "", 7, QDate(2024, 6, 1), "PLGDY", "*", true);
    report("1000003", "SPCC", "", 8, QDate(2024, 7, 1), "PLGDY", "*"); // deleted by an older program: no mark
    report("1000004", "SPDD", "ZAWISZA", 11, QDate(2024, 8, 1), "PLGDY", "*", true);
    report("1000005", "", "", 12, QDate(2024, 1, 1));
    report("1000007", "", "", 14, QDate(2024, 1, 1));
    // Where an empty date is stored as NULL the engines disagree: sorting downwards, PostgreSQL
    // puts NULL first and SQLite last. The dated record, 14, has to win on both.
    report("1000007", "", "", 15, QDate());
    // Names imported with leading blanks: the latest live one of them all counts.
    report("1000008", "", " BŁYSKAWICA", 16, QDate(2024, 5, 1));
    report("1000008", "", "BŁYSKAWICA", 17, QDate(2024, 4, 1));
    // The newest of the three by date, but deleted through `usuniety`. That leaves 16 of May
    // against 17 of April, and 16 wins although its name is stored with a leading blank.
    report("1000008", "", "  BŁYSKAWICA", 18, QDate(2024, 9, 1), "PLGDY", "*");
    // The order is deliberate: 9 before 10 for the same code. All three rows also share the call
    // sign and the name, so searches for SPDD and ZAWISZA must settle on the first, 9, as well.
    for (const auto &[code, dwt] :
         QList<std::pair<const char *, int>>{{"1000004", 9}, {"1000005", 13}, {"1000004", 10}})
        insert(db, u"statki_wyk",
               {{u"nr_statku", QString::fromLatin1(code)},
                {u"nr_wywolaw", QStringLiteral("SPDD")},
                {u"nazwa_stat", QStringLiteral("ZAWISZA")},
                {u"nosnosc", dwt}});
    // SOŁDEKA comes first to show that a longer name starting with the wanted one is no match. Of
    // the other two the one with blanks, 20, was inserted first, so it must be found before the
    // tidy 21.
    for (const auto &[name, dwt] : QList<std::pair<QString, int>>{
             {QStringLiteral("SOŁDEKA"), 19}, {QStringLiteral("  SOŁDEK"), 20}, {QStringLiteral("SOŁDEK"), 21}})
        insert(db, u"statki_wyk", {{u"nazwa_stat", name}, {u"nosnosc", dwt}});

    const SqlReportLookups lookups(db);
    // The lambda called `report` doesn't get in the way here: a name in front of :: is looked up
    // among namespaces and types only.
    const std::optional<report::ShipParticulars> found = lookups.ship(ShipKey(key), value);
    QCOMPARE(found ? found->nosnosc : -1, deadweight);
}

// The two flag codes, MT and DE, and the three tonnages all differ, so columns read in the wrong
// order would show in the comparison.
void TstReportLookups::shipGivesEveryParticular()
{
    Database &db = m_test->db();
    const report::ShipParticulars expected{QStringLiteral("9123456"),
                                           QStringLiteral("SPAB"),
                                           QStringLiteral("NORD"),
                                           QStringLiteral("MT"),
                                           QStringLiteral("10"),
                                           12000,
                                           8000,
                                           4000,
                                           QStringLiteral("DE")};
    // Both tables take the same field names, which lets one list fill the register and, below, the
    // report.
    const Fields fields{{u"nr_statku", expected.nr_statku},   {u"nr_wywolaw", expected.nr_wywolaw},
                        {u"nazwa_stat", expected.nazwa_stat}, {u"kod_ban4", expected.kod_ban4},
                        {u"typ_statku", expected.typ_statku}, {u"nosnosc", expected.nosnosc},
                        {u"poj_brutto", expected.poj_brutto}, {u"poj_netto", expected.poj_netto},
                        {u"kod_ban2", expected.kod_ban2}};
    insert(db, u"statki_wyk", fields);
    const SqlReportLookups lookups(db);
    QCOMPARE(lookups.ship(ShipKey::Code, expected.nr_statku), expected);
    // The second nosnosc, appended after the first, is the one stored. Deadweight is the only
    // difference between the two sources, so 13000 in the answer proves that it came from the
    // report.
    insert(db, u"statki", Fields(fields) << std::pair{u"nosnosc", QVariant(13000)});
    report::ShipParticulars fromReport = expected;
    fromReport.nosnosc = 13000;
    // The same lookups object must see a row inserted after it was made, so an answer kept from
    // the first call would fail here.
    QCOMPARE(lookups.ship(ShipKey::Code, expected.nr_statku), fromReport);
}

void TstReportLookups::shipWithoutARegister()
{
    // A fresh installation may have no ship register: only the reports are searched.
    Database &db = m_test->db();
    // Dropped before the lookups are made, so the table is absent both when they are constructed
    // and when they are asked.
    db.exec(QStringLiteral("DROP TABLE statki_wyk"));
    insert(db, u"statki", {{u"nr_statku", QStringLiteral("9123456")}, {u"nosnosc", 500}});
    const SqlReportLookups lookups(db);
    QCOMPARE(lookups.ship(ShipKey::Code, QStringLiteral("9123456"))->nosnosc, 500);
    // A ship not in the reports is the case that would lead on to the register. With that table
    // gone the answer must be "not found", not a database error.
    QVERIFY(!lookups.ship(ShipKey::Code, QStringLiteral("9000000")));
}

void TstReportLookups::identicalReportComparesEveryField_data()
{
    QTest::addColumn<QString>("changed"); // the field of the page that differs from the stored report
    QTest::addColumn<bool>("identical");
    // An empty name changes nothing, so page and stored report are alike.
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("name with trailing blanks") << "name blanks" << true;
    QTest::newRow("day of the page, not the date") << "dzien" << true;
    // For these the row is named after its field, and each name must also be a key of the `change`
    // table in the test.
    for (const char *field :
         {"port",    "mc",         "nr_statku",  "nr_wywolaw", "nazwa_stat", "kod_ban4", "typ_statku",
          "nosnosc", "poj_brutto", "poj_netto",  "kod_ban2",   "kierunek",   "bal_lad",  "lad_bal",
          "lad_lad", "bal_bal",    "liczba_lad", "liczba_bal", "data_r",     "name case"})
        QTest::newRow(field) << QString::fromLatin1(field) << false;
}

void TstReportLookups::identicalReportComparesEveryField()
{
    QFETCH(QString, changed);
    QFETCH(bool, identical);
    Database &db = m_test->db();
    const Page1 stored = shipPage();
    const QDate date(2024, 3, 5);
    // The number given here is what identicalReport() has to return when the page matches.
    insertReport(db, stored, date, {{u"kod_portu", QStringLiteral("PLGDY")}, {u"nr_form", QStringLiteral("0000124")}});

    // Page, date and port start equal to the stored report. One entry of the table below then
    // alters one of them, so a mismatch can only come from that field.
    Page1 page = stored;
    QDate callDate = date;
    QString port = QStringLiteral("PLGDY");
    // The lambdas hold references to page, callDate and port, so they work on the very variables
    // passed to the look-up. Name blanks and dzien are the two changes that must leave the report
    // identical: trailing blanks don't count, and the day is compared through callDate, not
    // through the page.
    const QHash<QString, std::function<void()>> change{
        {"port", [&] { port = QStringLiteral("PLSZZ"); }},
        {"mc", [&] { page.mc = QStringLiteral("04"); }},
        {"nr_statku", [&] { page.nr_statku = QStringLiteral("9123457"); }},
        {"nr_wywolaw", [&] { page.nr_wywolaw = QStringLiteral("SPAC"); }},
        {"nazwa_stat", [&] { page.nazwa_stat = QStringLiteral("ŁÓDŹ"); }},
        {"name case", [&] { page.nazwa_stat = QStringLiteral("Łódź Żeglarz"); }},
        {"name blanks", [&] { page.nazwa_stat += QStringLiteral("   "); }},
        {"kod_ban4", [&] { page.kod_ban4 = QStringLiteral("MT"); }},
        {"typ_statku", [&] { page.typ_statku = QStringLiteral("11"); }},
        {"nosnosc", [&] { page.nosnosc += 1; }},
        {"poj_brutto", [&] { page.poj_brutto += 1; }},
        {"poj_netto", [&] { page.poj_netto += 1; }},
        {"kod_ban2", [&] { page.kod_ban2 = QStringLiteral("DE"); }},
        {"kierunek", [&] { page.kierunek = Direction::Departure; }},
        {"bal_lad", [&] { page.bal_lad = true; }},
        {"lad_bal", [&] { page.lad_bal = false; }},
        {"lad_lad", [&] { page.lad_lad = true; }},
        {"bal_bal", [&] { page.bal_bal = true; }},
        {"liczba_lad", [&] { page.liczba_lad = 2; }},
        {"liczba_bal", [&] { page.liczba_bal = 1; }},
        {"data_r", [&] { callDate = date.addDays(1); }},
        {"dzien", [&] { page.dzien = QStringLiteral("09"); }},
    };
    // A name without an entry yields an empty std::function, and calling that throws
    // std::bad_function_call; a new data row needs its entry above.
    if (!changed.isEmpty())
        change.value(changed)();

    const SqlReportLookups lookups(db);
    // No own number means new mode, in which no stored report is left out as the one being edited.
    const std::optional<QString> found = lookups.identicalReport(port, page, callDate, std::nullopt);
    QCOMPARE(found, identical ? std::optional<QString>(QStringLiteral("0000124")) : std::nullopt);
}

void TstReportLookups::identicalReportInTheUpdateModes_data()
{
    // Number 0000224 is the stored report like the page. 0000924 belongs to no stored report and
    // stands for editing some other one.
    QTest::addColumn<QString>("stored"); // the stored report like the page: live, corrected, deleted
    QTest::addColumn<QString>("ownNumber"); // empty: new mode
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("new mode")                      << "live" << "" << "0000224";
    // A corrected report, il_kor above 0, counts as identical in new mode but not in update mode;
    // compare the row "update: a corrected one".
    QTest::newRow("new mode, a corrected one too") << "corrected" << "" << "0000224";
    QTest::newRow("new mode, deleted")             << "deleted" << "" << "";
    QTest::newRow("update: another report")        << "live" << "0000924" << "0000224";
    QTest::newRow("update: the report itself")     << "live" << "0000224" << "";
    // The trailing blank must not make the report look like a different one, or it would be
    // reported as a duplicate of itself.
    QTest::newRow("update: own number in blanks")  << "live" << "0000224 " << "";
    QTest::newRow("update: a corrected one")       << "corrected" << "0000924" << "";
    QTest::newRow("update: deleted")               << "deleted" << "0000924" << "";
    // clang-format on
}

void TstReportLookups::identicalReportInTheUpdateModes()
{
    QFETCH(QString, stored);
    QFETCH(QString, ownNumber);
    QFETCH(QString, expected);
    Database &db = m_test->db();
    const Page1 page = shipPage();
    const QDate date(2024, 3, 5);
    Page1 other = page;
    // A near miss stored first: it differs from the page by deadweight alone, so its number,
    // 0000124, is not expected in any case.
    other.nosnosc = 1;
    insertReport(db, other, date, {{u"kod_portu", QStringLiteral("PLGDY")}, {u"nr_form", QStringLiteral("0000124")}});
    // A deleted report gets both the text in `usuniety` and the deletion mark, while a corrected
    // one has only il_kor set to 1.
    insertReport(db, page, date,
                 {{u"kod_portu", QStringLiteral("PLGDY")},
                  {u"nr_form", QStringLiteral("0000224")},
                  {u"il_kor", stored == QLatin1String("corrected") ? 1 : 0},
                  {u"usuniety", stored == QLatin1String("deleted") ? QStringLiteral("*") : QString()},
                  {u"delmark", stored == QLatin1String("deleted")}});

    const SqlReportLookups lookups(db);
    const std::optional<QString> own = ownNumber.isEmpty() ? std::nullopt : std::optional<QString>(ownNumber);
    // "None found" is turned into an empty string so that one text column can describe both
    // outcomes.
    QCOMPARE(lookups.identicalReport(QStringLiteral("PLGDY"), page, date, own).value_or(QString()), expected);
}

// The counts add up liczba_lad and liczba_bal of the reports that fit. Arrivals: (2 + 1) + (1 + 0)
// = 4. Departures: 1 + 5 = 6.
void TstReportLookups::callsOfTheShipInTheMonth_data()
{
    QTest::addColumn<QString>("name"); // as the page has it
    QTest::addColumn<QString>("callSign");
    QTest::addColumn<QString>("ownNumber");
    QTest::addColumn<qint64>("arrivals");
    QTest::addColumn<qint64>("departures");
    // clang-format off
    QTest::newRow("new mode")                    << "ŁÓDŹ ŻEGLARZ" << "SPAB" << "" << qint64(4) << qint64(6);
    // 0000424 is the fourth report stored, the departure with 5 calls. Without it 6 becomes 1.
    QTest::newRow("own departure left out")      << "ŁÓDŹ ŻEGLARZ" << "SPAB" << "0000424" << qint64(4) << qint64(1);
    // 0000124 is the first arrival. The page is a departure, so giving this number takes nothing
    // off the arrivals.
    QTest::newRow("own number of an arrival")    << "ŁÓDŹ ŻEGLARZ" << "SPAB" << "0000124" << qint64(4) << qint64(6);
    QTest::newRow("letter case of the page")     << "łódź żeglarz" << "spab" << "0000424" << qint64(4) << qint64(1);
    // The beginning of the stored name is not enough: the whole name has to agree.
    QTest::newRow("another name")                << "ŁÓDŹ" << "SPAB" << "" << qint64(0) << qint64(0);
    QTest::newRow("another call sign")           << "ŁÓDŹ ŻEGLARZ" << "SPAC" << "" << qint64(0) << qint64(0);
    // clang-format on
}

void TstReportLookups::callsOfTheShipInTheMonth()
{
    QFETCH(QString, name);
    QFETCH(QString, callSign);
    QFETCH(QString, ownNumber);
    QFETCH(qint64, arrivals);
    QFETCH(qint64, departures);
    Database &db = m_test->db();
    const Page1 ship = shipPage();
    // Numbers follow the order of the calls to `stored`. The data rows name 0000124 and 0000424,
    // so new reports belong after the first four.
    int next = 0;
    // A report of the ship in the month at PLGDY unless the fields say otherwise.
    const auto stored = [&](Direction direction, int withCargo, int inBallast, const Fields &fields = {}) {
        Page1 page = ship;
        page.kierunek = direction;
        page.liczba_lad = withCargo;
        page.liczba_bal = inBallast;
        Fields all{{u"kod_portu", QStringLiteral("PLGDY")},
                   {u"nr_form", QStringLiteral("%1").arg(++next, 5, 10, QLatin1Char('0')) + QStringLiteral("24")}};
        // The caller's fields come last, behind both the page's and the port and number set here,
        // and so override them.
        insertReport(db, page, QDate(2024, 3, 1), all + fields);
    };
    stored(Direction::Arrival, 2, 1);
    // Name and call sign in another letter case, Polish letters included, still belong to the same
    // ship; this report supplies the fourth arrival.
    stored(Direction::Arrival, 1, 0,
           {{u"nazwa_stat", QStringLiteral("Łódź Żeglarz")}, {u"nr_wywolaw", QStringLiteral("spab")}});
    stored(Direction::Departure, 1, 0);
    stored(Direction::Departure, 5, 0);
    // None of these counts: another month, port, ship; deleted (marked, or by an older program
    // in `usuniety` only); corrected.
    stored(Direction::Arrival, 100, 0, {{u"mc", QStringLiteral("04")}});
    // Each report that must not count carries 100 calls, so letting in even one would lift a total
    // past 100 and be plain to see.
    stored(Direction::Arrival, 100, 0, {{u"kod_portu", QStringLiteral("PLSZZ")}});
    stored(Direction::Arrival, 100, 0, {{u"usuniety", QStringLiteral("*")}, {u"delmark", true}});
    stored(Direction::Departure, 100, 0, {{u"usuniety", QStringLiteral("*")}});
    stored(Direction::Departure, 100, 0, {{u"il_kor", 1}});
    stored(Direction::Arrival, 100, 0, {{u"nr_statku", QStringLiteral("9123457")}});
    stored(Direction::Arrival, 100, 0, {{u"kod_ban4", QStringLiteral("MT")}});
    stored(Direction::Arrival, 100, 0, {{u"typ_statku", QStringLiteral("11")}});
    stored(Direction::Arrival, 100, 0, {{u"nosnosc", 12001}});
    stored(Direction::Arrival, 100, 0, {{u"kod_ban2", QStringLiteral("DE")}});
    // Ignoring letter case doesn't extend to dropping the Polish marks: LODZ is another name than
    // ŁÓDŹ.
    stored(Direction::Departure, 100, 0, {{u"nazwa_stat", QStringLiteral("LODZ ZEGLARZ")}});
    // Compared as equal whatever else differs: tonnages, kinds, date.
    stored(Direction::Departure, 0, 0, {{u"poj_brutto", 1}, {u"bal_bal", true}, {u"data_r", QDate(2024, 3, 9)}});

    Page1 page = ship;
    page.nazwa_stat = name;
    page.nr_wywolaw = callSign;
    page.kierunek = Direction::Departure;
    const SqlReportLookups lookups(db);
    // Here new mode is an empty own number, not an absent one as in identicalReport().
    const report::CallCounts counts = lookups.calls(QStringLiteral("PLGDY"), page, ownNumber);
    QCOMPARE(counts.arrivals, arrivals);
    QCOMPARE(counts.departures, departures);
}

// The names are picked for their place in the Polish alphabet. By character code Łotwa would land
// after Polska and Ślepowrony after Turcja. With the marks ignored Ślepowrony would come before
// Szwecja, whereas Ś follows the whole of S.
void TstReportLookups::flagsAndCountriesInPolishOrder_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QList<QStringList>>("flags");
    QTest::addColumn<QList<QStringList>>("countries");
    // clang-format off
    QTest::newRow("Polish") << int(Language::Polish)
        << QList<QStringList>{{"AT", "Austria", "AT"}, {"LT", "Litwa", "LT"}, {"LV", "Łotwa", "LV"},
                              {"MT", "Malta", "MT"}, {"MT2", "Malta", "MT2"}, {"PL", "Polska", "PL"}}
        << QList<QStringList>{{"SE", "Szwecja", "SE"}, {"ES", "Ślepowrony", "ES"}, {"TR", "Turcja", "TR"}};
    // The order follows the language asked for, not just the text shown: Latvia comes before
    // Lithuania, though Litwa comes before Łotwa.
    QTest::newRow("English") << int(Language::English)
        << QList<QStringList>{{"AT", "Austria", "AT"}, {"LV", "Latvia", "LV"}, {"LT", "Lithuania", "LT"},
                              {"MT", "Malta", "MT"}, {"MT2", "Malta", "MT2"}, {"PL", "Poland", "PL"}}
        << QList<QStringList>{{"ES", "Spain", "ES"}, {"SE", "Sweden", "SE"}, {"TR", "Turkey", "TR"}};
    // clang-format on
}

void TstReportLookups::flagsAndCountriesInPolishOrder()
{
    QFETCH(int, language);
    QFETCH(QList<QStringList>, flags);
    QFETCH(QList<QStringList>, countries);
    Database &db = m_test->db();
    // Stored in no alphabetical order. MT and MT2 share the name Malta and must both stay in the
    // list, as the code is the key.
    const QList<QStringList> bandery{{"MT", "Malta", "Malta"},    {"PL", "Polska", "Poland"},
                                     {"LV", "Łotwa", "Latvia"},   {"XX", "Atlantyda", "Atlantis"},
                                     {"MT2", "Malta", "Malta"},   {"LT", "Litwa", "Lithuania"},
                                     {"AT", "Austria", "Austria"}};
    // XX is stored as deleted. Its name would put it at the head of both lists if it were let
    // through.
    for (const QStringList &b : bandery)
        insert(db, u"bandery", {{u"kod_ban4", b[0]}, {u"kraj", b[1]}, {u"country", b[2]}}, b[0] == u"XX");
    const QList<QStringList> kraje{
        {"TR", "Turcja", "Turkey"}, {"ES", "Ślepowrony", "Spain"}, {"SE", "Szwecja", "Sweden"}};
    for (const QStringList &k : kraje)
        insert(db, u"kraje", {{u"kod_ban2", k[0]}, {u"kraj_pol", k[1]}, {u"kraj_ang", k[2]}});

    const SqlReportLookups lookups(db);
    QCOMPARE(shown(lookups.flags(Language(language))), flags);
    QCOMPARE(shown(lookups.countries(Language(language))), countries);
}

void TstReportLookups::portCountriesAndPorts()
{
    Database &db = m_test->db();
    // Poland and Latvia have two ports each, stored in the reverse of alphabetical order: Szczecin
    // before Gdynia, Windawa before Ryga. That tells table order from sorting by port name.
    const QList<QStringList> porty{{"Valletta", "MTMLA0000", "MTMLA", "Malta", "Malta"},
                                   {"Szczecin", "PLSZZ0000", "PLSZZ", "Polska", "Poland"},
                                   {"Kłajpeda", "LTKLJ0000", "LTKLJ", "Litwa", "Lithuania"},
                                   {"Windawa", "LVVNT0000", "LVVNT", "Łotwa", "Latvia"},
                                   {"Gdynia", "PLGDY0000", "PLGDY", "Polska", "Poland"},
                                   {"Ryga", "LVRIX0000", "LVRIX", "Łotwa", "Latvia"}};
    for (const QStringList &p : porty)
        insert(
            db, u"porty",
            {{u"port", p[0]}, {u"id_kod_por", p[1]}, {u"kod_portu", p[2]}, {u"kraj_pol", p[3]}, {u"kraj_ang", p[4]}});
    // A deleted port must bring neither itself nor its country into the lists.
    insert(db, u"porty", {{u"port", QStringLiteral("Atlantyda")}, {u"kod_portu", QStringLiteral("XXATL")}}, true);

    const SqlReportLookups lookups(db);
    // Six live ports give four countries, each listed once. The key is the two letters that open
    // the port codes: LTKLJ gives LT.
    QCOMPARE(shown(lookups.portCountries(Language::Polish)),
             (QList<QStringList>{
                 {"LT", "Litwa", "LT"}, {"LV", "Łotwa", "LV"}, {"MT", "Malta", "MT"}, {"PL", "Polska", "PL"}}));
    QCOMPARE(shown(lookups.portCountries(Language::English)),
             (QList<QStringList>{
                 {"LV", "Latvia", "LV"}, {"LT", "Lithuania", "LT"}, {"MT", "Malta", "MT"}, {"PL", "Poland", "PL"}}));
    // By the Polish country name; the ports of one country in table order.
    QCOMPARE(shown(lookups.ports()),
             (QList<QStringList>{{"LTKLJ0000", "Kłajpeda", "LTKLJ0000", "LTKLJ"},
                                 {"LVVNT0000", "Windawa", "LVVNT0000", "LVVNT"},
                                 {"LVRIX0000", "Ryga", "LVRIX0000", "LVRIX"},
                                 {"MTMLA0000", "Valletta", "MTMLA0000", "MTMLA"},
                                 {"PLSZZ0000", "Szczecin", "PLSZZ0000", "PLSZZ"},
                                 {"PLGDY0000", "Gdynia", "PLGDY0000", "PLGDY"}}));
}

// Type 20 has no row in katstat and must still be listed, with an empty category. The categories
// are stored in another order than the types, so they can only be matched by code. The list isn't
// in order of code: 20 comes before 10.
void TstReportLookups::shipTypesWithTheirCategories()
{
    Database &db = m_test->db();
    insert(db, u"typystat", {{u"typ_statku", QStringLiteral("20")}, {u"opis", QStringLiteral("Drobnicowiec")}});
    insert(db, u"typystat", {{u"typ_statku", QStringLiteral("10")}, {u"opis", QStringLiteral("Masowiec")}});
    insert(db, u"typystat", {{u"typ_statku", QStringLiteral("36")}, {u"opis", QStringLiteral("Wycieczkowiec")}});
    insert(db, u"katstat", {{u"typ_statku", QStringLiteral("36")}, {u"opis", QStringLiteral("Pasażerskie")}});
    insert(db, u"katstat", {{u"typ_statku", QStringLiteral("10")}, {u"opis", QStringLiteral("Towarowe")}});
    const SqlReportLookups lookups(db);
    QCOMPARE(shown(lookups.shipTypes()),
             (QList<QStringList>{{"20", "Drobnicowiec", "20", ""},
                                 {"10", "Masowiec", "10", "Towarowe"},
                                 {"36", "Wycieczkowiec", "36", "Pasażerskie"}}));
}

// Each look-up of a single value gets a hit and, except for the agent, a miss. Misses come back in
// two ways: an empty text for forbidden ports and goods, an empty optional for a port and its
// limits.
void TstReportLookups::singleLookups()
{
    Database &db = m_test->db();
    insert(db, u"typystat", {{u"typ_statku", QStringLiteral("34")}, {u"zakazane", QStringLiteral("PLGDYPLSZZ")}});
    insert(db, u"porty",
           {{u"port", QStringLiteral("Świnoujście")},
            {u"id_kod_por", QStringLiteral("PLSWI0000")},
            {u"kod_portu", QStringLiteral("PLSWI")},
            {u"kraj_pol", QStringLiteral("Polska")},
            {u"kraj_ang", QStringLiteral("Poland")}});
    insert(db, u"towary", {{u"kod_tow", QStringLiteral("01X")}, {u"opis", QStringLiteral("Zboże")}});
    insert(db, u"agenci", {{u"id_a", QStringLiteral("22222222200000")}});
    // Inserted second but with the smaller identifier, and it is the one agentId() must return.
    insert(db, u"agenci", {{u"id_a", QStringLiteral("11111111100000")}});
    // Four different limits, so that a mix-up of dwt with gt or of the _u with the _k fields
    // shows. The blanks after the name must be gone from the answer.
    insert(db, u"pl_porty",
           {{u"kod_portu", QStringLiteral("PLDAR")},
            {u"nazwa_port", QStringLiteral("Darłowo   ")},
            {u"dwt_u", 3000},
            {u"dwt_k", 5000},
            {u"gt_u", 2000},
            {u"gt_k", 4000}});

    const SqlReportLookups lookups(db);
    QCOMPARE(lookups.forbiddenPorts(QStringLiteral("34")), QStringLiteral("PLGDYPLSZZ"));
    QCOMPARE(lookups.forbiddenPorts(QStringLiteral("35")), QString());
    const std::optional<report::PortEntry> port = lookups.port(QStringLiteral("PLSWI0000"));
    QVERIFY(port);
    QCOMPARE(port->port, QStringLiteral("Świnoujście"));
    QCOMPARE(port->kod_portu, QStringLiteral("PLSWI"));
    QCOMPARE(port->country(Language::Polish), QStringLiteral("Polska"));
    QCOMPARE(port->country(Language::English), QStringLiteral("Poland"));
    // The five-letter code is not the key: a port is found by its full id_kod_por. Likewise 01
    // below doesn't find the goods 01X.
    QVERIFY(!lookups.port(QStringLiteral("PLSWI")));
    QCOMPARE(lookups.goodsDescription(QStringLiteral("01X")), QStringLiteral("Zboże"));
    QCOMPARE(lookups.goodsDescription(QStringLiteral("01")), QString());
    QCOMPARE(lookups.agentId(), QStringLiteral("11111111100000"));
    const std::optional<report::PortLimits> limits = lookups.portLimits(QStringLiteral("PLDAR"));
    QVERIFY(limits);
    QCOMPARE(limits->nazwa_port, QStringLiteral("Darłowo"));
    QCOMPARE(limits->kod_portu, QStringLiteral("PLDAR"));
    QCOMPARE((QList<qint64>{limits->dwt_u, limits->dwt_k, limits->gt_u, limits->gt_k}),
             (QList<qint64>{3000, 5000, 2000, 4000}));
    QVERIFY(!lookups.portLimits(QStringLiteral("PLGDY")));
}

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// after it because a class with Q_OBJECT defined in a .cpp file needs its generated code in the
// same translation unit.
QTEST_GUILESS_MAIN(TstReportLookups)
#include "tst_reportlookups.moc"
