#include "store/installation.h"
#include "store/locks.h"
#include "store/storeerror.h"
#include "testdatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <optional>

using namespace kalvestra::store;
using namespace Qt::StringLiterals;
namespace failurecode = kalvestra::failurecode;

namespace {

using namespace std::chrono_literals;

// A lock written as the tests' tables write it: "user:ID", or a group with its mode
// ("raporty:shared", "wszystkie:exclusive").
struct LockSpec
{
    std::optional<QString> userId;
    TableGroup group = TableGroup::Raporty;
    LockMode mode = LockMode::Shared;
};

LockSpec parseSpec(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QString head = text.left(colon);
    const QString tail = text.mid(colon + 1);
    LockSpec spec;
    if (text.startsWith(QLatin1String("user:"))) {
        spec.userId = text.mid(5);
        return spec;
    }
    // clang-format off
    const std::pair<const char *, TableGroup> groups[] = {
        {"raporty", TableGroup::Raporty}, {"port_meld", TableGroup::PortMeld},
        {"konfigur", TableGroup::Konfigur}, {"wszystkie", TableGroup::Wszystkie},
    };
    // clang-format on
    for (const auto &[name, group] : groups) {
        if (head == QLatin1String(name))
            spec.group = group;
    }
    spec.mode = tail == QLatin1String("exclusive") ? LockMode::Exclusive : LockMode::Shared;
    return spec;
}

QStringList holderArguments(const QString &text)
{
    if (text.startsWith(QLatin1String("user:")))
        return {QStringLiteral("--user"), text.mid(5)};
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    QStringList args{QStringLiteral("--group"), text.left(colon)};
    if (text.mid(colon + 1) == QLatin1String("exclusive"))
        args << QStringLiteral("--exclusive");
    return args;
}

// The request that any holder of `text` refuses: the same user, or the group for exclusive use.
QString exclusiveOf(const QString &text)
{
    if (text.startsWith(QLatin1String("user:")))
        return text;
    return text.left(text.lastIndexOf(QLatin1Char(':'))) + QStringLiteral(":exclusive");
}

// What a test holds in its own process.
struct Held
{
    std::optional<UserLock> user;
    GroupLock group;
};

bool take(const LockService &locks, const QString &text, Held &held)
{
    const LockSpec spec = parseSpec(text);
    if (spec.userId) {
        held.user.emplace(locks.userLock(*spec.userId));
        return held.user->tryLock(1);
    }
    held.group = locks.lockGroup(spec.group, spec.mode);
    return held.group.isHeld();
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// User and table-group locks of an installation, across processes as across workstations:
// a helper process (lock_holder) holds a lock while this one tries it.
class TstLocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void userLockHeldElsewhereFailsEveryAttempt();
    void killedHolderFreesItsLock_data();
    void killedHolderFreesItsLock();
    void locksOfAnotherProcess_data();
    void locksOfAnotherProcess();
    void sharedHoldersMustAllLeaveBeforeExclusiveUse();
    void exclusiveAttemptRetriesForItsTime();
    void exclusiveAttemptSucceedsWhenGroupIsReleased();
    void locksInOneProcess_data();
    void locksInOneProcess();
    void releaseByOneServiceKeepsTheOthersLock();
    void unsafeUserIdStaysInTheDataFolder_data();
    void unsafeUserIdStaysInTheDataFolder();
    void emptyUserIdIsRefused();
    void refusedGroupTellsTheWindowsText_data();
    void refusedGroupTellsTheWindowsText();
    void refusedUserTellsTheLoginsText();

private:
    // Starts lock_holder for a lock and returns its first line ("locked" or "busy").
    QString startHolder(QProcess &process, const QStringList &args);
    void endHolder(QProcess &process);

    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<LockService> m_locks;
};

void TstLocks::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstLocks::init()
{
    m_test = std::make_unique<TestDatabase>();
    m_installation = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/inst"));
    QVERIFY(QDir().mkpath(m_installation->dataFolder()));
    m_installation->writeSettings(m_test->settings(), {});
    m_locks = std::make_unique<LockService>(*m_installation);
}

void TstLocks::cleanup()
{
    m_locks.reset();
    m_installation.reset();
    m_test.reset();
}

QString TstLocks::startHolder(QProcess &process, const QStringList &args)
{
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/lock_holder"),
                  QStringList{QStringLiteral("--installation"), m_installation->root()} + args);
    if (!process.waitForStarted(10000))
        return QStringLiteral("not started");
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(20000))
            return QString::fromLocal8Bit(process.readAllStandardError());
    }
    return QString::fromLatin1(process.readLine()).trimmed();
}

