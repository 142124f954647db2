/*
 * Kills a separate year-end worker partway through closing 2026 and then checks what a login in
 * January 2027 makes of the remains. For each test row init builds a fresh installation and seeds
 * it, the test runs the worker on that installation's root, and the login model then works on the
 * same data through the session. Expected messages have to be scripted before the login form
 * starts, because cleanup asks the prompter whether its script was used up.
 */
#include "core/password.h"
#include "formats/dbf/reader.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "ui/logow/logowmodel.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using namespace kalvestra::ui;
using namespace std::chrono_literals;

namespace {

// The login comes in January, after the year's end.
const QDateTime InJanuary(QDate(2027, 1, 4), QTime(8, 30));

// The login's message names the files in this order, while the folder check works on a sorted
// copy, so reordering this list changes the expected text.
const QStringList YearFiles{QStringLiteral("STATKI2026.DBF"), QStringLiteral("PASAZERO2026.DBF"),
                            QStringLiteral("PRZEWOZY2026.DBF"), QStringLiteral("BALASTY2026.DBF")};

} // namespace

// The login after a year-end that the program stopped in the middle of, on this workstation: the
// year's dBase files finished from the year copies, or the work files of a year not closed
// removed, and the user told which in one message.
class TstYearEndLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void stoppedYearEndFinished_data();
    void stoppedYearEndFinished();

private:
    QString dataFile(const QString &name) const { return m_installation->dataFolder() + u'/' + name; }

    // An installation that the worker opens as the program does, on the engine of the run.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<LockService> m_locks;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<test::ScriptedPrompter> m_prompter;
    std::unique_ptr<test::FixedClock> m_clock;
    std::unique_ptr<Session> m_session;
};

