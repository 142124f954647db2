/*
 * Checks ReportRegister against one small database that initTestCase fills once and that the later
 * test functions only read. The fixture rows go in through insertReport and a few direct inserts,
 * one report is then deleted through ReportRepository, and each test compares what the register
 * returns with literal expected values. Most searches start from search(), which fixes port and
 * agent, and lists are reduced by numbers() to report numbers, so a comparison checks both the
 * selection and the order. Expected lists lean on the whole fixture: adding or changing a Gdynia
 * report of the agent shifts many of them at once.
 */
#include "store/reportregister.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "support/tablerows.h"
#include "testdatabase.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <tuple>

using namespace kalvestra::store;

// Lets a RegisterFilter travel through QTest::addColumn and QFETCH, which keep their values by
// meta type. The macro must stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(kalvestra::store::RegisterFilter)

namespace {

// These strings are named objects because Stored keeps references to them. They have to live as
// long as the fixture does.
const QString gdynia = QStringLiteral("PLGDY");
const QString gdansk = QStringLiteral("PLGDN");
const QString szczecin = QStringLiteral("PLSZZ");
const QString agent = QStringLiteral("586-000-12-34");
const QString otherAgent = QStringLiteral("204-111-00-01");
const QString agentId = QStringLiteral("58600012300000");
// The id_a of report 0000426 alone. Its row in agenci is stored as deleted, so that report is
// expected to be listed with an empty surname.
const QString unlistedAgentId = QStringLiteral("12345678900000");

// A report of the fixture. Voyage: "BL" balast/ładunek, "LB" ładunek/balast, "LL" ładunek/ładunek,
// "BB" balast/balast.
struct Stored
{
    // A reference, like nip and id below: bind it to one of the constants above. A temporary
    // QString would be gone before insertReport reads it.
    const QString &port;
    const QString &nip;
    const char *number;
    const char *shipNumber;
    const char *callSign;
    const char *flag;
    // Read as UTF-8, unlike the other char fields, because names hold Polish letters such as those
    // in "DAR MŁODZIEŻY". The other fields are read as Latin-1 and must stay within it.
    const char *name;
    const char *type;
    // The day of the call, stored as data_r. It may disagree with rok and mc: 0000526 has 30
    // December 2025 with rok "2026", and the month searches depend on that difference.
    QDate date;
    const char *rok;
    const char *mc;
    const char *direction;
    const char *voyage;
    // Together with ballastCalls this decides cyclic or not in the expected lists. 0000326 has 1 +
    // 1 = 2 and 0000626 has 3 + 0 = 3, both cyclic; the agent's other live reports at Gdynia add
    // up to 1 and are non-cyclic.
    int cargoCalls;
    int ballastCalls;
    // "X" for a sent report, empty for one not sent.
    const char *sent;
    // The number of the report that this one corrects, empty for an ordinary report. The link
    // holds within one port: 0000126 exists at Gdynia and at Gdańsk, but only the Gdynia one has a
    // correction.
    const char *corrects;
    const QString &id;
    // Written to il_kor as given, not counted from the other rows. When a correction is added to
    // the fixture, this number has to be set by hand on the report it corrects.
    int corrections;
};

// The register of Gdynia for the agent: reports 0000126 to 0000626; 0000726 is deleted. Stored out
// of number order, among reports of another agent and of another port that must never be listed.
// 0000626 corrects 0000126: its month is March while the call it reports was on 1 April.
// 0000526 is a report of the year 2026 on a call of December 2025.
// clang-format off
const QList<Stored> fixture{
    // port     agent       number     ship no    call    flag  name             type date                 rok     mc    dir  voy   lad bal sent  corrects   id_a             il_kor
    {gdynia,   agent,      "0000526", "9000005", "SPEE", "DE", "BALTIC",         "10", QDate(2025, 12, 30), "2026", "12", "1", "LL", 1,  0,  "",   "",        agentId, 0},
    {gdynia,   otherAgent, "0000926", "9000001", "SPAA", "PL", "DAR POMORZA",    "10", QDate(2026, 3, 5),   "2026", "03", "1", "LL", 1,  0,  "X",  "",        agentId, 0},
    {gdynia,   agent,      "0000226", "9000002", "SPBB", "DE", "NORDSTERN",      "20", QDate(2026, 3, 20),  "2026", "03", "2", "BL", 1,  0,  "X",  "",        agentId, 0},
    {gdynia,   agent,      "0000626", "9000001", "SPAA", "PL", "DAR POMORZA",    "10", QDate(2026, 4, 1),   "2026", "03", "1", "LL", 3,  0,  "X",  "0000126", agentId, 0},
    {gdansk,   agent,      "0000126", "9000001", "SPAA", "PL", "ODRA",           "10", QDate(2026, 3, 5),   "2026", "03", "1", "LL", 1,  0,  "X",  "",        agentId, 0},
    {gdynia,   agent,      "0000126", "9000001", "SPAA", "PL", "DAR POMORZA",    "10", QDate(2026, 3, 5),   "2026", "03", "1", "LL", 1,  0,  "X",  "",        agentId, 1},
    {gdynia,   agent,      "0000726", "9000001", "SPAA", "PL", "DAR POMORZA",    "10", QDate(2026, 3, 5),   "2026", "03", "1", "LL", 1,  0,  "",   "0000226", agentId, 0},
    {gdynia,   agent,      "0000426", "",        "SPDD", "PL", "DAR MŁODZIEŻY",  "30", QDate(2026, 3, 5),   "2026", "03", "2", "BB", 0,  1,  "",   "",        unlistedAgentId, 0},
    {gdynia,   agent,      "0000326", "9000003", "",     "MT", "MARE NOSTRUM",   "10", QDate(2026, 4, 1),   "2026", "04", "1", "LB", 1,  1,  "",   "",        agentId, 0},
};
// clang-format on

using kalvestra::test::Fields;
using kalvestra::test::insert;

// Writes one fixture entry as a row of statki. The two-letter voyage code is spread over four
// boolean columns, so "LB" sets lad_bal and leaves bal_lad, lad_lad and bal_bal false. A code
// outside the four would leave all of them false. The usuniety column is not given here, since
// deletion is applied later in initTestCase.
void insertReport(Database &db, const Stored &s)
{
    const QString voyage = QString::fromLatin1(s.voyage);
    insert(db, u"statki",
           {{u"kod_portu", s.port},
            {u"nr_form", QString::fromLatin1(s.number)},
            {u"rok", QString::fromLatin1(s.rok)},
            {u"mc", QString::fromLatin1(s.mc)},
            {u"id_a", s.id},
            {u"nr_statku", QString::fromLatin1(s.shipNumber)},
            {u"nr_wywolaw", QString::fromLatin1(s.callSign)},
            {u"nazwa_stat", QString::fromUtf8(s.name)},
            {u"kod_ban4", QString::fromLatin1(s.flag)},
            {u"typ_statku", QString::fromLatin1(s.type)},
            {u"kierunek", QString::fromLatin1(s.direction)},
            {u"bal_lad", voyage == u"BL"},
            {u"lad_bal", voyage == u"LB"},
            {u"lad_lad", voyage == u"LL"},
            {u"bal_bal", voyage == u"BB"},
            {u"liczba_lad", s.cargoCalls},
            {u"liczba_bal", s.ballastCalls},
            {u"data_r", s.date},
            {u"wyslany", QString::fromLatin1(s.sent)},
            {u"nr_forkor", QString::fromLatin1(s.corrects)},
            {u"il_kor", s.corrections},
            {u"nip_a", s.nip}});
}

// The agent's search at Gdynia, with the conditions `change` fills in.
RegisterFilter search(const std::function<void(RegisterFilter &)> &change = {})
{
    // Fields not set here keep the defaults of RegisterFilter. With those defaults the search
    // lists sent and unsent reports alike but no deleted ones, as the first row of the search test
    // expects.
    RegisterFilter f;
    f.port = gdynia;
    f.agentNip = agent;
    // An empty std::function throws when called, so a plain search() must skip it.
    if (change)
        change(f);
    return f;
}

// Keeps the order of the rows and any repeats, so comparing the result with a literal list also
// catches a wrong order or a report listed twice.
QStringList numbers(const QList<RegisterRow> &rows)
{
    QStringList n;
    for (const RegisterRow &r : rows)
        n << r.nr_form;
    return n;
}

// Turns the four voyage flags back into the code used in the fixture. All flags are looked at, not
// just the first one set: a row with two of them gives for instance "BL,LL", which matches no
// expected value, and a row with none gives an empty string.
QString voyageOf(const RegisterRow &r)
{
    QStringList set;
    if (r.bal_lad)
        set << QStringLiteral("BL");
    if (r.lad_bal)
        set << QStringLiteral("LB");
    if (r.lad_lad)
        set << QStringLiteral("LL");
    if (r.bal_bal)
        set << QStringLiteral("BB");
    return set.join(u',');
}

} // namespace