void TstLocks::endHolder(QProcess &process)
{
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
}

void TstLocks::userLockHeldElsewhereFailsEveryAttempt()
{
    QProcess holder;
    QCOMPARE(startHolder(holder, {QStringLiteral("--user"), QStringLiteral("JKOWAL")}), QStringLiteral("locked"));

    UserLock lock = m_locks->userLock(QStringLiteral("  JKOWAL "));
    QCOMPARE(lock.userId(), QStringLiteral("JKOWAL"));
    QVERIFY(!lock.tryLock(5, 20ms));
    QVERIFY(!lock.isLocked());

    endHolder(holder);
    QVERIFY(lock.tryLock(5, 20ms));

    // Now the other side is refused.
    QProcess second;
    QCOMPARE(startHolder(second, {QStringLiteral("--user"), QStringLiteral("JKOWAL")}), QStringLiteral("busy"));
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 1);

    lock.unlock();
    QProcess third;
    QCOMPARE(startHolder(third, {QStringLiteral("--user"), QStringLiteral("JKOWAL")}), QStringLiteral("locked"));
    endHolder(third);
}

void TstLocks::killedHolderFreesItsLock_data()
{
    QTest::addColumn<QString>("lock");
    QTest::newRow("user") << "user:JKOWAL";
    QTest::newRow("group for exclusive use") << "raporty:exclusive";
    QTest::newRow("group shared") << "port_meld:shared";
}

void TstLocks::killedHolderFreesItsLock()
{
    QFETCH(QString, lock);
    const QString exclusive = exclusiveOf(lock);
    QProcess holder;
    QCOMPARE(startHolder(holder, holderArguments(lock)), QStringLiteral("locked"));
    Held refused;
    QVERIFY(!take(*m_locks, exclusive, refused));

    holder.kill(); // SIGKILL: the process gets no chance to release anything itself
    QVERIFY(holder.waitForFinished(20000));
    QCOMPARE(holder.exitStatus(), QProcess::CrashExit);

    // The server notices a dropped connection a moment later than the file system.
    Held taken;
    QTRY_VERIFY_WITH_TIMEOUT(take(*m_locks, exclusive, taken), 10000);
}

void TstLocks::locksOfAnotherProcess_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("granted");
    // clang-format off
    QTest::newRow("same user")              << "user:JKOWAL"          << "user:JKOWAL"          << false;
    QTest::newRow("another user")           << "user:JKOWAL"          << "user:AKOWAL"          << true;
    QTest::newRow("user is not a prefix")   << "user:JKOWAL"          << "user:JKOWA"           << true;
    QTest::newRow("escape is not a slash")  << "user:a/b"             << "user:a%2Fb"           << true;
    QTest::newRow("user named as a group")  << "user:raporty"         << "raporty:exclusive"    << true;
    QTest::newRow("group named as a user")  << "raporty:exclusive"    << "user:raporty"         << true;
    QTest::newRow("user and a group")       << "user:JKOWAL"          << "wszystkie:exclusive"  << true;
    QTest::newRow("shared and shared")      << "raporty:shared"       << "raporty:shared"       << true;
    QTest::newRow("shared, exclusive")      << "raporty:shared"       << "raporty:exclusive"    << false;
    QTest::newRow("exclusive, shared")      << "raporty:exclusive"    << "raporty:shared"       << false;
    QTest::newRow("exclusive, exclusive")   << "port_meld:exclusive"  << "port_meld:exclusive"  << false;
    QTest::newRow("other group shared")     << "raporty:shared"       << "port_meld:exclusive"  << true;
    QTest::newRow("other group exclusive")  << "port_meld:exclusive"  << "raporty:exclusive"    << true;
    QTest::newRow("all needs every group")  << "konfigur:shared"      << "wszystkie:exclusive"  << false;
    QTest::newRow("all held for reindexing") << "wszystkie:exclusive" << "port_meld:shared"     << false;
    QTest::newRow("all shared, one shared") << "wszystkie:shared"     << "konfigur:shared"      << true;
    QTest::newRow("one shared, all shared") << "raporty:shared"       << "wszystkie:shared"     << true;
    // clang-format on
}

