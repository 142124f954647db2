/*
 * Checks how ReportRepository numbers, stores, deletes, rewrites and corrects call reports,
 * against a real database that is built anew for every test. A test fills a report with
 * makeReport, writes it through the repository and reads it back by port and number, or counts the
 * table rows directly. For refused or failed writes it takes a snapshot of the four tables with
 * allReportRows, makes the call, and expects the same snapshot afterwards. The expected numbers
 * rest on each test starting with empty tables, so the first report of a port in 2024 gets 0000124
 * and the next one 0000224.
 */
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "support/refusal.h"
#include "testdatabase.h"

#include <QProcess>
#include <QSet>
#include <QTest>

using namespace kalvestra::store;

using kalvestra::test::refusalOf;

namespace {

// Builds an unsaved report with two passenger rows, one cargo row and no ballast. The port is set
// only on the main row, and no row has a number: the child rows must get both key fields from the
// repository. The tests count on these 2, 1 and 0 rows, so a change here shifts their expected
// sizes.
Report makeReport(const QString &port, const QString &ship)
{
    Report r;
    r.statki.set(u"kod_portu", port).set(u"nazwa_stat", ship).set(u"kierunek", QStringLiteral("1"));
    Record pas(schema::table(u"pasazero"));
    pas.set(u"id_kod_por", QStringLiteral("DEHAM0000")).set(u"liczba_pas", 12);
    Record bal(schema::table(u"pasazero"));
    bal.set(u"id_kod_por", QStringLiteral("SEMMA0000")).set(u"liczba_pas", 1).set(u"bal", true);
    Record cargo(schema::table(u"przewozy"));
    cargo.set(u"id_kod_por", QStringLiteral("NLRTM0000")).set(u"kod_tow", QStringLiteral("011")).set(u"waga_tow", 5000);
    // The order matters: the row with `bal` set must stay second, as a test reads that flag back
    // from index 1.
    r.pasazero = {pas, bal};
    r.przewozy = {cargo};
    return r;
}

// Every row of the four report tables, deleted ones too, as values: what a failed write must
// leave as it found.
QList<QVariantList> allReportRows(Database &db)
{
    QList<QVariantList> rows;
    for (const char16_t *name : {u"statki", u"pasazero", u"balasty", u"przewozy"}) {
        // The record number and the deletion mark go in front of the field values, so a row that
        // was replaced by an equal one, or merely marked, still makes two snapshots differ.
        for (const Record &r : Table(db, name).select(Query().withDeleted()))
            rows << (QVariantList{r.recno(), r.isDeleted()} + r.values());
    }
    return rows;
}

// Makes every insert into a table fail, as a full disk or a lost connection would half-way
// through a write.
void failInsertsInto(Database &db, const QString &table)
{
    // In SQLite, ABORT takes back only the statement that failed and leaves the transaction open.
    // Rows written earlier in the same transaction disappear only if the repository rolls it back,
    // which is what the callers check.
    if (db.engine() == Engine::Sqlite) {
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table));
    } else {
        // PostgreSQL wants the trigger body as a separate function. Its name is fixed and it is
        // created without OR REPLACE, so this helper can run only once in a database; a second
        // call would fail here even for another table.
        db.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                    .arg(table));
    }
}

// Stores a bare report row of a port under a given number, as an earlier session would have.
void storeNumber(Database &db, const QString &port, const QString &number, bool deleted = false)
{
    // Inserting through Table goes round the numbering of the repository, so a test can store
    // numbers that append would not produce, such as ABCDE24.
    Table statki(db, u"statki");
    Record r(statki.def());
    r.set(u"kod_portu", port).set(u"nr_form", number);
    // The mark is set on the record before the insert, so the row goes in as a deleted one without
    // a call of markDeleted.
    r.setStored(0, deleted);
    statki.insert(r);
}

} // namespace