// The register's search over the report table: the reports of one port and agent that a search
// selects, in report-number order, a window of them at a time, with the flag's country and the
// agent's surname; and the correction of a report.
class TstReportRegister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase before the tests and cleanupTestCase after them. A slot ending in
    // _data supplies the rows for the slot of the same name without the ending, so the two must be
    // renamed together.
    void initTestCase();
    void cleanupTestCase();
    void searchListsTheMatchingReports_data();
    void searchListsTheMatchingReports();
    void windowOfRowsInNumberOrder_data();
    void windowOfRowsInNumberOrder();
    void windowAfterTheLastRowRead_data();
    void windowAfterTheLastRowRead();
    void listedRowsCarryTheirColumns_data();
    void listedRowsCarryTheirColumns();
    void oneReportAsTheRegisterListsIt_data();
    void oneReportAsTheRegisterListsIt();
    void wholeRowOfAReport();
    void deletedReportWhenAskedFor_data();
    void deletedReportWhenAskedFor();
    void correctionOfAReport_data();
    void correctionOfAReport();

private:
    // Created in initTestCase and shared by all the tests. A test that wrote to it would change
    // what the ones after it see.
    std::unique_ptr<TestDatabase> m_test;
    // The record number of Gdynia report 0000626, read straight from the table in initTestCase and
    // compared with the register's recno in wholeRowOfAReport.
    qint64 m_correctionRecno = 0;
};

