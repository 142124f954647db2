/*
 * Exercises ControlRepository against a real test database: rows go in through small fixture
 * builders, one repository method runs, and the outcome is turned into text lines that are
 * compared as lists. The database is rebuilt before each test function and each data row, so no
 * case sees another's rows. Fixtures record a name for the report and cargo rows they store, keyed
 * by record number, and the describing helpers print that name, which shows exactly which stored
 * row came back. Expected lists follow the order of storing, so changing the order of fixture
 * lines changes expected results too.
 */
#include "store/controlrepository.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/tablerows.h"
#include "testdatabase.h"

#include <QTest>
#include <algorithm>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

// The two port codes share their first four characters, which lets a case pass "PLGD" to show that
// ports are compared whole.
const QString gdynia = QStringLiteral("PLGDY");
const QString gdansk = QStringLiteral("PLGDN");
// The two agents' numbers differ only in the last digit, so the shortened "586-000-12-3" begins
// both of them and must still match neither.
const QString agent = QStringLiteral("586-000-12-34");
const QString otherAgent = QStringLiteral("586-000-12-35");
const QString star = QStringLiteral("*");
const QString cross = QStringLiteral("X");

using kalvestra::test::Fields;
using kalvestra::test::insert;

// A report header of the agent's kind: the key and the agent, then whatever else the case needs.
Fields header(const QString &port, const QString &nip, const char *number, const Fields &more = {})
{
    // The port is part of the key: the fixtures store the same number under both ports, for
    // instance 0000326, and these are separate reports.
    Fields f{{u"kod_portu", port}, {u"nr_form", QString::fromLatin1(number)}, {u"nip_a", nip}};
    return f + more;
}

// Ship particulars and the call, each value different from the others so that a field read into
// the wrong member shows. Voyage: any of "BL", "LB", "LL", "BB".
Fields ship(const char *code, const char *callSign, const QString &name, const char *flag, const char *type, int dwt,
            int gt, int nt, const char *country, const char *direction, const QString &voyage, int cargoCalls,
            int ballastCalls, QDate date)
{
    // The four voyage flags are found by searching the text for each pair of letters, so several
    // kinds must be separated by a comma. "LB,BB" sets lad_bal and bal_bal only, whereas "BLLB"
    // run together would also set lad_lad, because "LL" appears where the two pairs meet.
    return {{u"nr_statku", QString::fromLatin1(code)},
            {u"nr_wywolaw", QString::fromLatin1(callSign)},
            {u"nazwa_stat", name},
            {u"kod_ban4", QString::fromLatin1(flag)},
            {u"typ_statku", QString::fromLatin1(type)},
            {u"nosnosc", dwt},
            {u"poj_brutto", gt},
            {u"poj_netto", nt},
            {u"kod_ban2", QString::fromLatin1(country)},
            {u"kierunek", QString::fromLatin1(direction)},
            {u"bal_lad", voyage.contains(u"BL")},
            {u"lad_bal", voyage.contains(u"LB")},
            {u"lad_lad", voyage.contains(u"LL")},
            {u"bal_bal", voyage.contains(u"BB")},
            {u"liczba_lad", cargoCalls},
            {u"liczba_bal", ballastCalls},
            {u"data_r", date}};
}

// Passenger, ballast and cargo rows refer to their report by these two fields, not by its record
// number. A child row can therefore be stored without any header, as the packing tests do.
Fields childKey(const QString &port, const char *number)
{
    return {{u"kod_portu", port}, {u"nr_form", QString::fromLatin1(number)}};
}

// Turns the flags read back into the notation ship() takes. The order is fixed as BL, LB, LL, BB,
// so expected text must list several kinds in that order: a report stored with "LB,BB" is printed
// as "LB,BB".
QString voyageOf(bool balLad, bool ladBal, bool ladLad, bool balBal)
{
    QStringList kinds;
    if (balLad)
        kinds << QStringLiteral("BL");
    if (ladBal)
        kinds << QStringLiteral("LB");
    if (ladLad)
        kinds << QStringLiteral("LL");
    if (balBal)
        kinds << QStringLiteral("BB");
    return kinds.join(QLatin1Char(','));
}

// The default format keeps six significant digits and drops trailing zeros: 5000 prints as "5000"
// and 30.5 as "30.5". A fixture value of a million or more would turn into exponent notation.
QString n(double value)
{
    return QString::number(value);
}

