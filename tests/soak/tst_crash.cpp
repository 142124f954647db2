// A workstation killed in the middle of its work: for each kind of operation a driver doing only
// that is killed (SIGKILL) after a random delay within its run, on a copy of one installation
// per kind; the user logs in again, and the checker then finds every operation of the logs whole
// or not at all. The seed is printed; the environment sets the rest:
//   KALVESTRA_CRASH_SEED (repeats a run), KALVESTRA_CRASH_RUNS (kills per kind, 10),
//   KALVESTRA_CRASH_KINDS (the kinds to run, comma-separated; all of them).
#include "soakfixture.h"
#include "store/installationrepository.h"
#include "store/installer.h"
#include "store/schema.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/serverdatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;

using kalvestra::test::logText;

namespace {

const QString Password = QStringLiteral("kalvestra1");
const QString User = QStringLiteral("admin");

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &e : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir() ? !copyFolder(e.filePath(), target) : !QFile::copy(e.filePath(), target))
            return false;
    }
    return true;
}

struct Driven
{
    int exitCode = -1;
    bool finished = false;
    qint64 longestOperationMs = 0; // from a "start" line to the next line
};

// Where a driver is killed: after its `operation`-th "start" line (0: never) and `delayMs` more.
struct Kill
{
    int operation = 0;
    int delayMs = 0;
};

} // namespace

class TstCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedWorkstation_data();
    void killedWorkstation();

private:
    QString driver() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/kalvestra_driver"); }
    QStringList driverArguments(const Installation &installation, quint32 seed, const QStringList &work) const;
    // Runs the driver to its end or to the kill; its output goes to `log`.
    Driven drive(const Installation &installation, quint32 seed, const QStringList &work, const QString &log,
                 Kill kill = {});
    QString check(const Installation &installation, const QStringList &logs, int &exitCode);

    QTemporaryDir m_dir;
    QRandomGenerator m_random;
    int m_runs = 10;
    QStringList m_kinds;
};

void TstCrash::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    const quint32 seed = qEnvironmentVariableIsSet("KALVESTRA_CRASH_SEED")
        ? qEnvironmentVariable("KALVESTRA_CRASH_SEED").toUInt()
        : QRandomGenerator::global()->generate();
    qInfo("seed %u (KALVESTRA_CRASH_SEED repeats it)", seed);
    m_random.seed(seed);
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("KALVESTRA_CRASH_RUNS", &ok);
    if (ok && runs > 0)
        m_runs = runs;
    m_kinds = qEnvironmentVariable("KALVESTRA_CRASH_KINDS").split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList TstCrash::driverArguments(const Installation &installation, quint32 seed, const QStringList &work) const
{
    return QStringList{QStringLiteral("--program-folder"), installation.programFolder(),
                       QStringLiteral("--user"),           User,
                       QStringLiteral("--password"),       Password,
                       QStringLiteral("--seed"),           QString::number(seed)}
    + work;
}