// Builds the database in three steps: tables and rows in one transaction, then the deletion of
// 0000726, then a look-up of the record number of 0000626. A failed check here keeps the test
// functions from running, as does the skip.
void TstReportRegister::initTestCase()
{
    // Skipping inside initTestCase skips every test function, so without a usable database the
    // program reports a skip with its reason instead of failures.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_test = std::make_unique<TestDatabase>();
    Database &db = m_test->db();
    {
        // The block ends the transaction object's life before the deletion and the look-up below
        // use the same database.
        Transaction t(db);
        createAllTables(db);
        for (const Stored &s : fixture)
            insertReport(db, s);
        // Szczecin: two live corrections of one report, the higher number stored first, and a
        // correction marked deleted in its field only.
        for (const auto &[number, corrects, usuniety] :
             {std::tuple{"0000326", "0000126", ""}, std::tuple{"0000226", "0000126", ""},
              std::tuple{"0000426", "0000526", "*"}})
            insert(db, u"statki",
                   {{u"kod_portu", szczecin},
                    {u"nr_form", QString::fromLatin1(number)},
                    {u"nr_forkor", QString::fromLatin1(corrects)},
                    {u"usuniety", QString::fromLatin1(usuniety)},
                    {u"nip_a", agent}});
        // Germany's flag listed twice, Malta's only as a deleted row; the agent listed twice, the
        // second agent's identifier only as a deleted row.
        insert(db, u"bandery", {{u"kod_ban4", QStringLiteral("PL")}, {u"kraj", QStringLiteral("Polska")}});
        // The order of the two DE rows matters. The tests expect the country of the row stored
        // first, "Niemcy", so swapping these inserts breaks them.
        insert(db, u"bandery", {{u"kod_ban4", QStringLiteral("DE")}, {u"kraj", QStringLiteral("Niemcy")}});
        insert(db, u"bandery", {{u"kod_ban4", QStringLiteral("DE")}, {u"kraj", QStringLiteral("Niemcy (RFN)")}});
        // The last argument stores the row as deleted. Report 0000326 flies MT, so it must still
        // be listed, only with an empty country.
        insert(db, u"bandery", {{u"kod_ban4", QStringLiteral("MT")}, {u"kraj", QStringLiteral("Malta")}}, true);
        // As with the flags, the first of the two rows counts: "Kowalski" is the surname expected
        // for agentId, never "Nowak".
        insert(db, u"agenci", {{u"id_a", agentId}, {u"nazwisko_a", QStringLiteral("Kowalski")}});
        insert(db, u"agenci", {{u"id_a", agentId}, {u"nazwisko_a", QStringLiteral("Nowak")}});
        insert(db, u"agenci", {{u"id_a", unlistedAgentId}, {u"nazwisko_a", QStringLiteral("Zieliński")}}, true);
        t.commit();
    }
    // Deletes through the repository, after the row was inserted as a live one. The row stays in
    // the table with "*" in usuniety, which deletedReportWhenAskedFor relies on. It must run after
    // the commit, once the report is stored.
    ReportRepository(db).markDeleted(gdynia, QStringLiteral("0000726"));
    // Reads through Table rather than ReportRegister, so the record number checked later comes
    // from a source independent of the class under test.
    const std::optional<Record> correction
        = Table(db, u"statki")
              .first(Query().eq(QStringLiteral("kod_portu"), gdynia).eq(QStringLiteral("nr_form"), "0000626"));
    // Also guards the next line, since QVERIFY leaves the function when the optional is empty.
    QVERIFY(correction);
    m_correctionRecno = correction->recno();
}