// The call report tables: numbering per port and year, a report written with its rows in one
// transaction, deletion and packing, and unique numbers when several processes save at once.
class TstReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order of declaration, except for three it knows by
    // name: initTestCase runs once at the start, init and cleanup run around each test function
    // and around each row of its data. A slot ending in _data supplies the rows for the slot of
    // the same name without the ending.
    void initTestCase();
    void init();
    void cleanup();
    void numbering_data();
    void numbering();
    void appendWritesTheRowsUnderTheReportsKey();
    void samePortNumberInTwoPortsAreTwoReports();
    void failedAppendWritesNothing();
    void deletedReportKeepsItsNumber();
    void deletedCorrectionMakesTheCorrectedOneCorrectableAgain();
    void sentReportIsNotDeleted();
    void packRemovesOnlyMarkedRows();
    void twoProcessesNeverGetTheSameNumber();
    void rewriteReplacesTheReportInPlace();
    void rewriteOfAGoneReportChangesNothing_data();
    void rewriteOfAGoneReportChangesNothing();
    void failedRewriteChangesNothing();
    void correctionIsANewReportLinkedToTheCorrectedOne();
    void correctionRefusedChangesNothing_data();
    void correctionRefusedChangesNothing();
    void failedCorrectionChangesNothing();

private:
    // Holds the database of the running test: filled by init, emptied by cleanup, and valid in
    // between.
    std::unique_ptr<TestDatabase> m_test;
};

void TstReports::initTestCase()
{
    // A skip in initTestCase skips all the tests of the class, so a machine without a usable
    // database reports them as skipped and not as failed.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstReports::init()
{
    // A new database for each test, and for each data row, is what lets the tests name exact
    // numbers such as 0000124.
    m_test = std::make_unique<TestDatabase>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    // The tables must be committed before the test body runs: the worker processes use connections
    // of their own and could not see tables of an open transaction.
    t.commit();
}

void TstReports::cleanup()
{
    // Qt Test calls cleanup after a failed check too, so the database object is destroyed before
    // init makes the next one.
    m_test.reset();
}

void TstReports::numbering_data()
{
    // A number has seven characters: a counter of five digits and the last two digits of the year.
    // 0012024 is therefore counter 120 of 2024, and the next one is 121, written 0012124.
    QTest::addColumn<QStringList>("stored"); // port:number, '*' after a deleted one
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("first of the port")     << QStringList{} << "2024" << "0000124";
    QTest::newRow("other ports ignored")   << QStringList{"PLSZZ:0004124"} << "2024" << "0000124";
    QTest::newRow("after 119 and 120")     << QStringList{"PLGDY:0011924", "PLGDY:0012024"} << "2024" << "0012124";
    // The marked row holds the greatest counter, 120. Were it passed over, the next number would
    // be 0012024 again and would clash with the deleted report.
    QTest::newRow("deleted counts")        << QStringList{"PLGDY:0011924", "PLGDY:0012024*"} << "2024" << "0012124";
    // The greatest number is stored first here and a smaller one after it, so taking the row
    // stored last would give 0001024 instead of 0012124.
    QTest::newRow("greatest in text order") << QStringList{"PLGDY:0012024", "PLGDY:0000924"} << "2024" << "0012124";
    // Only the first five digits are counted up: 00007 becomes 00008 and 25 is added from the
    // year. Counting up the whole number would give 0000726.
    QTest::newRow("year digits appended")  << QStringList{"PLGDY:0000725"} << "2025" << "0000825";
    // ABCDE cannot be read as a counter and is taken as 0, so the next counter is 1.
    QTest::newRow("no number counts as 0") << QStringList{"PLGDY:ABCDE24"} << "2024" << "0000124";
    // clang-format on
}

void TstReports::numbering()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, year);
    QFETCH(QString, expected);
    // Each entry is taken as a copy because the asterisk is cut off before the split at the colon.
    // "PLGDY:0012024*" becomes port PLGDY, number 0012024, deleted.
    for (QString s : stored) {
        const bool deleted = s.endsWith(QLatin1Char('*'));
        s.remove(QLatin1Char('*'));
        storeNumber(m_test->db(), s.section(QLatin1Char(':'), 0, 0), s.section(QLatin1Char(':'), 1), deleted);
    }
    ReportRepository reports(m_test->db());
    Report r = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    QCOMPARE(reports.append(r, year), expected);
    // append also writes the new number into the report it was given, so the caller can go on with
    // that object without reading it again.
    QCOMPARE(r.statki.text(u"nr_form"), expected);
}