void TstLocks::locksOfAnotherProcess()
{
    QFETCH(QString, held);
    QFETCH(QString, requested);
    QFETCH(bool, granted);
    QProcess holder;
    QCOMPARE(startHolder(holder, holderArguments(held)), QStringLiteral("locked"));
    {
        Held mine;
        QCOMPARE(take(*m_locks, requested, mine), granted);
    }
    endHolder(holder);
    Held afterwards;
    QVERIFY(take(*m_locks, requested, afterwards));
}

void TstLocks::sharedHoldersMustAllLeaveBeforeExclusiveUse()
{
    QProcess first;
    QProcess second;
    QCOMPARE(startHolder(first, {QStringLiteral("--group"), QStringLiteral("raporty")}), QStringLiteral("locked"));
    QCOMPARE(startHolder(second, {QStringLiteral("--group"), QStringLiteral("raporty")}), QStringLiteral("locked"));
    QVERIFY(!m_locks->lockGroup(TableGroup::Raporty, LockMode::Exclusive));
    endHolder(first);
    QVERIFY(!m_locks->lockGroup(TableGroup::Raporty, LockMode::Exclusive));
    endHolder(second);
    const GroupLock packing = m_locks->lockGroup(TableGroup::Raporty, LockMode::Exclusive);
    QVERIFY(packing.isHeld());
    QCOMPARE(packing.mode(), LockMode::Exclusive);
}

void TstLocks::exclusiveAttemptRetriesForItsTime()
{
    QProcess holder;
    QCOMPARE(startHolder(holder, {QStringLiteral("--group"), QStringLiteral("raporty")}), QStringLiteral("locked"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!m_locks->lockGroup(TableGroup::Raporty, LockMode::Exclusive, 1000ms));
    QVERIFY2(timer.elapsed() >= 900, qPrintable(QStringLiteral("gave up after %1 ms").arg(timer.elapsed())));
    endHolder(holder);

    // The same from the other side: this process uses the group, another one wants it whole.
    const GroupLock window = m_locks->lockGroup(TableGroup::Raporty, LockMode::Shared);
    QVERIFY(window.isHeld());
    QProcess packer;
    timer.restart();
    QCOMPARE(startHolder(packer,
                         {QStringLiteral("--group"), QStringLiteral("raporty"), QStringLiteral("--exclusive"),
                          QStringLiteral("--retry"), QStringLiteral("1000")}),
             QStringLiteral("busy"));
    QVERIFY(timer.elapsed() >= 900);
    QVERIFY(packer.waitForFinished(20000));
    QCOMPARE(packer.exitCode(), 1);
}

void TstLocks::exclusiveAttemptSucceedsWhenGroupIsReleased()
{
    QProcess holder;
    QCOMPARE(startHolder(holder,
                         {QStringLiteral("--group"), QStringLiteral("raporty"), QStringLiteral("--hold"),
                          QStringLiteral("300")}),
             QStringLiteral("locked"));
    const GroupLock packing = m_locks->lockGroup(TableGroup::Raporty, LockMode::Exclusive, 20000ms);
    QVERIFY(packing.isHeld());
    QVERIFY(holder.waitForFinished(20000));
    QCOMPARE(holder.exitCode(), 0);
}

void TstLocks::locksInOneProcess_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondService");
    QTest::addColumn<bool>("granted");
    // clang-format off
    for (const bool other : {false, true}) {
        const char *const by = other ? " (second service)" : "";
        QTest::addRow("same user%s", by)          << "user:JKOWAL"       << "user:JKOWAL"         << other << false;
        QTest::addRow("another user%s", by)       << "user:JKOWAL"       << "user:AKOWAL"         << other << true;
        QTest::addRow("shared twice%s", by)       << "raporty:shared"    << "raporty:shared"      << other << true;
        QTest::addRow("shared, exclusive%s", by)  << "raporty:shared"    << "raporty:exclusive"   << other << false;
        QTest::addRow("exclusive, shared%s", by)  << "raporty:exclusive" << "raporty:shared"      << other << false;
        QTest::addRow("exclusive twice%s", by)    << "konfigur:exclusive" << "konfigur:exclusive" << other << false;
        QTest::addRow("one window, all%s", by)    << "port_meld:shared"  << "wszystkie:exclusive" << other << false;
        QTest::addRow("other groups%s", by)       << "port_meld:shared"  << "raporty:exclusive"   << other << true;
    }
    // clang-format on
}