// Runs even when initTestCase skipped. The pointer is then still empty, and resetting an empty
// unique_ptr does nothing.
void TstReportRegister::cleanupTestCase()
{
    m_test.reset();
}

// Each row pairs a filter with the numbers it must list, in ascending order. Most rows change one
// condition on top of port and agent, so a failing row names the condition at fault.
void TstReportRegister::searchListsTheMatchingReports_data()
{
    using F = RegisterFilter;
    QTest::addColumn<RegisterFilter>("filter");
    QTest::addColumn<QStringList>("listed");

    const QStringList all{"0000126", "0000226", "0000326", "0000426", "0000526", "0000626"};
    // clang-format off
    QTest::newRow("no condition: the agent's live reports of the port") << search() << all;
    // Boxes holding only blanks count as not filled in. A year without a month is no condition
    // either: the live reports all have rok "2026", yet "2025" still lists all six.
    QTest::newRow("blank boxes add nothing")         << search([](F &f) { f.callSign = "   "; f.shipName = " "; f.year = "2025"; }) << all;
    QTest::newRow("another agent: only his own")     << search([](F &f) { f.agentNip = otherAgent; }) << QStringList{"0000926"};
    // Number 0000126 exists at both ports for the same agent and the same ship, so only the port
    // condition tells the two reports apart.
    QTest::newRow("another port: only its own")      << search([](F &f) { f.port = gdansk; f.shipNumber = "9000001"; }) << QStringList{"0000126"};
    QTest::newRow("report number")                   << search([](F &f) { f.number = "0000326"; }) << QStringList{"0000326"};
    QTest::newRow("report number, blanks after it")  << search([](F &f) { f.number = "0000326 "; }) << QStringList{"0000326"};
    // Number, call sign and ship name are compared whole, apart from trailing blanks. "00003"
    // therefore does not find 0000326.
    QTest::newRow("report number is no prefix")      << search([](F &f) { f.number = "00003"; }) << QStringList{};
    // Naming a deleted report exactly does not bring it back. It takes the Deleted status, as in
    // the rows further down.
    QTest::newRow("deleted report by its number")    << search([](F &f) { f.number = "0000726"; }) << QStringList{};
    QTest::newRow("ship code number")                << search([](F &f) { f.shipNumber = "9000001"; }) << QStringList{"0000126", "0000626"};
    QTest::newRow("call sign")                       << search([](F &f) { f.callSign = "SPDD"; }) << QStringList{"0000426"};
    QTest::newRow("call sign is no prefix")          << search([](F &f) { f.callSign = "SP"; }) << QStringList{};
    QTest::newRow("flag")                            << search([](F &f) { f.flag = "DE"; }) << QStringList{"0000226", "0000526"};
    // The flag condition is matched on the report's own code, so a flag without a live dictionary
    // row still finds its reports.
    QTest::newRow("flag not in the dictionary")      << search([](F &f) { f.flag = "MT"; }) << QStringList{"0000326"};
    QTest::newRow("ship name, blanks after it")      << search([](F &f) { f.shipName = "DAR POMORZA                        "; }) << QStringList{"0000126", "0000626"};
    QTest::newRow("ship name with Polish letters")   << search([](F &f) { f.shipName = "DAR MŁODZIEŻY"; }) << QStringList{"0000426"};
    QTest::newRow("ship name is no prefix")          << search([](F &f) { f.shipName = "DAR"; }) << QStringList{};
    QTest::newRow("ship type")                       << search([](F &f) { f.shipType = "10"; }) << QStringList{"0000126", "0000326", "0000526", "0000626"};
    QTest::newRow("date")                            << search([](F &f) { f.date = QDate(2026, 3, 5); }) << QStringList{"0000126", "0000426"};
    // Once a date is given, month and year drop out. March would otherwise contradict 1 April and
    // leave the list empty.
    QTest::newRow("date, the month box ignored")     << search([](F &f) { f.date = QDate(2026, 4, 1); f.month = 3; f.year = "2026"; }) << QStringList{"0000326", "0000626"};
    // QDate turns 31 February into an invalid date. The filter still has a date set, so nothing
    // may match; treating it as "no date" would list all six reports.
    QTest::newRow("day that is no date")             << search([](F &f) { f.date = QDate(2026, 2, 31); }) << QStringList{};
    // The month is taken from data_r. 0000626 has mc "03" but its call was on 1 April, so it is
    // missing here and appears in the April row.
    QTest::newRow("month of the call, not mc")       << search([](F &f) { f.month = 3; f.year = "2026"; }) << QStringList{"0000126", "0000226", "0000426"};
    QTest::newRow("month of the call in April")      << search([](F &f) { f.month = 4; f.year = "2026"; }) << QStringList{"0000326", "0000626"};
    // Month and year come from different columns: the month from data_r, the year from rok.
    // 0000526 has a call in December 2025 and rok "2026", so 12 with 2026 finds it and 12 with
    // 2025, in the next row, does not.
    QTest::newRow("month with the report's year")    << search([](F &f) { f.month = 12; f.year = "2026"; }) << QStringList{"0000526"};
    QTest::newRow("month, not the call's year")      << search([](F &f) { f.month = 12; f.year = "2025"; }) << QStringList{};
    QTest::newRow("month without a year")            << search([](F &f) { f.month = 12; }) << QStringList{"0000526"};
    // Cyclic means more than one call in all, cargo and ballast added together: 0000326 has 1 + 1
    // and 0000626 has 3 + 0. The voyage code plays no part, as the two are "LB" and "LL".
    QTest::newRow("cyclic voyage")                   << search([](F &f) { f.voyage = F::Voyage::Cyclic; }) << QStringList{"0000326", "0000626"};
    QTest::newRow("non-cyclic voyage")               << search([](F &f) { f.voyage = F::Voyage::NonCyclic; }) << QStringList{"0000126", "0000226", "0000426", "0000526"};
    QTest::newRow("balast/ładunek")                  << search([](F &f) { f.voyage = F::Voyage::BallastCargo; }) << QStringList{"0000226"};
    QTest::newRow("ładunek/balast")                  << search([](F &f) { f.voyage = F::Voyage::CargoBallast; }) << QStringList{"0000326"};
    QTest::newRow("ładunek/ładunek")                 << search([](F &f) { f.voyage = F::Voyage::CargoCargo; }) << QStringList{"0000126", "0000526", "0000626"};
    QTest::newRow("balast/balast")                   << search([](F &f) { f.voyage = F::Voyage::BallastBallast; }) << QStringList{"0000426"};
    QTest::newRow("arrivals")                        << search([](F &f) { f.direction = F::Direction::Arrival; }) << QStringList{"0000126", "0000326", "0000526", "0000626"};
    QTest::newRow("departures")                      << search([](F &f) { f.direction = F::Direction::Departure; }) << QStringList{"0000226", "0000426"};
    QTest::newRow("not sent")                        << search([](F &f) { f.status = F::Status::NotSent; }) << QStringList{"0000326", "0000426", "0000526"};
    QTest::newRow("sent")                            << search([](F &f) { f.status = F::Status::Sent; }) << QStringList{"0000126", "0000226", "0000626"};
    QTest::newRow("sent arrivals")                   << search([](F &f) { f.status = F::Status::Sent; f.direction = F::Direction::Arrival; }) << QStringList{"0000126", "0000626"};
    // The Deleted status turns the list round: deleted reports only, whether they had been sent or
    // not, and still only those of the port and agent.
    QTest::newRow("deleted reports")                 << search([](F &f) { f.status = F::Status::Deleted; }) << QStringList{"0000726"};
    QTest::newRow("deleted report by its number, among the deleted") << search([](F &f) { f.status = F::Status::Deleted; f.number = "0000726"; }) << QStringList{"0000726"};
    QTest::newRow("live report among the deleted")   << search([](F &f) { f.status = F::Status::Deleted; f.number = "0000126"; }) << QStringList{};
    // This report has only its usuniety field set to "*". The field alone is enough to count as
    // deleted.
    QTest::newRow("deleted reports of another port") << search([](F &f) { f.status = F::Status::Deleted; f.port = szczecin; }) << QStringList{"0000426"};
    // Each pair of conditions has a match, but the three together have none: the sent departure
    // 0000226 flies DE, and the PL departure 0000426 is not sent.
    QTest::newRow("nothing matches")                 << search([](F &f) { f.status = F::Status::Sent; f.direction = F::Direction::Departure; f.flag = "PL"; }) << QStringList{};
    // Month and year are left out because the date overrides them. 0000626 is the one report that
    // meets all the rest.
    QTest::newRow("every condition at once")         << search([](F &f) {
        f.number = "0000626"; f.shipNumber = "9000001"; f.callSign = "SPAA"; f.flag = "PL"; f.shipName = "DAR POMORZA";
        f.shipType = "10"; f.date = QDate(2026, 4, 1); f.voyage = F::Voyage::Cyclic; f.direction = F::Direction::Arrival;
        f.status = F::Status::Sent; }) << QStringList{"0000626"};
    // clang-format on
}