void TstReports::appendWritesTheRowsUnderTheReportsKey()
{
    ReportRepository reports(m_test->db());
    Report r = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    const QString number = reports.append(r, QStringLiteral("2024"));
    const std::optional<Report> back = reports.find(QStringLiteral("PLGDY"), number);
    // QVERIFY leaves the function when it fails, so the lines below may dereference the result.
    QVERIFY(back);
    QCOMPARE(back->statki.text(u"nazwa_stat"), QStringLiteral("NORD"));
    QCOMPARE(back->pasazero.size(), 2);
    QCOMPARE(back->przewozy.size(), 1);
    QCOMPARE(back->balasty.size(), 0);
    // makeReport gave these rows neither a port nor a number, so the values found here were filled
    // in by the repository.
    for (const Record &row : back->pasazero + back->przewozy) {
        QCOMPARE(row.text(u"kod_portu"), QStringLiteral("PLGDY"));
        QCOMPARE(row.text(u"nr_form"), number);
    }
    QCOMPARE(back->pasazero[1].flag(u"bal"), true);
    QCOMPARE(back->przewozy[0].integer(u"waga_tow"), 5000);
    QVERIFY(!reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000224")));
    // A number is found only by the whole key, never by a beginning of it.
    QVERIFY(!reports.find(QStringLiteral("PLGDY"), number.left(5)));
}

void TstReports::samePortNumberInTwoPortsAreTwoReports()
{
    ReportRepository reports(m_test->db());
    Report a = makeReport(QStringLiteral("PLGDY"), QStringLiteral("ALFA"));
    Report b = makeReport(QStringLiteral("PLSZZ"), QStringLiteral("BETA"));
    QCOMPARE(reports.append(a, QStringLiteral("2024")), QStringLiteral("0000124"));
    // The counter runs separately for each port, so the same number is given twice and only port
    // and number together name a report.
    QCOMPARE(reports.append(b, QStringLiteral("2024")), QStringLiteral("0000124"));
    QCOMPARE(reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000124"))->statki.text(u"nazwa_stat"),
             QStringLiteral("ALFA"));
    const Report beta = *reports.find(QStringLiteral("PLSZZ"), QStringLiteral("0000124"));
    QCOMPARE(beta.statki.text(u"nazwa_stat"), QStringLiteral("BETA"));
    // Four passenger rows are stored under 0000124, two for each port. A lookup of the child rows
    // by number alone would give 4 here.
    QCOMPARE(beta.pasazero.size(), 2);
}

void TstReports::failedAppendWritesNothing()
{
    // A stored row whose number does not read as a number makes the next number collide with a
    // stored one: the save must fail as a whole, leaving no half-written report.
    storeNumber(m_test->db(), QStringLiteral("PLGDY"), QStringLiteral("0000124"));
    // In text order X000124 comes after 0000124, so it is taken as the greatest number. Its first
    // five characters, X0001, count as 0, which makes the next number 0000124, and that one is
    // taken.
    storeNumber(m_test->db(), QStringLiteral("PLGDY"), QStringLiteral("X000124"));
    ReportRepository reports(m_test->db());
    Report r = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    try {
        reports.append(r, QStringLiteral("2024"));
        // Reached only if append returns without throwing; QFAIL then ends the test.
        QFAIL("a second report 0000124 was stored");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Duplicate);
    }
    // The two rows are those stored above. The child tables are counted with deleted rows
    // included, so leftovers that were merely marked would show as well.
    QCOMPARE(Table(m_test->db(), u"statki").count(), 2);
    QCOMPARE(Table(m_test->db(), u"pasazero").count(Query().withDeleted()), 0);
    QCOMPARE(Table(m_test->db(), u"przewozy").count(Query().withDeleted()), 0);
}

