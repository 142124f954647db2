#include "core/errorhandler.h"
#include "store/installation.h"
#include "store/locks.h"
#include "store/storeerror.h"
#include "support/scriptedprompter.h"
#include "testdatabase.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace kalvestra;
using store::Database;
using store::Engine;
using store::StoreError;

namespace {

const QString Insert = QStringLiteral("INSERT INTO proba VALUES (?)");

QString firstLine(const QString &message)
{
    return message.section(u'\r', 0, 0);
}

} // namespace

// A connection lost in the middle of a session: the server ended it (as a restart does), or the
// database file went away and came back. The statement that met the break fails in Polish, the
// next one runs on a connection opened again, and the session's locks are taken back first.
class TstReconnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void statementAfterBreakSucceeds();
    void brokenTransactionLandsWholeOrNotAtAll_data();
    void brokenTransactionLandsWholeOrNotAtAll();
    void fileStillAwayIsNotMadeAnew();
    void locksAreTakenBackAfterBreak();
    void sessionTakenDuringBreakEnds_data();
    void sessionTakenDuringBreakEnds();

private:
    bool onServer() const { return TestDatabase::engine() == Engine::Postgresql; }
    // What a restart of the server does to every session of the database, the lock service's
    // too; on SQLite the file is moved away.
    void breakConnection();
    // The file back where it was, as a copy (a file restored from a backup is no longer the one
    // the connection opened).
    void restore();
    QString lostCause() const;
    // The rows as a newly opened connection reads them.
    QList<int> rows() const;
    QVariant value(const QString &sql);
    QString startHolder(QProcess &process, const QStringList &args) const;

    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<store::Installation> m_installation;
};

void TstReconnect::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstReconnect::init()
{
    m_test = std::make_unique<TestDatabase>();
    m_test->db().exec(QStringLiteral("CREATE TABLE proba (nr INTEGER)"));
    m_installation = std::make_unique<store::Installation>(m_test->folder() + QStringLiteral("/inst"));
    QVERIFY(QDir().mkpath(m_installation->dataFolder()));
    m_installation->writeSettings(m_test->settings(), {});
}

void TstReconnect::cleanup()
{
    m_installation.reset();
    m_test.reset();
}