void TstReportRegister::searchListsTheMatchingReports()
{
    QFETCH(RegisterFilter, filter);
    QFETCH(QStringList, listed);
    const ReportRegister reports(m_test->db());
    // The limit of 100 is far above the size of the fixture, so the window cuts nothing off and
    // the list is the whole result.
    QCOMPARE(numbers(reports.rows(filter, 0, 100)), listed);
    // count() has to apply the same conditions as rows(). If the two drift apart, a caller's total
    // no longer fits the rows it can read.
    QCOMPARE(reports.count(filter), qint64(listed.size()));
}

void TstReportRegister::windowOfRowsInNumberOrder_data()
{
    QTest::addColumn<RegisterFilter>("filter");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("listed");

    const RegisterFilter sent = search([](RegisterFilter &f) { f.status = RegisterFilter::Status::Sent; });
    // clang-format off
    QTest::newRow("first window")          << search() << qint64(0) << 4 << QStringList{"0000126", "0000226", "0000326", "0000426"};
    // Six reports match, so a window of 4 starting at offset 4 has only 2 left and comes back
    // short, without an error.
    QTest::newRow("second window, short")  << search() << qint64(4) << 4 << QStringList{"0000526", "0000626"};
    QTest::newRow("past the last row")     << search() << qint64(6) << 4 << QStringList{};
    QTest::newRow("one row from within")   << search() << qint64(2) << 1 << QStringList{"0000326"};
    // A limit of 0 means no rows, not "no limit".
    QTest::newRow("no rows asked for")     << search() << qint64(0) << 0 << QStringList{};
    // The offset counts rows of the search, not of the table. The sent reports are 0000126,
    // 0000226 and 0000626, so offset 1 starts at 0000226.
    QTest::newRow("window of a search")    << sent << qint64(1) << 5 << QStringList{"0000226", "0000626"};
    // clang-format on
}

