// Several workstations on the same reports: driver processes of as many users, all of one agent
// and port, save reports and edit, delete, correct and dispatch whichever reports the register
// lists, all at once; the checker then takes their logs, the database and every package as a
// whole and finds no lost edit, no write behind a refusal, no package out of step with its marks.
// The environment sets the sizes, so that scripts/soak.sh runs this same test longer and wider:
//   KALVESTRA_SOAK_DRIVERS (4), KALVESTRA_SOAK_SECONDS (each driver works again until then, 10; 0:
//   the counts once), KALVESTRA_SOAK_TIMEOUT (seconds the drivers may take, 240),
//   KALVESTRA_SOAK_LOGS (a folder that keeps the logs), KALVESTRA_SOAK_KILLS (drivers killed
//   with SIGKILL during a timed run and started again; 0), KALVESTRA_SOAK_SEED (repeats the
//   choice of the drivers killed), KALVESTRA_SOAK_SERVER_RESTARTS (set when the database server
//   is restarted during the run: the program's messages of a lost connection count as refusals;
//   with KALVESTRA_TEST_PG_DIR, the folder of the tests' server, the test restarts it so many
//   times itself, spread over the run, by scripts/test-postgres.sh).
#include "soakfixture.h"
#include "store/installationrepository.h"
#include "store/installer.h"
#include "store/schema.h"
#include "store/table.h"
#include "store/testdatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

using kalvestra::test::logText;

namespace {

const QString Password = QStringLiteral("kalvestra1");

// The user of the n-th driver (0 the first).
QString userOf(int n)
{
    return n == 0 ? QStringLiteral("admin") : QStringLiteral("stan%1").arg(n + 1);
}

} // namespace

class TstSoakShared : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void workstationsOnTheSameReports();

private:
    QString makeInstallation(TestDatabase &test);
    QString logFolder();

    QTemporaryDir m_logs;
    int m_drivers = 4;
    int m_seconds = 0;
    int m_kills = 0;
    QRandomGenerator m_random;
    int m_timeoutMs = 0;
};

void TstSoakShared::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_drivers = qMax(2, test::soakSetting("KALVESTRA_SOAK_DRIVERS", 4, 0));
    m_seconds = test::soakSetting("KALVESTRA_SOAK_SECONDS", 10, 0);
    m_kills = m_seconds > 0 ? test::soakSetting("KALVESTRA_SOAK_KILLS", 0, 0) : 0;
    const quint32 seed = qEnvironmentVariableIsSet("KALVESTRA_SOAK_SEED")
        ? qEnvironmentVariable("KALVESTRA_SOAK_SEED").toUInt()
        : QRandomGenerator::global()->generate();
    if (m_kills > 0)
        qInfo("seed %u (KALVESTRA_SOAK_SEED repeats it)", seed);
    m_random.seed(seed);
    m_timeoutMs = (m_seconds + test::soakSetting("KALVESTRA_SOAK_TIMEOUT", 240, 0)) * 1000;
}

// The demonstration dictionaries, Gdynia's December 2026, and one user per driver with the
// initial password, each named as the one agent is: the login binds a user to the agent of the
// same name, so that all of them work on the agent's reports.
QString TstSoakShared::makeInstallation(TestDatabase &test)
{
    const Installation installation(test.folder() + QStringLiteral("/root"));
    ConnectionSettings connection = test.settings();
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = installation.sqliteFile();
    createInstallation(installation, connection, Password, test::soakDictionaries());
    auto db = installation.openDatabase();
    Table(*db, u"uzyt")
        .setFields(Query().eq(QStringLiteral("id"), userOf(0)),
                   {{QStringLiteral("imie"), QStringLiteral("JAN")},
                    {QStringLiteral("nazwisko"), QStringLiteral("KOWALSKI")},
                    {QStringLiteral("kod_portu"), QStringLiteral("PLGDY")}});
    InstallationRepository users(*db);
    const QString hash = users.user(userOf(0))->text(u"haslo");
    for (int n = 1; n < m_drivers; ++n) {
        Record user(schema::table(u"uzyt"));
        user.set(u"id", userOf(n))
            .set(u"imie", QStringLiteral("JAN"))
            .set(u"nazwisko", QStringLiteral("KOWALSKI"))
            .set(u"kod_portu", QStringLiteral("PLGDY"));
        users.addUser(user);
        users.setPasswordHash(userOf(n), hash);
    }
    return installation.programFolder();
}

QString TstSoakShared::logFolder()
{
    const QString kept = qEnvironmentVariable("KALVESTRA_SOAK_LOGS");
    if (kept.isEmpty())
        return m_logs.path();
    QDir().mkpath(kept);
    return kept;
}