void TstLocks::locksInOneProcess()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, secondService);
    QFETCH(bool, granted);
    std::unique_ptr<LockService> other = secondService ? std::make_unique<LockService>(*m_installation) : nullptr;
    const LockService &locks = secondService ? *other : *m_locks;

    Held firstHeld;
    QVERIFY(take(*m_locks, first, firstHeld));
    {
        Held secondHeld;
        QCOMPARE(take(locks, second, secondHeld), granted);
    }
    // A refused or released second request leaves the first one in force for other processes.
    QProcess holder;
    QCOMPARE(startHolder(holder, holderArguments(exclusiveOf(first))), QStringLiteral("busy"));
    QVERIFY(holder.waitForFinished(20000));

    firstHeld = {};
    Held secondHeld;
    QVERIFY(take(locks, second, secondHeld));
}

void TstLocks::releaseByOneServiceKeepsTheOthersLock()
{
    const LockService other(*m_installation);
    GroupLock window = m_locks->lockGroup(TableGroup::PortMeld, LockMode::Shared);
    QVERIFY(window.isHeld());
    GroupLock secondWindow = other.lockGroup(TableGroup::PortMeld, LockMode::Shared);
    QVERIFY(secondWindow.isHeld());
    secondWindow.release();
    QVERIFY(!secondWindow.isHeld());

    QProcess remover;
    QCOMPARE(
        startHolder(remover, {QStringLiteral("--group"), QStringLiteral("port_meld"), QStringLiteral("--exclusive")}),
        QStringLiteral("busy"));
    QVERIFY(remover.waitForFinished(20000));

    window.release();
    QProcess again;
    QCOMPARE(
        startHolder(again, {QStringLiteral("--group"), QStringLiteral("port_meld"), QStringLiteral("--exclusive")}),
        QStringLiteral("locked"));
    endHolder(again);
}

void TstLocks::unsafeUserIdStaysInTheDataFolder_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("fileName");
    // clang-format off
    QTest::newRow("plain")              << "JKOWAL"        << "uzytkownik-JKOWAL.lck";
    QTest::newRow("trimmed")            << "  JK  "        << "uzytkownik-JK.lck";
    QTest::newRow("parent folder")      << "../evil"       << "uzytkownik-%2E%2E%2Fevil.lck";
    QTest::newRow("only dots")          << ".."            << "uzytkownik-%2E%2E.lck";
    QTest::newRow("absolute path")      << "/etc/passwd"   << "uzytkownik-%2Fetc%2Fpasswd.lck";
    QTest::newRow("backslashes")        << "..\\..\\x"     << "uzytkownik-%2E%2E%5C%2E%2E%5Cx.lck";
    QTest::newRow("control character")  << "a\tb\x01"      << "uzytkownik-a%09b%01.lck";
    QTest::newRow("space inside")       << "JAN K"         << "uzytkownik-JAN%20K.lck";
    QTest::newRow("percent escaped")    << "a%2Fb"         << "uzytkownik-a%252Fb.lck";
    QTest::newRow("polish letter")      << "ŁUKASZ"        << "uzytkownik-%C5%81UKASZ.lck";
    QTest::newRow("device name")        << "CON"           << "uzytkownik-CON.lck";
    // clang-format on
}

void TstLocks::unsafeUserIdStaysInTheDataFolder()
{
    QFETCH(QString, userId);
    QFETCH(QString, fileName);
    const QString dataFolder = m_installation->dataFolder();
    const QStringList rootBefore = folderEntries(m_installation->root());
    const QStringList aboveBefore = folderEntries(m_test->folder());
    const QStringList dataBefore = folderEntries(dataFolder);

    UserLock lock = m_locks->userLock(userId);
    QVERIFY(lock.tryLock(1));

    QStringList expected = dataBefore;
    if (TestDatabase::engine() == Engine::Sqlite) {
        expected << fileName;
        expected.sort();
    }
    QCOMPARE(folderEntries(dataFolder), expected);
    QCOMPARE(folderEntries(m_installation->root()), rootBefore);
    QCOMPARE(folderEntries(m_test->folder()), aboveBefore);

    // The lock is the user's own: another process with the same id is refused.
    QProcess holder;
    QCOMPARE(startHolder(holder, {QStringLiteral("--user"), userId}), QStringLiteral("busy"));
    QVERIFY(holder.waitForFinished(20000));
}

void TstLocks::emptyUserIdIsRefused()
{
    for (const QString &id : {QString(), QStringLiteral("   ")}) {
        try {
            m_locks->userLock(id);
            QFAIL("an empty user id was accepted");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Invalid);
            QCOMPARE(e.message(), QStringLiteral("Identyfikator użytkownika jest pusty."));
        }
    }
}

