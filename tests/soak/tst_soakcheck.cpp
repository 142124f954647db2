// The soak's checker on logs and databases made by hand: each fault it is there to find, found
// and told exactly, and a sound run passing.
#include "store/installer.h"
#include "store/reportrepository.h"
#include "store/schema.h"
#include "store/table.h"
#include "store/testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

// How a case spoils the database after the two reports of the fixture were stored.
enum Spoil { Nothing, CargoRowLost, OrphanRow, TwinNumber, ReportLost, ReportDeleted };

// The ship's name the first report of a shared case is left with, and whether it is left sent.
struct SharedEnd
{
    QString name;
    bool sent = false;
};

} // namespace

// Both tests are data driven: a row of a _data function gives the log text, the state to leave the
// database in and the exact faults expected. The test builds a fresh installation for that row,
// runs the real checker program on it and compares the fault lines and the exit code, so a change
// in the wording or order of the checker's messages must be made here too.
class TstSoakCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase makes Qt Test skip the test functions as well, so none of them
        // needs to ask again for the database.
        if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void findsEachFault_data();
    void findsEachFault();
    void findsEachSharedFault_data();
    void findsEachSharedFault();

private:
    // Returns the number the repository gave the report. The expected faults name 0000126 and
    // 0000226, so both tests first compare these results with those numbers.
    static QString storeReport(Database &db);
    // Runs the checker on the log; the faults it names, and its exit code.
    static QStringList check(const QStringList &options, const Installation &installation, const QString &log,
                             int &exitCode);
};

// A report of Gdynia with one passenger row and two cargo rows.
QString TstSoakCheck::storeReport(Database &db)
{
    Report report;
    report.statki.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"rok", QStringLiteral("2026"))
        .set(u"mc", QStringLiteral("12"))
        .set(u"nr_statku", QStringLiteral("9074729"))
        .set(u"nazwa_stat", QStringLiteral("NORD"))
        .set(u"kierunek", QStringLiteral("1"))
        .set(u"data_r", QDate(2026, 12, 3));
    Record passengers(schema::table(u"pasazero"));
    passengers.set(u"id_kod_por", QStringLiteral("DEHAM0000")).set(u"liczba_pas", 12);
    // One passenger row and two cargo rows are the child counts "1 0 2" of the logs; the middle
    // count stays 0, as no row of that kind is added.
    report.pasazero << passengers;
    // The weights differ so that a case can pick out one cargo row: CargoRowLost marks the one of
    // 200.
    for (int weight : {100, 200}) {
        Record cargo(schema::table(u"przewozy"));
        cargo.set(u"id_kod_por", QStringLiteral("DEHAM0000"))
            .set(u"kod_tow", QStringLiteral("011"))
            .set(u"waga_tow", weight);
        report.przewozy << cargo;
    }
    return ReportRepository(db).append(report, QStringLiteral("2026"));
}