// A checked report as lines: the header, then its passenger (P), ballast (B) and cargo (C) rows.
// Record numbers are given by the names the fixture stored the rows under.
QStringList describe(const control::ControlReport &r, const QHash<qint64, QString> &reports,
                     const QHash<qint64, QString> &cargo)
{
    // Each arg() call fills the lowest-numbered places still open, so the calls must stay in the
    // order of the numbers: the first fills %1 to %8, the three tonnages %9 to %11, the next call
    // %12 to %14, and the rest follow. A report whose record number the fixture did not note is
    // printed with "?" as its name.
    QStringList lines{QStringLiteral("%1: %2 %3 | %4 / %5 / %6 | %7 %8 %9/%10/%11 %12 | %13 %14 %15+%16 %17")
                          .arg(reports.value(r.recno, QStringLiteral("?")), r.kod_portu, r.nr_form, r.nr_statku,
                               r.nr_wywolaw, r.nazwa_stat, r.kod_ban4, r.typ_statku)
                          .arg(r.nosnosc)
                          .arg(r.poj_brutto)
                          .arg(r.poj_netto)
                          .arg(r.kod_ban2, r.kierunek, voyageOf(r.bal_lad, r.lad_bal, r.lad_lad, r.bal_bal))
                          .arg(r.liczba_lad)
                          .arg(r.liczba_bal)
                          .arg(r.data_r.toString(Qt::ISODate))};
    // The word "bal" is added only when the flag is set, so a row of 2 passengers with it reads "P
    // 'SEMMA0000' 2 0 bal". The quotes make an empty port code visible.
    for (const control::PassengerRow &p : r.pasazero)
        lines << QStringLiteral("  P '%1' %2 %3%4")
                     .arg(p.id_kod_por, n(p.liczba_pas), n(p.liczba_4a), p.bal ? QStringLiteral(" bal") : QString());
    // The deletion field is printed because a ballast row that carries '*' there is still expected
    // among the report's rows.
    for (const control::BallastRow &b : r.balasty)
        lines << QStringLiteral("  B '%1' %2 '%3'").arg(b.id_kod_por, n(b.liczba), b.usuniety);
    // The last three numbers are l_jed_o, l_jed_pus and l_jed_wyp in that order; the fixture's 4,
    // 1 and 3 for c1 appear as "4/1/3", which would expose two of them being swapped.
    for (const control::CargoRow &c : r.przewozy)
        lines << QStringLiteral("  C %1: '%2' %3 %4 %5 %6/%7/%8")
                     .arg(cargo.value(c.recno, QStringLiteral("?")), c.id_kod_por, c.kod_tow, c.kod_lad, n(c.waga_tow),
                          n(c.l_jed_o), n(c.l_jed_pus), n(c.l_jed_wyp));
    return lines;
}

// No record number is used here, so the calls of a month are told apart by the ship's name, which
// the month fixture makes different for each report.
QString describe(const control::MonthCall &c)
{
    return QStringLiteral("%1 | %2 / %3 / %4 | %5 %6 %7 %8 | %9 %10+%11")
        .arg(c.mc, c.nr_statku, c.nr_wywolaw, c.nazwa_stat, c.kod_ban4, c.typ_statku)
        .arg(c.nosnosc)
        .arg(c.kod_ban2, c.kierunek)
        .arg(c.liczba_lad)
        .arg(c.liczba_bal);
}

// A dictionary as "code=value" lines in code order.
template <typename Value> QStringList entries(const QHash<QString, Value> &dictionary)
{
    // A QHash has no defined iteration order, so the lines are sorted before they are compared.
    // Values go through QVariant so that one template serves both text and numeric dictionaries.
    QStringList lines;
    for (auto e = dictionary.cbegin(); e != dictionary.cend(); ++e)
        lines << e.key() + QLatin1Char('=') + QVariant(e.value()).toString();
    lines.sort();
    return lines;
}

// Every row of a table, marked ones too, by a field that tells the fixture's rows apart; a
// marked row ends in '*'.
QStringList storedRows(Database &db, QStringView table, QStringView field)
{
    // The query names no order, and the callers expect the rows as they were inserted. Without
    // withDeleted() the marked rows could not be checked, and a pack that removed nothing would
    // look the same as one that worked.
    QStringList rows;
    for (const Record &r : Table(db, table).select(Query().withDeleted()))
        rows << r.text(field) + (r.isDeleted() ? QStringLiteral("*") : QString());
    return rows;
}

// Makes every deletion from a table fail, as a lost connection would half-way through packing.
void failDeletesFrom(Database &db, const QString &table)
{
    // The trigger fires for a row about to be deleted, so the failure happens only if the table
    // holds a row that packing removes. The callers must store a marked row there first.
    if (db.engine() == Engine::Sqlite) {
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table));
    } else {
        // PostgreSQL triggers need a separate function, and its name does not include the table.
        // This helper can therefore be used for only one table per test database on that engine.
        db.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                    .arg(table));
    }
}

} // namespace

// What the month's entry/exit control reads from and writes to the report tables: packing, the
// dictionaries, the unsent reports with their rows, the marks of a check and the month's calls.
class TstControlRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows. A slot ending in _data supplies the rows for the slot of the same
    // name without that ending, so the two must be renamed together.
    void initTestCase();
    void init();
    void cleanup();
    void packRemovesMarkedRowsOfEveryReportTable();
    void failedPackRemovesNothing();
    void dictionariesKeepTheFirstRowOfACode();
    void unsentReportsWithTheirRows_data();
    void unsentReportsWithTheirRows();
    void writeMarks_data();
    void writeMarks();
    void writeMarksHoldsToTheReportsAsRead();
    void monthCalls_data();
    void monthCalls();

