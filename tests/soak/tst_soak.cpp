// Several workstations on one installation at once: driver processes of two users save, edit,
// correct and delete reports of one port, run the control and build packages side by side; the
// checker then reads their logs and the database. The sizes come from the environment, so the
// long run of scripts/soak.sh is this same test with more work:
//   KALVESTRA_SOAK_SAVES (100), KALVESTRA_SOAK_ROUNDS (controls and dispatches per driver, 1),
//   KALVESTRA_SOAK_TIMEOUT (seconds a wave may take, 240), KALVESTRA_SOAK_LOGS (a folder that
//   keeps the logs).
#include "soakfixture.h"
#include "store/installationrepository.h"
#include "store/installer.h"
#include "store/schema.h"
#include "store/table.h"
#include "store/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

using kalvestra::test::logText;

namespace {

const QString Password = QStringLiteral("kalvestra1");

// One driver run: the user, its seed, and where its log goes.
struct Run
{
    QString user;
    int seed;
    QString log;
    std::unique_ptr<QProcess> process = {};
};

} // namespace

class TstSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void workstationsSideBySide();

private:
    QString makeInstallation(TestDatabase &test);
    void start(Run &run, const QString &programFolder);
    void finish(Run &run);
    QString logFolder();

    QTemporaryDir m_logs;
    int m_timeoutMs = 0;
    int m_saves = 0;
    int m_rounds = 0;
};

void TstSoak::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_saves = test::soakSetting("KALVESTRA_SOAK_SAVES", 100, 1);
    m_rounds = test::soakSetting("KALVESTRA_SOAK_ROUNDS", 1, 1);
    m_timeoutMs = test::soakSetting("KALVESTRA_SOAK_TIMEOUT", 240, 1) * 1000;
}

// The demonstration dictionaries, Gdynia's December 2026, and the users "admin" and "drugi" of
// that port with the initial password, both named as the one agent is: the login binds a user
// to the agent of the same name.
QString TstSoak::makeInstallation(TestDatabase &test)
{
    const Installation installation(test.folder() + QStringLiteral("/root"));
    ConnectionSettings connection = test.settings();
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = installation.sqliteFile();
    createInstallation(installation, connection, Password, test::soakDictionaries());
    auto db = installation.openDatabase();
    Table(*db, u"uzyt")
        .setFields(Query().eq(QStringLiteral("id"), QStringLiteral("admin")),
                   {{QStringLiteral("imie"), QStringLiteral("JAN")},
                    {QStringLiteral("nazwisko"), QStringLiteral("KOWALSKI")},
                    {QStringLiteral("kod_portu"), QStringLiteral("PLGDY")}});
    Record second(schema::table(u"uzyt"));
    second.set(u"id", QStringLiteral("drugi"))
        .set(u"imie", QStringLiteral("JAN"))
        .set(u"nazwisko", QStringLiteral("KOWALSKI"))
        .set(u"kod_portu", QStringLiteral("PLGDY"));
    InstallationRepository users(*db);
    users.addUser(second);
    // The password of the first user, the installation's initial one, is the second's too.
    users.setPasswordHash(QStringLiteral("drugi"), users.user(QStringLiteral("admin"))->text(u"haslo"));
    return installation.programFolder();
}

QString TstSoak::logFolder()
{
    const QString kept = qEnvironmentVariable("KALVESTRA_SOAK_LOGS");
    if (kept.isEmpty())
        return m_logs.path();
    QDir().mkpath(kept);
    return kept;
}

void TstSoak::start(Run &run, const QString &programFolder)
{
    const int few = qMax(1, m_saves / 20);
    run.process = std::make_unique<QProcess>();
    run.process->setStandardOutputFile(run.log);
    run.process->setStandardErrorFile(run.log + QStringLiteral(".err"));
    run.process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvestra_driver"),
                       {QStringLiteral("--program-folder"), programFolder,
                        QStringLiteral("--user"),           run.user,
                        QStringLiteral("--password"),       Password,
                        QStringLiteral("--seed"),           QString::number(run.seed),
                        QStringLiteral("--saves"),          QString::number(m_saves),
                        QStringLiteral("--edits"),          QString::number(few),
                        QStringLiteral("--corrections"),    QString::number(few),
                        QStringLiteral("--deletions"),      QString::number(few),
                        QStringLiteral("--controls"),       QString::number(m_rounds),
                        QStringLiteral("--dispatches"),     QString::number(m_rounds)});
    QVERIFY2(run.process->waitForStarted(10000), qPrintable(run.process->errorString()));
}

// Waits, bounded, for the driver; one that does not end in time hangs, and is killed.
void TstSoak::finish(Run &run)
{
    if (!run.process->waitForFinished(m_timeoutMs)) {
        run.process->kill();
        run.process->waitForFinished(5000);
        QFAIL(qPrintable(QStringLiteral("driver %1 (seed %2) hung").arg(run.user).arg(run.seed)));
    }
    QCOMPARE(run.process->exitStatus(), QProcess::NormalExit);
}

// Four drivers, two per user: the first of each user logs in, and while it works the second is
// refused with the program's own message; the second then runs in a second wave beside the
// other user's first, once its own user's first has ended.
void TstSoak::workstationsSideBySide()
{
    TestDatabase test;
    const QString program = makeInstallation(test);
    const QString logs = logFolder();
    const QString engine = qEnvironmentVariable("KALVESTRA_TEST_ENGINE");
    const auto log = [&](int seed) { return QStringLiteral("%1/%2-%3.log").arg(logs, engine).arg(seed); };

    Run first[2]{{QStringLiteral("admin"), 1, log(1)}, {QStringLiteral("drugi"), 2, log(2)}};
    for (Run &run : first)
        start(run, program);
    for (Run &run : first)
        QTRY_VERIFY_WITH_TIMEOUT(logText(run.log).startsWith(QStringLiteral("zalogowany ") + run.user), 20000);
    Run refused[2]{{QStringLiteral("admin"), 3, log(3) + QStringLiteral(".refused")},
                   {QStringLiteral("drugi"), 4, log(4) + QStringLiteral(".refused")}};
    for (Run &run : refused)
        start(run, program);
    for (Run &run : refused) {
        finish(run);
        QCOMPARE(run.process->exitCode(), 3);
        QCOMPARE(logText(run.log), QStringLiteral("odmowa: Użytkownik %1 już pracuje. \n").arg(run.user));
    }

    QStringList worked;
    for (int i = 0; i < 2; ++i) {
        finish(first[i]);
        QCOMPARE(first[i].process->exitCode(), 0);
        worked << first[i].log;
        Run &second = refused[i];
        second.log = log(second.seed);
        start(second, program);
    }
    for (Run &run : refused) {
        finish(run);
        QCOMPARE(run.process->exitCode(), 0);
        worked << run.log;
    }

    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvestra_soakcheck"),
                QStringList{QStringLiteral("--program-folder"), program} + worked);
    QVERIFY(check.waitForFinished(m_timeoutMs));
    const QString said = QString::fromUtf8(check.readAll());
    qInfo().noquote() << said;
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, qPrintable(said));
}

QTEST_GUILESS_MAIN(TstSoak)
#include "tst_soak.moc"