void TstSoakCheck::findsEachFault_data()
{
    QTest::addColumn<QString>("log");
    // The enum travels as an int, so it needs no registration with Qt's meta types; the rows cast
    // it with int() and the test casts it back with Spoil().
    QTest::addColumn<int>("spoil");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("crash"); // the driver of the log killed

    const QString start = QStringLiteral("zalogowany admin\nsaved PLGDY 0000126 1 0 2\n");
    const QString both = start + QStringLiteral("saved PLGDY 0000226 1 0 2\n");
    const QString tail = QStringLiteral("control 2\ndone 1000\n");
    // clang-format off
    QTest::newRow("sound") << both + QStringLiteral("edited 0000126\nrefused control: Proszę spróbować później, po wylogowaniu pozostałych użytkowników.\n") + tail
                           << int(Nothing) << QStringList{} << false;
    // The log is sound and the database is at fault: one of the two cargo rows is marked deleted,
    // so the checker counts 1 0 1 where the log saved 1 0 2.
    QTest::newRow("a cargo row lost") << both + tail << int(CargoRowLost)
        << QStringList{QStringLiteral("report PLGDY 0000226 has the child rows 1 0 1, saved with 1 0 2")} << false;
    QTest::newRow("a row without its report") << both + tail << int(OrphanRow)
        << QStringList{QStringLiteral("a row of przewozy of PLGDY 0000926 has no report")} << false;
    QTest::newRow("a number twice, letter case aside") << both + tail << int(TwinNumber)
        << QStringList{QStringLiteral("report PLGDY 0000126 is there more than once")} << false;
    QTest::newRow("a saved report lost") << both + tail << int(ReportLost)
        << QStringList{QStringLiteral("report PLGDY 0000226, saved, is not there")} << false;
    // The database is spoilt as in the row before; the deleted line alone turns the missing report
    // from a fault into an expected end.
    QTest::newRow("a deleted report may be gone") << both + QStringLiteral("deleted 0000226\n") + tail << int(ReportLost)
        << QStringList{} << false;
    // The control refusal in the sound row carries a message of the program and passes; this one
    // carries a raw database error and is a fault, although the line has the same form.
    QTest::newRow("a refusal of no program's") << both + QStringLiteral("refused save: database is locked\n") + tail
        << int(Nothing)
        << QStringList{QStringLiteral("w.log:4: refusal not of the program's: refused save: database is locked")} << false;
    QTest::newRow("an error") << both + QStringLiteral("error dispatch: Nie można zapisać pliku /x.pak\n") + tail
        << int(Nothing) << QStringList{QStringLiteral("w.log:4: error dispatch: Nie można zapisać pliku /x.pak")} << false;
    QTest::newRow("a report saved under a number already saved") << both + QStringLiteral("saved PLGDY 0000126 1 0 2\n") + tail
        << int(Nothing) << QStringList{QStringLiteral("w.log:4: report PLGDY 0000126 saved twice")} << false;
    QTest::newRow("an edit of a report never saved") << both + QStringLiteral("edited 0000526\n") + tail
        << int(Nothing) << QStringList{QStringLiteral("w.log:4: report PLGDY 0000526 was not saved before")} << false;
    QTest::newRow("a package not there") << both + QStringLiteral("dispatch /nonexistent/p.pak 2\n") + tail
        << int(Nothing) << QStringList{QStringLiteral("w.log:4: package /nonexistent/p.pak is not there")} << false;
    // Without the crash option a start line needs its ending. The rows below end their logs in the
    // same way but pass the option, and then the checker judges the database instead.
    QTest::newRow("an operation not ended") << both + QStringLiteral("start control\n") << int(Nothing)
        << QStringList{QStringLiteral("w.log:4: control not ended")} << false;
    QTest::newRow("killed: a save not begun in the database") << both + QStringLiteral("start save 1 0 2\n") << int(Nothing)
        << QStringList{} << true;
    // The log knows only the first report. The fixture's second one, with the announced rows 1 0
    // 2, plays the save that reached the database before the driver could log it.
    QTest::newRow("killed: a save whole") << start + QStringLiteral("start save 1 0 2\n") << int(Nothing)
        << QStringList{} << true;
    // The four marked counts are the report, its passenger rows, the rows of the middle kind and
    // its cargo rows. One cargo row of 200 is marked, hence 0 0 0 1, and the report found has 1 0
    // 1 instead of the announced 1 0 2.
    QTest::newRow("killed: a save with a row lost") << start + QStringLiteral("start save 1 0 2\n") << int(CargoRowLost)
        << QStringList{QStringLiteral("w.log:3: start save: report PLGDY 0000226 is in no log (child rows 1 0 1)"),
                       QStringLiteral("w.log:3: start save: deletion-marked rows 0 0 0 1, the logs left 0 0 0 0")} << true;
    // An interrupted deletion passes when it is whole, as here, or not begun, as in the next row.
    // The row after that leaves the report live with one cargo row marked, which is neither.
    QTest::newRow("killed: a deletion whole") << both + QStringLiteral("start delete 0000226\n") << int(ReportDeleted)
        << QStringList{} << true;
    QTest::newRow("killed: a deletion not begun") << both + QStringLiteral("start delete 0000226\n") << int(Nothing)
        << QStringList{} << true;
    QTest::newRow("killed: a deletion half done") << both + QStringLiteral("start delete 0000226\n") << int(CargoRowLost)
        << QStringList{QStringLiteral("w.log:4: start delete: report 0000226 live, child rows 1 0 1, marked rows 0 0 0 1")} << true;
    // The database is the same as for the whole deletion, but no start delete line accounts for
    // it, so the missing report and its marked rows 1 1 0 2 are both faults.
    QTest::newRow("killed: a deletion the log did not begin") << both << int(ReportDeleted)
        << QStringList{QStringLiteral("report PLGDY 0000226, saved, is not there"),
                       QStringLiteral("deletion-marked rows 1 1 0 2, the logs left 0 0 0 0")} << true;
    // The %1 is filled in by the test with the path of a package it creates, so the package exists
    // while neither of the two reports is marked sent.
    QTest::newRow("killed: a package without its marks") << both + QStringLiteral("start dispatch %1\n") << int(Nothing)
        << QStringList{QStringLiteral("w.log:4: start dispatch: 0 reports marked sent, the logs left 0 of 2")} << true;
    // A missing package is no fault here, unlike after a finished dispatch line: the driver may
    // have been killed before it wrote the file.
    QTest::newRow("killed: a dispatch not begun") << both + QStringLiteral("start dispatch /nonexistent/p.pak\n") << int(Nothing)
        << QStringList{} << true;
    // clang-format on
}