// All drivers at once on few reports, so that they meet: each saves a few and edits, deletes,
// corrects and dispatches more often than it saves. The checker in its shared mode then finds
// nothing wrong, and says so in its figures.
void TstSoakShared::workstationsOnTheSameReports()
{
    TestDatabase test;
    const QString program = makeInstallation(test);
    const QString logs = logFolder();
    const QString engine = qEnvironmentVariable("KALVESTRA_TEST_ENGINE");

    // The n-th driver's run: its log, and, started again after a kill, its seed and time left.
    const auto start = [&](int n, const QString &log, int seed, int seconds) {
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(log);
        process->setStandardErrorFile(log + QStringLiteral(".err"));
        process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvestra_driver"),
                       {QStringLiteral("--program-folder"),
                        program,
                        QStringLiteral("--user"),
                        userOf(n),
                        QStringLiteral("--password"),
                        Password,
                        QStringLiteral("--seed"),
                        QString::number(seed),
                        QStringLiteral("--shared"),
                        QStringLiteral("--seconds"),
                        QString::number(seconds),
                        QStringLiteral("--saves"),
                        QStringLiteral("12"),
                        QStringLiteral("--edits"),
                        QStringLiteral("40"),
                        QStringLiteral("--deletions"),
                        QStringLiteral("4"),
                        QStringLiteral("--corrections"),
                        QStringLiteral("4"),
                        QStringLiteral("--controls"),
                        QStringLiteral("1"),
                        QStringLiteral("--dispatches"),
                        QStringLiteral("8")});
        return process;
    };
    std::vector<std::unique_ptr<QProcess>> drivers;
    QStringList current; // each driver's log of its last start
    QStringList logPaths; // every log, for the checker
    for (int n = 0; n < m_drivers; ++n) {
        current << QStringLiteral("%1/shared-%2-%3.log").arg(logs, engine).arg(n + 1);
        logPaths << current.last();
        drivers.push_back(start(n, current.last(), n + 1, m_seconds));
        QVERIFY2(drivers.back()->waitForStarted(10000), qPrintable(drivers.back()->errorString()));
    }

    // Kills spread over the run: a driver picked at random is killed and started again under its
    // user for the time left (with a seed of its own, so that its edits' names stay unique); its
    // login finishes or undoes a dispatch the kill interrupted. A login that finds the user still
    // working (the killed session not yet gone) is tried again.
    // Server restarts spread over the run, beside the kills: every session ends, and the drivers
    // must find their way back.
    QProcess restarter;
    const int restarts = test::soakSetting("KALVESTRA_SOAK_SERVER_RESTARTS", 0, 0);
    const QString serverFolder = qEnvironmentVariable("KALVESTRA_TEST_PG_DIR");
    const bool restarting = engine == QLatin1String("postgresql") && restarts > 0 && !serverFolder.isEmpty();
    if (restarting) {
        restarter.setProcessChannelMode(QProcess::MergedChannels);
        restarter.start(QStringLiteral("bash"),
                        {QStringLiteral("-c"),
                         QStringLiteral("for i in $(seq %1); do sleep %2; \"$0\" restart \"$1\" || exit 1; "
                                        "echo restarted; done")
                             .arg(restarts)
                             .arg(qMax(1, m_seconds / (restarts + 1))),
                         QStringLiteral(KALVESTRA_SOURCE_DIR "/scripts/test-postgres.sh"), serverFolder});
        QVERIFY(restarter.waitForStarted());
    }
    QElapsedTimer clock;
    clock.start();
    for (int k = 1; k <= m_kills; ++k) {
        const qint64 due = qint64(m_seconds) * 1000 * k / (m_kills + 1);
        if (due > clock.elapsed())
            QThread::msleep(quint64(due - clock.elapsed()));
        const int n = int(m_random.bounded(m_drivers));
        drivers[std::size_t(n)]->kill();
        QVERIFY(drivers[std::size_t(n)]->waitForFinished(10000));
        for (int attempt = 1;; ++attempt) {
            current[n] = QStringLiteral("%1/shared-%2-%3.%4.%5.log").arg(logs, engine).arg(n + 1).arg(k).arg(attempt);
            logPaths << current[n];
            const int left = qMax(1, m_seconds - int(clock.elapsed() / 1000));
            drivers[std::size_t(n)] = start(n, current[n], 1000 * k + 100 * attempt + n + 1, left);
            QProcess &process = *drivers[std::size_t(n)];
            QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
            while (process.state() != QProcess::NotRunning
                   && !logText(current[n]).contains(QStringLiteral(" zalogowany ")))
                process.waitForFinished(20);
            if (process.state() != QProcess::NotRunning || process.exitCode() != 3)
                break;
            QVERIFY2(attempt < 100, qPrintable(logText(current[n])));
        }
        qInfo("kill %d: driver %d, %s", k, n + 1, qPrintable(current[n]));
    }

    for (int n = 0; n < m_drivers; ++n) {
        QProcess &process = *drivers[std::size_t(n)];
        if (!process.waitForFinished(m_timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            QFAIL(qPrintable(QStringLiteral("driver %1 hung:\n%2").arg(userOf(n), logText(current[n]))));
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(logText(current[n])));
        // Each line begins with the time it was said at.
        static const QRegularExpression loggedIn(QStringLiteral("^\\d+ zalogowany (\\S+)\n"));
        QVERIFY2(loggedIn.match(logText(current[n])).captured(1) == userOf(n), qPrintable(logText(current[n])));
    }

    if (restarting) {
        QVERIFY(restarter.waitForFinished(120000));
        const QString said = QString::fromUtf8(restarter.readAll());
        QVERIFY2(restarter.exitCode() == 0 && said.count(QStringLiteral("restarted")) == restarts, qPrintable(said));
    }

    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvestra_soakcheck"),
                QStringList{QStringLiteral("--shared")}
                    + (m_kills > 0 ? QStringList{QStringLiteral("--killed")} : QStringList())
                    + (qEnvironmentVariableIsSet("KALVESTRA_SOAK_SERVER_RESTARTS")
                           ? QStringList{QStringLiteral("--restarts")}
                           : QStringList())
                    + QStringList{QStringLiteral("--program-folder"), program} + logPaths);
    QVERIFY(check.waitForFinished(m_timeoutMs));
    const QString said = QString::fromUtf8(check.readAll());
    qInfo().noquote() << said;
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("; anomalie: 0\n")), qPrintable(said));
}

QTEST_GUILESS_MAIN(TstSoakShared)
#include "tst_soak_shared.moc"