Driven TstCrash::drive(const Installation &installation, quint32 seed, const QStringList &work, const QString &log,
                       Kill kill)
{
    Driven driven;
    QFile out(log);
    if (!out.open(QIODevice::WriteOnly))
        return driven;
    QProcess p;
    p.setStandardErrorFile(log + QStringLiteral(".err"));
    p.start(driver(), driverArguments(installation, seed, work));
    if (!p.waitForStarted(10000))
        return driven;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer operation;
    int started = 0;
    bool killed = false;
    // The lines as they come, so that the kill falls where it is meant to; bounded waits.
    while (!killed && clock.elapsed() < 240000) {
        if (!p.canReadLine() && !p.waitForReadyRead(1000)) {
            if (p.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (p.canReadLine()) {
            const QByteArray line = p.readLine();
            out.write(line);
            if (operation.isValid()) {
                driven.longestOperationMs = qMax(driven.longestOperationMs, operation.elapsed());
                operation.invalidate();
            }
            if (line.startsWith("start ")) {
                operation.start();
                if (++started == kill.operation) {
                    out.flush();
                    if (!p.waitForFinished(kill.delayMs)) {
                        p.kill();
                        killed = true;
                    }
                    break;
                }
            }
        }
    }
    if (!killed && p.state() != QProcess::NotRunning)
        p.kill();
    p.waitForFinished(30000);
    out.write(p.readAllStandardOutput());
    driven.finished = !killed && p.exitStatus() == QProcess::NormalExit;
    driven.exitCode = p.exitCode();
    return driven;
}

QString TstCrash::check(const Installation &installation, const QStringList &logs, int &exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvestra_soakcheck"),
            QStringList{QStringLiteral("--crash"), QStringLiteral("--program-folder"), installation.programFolder()}
                + logs);
    exitCode = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

void TstCrash::killedWorkstation_data()
{
    // What the installation holds before the runs (made by the driver itself) and the work of
    // the driver that is killed.
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QStringList>("work");
    const auto n = [](int count) { return QString::number(count); };
    // clang-format off
    const QList<std::tuple<const char *, QStringList, QStringList>> kinds{
        {"save", {QStringLiteral("--saves"), n(3)}, {QStringLiteral("--saves"), n(8)}},
        // the reports unsent, to be rewritten
        {"edit", {QStringLiteral("--saves"), n(6)}, {QStringLiteral("--edits"), n(8)}},
        // the reports sent, to be corrected
        {"correct", {QStringLiteral("--saves"), n(8), QStringLiteral("--dispatches"), n(1)}, {QStringLiteral("--corrections"), n(6)}},
        {"delete", {QStringLiteral("--saves"), n(8)}, {QStringLiteral("--deletions"), n(6)}},
        // deletion-marked reports and child rows replaced by rewrites, for the packing
        {"control", {QStringLiteral("--saves"), n(8), QStringLiteral("--deletions"), n(3), QStringLiteral("--edits"), n(3)}, {QStringLiteral("--controls"), n(2)}},
        // unsent reports
        {"dispatch", {QStringLiteral("--saves"), n(8)}, {QStringLiteral("--dispatches"), n(2)}},
    };
    // clang-format on
    for (const auto &[kind, fixture, work] : kinds)
        if (m_kinds.isEmpty() || m_kinds.contains(QLatin1String(kind)))
            QTest::newRow(kind) << fixture << work;
}

// The installation of Gdynia's December 2026 with the user "admin" named as the one agent,
// filled by a driver run; each kill runs on a copy of it.
void TstCrash::killedWorkstation()
{
    QFETCH(QStringList, fixture);
    QFETCH(QStringList, work);
    const bool sqlite = TestDatabase::engine() == Engine::Sqlite;
    const QString kind = QString::fromLatin1(QTest::currentDataTag());
    const QString base = m_dir.path() + QLatin1Char('/') + kind;
    const QString prefix = QStringLiteral("kvcrash_%1_%2_").arg(QCoreApplication::applicationPid()).arg(kind);
    test::ServerDatabases server;

    const Installation origin(base + QStringLiteral("/fixture"));
    ConnectionSettings connection{Engine::Sqlite, origin.sqliteFile(), {}};
    if (!sqlite)
        connection = {Engine::Postgresql, {}, server.create(prefix + QStringLiteral("fixture"))};
    createInstallation(origin, connection, Password, test::soakDictionaries());
    {
        auto db = origin.openDatabase();
        Table(*db, u"uzyt")
            .setFields(Query().eq(QStringLiteral("id"), User),
                       {{QStringLiteral("imie"), QStringLiteral("JAN")},
                        {QStringLiteral("nazwisko"), QStringLiteral("KOWALSKI")},
                        {QStringLiteral("kod_portu"), QStringLiteral("PLGDY")}});
    }
    const QString fixtureLog = base + QStringLiteral("/fixture.log");
    const Driven filled = drive(origin, m_random.generate(), fixture, fixtureLog);
    QVERIFY2(filled.finished && filled.exitCode == 0, qPrintable(logText(fixtureLog)));
    const QStringList work_ = work + QStringList{QStringLiteral("--reports"), fixtureLog};

    auto prepare = [&](int run) {
        const Installation copy(base + QStringLiteral("/run%1").arg(run));
        if (!copyFolder(origin.root(), copy.root()))
            return std::optional<Installation>();
        copy.writeSettings(sqlite ? ConnectionSettings{Engine::Sqlite, copy.sqliteFile(), {}}
                                  : ConnectionSettings{Engine::Postgresql,
                                                       {},
                                                       server.create(prefix + QStringLiteral("run%1").arg(run),
                                                                     prefix + QStringLiteral("fixture"))},
                           origin.initialPasswordHash());
        return std::optional<Installation>(copy);
    };
    auto finish = [&](int run) {
        if (!sqlite)
            server.drop(prefix + QStringLiteral("run%1").arg(run));
        QDir(base + QStringLiteral("/run%1").arg(run)).removeRecursively();
    };

    // One run to its end: how long an operation takes at most, and that the check finds it whole.
    qint64 longestMs = 0;
    int operations = 0;
    {
        const std::optional<Installation> run = prepare(0);
        QVERIFY(run);
        const QString log = run->root() + QStringLiteral("/driver.log");
        const Driven driven = drive(*run, m_random.generate(), work_, log);
        longestMs = driven.longestOperationMs;
        operations = int(logText(log).count(QStringLiteral("\nstart ")));
        QVERIFY2(driven.finished && driven.exitCode == 0, qPrintable(logText(log)));
        QVERIFY2(operations > 0, qPrintable(logText(log)));
        QVERIFY2(!logText(log).contains(QStringLiteral("\nskipped ")), qPrintable(logText(log)));
        int exitCode = -1;
        const QString said = check(*run, {fixtureLog, log}, exitCode);
        QVERIFY2(exitCode == 0, qPrintable(said + logText(log)));
        finish(0);
    }

    // Every kill is checked, so that the count of those survived covers them all.
    int unfinished = 0;
    QStringList failures;
    int survived = 0;
    for (int i = 1; i <= m_runs; ++i) {
        const std::optional<Installation> run = prepare(i);
        QVERIFY(run);
        const quint32 seed = m_random.generate();
        // Into one of the operations: half of the kills anywhere up to the longest one's end, half
        // in its last quarter, where an operation commits and puts its files in place.
        const int longest = int(longestMs);
        const int delay = m_random.bounded(2) == 0 ? int(m_random.bounded(longest + 1))
                                                   : longest - longest / 4 + int(m_random.bounded(longest / 4 + 1));
        const Kill kill{1 + int(m_random.bounded(operations)), delay};
        const QString log = run->root() + QStringLiteral("/driver.log");
        const Driven driven = drive(*run, seed, work_, log, kill);
        const QString said = logText(log);
        const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString last = lines.isEmpty() ? QStringLiteral("(nothing)") : lines.last();
        if (last.startsWith(QStringLiteral("start ")))
            ++unfinished;
        qInfo("%s run %d: seed %u, killed %d ms after start %d (longest %lld ms), last line: %s", qPrintable(kind), i,
              seed, kill.delayMs, kill.operation, longestMs,
              qPrintable(driven.finished ? QStringLiteral("(ended) ") + last : last));

        const qsizetype failed = failures.size();
        // The killed user's next login is not refused; it finishes or undoes an interrupted
        // dispatch, so the check comes after it.
        const QString again = run->root() + QStringLiteral("/again.log");
        const Driven login = drive(*run, seed, {}, again);
        const QString loggedIn = logText(again);
        static const QRegularExpression loginLog(QRegularExpression::anchoredPattern(
            QStringLiteral("zalogowany %1\n(wznowiona: .*\n)?done \\d+ retries \\d+\n").arg(User)));
        if (const qsizetype at = loggedIn.indexOf(QStringLiteral("wznowiona: ")); at >= 0)
            qInfo("%s run %d, the next login: %s", qPrintable(kind), i,
                  qPrintable(loggedIn.mid(at).section(QLatin1Char('\n'), 0, 0)));
        if (!login.finished || login.exitCode != 0 || !loginLog.match(loggedIn).hasMatch())
            failures << QStringLiteral("run %1 (seed %2), the next login:\n%3").arg(i).arg(seed).arg(loggedIn);

        int exitCode = -1;
        const QString verdict = check(*run, {fixtureLog, log, again}, exitCode);
        if (exitCode != 0)
            failures << QStringLiteral("run %1 (seed %2):\n%3--- log:\n%4--- next login:\n%5")
                            .arg(i)
                            .arg(seed)
                            .arg(verdict, said, loggedIn);
        if (failures.size() == failed)
            ++survived;
        finish(i);
    }
    qInfo("kills survived: %s %s %d of %d (%d within an operation)", qPrintable(kind),
          qPrintable(qEnvironmentVariable("KALVESTRA_TEST_ENGINE")), survived, m_runs, unfinished);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TstCrash)
#include "tst_crash.moc"