private:
    void storeUnsentFixture();
    void storeMarksFixture();
    void storeMonthFixture();
    // Inserts a row and notes its name for the tables whose rows are identified later. The name is
    // ignored for other tables, which is why passenger and ballast rows are stored with an empty
    // one.
    Record store(QStringView table, const QString &name, const Fields &fields, bool marked = false);

    // Owns the database of the current test; it is null before init() and after cleanup().
    std::unique_ptr<TestDatabase> m_test;
    // Filled by store() and emptied by init(), since record numbers mean something only within one
    // database.
    QHash<qint64, QString> m_statki; // fixture names by record number
    QHash<qint64, QString> m_przewozy;
};

void TstControlRepository::initTestCase()
{
    // Skipping here skips the whole class, so a machine without a usable database reports the
    // reason instead of a failure in each test.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstControlRepository::init()
{
    // The tables are created in a transaction of their own, which must be committed before the
    // fixtures write. The name maps are emptied with the change of database, because a number left
    // from the previous one could give a new row the wrong name.
    m_test = std::make_unique<TestDatabase>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
    m_statki.clear();
    m_przewozy.clear();
}

void TstControlRepository::cleanup()
{
    // Releases the database straight after the test instead of leaving it open until the next
    // init() replaces it.
    m_test.reset();
}

Record TstControlRepository::store(QStringView table, const QString &name, const Fields &fields, bool marked)
{
    // The record number is known only after the insert, so the name is noted from the returned
    // record.
    const Record r = insert(m_test->db(), table, fields, marked);
    if (table == u"statki")
        m_statki.insert(r.recno(), name);
    else if (table == u"przewozy")
        m_przewozy.insert(r.recno(), name);
    return r;
}

void TstControlRepository::packRemovesMarkedRowsOfEveryReportTable()
{
    Database &db = m_test->db();
    // Each table gets the same three rows with only the middle one marked, so the row to remove
    // has a kept neighbour on either side.
    for (const char16_t *table : {u"statki", u"pasazero", u"balasty", u"przewozy"}) {
        insert(db, table, childKey(gdynia, "0000126"));
        insert(db, table, childKey(gdynia, "0000226"), true);
        insert(db, table, childKey(gdynia, "0000326"));
    }
    ControlRepository control(db);
    // The count is 3 although four tables hold three rows each, so it covers reports and not their
    // child rows. It includes the marked row, and falls to 2 once that row has been packed away.
    QCOMPARE(control.reportRows(), 3);
    control.pack();
    for (const char16_t *table : {u"statki", u"pasazero", u"balasty", u"przewozy"}) {
        QCOMPARE(storedRows(db, table, u"nr_form"), (QStringList{"0000126", "0000326"}));
    }
    QCOMPARE(control.reportRows(), 2);
}

void TstControlRepository::failedPackRemovesNothing()
{
    // Packing that fails at its last table leaves the tables packed before it as they were.
    Database &db = m_test->db();
    for (const char16_t *table : {u"pasazero", u"balasty", u"przewozy", u"statki"}) {
        insert(db, table, childKey(gdynia, "0000126"));
        insert(db, table, childKey(gdynia, "0000226"), true);
    }
    // The failing table is taken from the schema's list instead of being named, so the test
    // follows a change to that list. It shows the undoing of earlier deletions only while pack()
    // works through the tables in this order.
    failDeletesFrom(db, schema::reportTables().last());
    ControlRepository control(db);
    // The database error must reach the caller as a StoreError. The checks after it then find both
    // rows in all four tables, with "0000226*" still present and still marked.
    QVERIFY_THROWS_EXCEPTION(StoreError, control.pack());
    for (const char16_t *table : {u"pasazero", u"balasty", u"przewozy", u"statki"}) {
        QCOMPARE(storedRows(db, table, u"nr_form"), (QStringList{"0000126", "0000226*"}));
    }
    // The marked report still counts, so the number of rows is 2 here and not 1.
    QCOMPARE(control.reportRows(), 2);
}

void TstControlRepository::dictionariesKeepTheFirstRowOfACode()
{
    Database &db = m_test->db();
    // The four limits are all different in each row, so a limit read from the wrong column changes
    // the printed line.
    auto port = [&db](const char *code, const QString &name, int dwtU, int dwtK, int gtU, int gtK) {
        insert(db, u"pl_porty",
               {{u"kod_portu", QString::fromLatin1(code)},
                {u"nazwa_port", name},
                {u"do_wyboru", cross},
                {u"dwt_u", dwtU},
                {u"dwt_k", dwtK},
                {u"gt_u", gtU},
                {u"gt_k", gtK}});
    };
    port("PLGDY", QStringLiteral("Gdynia"), 60000, 90000, 50000, 80000);
    port("PLDAR", QStringLiteral("Darłowo"), 2500, 3000, 2000, 2200);
    // Repeats a code with another name and the limits 1 to 4. If a later row replaced an earlier
    // one, the PLGDY line would end in "1 2 3 4" instead of "60000 90000 50000 80000".
    port("PLGDY", QStringLiteral("Gdynia druga"), 1, 2, 3, 4);
    // Stores a row of three text columns whose names differ from table to table. The first column
    // is the code under which the dictionary is looked up, and only one of the other two is
    // expected as its value.
    auto three = [&db](QStringView table, const char16_t *a, const char16_t *b, const char16_t *c, const char *va,
                       const QString &vb, const QString &vc) {
        insert(db, table, {{a, QString::fromLatin1(va)}, {b, vb}, {c, vc}});
    };
    // The expected value comes from kraj and not from country: PL must give "Polska". The repeated
    // PL row differs in kraj, so taking the later row would give "Polen".
    three(u"bandery", u"kod_ban4", u"kraj", u"country", "PL", QStringLiteral("Polska"), QStringLiteral("Poland"));
    three(u"bandery", u"kod_ban4", u"kraj", u"country", "MT", QStringLiteral("Malta"), QStringLiteral("Malta"));
    three(u"bandery", u"kod_ban4", u"kraj", u"country", "PL", QStringLiteral("Polen"), QStringLiteral("Poland"));
    three(u"kraje", u"kod_ban2", u"kraj_pol", u"kraj_ang", "DE", QStringLiteral("Niemcy"), QStringLiteral("Germany"));
    three(u"kraje", u"kod_ban2", u"kraj_pol", u"kraj_ang", "DE", QStringLiteral("RFN"), QStringLiteral("W. Germany"));
    three(u"kraje", u"kod_ban2", u"kraj_pol", u"kraj_ang", "SE", QStringLiteral("Szwecja"), QStringLiteral("Sweden"));
    three(u"typystat", u"typ_statku", u"opis", u"kategoria", "34", QStringLiteral("Barka"), QStringLiteral("B"));
    three(u"typystat", u"typ_statku", u"opis", u"kategoria", "10", QStringLiteral("Drobnicowiec"), QStringLiteral("D"));
    three(u"typystat", u"typ_statku", u"opis", u"kategoria", "34", QStringLiteral("Pchacz"), QStringLiteral("P"));
    // Here the value is the short port code and not the port's name: DEHAM0000 must give "DEHAM".
    // The repeated row carries "DEHAX" to show which of the two was kept.
    three(u"porty", u"id_kod_por", u"port", u"kod_portu", "DEHAM0000", QStringLiteral("Hamburg"),
          QStringLiteral("DEHAM"));
    three(u"porty", u"id_kod_por", u"port", u"kod_portu", "PLGDY0000", QStringLiteral("Gdynia"),
          QStringLiteral("PLGDY"));
    three(u"porty", u"id_kod_por", u"port", u"kod_portu", "DEHAM0000", QStringLiteral("Hamburg Nord"),
          QStringLiteral("DEHAX"));
    auto group = [&db](const char *code, double most) {
        insert(db, u"grupylad", {{u"kod_lad", QString::fromLatin1(code)}, {u"waga_jed_k", most}});
    };
    // The fraction in 30.5 would be lost if the limit were read as a whole number, and the zero
    // for group 53 must stay in the dictionary as an entry instead of being dropped as empty.
    group("31", 30.5);
    group("53", 0);
    group("31", 99);

    const control::ControlDictionaries d = ControlRepository(db).dictionaries();
    // The key is printed beside the kod_portu member, so an entry filed under the wrong code would
    // show as two different codes on one line.
    QStringList limits;
    for (auto p = d.pl_porty.cbegin(); p != d.pl_porty.cend(); ++p)
        limits << QStringLiteral("%1: %2 %3 %4 %5 %6 %7")
                      .arg(p.key(), p->kod_portu, p->nazwa_port)
                      .arg(p->dwt_u)
                      .arg(p->dwt_k)
                      .arg(p->gt_u)
                      .arg(p->gt_k);
    limits.sort();
    QCOMPARE(limits,
             (QStringList{QStringLiteral("PLDAR: PLDAR Darłowo 2500 3000 2000 2200"),
                          QStringLiteral("PLGDY: PLGDY Gdynia 60000 90000 50000 80000")}));
    QCOMPARE(entries(d.bandery), (QStringList{"MT=Malta", "PL=Polska"}));
    QCOMPARE(entries(d.kraje), (QStringList{"DE=Niemcy", "SE=Szwecja"}));
    QCOMPARE(entries(d.typystat), (QStringList{"10=Drobnicowiec", "34=Barka"}));
    QCOMPARE(entries(d.porty), (QStringList{"DEHAM0000=DEHAM", "PLGDY0000=PLGDY"}));
    QCOMPARE(entries(d.grupylad), (QStringList{"31=30.5", "53=0"}));
}

// Gdynia, the agent: three unsent reports, stored out of number order among reports that are
// not checked (another agent's, sent, deleted, and one of Gdańsk under a number Gdynia has too),
// each with child rows of its own, as are some of the reports not checked.
void TstControlRepository::storeUnsentFixture()
{
    // clang-format off
    store(u"statki", "gdn326", header(gdansk, agent, "0000326",
          ship("9300009", "SPGD", QStringLiteral("GDAŃSK"), "PL", "20", 900, 800, 700, "PL", "2", "LB", 1, 0, QDate(2026, 1, 9))));
    // The three reports that are expected back are stored as 0000526, 0000326 and 0000125 and must
    // come back in that order; sorting by number would reverse it. They also fall in three months
    // and two years, since neither limits the result.
    store(u"statki", "gdy526", header(gdynia, agent, "0000526",
          ship("9300005", "SPEE", QStringLiteral("ŻURAW"), "MT", "10", 5000, 4000, 3000, "DE", "1", "BL", 2, 3, QDate(2026, 3, 5))
          + Fields{{u"rok", "2026"}, {u"mc", "03"}}));
    store(u"statki", "gdy326", header(gdynia, agent, "0000326",
          ship("", "SPCC", QStringLiteral("CORAL"), "DE", "36", 1200, 1100, 900, "SE", "2", "LL", 4, 0, QDate(2026, 1, 20))
          + Fields{{u"rok", "2026"}, {u"mc", "01"}}));
    store(u"statki", "gdy426", header(gdynia, otherAgent, "0000426",
          ship("9300004", "SPDD", QStringLiteral("DELTA"), "PL", "10", 1, 1, 0, "PL", "1", "LL", 1, 0, QDate(2026, 3, 1))));
    // A report drops out if it has been sent, if its usuniety field holds '*', or if its row is
    // marked. The following reports try the last two together and each alone, so either one has to
    // be enough.
    store(u"statki", "gdy226", header(gdynia, agent, "0000226", {{u"wyslany", cross}}));
    store(u"statki", "gdy626", header(gdynia, agent, "0000626", {{u"usuniety", star}}), true);
    store(u"statki", "gdy726", header(gdynia, agent, "0000726"), true);
    store(u"statki", "gdy125", header(gdynia, agent, "0000125",
          ship("9300001", "", QStringLiteral("BALTIC"), "PL", "34", 0, 0, 0, "PL", "1", "LB,BB", 0, 4, QDate(2025, 12, 30))
          + Fields{{u"rok", "2025"}, {u"mc", "12"}}));
    store(u"statki", "gdy826", header(gdynia, agent, "0000826", {{u"usuniety", star}}));

    auto passengers = [this](const QString &port, const char *number, const char *from, int count, int back,
                             bool ballast, bool marked = false) {
        store(u"pasazero", {}, childKey(port, number) + Fields{{u"id_kod_por", QString::fromLatin1(from)},
              {u"liczba_pas", count}, {u"liczba_4a", back}, {u"bal", ballast}}, marked);
    };
    // This row has the same number as a report of Gdynia. If child rows were joined by number
    // alone, its 90 passengers would appear under gdy326 as well.
    passengers(gdansk, "0000326", "DEHAM0000", 90, 0, false);
    passengers(gdynia, "0000326", "DEHAM0000", 12, 0, false);
    passengers(gdynia, "0000226", "SEMMA0000", 5, 0, false);
    // A marked child row is left out even though its report is read, so NOOSL0000 must not appear
    // among the rows of gdy326.
    passengers(gdynia, "0000326", "NOOSL0000", 8, 0, false, true);
    passengers(gdynia, "0000526", "SEMMA0000", 2, 0, true);
    // An empty port code does not exclude a row: this one is expected as "P '' 0 40".
    passengers(gdynia, "0000326", "", 0, 40, false);
    passengers(gdynia, "0000726", "FIHEL0000", 3, 0, false);

    auto ballast = [this](const QString &port, const char *number, const char *from, int calls,
                          const QString &deleted, bool marked = false) {
        store(u"balasty", {}, childKey(port, number) + Fields{{u"id_kod_por", QString::fromLatin1(from)},
              {u"liczba", calls}, {u"usuniety", deleted}}, marked);
    };
    ballast(gdynia, "0000125", "FIHEL0000", 3, {});
    ballast(gdansk, "0000326", "LVRIX0000", 1, {});
    // Unlike a report header, a ballast row with '*' in usuniety is still returned, with the star
    // in its field. Only the row after it, which is also marked as deleted in the table, is left
    // out.
    ballast(gdynia, "0000125", "EETLL0000", 1, star);
    ballast(gdynia, "0000125", "LTKLJ0000", 6, star, true);

    auto cargo = [this](const QString &name, const QString &port, const char *number, const char *to,
                        const char *goods, const char *group, double weight, int units, int empty, int loaded,
                        bool marked = false) {
        store(u"przewozy", name, childKey(port, number) + Fields{{u"id_kod_por", QString::fromLatin1(to)},
              {u"kod_tow", QString::fromLatin1(goods)}, {u"kod_lad", QString::fromLatin1(group)},
              {u"waga_tow", weight}, {u"l_jed_o", units}, {u"l_jed_pus", empty}, {u"l_jed_wyp", loaded}}, marked);
    };
    // The two cargo rows of report 0000526 are separated by one of another report, so the rows
    // have to be gathered per report and still keep their stored order, c1 before c2.
    cargo("c1", gdynia, "0000526", "NLRTM0000", "200", "31", 5000, 4, 1, 3);
    cargo("gdn", gdansk, "0000326", "DEHAM0000", "011", "51", 70, 0, 0, 0);
    cargo("c2", gdynia, "0000526", "DEHAM0000", "100", "53", 12, 6, 6, 0);
    cargo("marked", gdynia, "0000326", "DEHAM0000", "011", "51", 70, 0, 0, 0, true);
    cargo("other", gdynia, "0000426", "SEGOT0000", "121", "61", 300, 2, 0, 2);
    cargo("c3", gdynia, "0000326", "PLGDY0000", "161", "52", 0, 9, 9, 0);
    // This row and the next belong to a sent and a deleted report. They must not turn up in any
    // result, since their headers are not read.
    cargo("sent", gdynia, "0000226", "SEGOT0000", "121", "61", 40, 1, 0, 1);
    cargo("deleted", gdynia, "0000826", "SEGOT0000", "121", "61", 40, 1, 0, 1);
    // clang-format on
}

void TstControlRepository::unsentReportsWithTheirRows_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("agent at Gdynia, any month and year") << gdynia << agent << QStringList{
        "gdy526: PLGDY 0000526 | 9300005 / SPEE / ŻURAW | MT 10 5000/4000/3000 DE | 1 BL 2+3 2026-03-05",
        "  P 'SEMMA0000' 2 0 bal",
        "  C c1: 'NLRTM0000' 200 31 5000 4/1/3",
        "  C c2: 'DEHAM0000' 100 53 12 6/6/0",
        "gdy326: PLGDY 0000326 |  / SPCC / CORAL | DE 36 1200/1100/900 SE | 2 LL 4+0 2026-01-20",
        "  P 'DEHAM0000' 12 0",
        "  P '' 0 40",
        "  C c3: 'PLGDY0000' 161 52 0 9/9/0",
        "gdy125: PLGDY 0000125 | 9300001 /  / BALTIC | PL 34 0/0/0 PL | 1 LB,BB 0+4 2025-12-30",
        "  B 'FIHEL0000' 3 ''",
        "  B 'EETLL0000' 1 '*'",
    };
    QTest::newRow("Gdańsk, the same number") << gdansk << agent << QStringList{
        "gdn326: PLGDN 0000326 | 9300009 / SPGD / GDAŃSK | PL 20 900/800/700 PL | 2 LB 1+0 2026-01-09",
        "  P 'DEHAM0000' 90 0",
        "  B 'LVRIX0000' 1 ''",
        "  C gdn: 'DEHAM0000' 011 51 70 0/0/0",
    };
    QTest::newRow("another agent") << gdynia << otherAgent << QStringList{
        "gdy426: PLGDY 0000426 | 9300004 / SPDD / DELTA | PL 10 1/1/0 PL | 1 LL 1+0 2026-03-01",
        "  C other: 'SEGOT0000' 121 61 300 2/0/2",
    };
    // This row and the next give only the beginning of a value that is stored. The empty result
    // shows that both the port and the agent's number are compared in full.
    QTest::newRow("beginning of the port code") << QStringLiteral("PLGD") << agent << QStringList{};
    QTest::newRow("beginning of the agent's number") << gdynia << QStringLiteral("586-000-12-3") << QStringList{};
    // A null port gives an empty list; it does not mean reports of all ports.
    QTest::newRow("no port") << QString() << agent << QStringList{};
    // clang-format on
}