void TstReportRegister::windowOfRowsInNumberOrder()
{
    QFETCH(RegisterFilter, filter);
    QFETCH(qint64, offset);
    QFETCH(int, limit);
    QFETCH(QStringList, listed);
    QCOMPARE(numbers(ReportRegister(m_test->db()).rows(filter, offset, limit)), listed);
}

// The next window read from the last row of the one before lists what the window at its place does.
void TstReportRegister::windowAfterTheLastRowRead_data()
{
    QTest::addColumn<RegisterFilter>("filter");
    QTest::addColumn<QString>("after"); // the number of the last row read
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("listed");

    const RegisterFilter sent = search([](RegisterFilter &f) { f.status = RegisterFilter::Status::Sent; });
    // clang-format off
    QTest::newRow("second window, short") << search() << "0000426" << 4 << QStringList{"0000526", "0000626"};
    QTest::newRow("after the first row")  << search() << "0000126" << 2 << QStringList{"0000226", "0000326"};
    QTest::newRow("after the last row")   << search() << "0000626" << 4 << QStringList{};
    QTest::newRow("no rows asked for")    << search() << "0000126" << 0 << QStringList{};
    QTest::newRow("window of a search")   << sent << "0000226" << 5 << QStringList{"0000626"};
    // clang-format on
}