void TstSoakCheck::findsEachFault()
{
    QFETCH(QString, log);
    QFETCH(int, spoil);
    QFETCH(QStringList, faults);
    QFETCH(bool, crash);

    TestDatabase test;
    const Installation installation(test.folder() + QStringLiteral("/root"));
    ConnectionSettings connection = test.settings();
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = installation.sqliteFile();
    // The one dictionary given sets the year, month and port that the fixture's reports carry.
    createInstallation(installation, connection, QStringLiteral("kalvestra1"),
                       {{QStringLiteral("konfigur"), "rok,mc,kod_portu\n2026,12,PLGDY\n"}});
    {
        // The handle lives only in this block, so it is gone before the checker, a process of its
        // own, opens the same database.
        auto db = installation.openDatabase();
        QCOMPARE(storeReport(*db), QStringLiteral("0000126"));
        QCOMPARE(storeReport(*db), QStringLiteral("0000226"));
        const Query second = Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000226"));
        switch (Spoil(spoil)) {
        case Nothing:
            break;
        case CargoRowLost: {
            Table przewozy(*db, u"przewozy");
            // The extra condition goes on a copy, since second is const. It matches one row, which
            // takes the report from 1 0 2 to 1 0 1.
            przewozy.markDeleted(Query(second).eq(QStringLiteral("waga_tow"), 200));
            break;
        }
        case OrphanRow: {
            Record cargo(schema::table(u"przewozy"));
            // No report is stored under 0000926, so the inserted row has no parent.
            cargo.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QStringLiteral("0000926"));
            Table(*db, u"przewozy").insert(cargo);
            break;
        }
        case TwinNumber: {
            Record twin
                = *Table(*db, u"statki").first(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000126")));
            // Only the letter case of the port differs from the stored report. The checker has to
            // take PLGDY and plgdy as one port to see the number twice.
            twin.set(u"kod_portu", QStringLiteral("plgdy"));
            Table(*db, u"statki").insert(twin);
            break;
        }
        case ReportDeleted:
            ReportRepository(*db).markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000226"));
            break;
        case ReportLost:
            ReportRepository(*db).markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000226"));
            // Packing removes the marked rows for good: one report, one passenger row and two
            // cargo rows make 4. Without it the case would be the same as ReportDeleted.
            QCOMPARE(ReportRepository(*db).pack(), 4);
            break;
        }
    }
    const QString path = test.folder() + QStringLiteral("/w.log");
    // A package of the log's dispatch put in place.
    if (log.contains(QStringLiteral("%1"))) {
        // The file stays empty; its presence in the send folder is enough for the case. It must
        // exist before the checker runs, and its path goes into the log in place of %1.
        const QString package = installation.sendFolder() + QStringLiteral("/admin_1_1.pak");
        QFile built(package);
        QVERIFY(built.open(QIODevice::WriteOnly));
        log = log.arg(package);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log.toUtf8());
    // Closing writes out the buffered text; the checker would otherwise read a short or empty log.
    file.close();

    int exitCode = -1;
    // The lists are compared whole, so an extra fault, a missing one or another order fails the
    // row.
    QCOMPARE(check(crash ? QStringList{QStringLiteral("--crash")} : QStringList(), installation, path, exitCode),
             faults);
    QCOMPARE(exitCode, faults.isEmpty() ? 0 : 1);
}