void TstControlRepository::unsentReportsWithTheirRows()
{
    QFETCH(QString, port);
    QFETCH(QString, nip);
    QFETCH(QStringList, expected);
    storeUnsentFixture();
    QStringList lines;
    for (const control::ControlReport &r : ControlRepository(m_test->db()).unsentReports(port, nip))
        lines << describe(r, m_statki, m_przewozy);
    QCOMPARE(lines, expected);
}

// The agent's reports of Gdynia with the marks an earlier check left, among reports a check
// does not touch, and three cargo rows.
void TstControlRepository::storeMarksFixture()
{
    // Takes the two old marks as plain text, where an empty string stands for no mark.
    auto report = [this](const char *name, const QString &port, const QString &nip, const char *number,
                         const char *uznany, const char *bledny, const Fields &more = {}) {
        store(u"statki", QString::fromLatin1(name),
              header(port, nip, number,
                     Fields{{u"uznany_k", QString::fromLatin1(uznany)}, {u"bledny", QString::fromLatin1(bledny)}}
                         + more));
    };
    report("hard before", gdynia, agent, "0000126", "X", "X");
    report("clean before", gdynia, agent, "0000226", "", "");
    report("hard to warning", gdynia, agent, "0000326", "X", "X");
    report("warning, no mark", gdynia, agent, "0000426", "", "X");
    // This report and the three after it each fail one condition of the check: sent, deleted,
    // another agent, another port. All start with X/X, so a mark wrongly cleared would show.
    report("sent", gdynia, agent, "0000526", "X", "X", {{u"wyslany", cross}});
    report("deleted", gdynia, agent, "0000626", "X", "X", {{u"usuniety", star}});
    report("other agent", gdynia, otherAgent, "0000726", "X", "X");
    report("other port", gdansk, agent, "0000126", "X", "X");
    // All three cargo rows belong to the same report. Only w1 and w2 are passed to writeMarks(),
    // so "kept" shows that weights are cleared by record number and not for the whole report.
    for (const auto &[name, weight] : {std::pair{"w1", 5000}, std::pair{"w2", 12}, std::pair{"kept", 700}})
        store(u"przewozy", QString::fromLatin1(name), childKey(gdynia, "0000126") + Fields{{u"waga_tow", weight}});
}