void TstReconnect::breakConnection()
{
    if (onServer()) {
        const auto admin = m_test->connect();
        admin->exec(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    } else {
        const QString file = m_test->settings().sqliteFile;
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
    }
}

void TstReconnect::restore()
{
    if (onServer())
        return;
    const QString file = m_test->settings().sqliteFile;
    QVERIFY(QFile::copy(file + QStringLiteral(".away"), file));
    QVERIFY(QFile::remove(file + QStringLiteral(".away")));
}

QString TstReconnect::lostCause() const
{
    return onServer() ? QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane.")
                      : QStringLiteral("Plik bazy danych został przeniesiony lub usunięty w czasie pracy programu.");
}

QList<int> TstReconnect::rows() const
{
    const auto reader = m_test->connect();
    QSqlQuery query = reader->exec(QStringLiteral("SELECT nr FROM proba ORDER BY nr"));
    QList<int> numbers;
    while (query.next())
        numbers << query.value(0).toInt();
    return numbers;
}

QVariant TstReconnect::value(const QString &sql)
{
    QSqlQuery query = m_test->db().exec(sql);
    return query.next() ? query.value(0) : QVariant();
}

QString TstReconnect::startHolder(QProcess &process, const QStringList &args) const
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

void TstReconnect::statementAfterBreakSucceeds()
{
    Database &db = m_test->db();
    db.run(Insert, {1}); // kept prepared on the first connection
    breakConnection();
    try {
        db.run(Insert, {2});
        QFAIL("a statement ran on a broken connection");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Unreachable);
        QCOMPARE(firstLine(e.message()), lostCause());
        QVERIFY2(e.message().contains(QStringLiteral("\rSzczegóły: ")), qPrintable(e.message()));
    }
    restore();
    db.run(Insert, {3});
    QCOMPARE(rows(), (QList<int>{1, 3}));

    // The connection opened again is set up as the first one was.
    if (onServer()) {
        QCOMPARE(value(QStringLiteral("SHOW client_min_messages")).toString(), QStringLiteral("warning"));
    } else {
        QCOMPARE(value(QStringLiteral("SELECT kv_lower('ŁÓDŹ')")).toString(), QStringLiteral("łódź"));
        QCOMPARE(value(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }
}

void TstReconnect::brokenTransactionLandsWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("breakBefore");
    QTest::newRow("the first write") << 0;
    QTest::newRow("a later write") << 1;
    QTest::newRow("the commit") << 2;
}

void TstReconnect::brokenTransactionLandsWholeOrNotAtAll()
{
    QFETCH(int, breakBefore);

    Database &db = m_test->db();
    QList<int> written;
    QStringList failures;
    bool committed = false;
    {
        // Goes on after a failure, as no window does, to show that nothing runs elsewhere.
        store::Transaction transaction(db);
        for (int nr = 1; nr <= 2; ++nr) {
            if (breakBefore == nr - 1)
                breakConnection();
            try {
                db.exec(Insert, {nr});
                written << nr;
            } catch (const StoreError &e) {
                failures << e.message();
            }
        }
        if (breakBefore == 2)
            breakConnection();
        try {
            transaction.commit();
            committed = true;
        } catch (const StoreError &e) {
            failures << e.message();
        }
    }
    restore();

    // What the program said agrees with what the database holds: all of it, or nothing.
    QCOMPARE(rows(), committed ? written : QList<int>());
    for (const QString &failure : std::as_const(failures))
        QCOMPARE(firstLine(failure), lostCause());
    if (onServer()) {
        // The server ended the transaction with its connection: a COMMIT on a connection opened
        // again would end nothing, and pass for a success.
        QVERIFY(!committed);
        // Once the connection is known broken the driver has nothing to say; the message has.
        if (breakBefore < 2)
            QCOMPARE(failures.last(), lostCause());
    }
}

void TstReconnect::fileStillAwayIsNotMadeAnew()
{
    if (onServer())
        QSKIP("the server's database cannot be away while the server runs");
    Database &db = m_test->db();
    const QString file = m_test->settings().sqliteFile;
    breakConnection();
    QVERIFY_THROWS_EXCEPTION(StoreError, db.exec(Insert, {1}));
    try {
        db.exec(Insert, {2});
        QFAIL("a database was made where the file is missing");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Unreachable);
        QCOMPARE(e.message(),
                 QStringLiteral("Nie można otworzyć bazy danych: brak dostępu do pliku bazy danych lub "
                                "jego folderu.\r%1\rSzczegóły: unable to open database file")
                     .arg(file));
    }
    QVERIFY(!QFile::exists(file));
    restore();
    db.exec(Insert, {3});
    QCOMPARE(rows(), QList<int>{3});
}

void TstReconnect::locksAreTakenBackAfterBreak()
{
    const store::LockService locks(*m_installation);
    store::UserLock user = locks.userLock(QStringLiteral("JKOWAL"));
    QVERIFY(user.tryLock(1));
    store::GroupLock reports = locks.lockGroup(store::TableGroup::Raporty, store::LockMode::Shared);
    QVERIFY(reports);
    Database &db = m_test->db();
    db.setReconnectListener([&locks] { locks.confirmHeld(); });

    // Nothing asks the lock service's own connection anything: the program's connection coming
    // back is what takes the locks back.
    breakConnection();
    QVERIFY_THROWS_EXCEPTION(StoreError, db.exec(Insert, {1}));
    restore();
    db.exec(Insert, {2});

    QProcess second;
    QCOMPARE(startHolder(second, {QStringLiteral("--user"), QStringLiteral("JKOWAL")}), QStringLiteral("busy"));
    QVERIFY(second.waitForFinished(20000));
    QProcess exclusive;
    QCOMPARE(
        startHolder(exclusive, {QStringLiteral("--group"), QStringLiteral("raporty"), QStringLiteral("--exclusive")}),
        QStringLiteral("busy"));
    QVERIFY(exclusive.waitForFinished(20000));
    // Taken back in the mode it was held in.
    QProcess shared;
    QCOMPARE(startHolder(shared, {QStringLiteral("--group"), QStringLiteral("raporty")}), QStringLiteral("locked"));
    shared.closeWriteChannel();
    QVERIFY(shared.waitForFinished(20000));

    // And let go on the connection that holds them now.
    user.unlock();
    QProcess after;
    QCOMPARE(startHolder(after, {QStringLiteral("--user"), QStringLiteral("JKOWAL")}), QStringLiteral("locked"));
    after.closeWriteChannel();
    QVERIFY(after.waitForFinished(20000));
    QCOMPARE(rows(), QList<int>{2});
}