QStringList TstSoakCheck::check(const QStringList &options, const Installation &installation, const QString &log,
                                int &exitCode)
{
    QProcess check;
    check.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvestra_soakcheck"),
                options + QStringList{QStringLiteral("--program-folder"), installation.programFolder(), log});
    // The text returned here is in no row's expected list, so a checker that hangs or cannot start
    // fails even the rows that expect no faults. exitCode keeps the caller's -1.
    if (!check.waitForFinished(60000))
        return {QStringLiteral("(the checker did not end)")};
    exitCode = check.exitCode();
    QStringList found;
    // The output is decoded before it is cut: the prefix is six characters, but more bytes in
    // UTF-8, as Ł and Ą take two each. Lines without the prefix are passed over.
    for (const QString &line : QString::fromUtf8(check.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("BŁĄD: ")))
            found << line.mid(6);
    return found;
}

// Logs of drivers on shared reports, each line with its time, over the two reports of the
// fixture; the first report is then left with the case's name and sent mark, as the drivers'
// work would have left it.
void TstSoakCheck::findsEachSharedFault_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("killed"); // drivers of the log killed

    // The times here equal the line numbers, so a line appended to start is w.log:5. The time save
    // line is there to show that the checker accepts such a measurement among the operations.
    const QString start = QStringLiteral("1 zalogowany admin\n2 saved PLGDY 0000126 1 0 2\n3 time save 4.25\n"
                                         "4 saved PLGDY 0000226 1 0 2\n");
    // The message takes one line of the log, with a | between its two sentences.
    const QString changed = QStringLiteral("Formularz nr 0000126 został w międzyczasie zmieniony na innym "
                                           "stanowisku.|Zmiany nie zostały zapisane; proszę otworzyć formularz "
                                           "ponownie.");
    // clang-format off
    QTest::newRow("edits one after another") << start + QStringLiteral(
        "5 start edit 0000126 1 0 2 0 POPRAWIONY 1-1\n6 edited 0000126 0 POPRAWIONY 1-1\n"
        "7 start edit 0000126 1 0 2 0 POPRAWIONY 1-2\n8 refused edit: ") + changed + QStringLiteral("\n"
        "9 start edit 0000126 1 0 2 1 POPRAWIONY 1-3\n10 edited 0000126 1 POPRAWIONY 1-3\n11 done 10\n")
        << QStringLiteral("POPRAWIONY 1-3") << false << QStringList{} << false;
    // An edit line gives the report's number, the version it wrote over and the name it wrote. Two
    // edits that succeeded over version 0 mean the second never saw the first, even though the
    // final name matches the last edit.
    QTest::newRow("two edits over one version") << start + QStringLiteral(
        "5 edited 0000126 0 POPRAWIONY 1-1\n6 edited 0000126 0 POPRAWIONY 1-2\n")
        << QStringLiteral("POPRAWIONY 1-2") << false
        << QStringList{QStringLiteral("report PLGDY 0000126: the edits at w.log:5 and w.log:6 both wrote over version 0 (a lost update)")} << false;
    QTest::newRow("the last edit lost") << start + QStringLiteral(
        "5 edited 0000126 0 POPRAWIONY 1-1\n6 edited 0000126 1 POPRAWIONY 1-2\n")
        << QStringLiteral("POPRAWIONY 1-1") << false
        << QStringList{QStringLiteral("report PLGDY 0000126 has the name \"POPRAWIONY 1-1\", the last edit (w.log:6, version 1) wrote \"POPRAWIONY 1-2\"")} << false;
    // The names differ from edit to edit, so the name left in the database tells which edit wrote
    // it, here the one that was refused.
    QTest::newRow("a refused edit that wrote") << start + QStringLiteral(
        "5 start edit 0000126 1 0 2 0 POPRAWIONY 1-1\n6 refused edit: ") + changed + QStringLiteral("\n")
        << QStringLiteral("POPRAWIONY 1-1") << false
        << QStringList{QStringLiteral("report PLGDY 0000126 has the name \"POPRAWIONY 1-1\" of the edit refused at w.log:5")} << false;
    QTest::newRow("a deletion that did not delete") << start + QStringLiteral("5 start delete 0000226\n6 deleted 0000226\n")
        << QStringLiteral("NORD") << false
        << QStringList{QStringLiteral("report PLGDY 0000226, deleted, is live")} << false;
    QTest::newRow("a report no log saved") << QStringLiteral("1 zalogowany admin\n2 saved PLGDY 0000126 1 0 2\n")
        << QStringLiteral("NORD") << false
        << QStringList{QStringLiteral("report PLGDY 0000226 (NORD) was saved or corrected by no log")} << false;
    QTest::newRow("a report sent by no package") << start << QStringLiteral("NORD") << true
        << QStringList{QStringLiteral("report PLGDY 0000126 is marked sent, no package lists it")} << false;
    // The same number is sound here because a deletion and a control come before the second save;
    // the next row leaves them out and is a fault. The fixture's live 0000226 serves as the report
    // saved last.
    QTest::newRow("a number given again after the pack") << start + QStringLiteral(
        "5 deleted 0000226\n6 control 2\n7 saved PLGDY 0000226 1 0 2\n")
        << QStringLiteral("NORD") << false << QStringList{} << false;
    QTest::newRow("a number given twice") << start + QStringLiteral("5 saved PLGDY 0000226 1 0 2\n")
        << QStringLiteral("NORD") << false << QStringList{QStringLiteral("w.log:5: report PLGDY 0000226 saved twice")} << false;
    QTest::newRow("a line without its time") << start + QStringLiteral("done 10\n")
        << QStringLiteral("NORD") << false << QStringList{QStringLiteral("w.log:5: no time: done 10")} << false;
    // This row and the next have the same log and database. Only the killed option differs: with
    // it the unended save accounts for the second report, without it both the save and the report
    // are faults.
    QTest::newRow("killed: a save that landed") << QStringLiteral("1 zalogowany admin\n2 saved PLGDY 0000126 1 0 2\n3 start save 1 0 2\n")
        << QStringLiteral("NORD") << false << QStringList{} << true;
    QTest::newRow("a save not ended") << QStringLiteral("1 zalogowany admin\n2 saved PLGDY 0000126 1 0 2\n3 start save 1 0 2\n")
        << QStringLiteral("NORD") << false
        << QStringList{QStringLiteral("w.log:3: save not ended"),
                       QStringLiteral("report PLGDY 0000226 (NORD) was saved or corrected by no log")} << false;
    QTest::newRow("killed: an edit that landed") << start + QStringLiteral("5 start edit 0000126 1 0 2 0 POPRAWIONY 1-1\n")
        << QStringLiteral("POPRAWIONY 1-1") << false << QStringList{} << true;
    // With the row before, this shows that an operation cut off by a kill may have landed or not;
    // neither end is a fault.
    QTest::newRow("killed: a deletion that did not delete") << start + QStringLiteral("5 start delete 0000226\n")
        << QStringLiteral("NORD") << false << QStringList{} << true;
    // clang-format on
}