void TstControlRepository::writeMarks_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QStringList>("weights");
    // clang-format off
    QTest::newRow("committed") << true
        << QStringList{"hard before  / ", "clean before X/X", "hard to warning  /X", "warning, no mark  / ",
                       "sent X/X", "deleted X/X", "other agent X/X", "other port X/X"}
        << QStringList{"w1 0", "w2 0", "kept 700"};
    // The caller's transaction holds the writing: rolled back, it leaves every mark as it was.
    QTest::newRow("rolled back") << false
        << QStringList{"hard before X/X", "clean before  / ", "hard to warning X/X", "warning, no mark  /X",
                       "sent X/X", "deleted X/X", "other agent X/X", "other port X/X"}
        << QStringList{"w1 5000", "w2 12", "kept 700"};
    // clang-format on
}

void TstControlRepository::writeMarks()
{
    QFETCH(bool, commit);
    QFETCH(QStringList, marks);
    QFETCH(QStringList, weights);
    storeMarksFixture();
    Database &db = m_test->db();
    // Looks a record number up by name, the reverse of how the map is stored. A misspelt name
    // gives 0 and no error, so names here must match the fixture exactly.
    auto recno
        = [](const QHash<qint64, QString> &names, const char *name) { return names.key(QString::fromLatin1(name)); };
    {
        // The block ends the transaction before the results are read. When commit() is not called,
        // leaving the block rolls the writing back.
        Transaction transaction(db);
        ControlRepository repository(db);
        // The reports are read inside the same transaction, immediately before the marks are
        // written, so none can differ from what was checked and the returned list of changed
        // numbers must be empty.
        const QStringList changed = repository.writeMarks(gdynia, agent, repository.unsentReports(gdynia, agent),
                                                          {{recno(m_statki, "hard before"), QString(), QString()},
                                                           {recno(m_statki, "clean before"), cross, cross},
                                                           {recno(m_statki, "hard to warning"), QString(), cross}},
                                                          {recno(m_przewozy, "w1"), recno(m_przewozy, "w2")});
        QCOMPARE(changed, QStringList());
        if (commit)
            transaction.commit();
    }
    QStringList storedMarks;
    // An empty mark is padded to one space, so a cleared report reads "hard before  / " and the
    // slash stays in a fixed place.
    for (const Record &r : Table(db, u"statki").select(Query().withDeleted()))
        storedMarks << QStringLiteral("%1 %2/%3")
                           .arg(m_statki.value(r.recno()), r.text(u"uznany_k").leftJustified(1),
                                r.text(u"bledny").leftJustified(1));
    QCOMPARE(storedMarks, marks);
    QStringList storedWeights;
    for (const Record &r : Table(db, u"przewozy").select())
        storedWeights << QStringLiteral("%1 %2").arg(m_przewozy.value(r.recno())).arg(r.integer(u"waga_tow"));
    QCOMPARE(storedWeights, weights);
}