void TstReconnect::sessionTakenDuringBreakEnds_data()
{
    QTest::addColumn<bool>("userLock");
    QTest::addColumn<QStringList>("takenElsewhere");
    QTest::addColumn<QString>("message");

    QTest::newRow("the user logged in elsewhere")
        << true << QStringList{QStringLiteral("--user"), QStringLiteral("JKOWAL")}
        << QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane, a w tym czasie na innym stanowisku "
                          "zalogował się użytkownik JKOWAL. Program zostanie zamknięty.");
    QTest::newRow("the reports taken for exclusive use")
        << false << QStringList{QStringLiteral("--group"), QStringLiteral("raporty"), QStringLiteral("--exclusive")}
        << QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane, a w tym czasie zbiory raporty zajęło "
                          "inne stanowisko. Program zostanie zamknięty.");
}

void TstReconnect::sessionTakenDuringBreakEnds()
{
    QFETCH(bool, userLock);
    QFETCH(QStringList, takenElsewhere);
    QFETCH(QString, message);
    if (!onServer())
        QSKIP("the system keeps lock files while the process lives: no break of the database loses them");

    const store::LockService locks(*m_installation);
    store::UserLock user = locks.userLock(QStringLiteral("JKOWAL"));
    store::GroupLock reports;
    if (userLock)
        QVERIFY(user.tryLock(1));
    else
        reports = locks.lockGroup(store::TableGroup::Raporty, store::LockMode::Shared);
    QVERIFY(user.isLocked() || reports.isHeld());
    Database &db = m_test->db();
    db.setReconnectListener([&locks] { locks.confirmHeld(); });

    breakConnection();
    QProcess other;
    QCOMPARE(startHolder(other, takenElsewhere), QStringLiteral("locked"));
    QVERIFY_THROWS_EXCEPTION(StoreError, db.exec(Insert, {1}));

    test::ScriptedPrompter prompter;
    prompter.expect(Message{message, QStringLiteral("Błąd programu"), Buttons::Ok, Icon::Stop, 0});
    int ended = 0;
    const Blad_prog handler(prompter, ui::endingTakenSession(prompter, [&ended] { ++ended; }));
    bool wentOn = false;
    ui::runAtBoundary(handler, [&] {
        db.exec(Insert, {2});
        wentOn = true;
    });
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
    QCOMPARE(ended, 1);
    QVERIFY(!wentOn);

    // Nothing more is written or locked, however often it is asked.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db.exec(Insert, {3});
            QFAIL("a session taken over wrote on");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::SessionTaken);
            QCOMPARE(e.message(), message);
        }
    }
    try {
        (void)locks.lockGroup(store::TableGroup::PortMeld, store::LockMode::Shared);
        QFAIL("a session taken over took a lock");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::SessionTaken);
    }
    QCOMPARE(rows(), QList<int>());
    // The other workstation kept what it took until it let go.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(20000));
    QCOMPARE(other.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstReconnect)
#include "tst_reconnect.moc"