void TstLocks::refusedGroupTellsTheWindowsText_data()
{
    QTest::addColumn<LockRefusal>("refusal");
    QTest::addColumn<TableGroup>("group");
    QTest::addColumn<LockMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    using enum LockRefusal;
    const LockMode shared = LockMode::Shared;
    const LockMode exclusive = LockMode::Exclusive;
    // clang-format off
    QTest::newRow("processed ports")  << PortsInUse << TableGroup::PortMeld << shared
        << u"Zbiór port_meld jest używany na wyłączność na innym stanowisku"_s << failurecode::FileInUse;
    QTest::newRow("port removal")     << PortRemoval << TableGroup::PortMeld << exclusive
        << u"Nie można usunąć portu. Plik jest używany! \r"_s << failurecode::ExclusiveUseNeeded;
    QTest::newRow("report tables")    << ReportTablesInUse << TableGroup::Raporty << shared
        << u"Zbiory formularzy są używane na wyłączność na innym stanowisku."_s << failurecode::FileInUseByAnotherUser;
    QTest::newRow("port_meld emptied") << TableInUse << TableGroup::PortMeld << exclusive
        << u"Zbiór port_meld jest używany na innym stanowisku"_s << failurecode::ExclusiveUseNeeded;
    QTest::newRow("konfigur emptied") << TableInUse << TableGroup::Konfigur << exclusive
        << u"Zbiór konfigur jest używany na innym stanowisku"_s << failurecode::ExclusiveUseNeeded;
    QTest::newRow("reindexing")       << Reindexing << TableGroup::Wszystkie << exclusive
        << u"Indeksowanie tabel: zbiory są używane na innym stanowisku."_s << failurecode::ExclusiveUseNeeded;
    QTest::newRow("year-end")         << YearEnd << TableGroup::Wszystkie << exclusive
        << u"Reorganizacja roku: zbiory są używane na innym stanowisku."_s << failurecode::ExclusiveUseNeeded;
    QTest::newRow("packing")          << Packing << TableGroup::Raporty << exclusive
        << u"Proszę spróbować później, po wylogowaniu pozostałych użytkowników."_s << failurecode::ExclusiveUseNeeded;
    // clang-format on
}

void TstLocks::refusedGroupTellsTheWindowsText()
{
    QFETCH(LockRefusal, refusal);
    QFETCH(TableGroup, group);
    QFETCH(LockMode, mode);
    QFETCH(QString, text);
    QFETCH(int, code);
    // Another workstation uses the group (for a request of every group: one of its members) for itself.
    const LockService elsewhere(*m_installation);
    GroupLock held
        = elsewhere.lockGroup(group == TableGroup::Wszystkie ? TableGroup::Konfigur : group, LockMode::Exclusive);
    QVERIFY(held.isHeld());
    try {
        (void)m_locks->acquire(group, mode, 0ms, refusal);
        QFAIL("a busy group was granted");
    } catch (const kalvestra::LockRefused &refused) {
        QCOMPARE(refused.message(), text);
        QCOMPARE(refused.code(), code);
        // The error handler's kind is the type as well, for the windows that catch one kind.
        const bool retried = dynamic_cast<const kalvestra::FileInUse *>(&refused) != nullptr;
        const bool stopped = dynamic_cast<const kalvestra::ExclusiveUseNeeded *>(&refused) != nullptr;
        QCOMPARE(retried, code != failurecode::ExclusiveUseNeeded);
        QCOMPARE(stopped, code == failurecode::ExclusiveUseNeeded);
    }
    held.release();
    QVERIFY(m_locks->acquire(group, mode, 0ms, refusal).isHeld());
}

void TstLocks::refusedUserTellsTheLoginsText()
{
    const LockService elsewhere(*m_installation);
    UserLock working = elsewhere.userLock(u"JKOWAL"_s);
    QVERIFY(working.tryLock(1));
    UserLock again = m_locks->userLock(u" JKOWAL "_s);
    try {
        again.acquire(2, 1ms);
        QFAIL("a user working elsewhere was let in");
    } catch (const kalvestra::FileInUse &refused) {
        QCOMPARE(refused.message(), u"Użytkownik JKOWAL już pracuje. "_s);
        QCOMPARE(refused.code(), failurecode::FileInUseByAnotherUser);
    }
    QVERIFY(!again.isLocked());
    working.unlock();
    again.acquire(1, 1ms);
    QVERIFY(again.isLocked());
}

QTEST_GUILESS_MAIN(TstLocks)
#include "tst_locks.moc"