void TstControlRepository::writeMarksHoldsToTheReportsAsRead()
{
    storeMarksFixture();
    Database &db = m_test->db();
    ControlRepository repository(db);
    // The reports are read before the other changes and outside the transaction that writes the
    // marks, which leaves a gap in which the data can change.
    const QList<control::ControlReport> checked = repository.unsentReports(gdynia, agent);
    // Another workstation rewrites one of the reports and saves a new one after the check read
    // them.
    const auto other = m_test->connect();
    // The change goes through a second connection and touches only the ship's name, not the marks.
    // The difference must therefore be noticed from the contents of the report.
    Table(*other, u"statki")
        .setFields(
            Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000326")).eq(QStringLiteral("kod_portu"), gdynia),
            {{QStringLiteral("nazwa_stat"), QStringLiteral("ZMIENIONY")}});
    // Stored through the fixture helper so that the record number gets a name for the comparison
    // below.
    store(u"statki", QStringLiteral("new"), header(gdynia, agent, "0000826", Fields{}));

    const auto recno = [this](const char *name) { return m_statki.key(QString::fromLatin1(name)); };
    QStringList changed;
    {
        Transaction transaction(db);
        // The marks still include one for "hard to warning", whose report has been changed in the
        // meantime; that entry must not be written.
        changed = repository.writeMarks(gdynia, agent, checked,
                                        {{recno("hard before"), QString(), QString()},
                                         {recno("clean before"), cross, cross},
                                         {recno("hard to warning"), QString(), cross}},
                                        {});
        transaction.commit();
    }
    // Both kinds of difference are returned as report numbers: 0000326 was changed after reading
    // and 0000826 was not there when the reports were read. Neither stops the marks of the
    // unchanged reports from being written.
    QCOMPARE(changed, (QStringList{QStringLiteral("0000326"), QStringLiteral("0000826")}));
    QStringList storedMarks;
    // Limited to Gdynia, so the report of the other port is missing from the expected list, unlike
    // in writeMarks().
    for (const Record &r : Table(db, u"statki").select(Query().eq(QStringLiteral("kod_portu"), gdynia)))
        storedMarks << QStringLiteral("%1 %2/%3")
                           .arg(m_statki.value(r.recno()), r.text(u"uznany_k").leftJustified(1),
                                r.text(u"bledny").leftJustified(1));
    // The changed report keeps what it had; the checked ones take their marks.
    QCOMPARE(storedMarks,
             (QStringList{"hard before  / ", "clean before X/X", "hard to warning X/X", "warning, no mark  / ",
                          "sent X/X", "deleted X/X", "other agent X/X", "new  / "}));
}