void TstReports::deletedReportKeepsItsNumber()
{
    ReportRepository reports(m_test->db());
    Report r = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    const QString number = reports.append(r, QStringLiteral("2024"));
    reports.markDeleted(QStringLiteral("PLGDY"), number);
    QVERIFY(!reports.find(QStringLiteral("PLGDY"), number));
    // With true as the third argument find returns deleted reports too, together with their marked
    // child rows. Deletion has to show in two places on each row: the table's own mark and an
    // asterisk in `usuniety`.
    const Report deleted = *reports.find(QStringLiteral("PLGDY"), number, true);
    QVERIFY(deleted.statki.isDeleted());
    QCOMPARE(deleted.statki.text(u"usuniety"), QStringLiteral("*"));
    QCOMPARE(deleted.pasazero.size(), 2);
    for (const Record &row : deleted.pasazero + deleted.przewozy) {
        QVERIFY(row.isDeleted());
        QCOMPARE(row.text(u"usuniety"), QStringLiteral("*"));
    }
    QCOMPARE(refusalOf([&] { reports.markDeleted(QStringLiteral("PLGDY"), number); }), ReportChanged::Reason::Deleted);
    Report next = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    // The deleted 0000124 still counts as the greatest number, so the next report gets 0000224.
    QCOMPARE(reports.append(next, QStringLiteral("2024")), QStringLiteral("0000224"));
}

void TstReports::deletedCorrectionMakesTheCorrectedOneCorrectableAgain()
{
    ReportRepository reports(m_test->db());
    Report sent = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    // Only the first report is marked as sent. The correction made below is not, which is why
    // markDeleted accepts it.
    sent.statki.set(u"wyslany", QStringLiteral("X"));
    const QString corrected = reports.append(sent, QStringLiteral("2024"));
    Report correcting = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    const QString number = reports.correct(correcting, corrected, QStringLiteral("2024"));

    reports.markDeleted(QStringLiteral("PLGDY"), number);
    // Deleting the correction sets `il_kor` of the corrected report back to 0, and that opens it
    // to a new correction. The new one gets 0000324, as the deleted 0000224 keeps its number.
    QCOMPARE(reports.find(QStringLiteral("PLGDY"), corrected)->statki.integer(u"il_kor"), 0);
    Report again = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    QCOMPARE(reports.correct(again, corrected, QStringLiteral("2024")), QStringLiteral("0000324"));
}

void TstReports::sentReportIsNotDeleted()
{
    ReportRepository reports(m_test->db());
    Report sent = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    sent.statki.set(u"wyslany", QStringLiteral("X"));
    const QString number = reports.append(sent, QStringLiteral("2024"));
    // Taken after the append and before the refused deletion, so the comparison covers the main
    // row and the child rows alike.
    const QList<QVariantList> before = allReportRows(m_test->db());
    QCOMPARE(refusalOf([&] { reports.markDeleted(QStringLiteral("PLGDY"), number); }), ReportChanged::Reason::Sent);
    QCOMPARE(allReportRows(m_test->db()), before);
}