void TstSoakCheck::findsEachSharedFault()
{
    QFETCH(QString, log);
    QFETCH(QString, name);
    QFETCH(bool, sent);
    QFETCH(QStringList, faults);
    QFETCH(bool, killed);

    TestDatabase test;
    const Installation installation(test.folder() + QStringLiteral("/root"));
    ConnectionSettings connection = test.settings();
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = installation.sqliteFile();
    createInstallation(installation, connection, QStringLiteral("kalvestra1"),
                       {{QStringLiteral("konfigur"), "rok,mc,kod_portu\n2026,12,PLGDY\n"}});
    {
        auto db = installation.openDatabase();
        QCOMPARE(storeReport(*db), QStringLiteral("0000126"));
        QCOMPARE(storeReport(*db), QStringLiteral("0000226"));
        // Written straight into the table, past the repository, so the end state can contradict
        // the log. The child rows and the second report stay as the fixture stored them.
        Table(*db, u"statki")
            .setFields(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000126")),
                       {{QStringLiteral("nazwa_stat"), name},
                        {QStringLiteral("wyslany"), sent ? QStringLiteral("X") : QString()}});
    }
    const QString path = test.folder() + QStringLiteral("/w.log");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log.toUtf8());
    file.close();

    int exitCode = -1;
    QCOMPARE(check(killed ? QStringList{QStringLiteral("--shared"), QStringLiteral("--killed")}
                          : QStringList{QStringLiteral("--shared")},
                   installation, path, exitCode),
             faults);
    // The exit code is checked as well as the text: 0 when no fault is expected, otherwise 1.
    QCOMPARE(exitCode, faults.isEmpty() ? 0 : 1);
}

// No window system is needed, but the core application object this creates is: applicationDirPath,
// by which the checker is found beside the test, depends on it.
QTEST_GUILESS_MAIN(TstSoakCheck)
#include "tst_soakcheck.moc"