void TstYearEndLogin::initTestCase()
{
    // A skip in initTestCase makes Qt Test skip the remaining test functions too, so a run without
    // a database engine is reported as skipped instead of failing in init.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstYearEndLogin::init()
{
    m_test = std::make_unique<TestDatabase>();
    m_installation = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
    ConnectionSettings connection = m_test->settings();
    // The worker is told no more than the installation's root, so with SQLite the database has to
    // lie in the installation's own file for both processes to open the same one.
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = m_installation->sqliteFile();
    createInstallation(*m_installation, connection, QStringLiteral("Start 2026!"), {});
    m_db = m_installation->openDatabase();
    {
        Database &db = *m_db;
        Transaction t(db);
        // The empty query sets no condition, so whatever users the new installation came with are
        // marked deleted before the admin of this test is loaded.
        Table(db, u"uzyt").markDeleted({});
        loadCsv(db, QStringLiteral("uzyt"),
                "id,nazwisko,imie,haslo,kod_portu\nadmin,NOWAK,JAN,\""
                    + hashPassword(QStringLiteral("tajne")).toLatin1() + "\",PLGDY\n");
        loadCsv(db, QStringLiteral("agenci"), "id_a,imie_a,nazwisko_a,nip_a\n12345678900000,JAN,NOWAK,586-000-11-22\n");
        loadCsv(db, QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu\n2026,12,Gdynia,PLGDY\n");
        loadCsv(db, QStringLiteral("pl_porty"),
                "kod_portu,nazwa_port,do_wyboru,dwt_u,dwt_k,gt_u,gt_k\nPLGDY,Gdynia,1,150000,200000,100000,200000\n");
        loadCsv(db, QStringLiteral("statki"),
                "kod_portu,nr_form,rok,mc,nr_statku,nr_wywolaw,nazwa_stat,data_r\n"
                "PLGDY,0000126,2026,11,9300001,SQAB1,ŁADA,2026-11-05\n"
                "PLGDY,0000226,2026,12,9300002,SQAB2,ŻURAW,2026-12-01\n");
        loadCsv(db, QStringLiteral("przewozy"),
                "kod_portu,nr_form,id_kod_por,kod_tow,waga_tow,kod_lad\nPLGDY,0000126,NLRTM0001,011,1000,11\n");
        // Another process can see committed rows alone, so the seed data must be committed before
        // the worker starts.
        t.commit();
    }
    m_locks = std::make_unique<LockService>(*m_installation);
    m_context = std::make_unique<Context>(m_installation->programFolder());
    m_prompter = std::make_unique<test::ScriptedPrompter>();
    m_clock = std::make_unique<test::FixedClock>(InJanuary);
    m_session.reset(new Session{*m_context, *m_installation, *m_db, *m_locks, *m_prompter, *m_clock});
}

void TstYearEndLogin::cleanup()
{
    if (m_prompter)
        QVERIFY2(m_prompter->done(), qPrintable(m_prompter->problems()));
    // The objects go in the reverse order of their making in init, so the session is gone before
    // the parts it was built from, and the database before its installation and test folder.
    m_session.reset();
    m_clock.reset();
    m_prompter.reset();
    m_context.reset();
    m_locks.reset();
    m_db.reset();
    m_installation.reset();
    m_test.reset();
}

void TstYearEndLogin::stoppedYearEndFinished_data()
{
    QTest::addColumn<QString>("step"); // where the year-end's worker was killed

    QTest::newRow("stopped before the commit") << QStringLiteral("staged");
    QTest::newRow("stopped after the commit") << QStringLiteral("committed");
}

void TstYearEndLogin::stoppedYearEndFinished()
{
    QFETCH(QString, step);
    const bool committed = step == QLatin1String("committed");
    QProcess worker;
    worker.start(QStringLiteral(KALVESTRA_YEAREND_WORKER), {m_installation->root(), QStringLiteral("2026"), step});
    QVERIFY(worker.waitForFinished(60000));
    // The worker is meant to die at the given step. A normal exit would mean that it never stopped
    // there, and its error output then explains why.
    QVERIFY2(worker.exitStatus() == QProcess::CrashExit, worker.readAllStandardError().constData());

    QStringList lines{QStringLiteral("Poprzednia reorganizacja roku została przerwana.")};
    for (const QString &name : YearFiles) {
        const QString path = QDir::toNativeSeparators(dataFile(name));
        lines << (committed ? QStringLiteral("Zapisano plik ") + path
                            : QStringLiteral("Plik ") + path
                          + QStringLiteral(" nie powstał - przerwana reorganizacja nie zmieniła danych."));
    }
    // After the commit the greeting names the port alone. Before it, the greeting also names
    // December, the month 12 seeded in konfigur, because the year is still open.
    if (committed)
        m_prompter->expect({QStringLiteral("Port meldunkowy - Gdynia\rZmiana przetwarzanego portu dostępna jest "
                                           "w opcji ADMINISTRACJA"),
                            QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0});
    else
        m_prompter->expect({QStringLiteral("Przetwarzany miesiąc - GRUDZIEŃ\rport meldunkowy - Gdynia\rZmiana "
                                           "miesiąca i portu dostępna jest w opcji ADMINISTRACJA"),
                            QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0});
    m_prompter->expect(dorventa(lines.join(u'\r'), Buttons::Ok, committed ? Icon::Information : Icon::Exclamation));
    logowModel model(*m_session, [] { return true; });
    model.setLockRetryInterval(1ms);
    model.form().start();
    model.form().input(QStringLiteral("Login"), QStringLiteral("admin"));
    QVERIFY(model.form().enter(QStringLiteral("Haslo")));
    model.form().type(QStringLiteral("tajne"));
    model.form().leave();

    QCOMPARE(model.outcome(), LoginOutcome::Success);
    QCOMPARE(m_context->pelrok, committed ? QStringLiteral("2027") : QStringLiteral("2026"));
    QStringList expected = committed ? YearFiles : QStringList();
    expected.sort();
    // The star after DBF also catches work files with a further suffix, so a leftover beside the
    // finished files, or after a year-end that was not committed, makes the lists differ.
    QCOMPARE(QDir(m_installation->dataFolder())
                 .entryList({QStringLiteral("*2026.DBF*")}, QDir::AllEntries | QDir::System, QDir::Name),
             expected);
    // The year copies have to be gone in both cases: used up when the files were written from
    // them, or dropped with the year that stays open.
    QCOMPARE(Table(*m_db, u"kopie_rok").count(), 0);
    if (committed) {
        // The counts are those of the seed rows: two ships of 2026 and one cargo row.
        for (const auto &[name, records] :
             {std::pair{QStringLiteral("STATKI2026.DBF"), 2u}, std::pair{QStringLiteral("PRZEWOZY2026.DBF"), 1u}}) {
            const dbf::Reader reader(dataFile(name));
            QCOMPARE(reader.recordCount(), records);
        }
    }
}

// The test runs on a QCoreApplication and needs no display, since the login form is driven through
// its model.
QTEST_GUILESS_MAIN(TstYearEndLogin)
#include "tst_yearendlogin.moc"