void TstReports::packRemovesOnlyMarkedRows()
{
    ReportRepository reports(m_test->db());
    Report a = makeReport(QStringLiteral("PLGDY"), QStringLiteral("ALFA"));
    Report b = makeReport(QStringLiteral("PLGDY"), QStringLiteral("BETA"));
    reports.append(a, QStringLiteral("2024"));
    reports.append(b, QStringLiteral("2024"));
    reports.markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000124"));
    // pack returns the number of rows removed over all the tables: one main row, two passenger
    // rows and one cargo row of the first report, 4 together.
    QCOMPARE(reports.pack(), 1 + 2 + 1);
    QVERIFY(!reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000124"), true));
    QCOMPARE(reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000224"))->pasazero.size(), 2);
    // After packing, the numbers run on from the greatest one left.
    Report c = makeReport(QStringLiteral("PLGDY"), QStringLiteral("GAMMA"));
    QCOMPARE(reports.append(c, QStringLiteral("2024")), QStringLiteral("0000324"));
}

void TstReports::twoProcessesNeverGetTheSameNumber()
{
    const int perProcess = 40;
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/numbering_worker");
    // The workers are told the engine, where the database is, the port and how many reports to
    // save. They must open the very database of this test, as its tables are counted at the end.
    QStringList args{TestDatabase::engine() == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql"),
                     TestDatabase::engine() == Engine::Sqlite ? m_test->settings().sqliteFile
                                                              : m_test->settings().conninfo,
                     QStringLiteral("PLGDY"), QString::number(perProcess)};
    QList<QProcess *> processes;
    // All three are started before the first is waited for; waiting inside this loop would run
    // them one after another, and they would not compete for numbers. The test object is the
    // parent and owns the processes.
    for (int i = 0; i < 3; ++i) {
        auto *p = new QProcess(this);
        p->start(worker, args);
        processes << p;
    }
    QStringList numbers;
    for (QProcess *p : processes) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        // Each worker is expected to print one number per line. Empty parts are dropped, so the
        // line break at the end does not count as a number.
        numbers << QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!p->readAllStandardError().isEmpty())
            qWarning() << "worker said something on stderr";
    }
    QCOMPARE(numbers.size(), 3 * perProcess);
    const QSet<QString> distinct(numbers.cbegin(), numbers.cend());
    QCOMPARE(distinct.size(), numbers.size());
    // The numbers must also be without gaps: 120 reports take every counter from 00001 to 00120,
    // so the last is 0012024. A save that lost a race may not use up a number.
    for (int n = 1; n <= 3 * perProcess; ++n)
        QVERIFY(distinct.contains(QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')) + QStringLiteral("24")));
    QCOMPARE(Table(m_test->db(), u"statki").count(), 3 * perProcess);
    // Two passenger rows for each of the 120 reports, 240 in all; a save repeated after a conflict
    // must not leave its rows twice.
    QCOMPARE(Table(m_test->db(), u"pasazero").count(), 3 * perProcess * 2);
}

void TstReports::rewriteReplacesTheReportInPlace()
{
    ReportRepository reports(m_test->db());
    Report first = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    const QString number = reports.append(first, QStringLiteral("2024"));
    Report other = makeReport(QStringLiteral("PLGDY"), QStringLiteral("SUD"));
    reports.append(other, QStringLiteral("2024"));

    // The report to be rewritten is one read from the database, so it carries the record number of
    // its row; the comparison further down shows that the rewrite kept that row.
    Report edited = *reports.find(QStringLiteral("PLGDY"), number);
    const qint64 recno = edited.statki.recno();
    edited.statki.set(u"nazwa_stat", QStringLiteral("NORD STAR")).set(u"nosnosc", 7000).set(u"bal_bal", true);
    Record ballast(schema::table(u"balasty"));
    ballast.set(u"id_kod_por", QStringLiteral("FIHEL0000")).set(u"liczba", 2);
    // The new child rows have no port or number; rewrite has to fill them in as append does.
    Record returning(schema::table(u"pasazero"));
    returning.set(u"liczba_4a", 40);
    edited.balasty = {ballast};
    edited.pasazero = {returning};
    edited.przewozy.clear();
    reports.rewrite(edited);

    const Report back = *reports.find(QStringLiteral("PLGDY"), number);
    QCOMPARE(back.statki.recno(), recno);
    QCOMPARE(back.statki.text(u"nazwa_stat"), QStringLiteral("NORD STAR"));
    QCOMPARE(back.statki.integer(u"nosnosc"), 7000);
    QVERIFY(back.statki.flag(u"bal_bal"));
    QCOMPARE(back.pasazero.size(), 1);
    QCOMPARE(back.pasazero[0].integer(u"liczba_4a"), 40);
    QCOMPARE(back.balasty.size(), 1);
    QCOMPARE(back.balasty[0].text(u"id_kod_por"), QStringLiteral("FIHEL0000"));
    QCOMPARE(back.balasty[0].text(u"kod_portu"), QStringLiteral("PLGDY"));
    QCOMPARE(back.balasty[0].text(u"nr_form"), number);
    QCOMPARE(back.przewozy.size(), 0);
    // The old rows are deleted as the program deletes rows: marked, until packing.
    const Report withDeleted = *reports.find(QStringLiteral("PLGDY"), number, true);
    // The two old rows, now marked, come first and the new one follows, 3 in all. For cargo the
    // list was cleared, so just the old marked row is left.
    QCOMPARE(withDeleted.pasazero.size(), 3);
    QVERIFY(withDeleted.pasazero[0].isDeleted() && withDeleted.pasazero[1].isDeleted());
    QVERIFY(!withDeleted.pasazero[2].isDeleted());
    QCOMPARE(withDeleted.przewozy.size(), 1);
    QVERIFY(withDeleted.przewozy[0].isDeleted());
    // The other report and the numbering are untouched.
    const Report sud = *reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000224"));
    QCOMPARE(sud.statki.text(u"nazwa_stat"), QStringLiteral("SUD"));
    QCOMPARE(sud.pasazero.size(), 2);
    QCOMPARE(sud.przewozy.size(), 1);
    QCOMPARE(Table(m_test->db(), u"statki").count(), 2);
    Report next = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NEXT"));
    // A rewrite uses up no number: after 0000124 and 0000224 the next is 0000324.
    QCOMPARE(reports.append(next, QStringLiteral("2024")), QStringLiteral("0000324"));
}

void TstReports::rewriteOfAGoneReportChangesNothing_data()
{
    // The three states build on one another: the report is marked, then its rows are removed, then
    // another report takes its number.
    QTest::addColumn<QString>("meanwhile"); // what happened to the report since it was read
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("packed away") << "packed";
    QTest::newRow("packed, number given again") << "renumbered";
}

void TstReports::rewriteOfAGoneReportChangesNothing()
{
    QFETCH(QString, meanwhile);
    ReportRepository reports(m_test->db());
    Report first = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    const QString number = reports.append(first, QStringLiteral("2024"));
    Report edited = *reports.find(QStringLiteral("PLGDY"), number);
    reports.markDeleted(QStringLiteral("PLGDY"), number);
    if (meanwhile != QLatin1String("deleted"))
        reports.pack();
    if (meanwhile == QLatin1String("renumbered")) {
        Report again = makeReport(QStringLiteral("PLGDY"), QStringLiteral("AGAIN"));
        // Packing removed the port's only report, so the counter starts at 1 again and the new
        // report gets the old number. Port and number now match a different report, which the
        // rewrite of the old one must not overwrite.
        QCOMPARE(reports.append(again, QStringLiteral("2024")), number);
    }
    // The snapshot comes after the changes made meanwhile, as those are meant to stay.
    const QList<QVariantList> before = allReportRows(m_test->db());

    edited.statki.set(u"nazwa_stat", QStringLiteral("NORD STAR"));
    try {
        reports.rewrite(edited);
        QFAIL("a report no longer there was rewritten");
    } catch (const ReportChanged &e) {
        QCOMPARE(e.reason(), ReportChanged::Reason::Deleted);
        QCOMPARE(e.message(),
                 QStringLiteral("Formularz nr 0000124 został w międzyczasie usunięty na innym stanowisku."));
    }
    QCOMPARE(allReportRows(m_test->db()), before);
}

void TstReports::failedRewriteChangesNothing()
{
    ReportRepository reports(m_test->db());
    Report first = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    const QString number = reports.append(first, QStringLiteral("2024"));
    const QList<QVariantList> before = allReportRows(m_test->db());
    // The trigger comes after the append, which itself inserts a cargo row. Other tables still
    // accept rows, so whatever rewrite stored or marked before the failure has to be taken back.
    failInsertsInto(m_test->db(), QStringLiteral("przewozy"));

    // The report read back has one cargo row; without it rewrite would have nothing to insert into
    // `przewozy` and would not fail.
    Report edited = *reports.find(QStringLiteral("PLGDY"), number);
    edited.statki.set(u"nazwa_stat", QStringLiteral("NORD STAR"));
    QVERIFY_THROWS_EXCEPTION(StoreError, reports.rewrite(edited));
    QCOMPARE(allReportRows(m_test->db()), before);
}

void TstReports::correctionIsANewReportLinkedToTheCorrectedOne()
{
    ReportRepository reports(m_test->db());
    Report sent = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    sent.statki.set(u"wyslany", QStringLiteral("X"));
    const QString corrected = reports.append(sent, QStringLiteral("2024"));
    // The first report of the other port gets 0000124 too, the same number as the report to be
    // corrected.
    Report other = makeReport(QStringLiteral("PLSZZ"), QStringLiteral("SUD"));
    reports.append(other, QStringLiteral("2024"));

    Report correcting = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    correcting.statki.set(u"nosnosc", 9000);
    Record ballast(schema::table(u"balasty"));
    ballast.set(u"id_kod_por", QStringLiteral("FIHEL0000")).set(u"liczba", 1);
    correcting.balasty = {ballast};
    // correct stores the given report under the next number of its port and marks the one named by
    // the second argument, so two main rows change in one call.
    const QString number = reports.correct(correcting, corrected, QStringLiteral("2024"));
    QCOMPARE(number, QStringLiteral("0000224"));

    const Report old = *reports.find(QStringLiteral("PLGDY"), corrected);
    // The link is kept on both sides: `il_kor` of the corrected report becomes 1, and `nr_forkor`
    // of the new report holds the corrected number. The rows of the corrected report stay as they
    // were.
    QCOMPARE(old.statki.integer(u"il_kor"), 1);
    QCOMPARE(old.statki.text(u"wyslany"), QStringLiteral("X"));
    QCOMPARE(old.statki.text(u"nr_forkor"), QString());
    QCOMPARE(old.pasazero.size(), 2);
    QCOMPARE(old.przewozy.size(), 1);
    QCOMPARE(old.balasty.size(), 0);

    const Report fresh = *reports.find(QStringLiteral("PLGDY"), number);
    QCOMPARE(fresh.statki.text(u"nr_forkor"), corrected);
    QCOMPARE(fresh.statki.integer(u"il_kor"), 0);
    QCOMPARE(fresh.statki.integer(u"nosnosc"), 9000);
    QCOMPARE(fresh.pasazero.size(), 2);
    QCOMPARE(fresh.przewozy.size(), 1);
    QCOMPARE(fresh.balasty.size(), 1);
    QCOMPARE(fresh.balasty[0].text(u"nr_form"), number);
    // The report of the same number at another port is not the one corrected.
    QCOMPARE(reports.find(QStringLiteral("PLSZZ"), corrected)->statki.integer(u"il_kor"), 0);
}

void TstReports::correctionRefusedChangesNothing_data()
{
    using Reason = ReportChanged::Reason;
    // The report to be corrected is 0000124 at PLGDY in each row. Apart from a correction that
    // came first, the states all end in the same reason and message, even where the report did not
    // exist.
    QTest::addColumn<QString>("state"); // of the report to be corrected
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("message");
    const QString gone = QStringLiteral("Formularz nr 0000124 został w międzyczasie usunięty na innym stanowisku.");
    QTest::newRow("corrected already")
        << "corrected" << Reason::Corrected
        << QStringLiteral("Formularz nr 0000124 został w międzyczasie skorygowany na innym stanowisku.");
    QTest::newRow("deleted") << "deleted" << Reason::Deleted << gone;
    QTest::newRow("deleted, mark not packed yet") << "usuniety" << Reason::Deleted << gone;
    QTest::newRow("no such report") << "none" << Reason::Deleted << gone;
    QTest::newRow("same number at another port") << "other port" << Reason::Deleted << gone;
}

void TstReports::correctionRefusedChangesNothing()
{
    QFETCH(QString, state);
    QFETCH(ReportChanged::Reason, reason);
    QFETCH(QString, message);
    ReportRepository reports(m_test->db());
    // For "other port" the report is stored at PLSZZ, so 0000124 exists in the table but not under
    // the port of the correction.
    Report sent = makeReport(state == QLatin1String("other port") ? QStringLiteral("PLSZZ") : QStringLiteral("PLGDY"),
                             QStringLiteral("NORD"));
    if (state != QLatin1String("none"))
        reports.append(sent, QStringLiteral("2024"));
    if (state == QLatin1String("corrected")) {
        Report first = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
        QCOMPARE(reports.correct(first, QStringLiteral("0000124"), QStringLiteral("2024")), QStringLiteral("0000224"));
    } else if (state == QLatin1String("deleted")) {
        reports.markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000124"));
    } else if (state == QLatin1String("usuniety")) {
        // A row of an older program: deleted in `usuniety` without the table's deletion mark.
        Table(m_test->db(), u"statki")
            .setFields(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000124")),
                       {{QStringLiteral("usuniety"), QStringLiteral("*")}});
    }
    // Taken once the state is set up, so a correction that was stored and then refused would show
    // as extra rows.
    const QList<QVariantList> before = allReportRows(m_test->db());

    Report second = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    try {
        reports.correct(second, QStringLiteral("0000124"), QStringLiteral("2024"));
        QFAIL("the report was corrected");
    } catch (const ReportChanged &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Conflict);
        QCOMPARE(e.reason(), reason);
        QCOMPARE(e.message(), message);
        // The register names the correction that came first.
        QCOMPARE(e.detail(), reason == ReportChanged::Reason::Corrected ? QStringLiteral("0000224") : QString());
    }
    QCOMPARE(allReportRows(m_test->db()), before);
}

void TstReports::failedCorrectionChangesNothing()
{
    ReportRepository reports(m_test->db());
    Report sent = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    reports.append(sent, QStringLiteral("2024"));
    const QList<QVariantList> before = allReportRows(m_test->db());
    // Set after the append, which inserts passenger rows itself. From here on the correction
    // cannot be stored whole, so its new main row and the change to the corrected report must both
    // be undone.
    failInsertsInto(m_test->db(), QStringLiteral("pasazero"));

    Report correcting = makeReport(QStringLiteral("PLGDY"), QStringLiteral("NORD"));
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             reports.correct(correcting, QStringLiteral("0000124"), QStringLiteral("2024")));
    // The corrected report is still open to a correction.
    QCOMPARE(allReportRows(m_test->db()), before);
    QCOMPARE(reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000124"))->statki.integer(u"il_kor"), 0);
}

// Creates a QCoreApplication without a GUI, which the test needs for QProcess and for the path of
// the worker. The moc file is included below because the class with Q_OBJECT is defined in a
// source file, not in a header.
QTEST_GUILESS_MAIN(TstReports)
#include "tst_reports.moc"