// The agent's reports of Gdynia of March and April, stored out of number order, among reports
// the balance leaves out.
void TstControlRepository::storeMonthFixture()
{
    // clang-format off
    auto report = [this](const QString &port, const QString &nip, const char *number, const char *rok, const char *mc,
                         const QString &name, const char *direction, int cargoCalls, int ballastCalls,
                         const Fields &more = {}, bool marked = false) {
        // The date is 1 March 2026 for every report, including those of April and of 2025. The
        // month can therefore only come from the mc field.
        store(u"statki", name, header(port, nip, number,
              ship("9300001", "SPAA", name, "PL", "10", 2500, 2000, 1500, "DE", direction, "LL", cargoCalls,
                   ballastCalls, QDate(2026, 3, 1)) + Fields{{u"rok", QString::fromLatin1(rok)},
                   {u"mc", QString::fromLatin1(mc)}} + more), marked);
    };
    report(gdynia, agent, "0000426", "2026", "04", "APRIL", "2", 1, 0);
    report(gdynia, agent, "0000326", "2026", "03", "MARCH", "1", 2, 1);
    // Has il_kor set to 1 and is otherwise like the March report, so that field alone has to keep
    // it out of the result.
    report(gdynia, agent, "0000526", "2026", "03", "CORRECTED", "1", 1, 0, {{u"il_kor", 1}});
    report(gdynia, agent, "0000626", "2026", "03", "DELETED", "1", 1, 0, {{u"usuniety", star}});
    report(gdynia, agent, "0000726", "2026", "03", "MARKED", "1", 1, 0, {}, true);
    report(gdynia, otherAgent, "0000826", "2026", "03", "OTHER AGENT", "1", 1, 0);
    report(gdansk, agent, "0000326", "2026", "03", "GDANSK", "1", 1, 0);
    // Belongs to another year and has been sent, and is still expected for March: neither of these
    // limits the month's calls.
    report(gdynia, agent, "0000125", "2025", "03", "LAST YEAR SENT", "2", 0, 3, {{u"wyslany", cross}});
    // clang-format on
}