// Tests the overload of rows() that continues after a given row instead of skipping a number of
// rows. The row handed over is a real one taken from a full listing, as a caller paging through
// the register would have it.
void TstReportRegister::windowAfterTheLastRowRead()
{
    QFETCH(RegisterFilter, filter);
    QFETCH(QString, after);
    QFETCH(int, limit);
    QFETCH(QStringList, listed);
    const ReportRegister reports(m_test->db());
    const QList<RegisterRow> all = reports.rows(filter, 0, 100);
    const auto last
        = std::find_if(all.cbegin(), all.cend(), [&after](const RegisterRow &r) { return r.nr_form == after; });
    // Stops a mistyped number in the data from dereferencing the end iterator below.
    QVERIFY(last != all.cend());
    QCOMPARE(numbers(reports.rows(filter, *last, limit)), listed);
    // The same rows as the window at that place.
    if (limit > 0)
        QCOMPARE(numbers(reports.rows(filter, qint64(last - all.cbegin()) + 1, limit)), listed);
}

void TstReportRegister::listedRowsCarryTheirColumns_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("kraj");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("voyage");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("corrects");
    QTest::addColumn<int>("corrections");

    // The flag listed twice gives its first country; one listed only as deleted gives none, as
    // does an agent listed only as deleted.
    // clang-format off
    QTest::newRow("0000126") << "0000126" << "Polska" << "Kowalski" << "LL" << QDate(2026, 3, 5)   << "X" << ""        << 1;
    QTest::newRow("0000226") << "0000226" << "Niemcy" << "Kowalski" << "BL" << QDate(2026, 3, 20)  << "X" << ""        << 0;
    QTest::newRow("0000326") << "0000326" << ""       << "Kowalski" << "LB" << QDate(2026, 4, 1)   << ""  << ""        << 0;
    QTest::newRow("0000426") << "0000426" << "Polska" << ""         << "BB" << QDate(2026, 3, 5)   << ""  << ""        << 0;
    QTest::newRow("0000526") << "0000526" << "Niemcy" << "Kowalski" << "LL" << QDate(2025, 12, 30) << ""  << ""        << 0;
    QTest::newRow("0000626") << "0000626" << "Polska" << "Kowalski" << "LL" << QDate(2026, 4, 1)   << "X" << "0000126" << 0;
    // clang-format on
}

// Finds the report in the full listing and checks the columns that come from the dictionaries as
// well as its own.
void TstReportRegister::listedRowsCarryTheirColumns()
{
    QFETCH(QString, number);
    QFETCH(QString, kraj);
    QFETCH(QString, surname);
    QFETCH(QString, voyage);
    QFETCH(QDate, date);
    QFETCH(QString, sent);
    QFETCH(QString, corrects);
    QFETCH(int, corrections);
    const QList<RegisterRow> rows = ReportRegister(m_test->db()).rows(search(), 0, 100);
    // A dictionary row listed twice must not list a report twice.
    QCOMPARE(rows.size(), qsizetype(6));
    const auto row
        = std::find_if(rows.cbegin(), rows.cend(), [&](const RegisterRow &r) { return r.nr_form == number; });
    QVERIFY(row != rows.cend());
    QCOMPARE(row->kraj, kraj);
    QCOMPARE(row->nazwisko_a, surname);
    QCOMPARE(voyageOf(*row), voyage);
    QCOMPARE(row->data_r, date);
    QCOMPARE(row->wyslany, sent);
    // A live report has an empty usuniety. In Qt a null QString compares equal to an empty one, so
    // either passes.
    QCOMPARE(row->usuniety, QString());
    QCOMPARE(row->nr_forkor, corrects);
    QCOMPARE(row->il_kor, corrections);
}

void TstReportRegister::oneReportAsTheRegisterListsIt_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shipName"); // empty: no such live report

    // clang-format off
    QTest::newRow("a live report")                << gdynia << "0000126"   << "DAR POMORZA";
    // The same number at another port is a different report. Different ship names are what make a
    // mix-up visible here.
    QTest::newRow("the same number, another port") << gdansk << "0000126"   << "ODRA";
    QTest::newRow("number with blanks after it")  << gdynia << "0000126  " << "DAR POMORZA";
    QTest::newRow("a deleted report")             << gdynia << "0000726"   << "";
    QTest::newRow("no such number")               << gdynia << "0009926"   << "";
    // clang-format on
}