void TstControlRepository::monthCalls_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("March") << "03" << QStringList{
        "03 | 9300001 / SPAA / MARCH | PL 10 2500 DE | 1 2+1",
        "03 | 9300001 / SPAA / LAST YEAR SENT | PL 10 2500 DE | 2 0+3",
    };
    QTest::newRow("April") << "04" << QStringList{"04 | 9300001 / SPAA / APRIL | PL 10 2500 DE | 2 1+0"};
    QTest::newRow("May") << "05" << QStringList{};
    // The month is compared as text and in full: "3" does not find "03", and neither does the "0"
    // of the next row.
    QTest::newRow("month not padded") << "3" << QStringList{};
    QTest::newRow("beginning of a month") << "0" << QStringList{};
    // clang-format on
}

void TstControlRepository::monthCalls()
{
    QFETCH(QString, month);
    QFETCH(QStringList, expected);
    storeMonthFixture();
    QStringList calls;
    for (const control::MonthCall &c : ControlRepository(m_test->db()).monthCalls(gdynia, agent, month))
        calls << describe(c);
    QCOMPARE(calls, expected);
}

// Builds a main function that runs the tests without a graphical display. The include after it
// brings in the code moc generates, which is needed because a class with Q_OBJECT is defined in
// this source file instead of a header.
QTEST_GUILESS_MAIN(TstControlRepository)
#include "tst_controlrepository.moc"