void TstReportRegister::oneReportAsTheRegisterListsIt()
{
    QFETCH(QString, port);
    QFETCH(QString, number);
    QFETCH(QString, shipName);
    const std::optional<RegisterRow> row = ReportRegister(m_test->db()).row(port, number);
    // An empty expected name stands for "no row", so this one comparison covers both the found and
    // the not found cases.
    QCOMPARE(row.has_value(), !shipName.isEmpty());
    if (row) {
        // The row carries the stored number, without the blanks that the caller passed in.
        QCOMPARE(row->nr_form, number.trimmed());
        QCOMPARE(row->nazwa_stat, shipName);
    }
}

// Compares the fields of one listed report one by one, the record number included. 0000626 suits
// this because it is sent, is a correction, and has both a country and a surname in the
// dictionaries.
void TstReportRegister::wholeRowOfAReport()
{
    const std::optional<RegisterRow> row = ReportRegister(m_test->db()).row(gdynia, QStringLiteral("0000626"));
    QVERIFY(row);
    QCOMPARE(row->recno, m_correctionRecno);
    QCOMPARE(row->usuniety, QString());
    QCOMPARE(row->wyslany, QStringLiteral("X"));
    QCOMPARE(row->nr_form, QStringLiteral("0000626"));
    QCOMPARE(row->nr_statku, QStringLiteral("9000001"));
    QCOMPARE(row->nr_wywolaw, QStringLiteral("SPAA"));
    QCOMPARE(row->kraj, QStringLiteral("Polska"));
    QCOMPARE(row->nazwa_stat, QStringLiteral("DAR POMORZA"));
    QCOMPARE(row->typ_statku, QStringLiteral("10"));
    QCOMPARE(row->kierunek, QStringLiteral("1"));
    QCOMPARE(voyageOf(*row), QStringLiteral("LL"));
    QCOMPARE(row->data_r, QDate(2026, 4, 1));
    QCOMPARE(row->nr_forkor, QStringLiteral("0000126"));
    QCOMPARE(row->il_kor, 0);
    QCOMPARE(row->id_a, agentId);
    QCOMPARE(row->nazwisko_a, QStringLiteral("Kowalski"));
}

void TstReportRegister::deletedReportWhenAskedFor_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("usuniety");
    QTest::newRow("a deleted report") << "0000726"
                                      << "*";
    // Asking for deleted reports widens the look-up rather than reversing it: a live report is
    // still found, with an empty usuniety. This differs from the Deleted status of a search, which
    // leaves live ones out.
    QTest::newRow("a live report") << "0000126"
                                   << "";
}

void TstReportRegister::deletedReportWhenAskedFor()
{
    QFETCH(QString, number);
    QFETCH(QString, usuniety);
    // The third argument admits deleted reports. Without it the same call for 0000726 gives no
    // row, as oneReportAsTheRegisterListsIt expects.
    const std::optional<RegisterRow> row = ReportRegister(m_test->db()).row(gdynia, number, true);
    QVERIFY(row);
    QCOMPARE(row->nr_form, number);
    QCOMPARE(row->usuniety, usuniety);
    QCOMPARE(row->nazwa_stat, QStringLiteral("DAR POMORZA"));
}

void TstReportRegister::correctionOfAReport_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("correction");

    // clang-format off
    QTest::newRow("the live correction")                 << gdynia   << "0000126"  << "0000626";
    QTest::newRow("number with a blank after it")        << gdynia   << "0000126 " << "0000626";
    QTest::newRow("a correction at another port only")   << gdansk   << "0000126"  << "";
    // 0000726 corrects 0000226 but was deleted in initTestCase, so the report counts as having no
    // correction.
    QTest::newRow("its correction deleted")              << gdynia   << "0000226"  << "";
    // 0000326 was stored before 0000226, so taking the first row in storage order would give the
    // wrong answer. The lower number has to win.
    QTest::newRow("two corrections: the lower number")   << szczecin << "0000126"  << "0000226";
    QTest::newRow("correction with a deleted status")    << szczecin << "0000526"  << "";
    // Ordinary reports have an empty nr_forkor. Matching a blank number against that column would
    // return one of them as a "correction", so blank input has to give an empty result.
    QTest::newRow("a blank number is no report")         << gdynia   << ""         << "";
    // clang-format on
}

void TstReportRegister::correctionOfAReport()
{
    QFETCH(QString, port);
    QFETCH(QString, number);
    QFETCH(QString, correction);
    // "No correction" is an empty string, not an error or an optional.
    QCOMPARE(ReportRegister(m_test->db()).correctionOf(port, number), correction);
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstReportRegister)
#include "tst_reportregister.moc"
