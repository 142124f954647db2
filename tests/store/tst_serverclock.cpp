#include "store/serverclock.h"
#include "store/storeerror.h"
#include "support/fixedclock.h"
#include "support/servermoment.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;
using kalvestra::test::FixedClock;
using kalvestra::test::ServerMoment;
using kalvestra::test::serverMoment;

namespace {

// A workstation's own clock, standing still `offsetMs` away from the real time.
std::unique_ptr<FixedClock> workstationClock(qint64 offsetMs)
{
    return std::make_unique<FixedClock>(QDateTime::currentDateTime().addMSecs(offsetMs));
}

constexpr qint64 Minute = 60 * 1000;
constexpr qint64 Day = 24 * 60 * Minute;

} // namespace

// The session's "today" on each engine, and the server's clock of PostgreSQL installations
// whatever the workstation's own clock shows.
class TestServerClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    // A workstation whose clock is a month ahead: on SQLite its own today stays (the login warns
    // of a clock behind the reports), on PostgreSQL the server's today is taken.
    void sessionTodayOfTheEngine()
    {
        TestDatabase database;
        auto own = workstationClock(30 * Day);
        const QDate ownToday = own->today();
        const ServerMoment before
            = TestDatabase::engine() == Engine::Postgresql ? serverMoment(database.db()) : ServerMoment{};
        const std::unique_ptr<const Clock> clock = sessionClock(database.settings(), std::move(own));
        const QDate today = clock->today();
        if (TestDatabase::engine() == Engine::Sqlite) {
            QCOMPARE(today, ownToday);
            return;
        }
        const ServerMoment after = serverMoment(database.db());
        QVERIFY2(before.today <= today && today <= after.today, qPrintable(today.toString(Qt::ISODate)));
        QVERIFY(today != ownToday);
    }

    void serverTimeWhateverTheClocks_data()
    {
        QTest::addColumn<qint64>("workstationAhead");
        QTest::addColumn<QString>("serverZone");

        // Between them the zones 14 hours east and 12 hours west put the server's own date on
        // another day than this computer's at every hour.
        QTest::newRow("right, server in UTC") << qint64(0) << QStringLiteral("UTC");
        QTest::newRow("a month ahead, server 14 hours east") << 30 * Day << QStringLiteral("Pacific/Kiritimati");
        QTest::newRow("a month ahead, server 12 hours west") << 30 * Day << QStringLiteral("Etc/GMT+12");
        QTest::newRow("a month behind, server 14 hours east") << -30 * Day << QStringLiteral("Pacific/Kiritimati");
        QTest::newRow("a month behind, server 12 hours west") << -30 * Day << QStringLiteral("Etc/GMT+12");
        QTest::newRow("ten minutes ahead, server in UTC") << 10 * Minute << QStringLiteral("UTC");
    }

    void serverTimeWhateverTheClocks()
    {
        QFETCH(qint64, workstationAhead);
        QFETCH(QString, serverZone);
        if (TestDatabase::engine() != Engine::Postgresql)
            QSKIP("the server's clock is PostgreSQL's");
        TestDatabase database;
        QSqlQuery name = database.db().exec(QStringLiteral("SELECT current_database()"));
        name.next();
        // Sessions opened from now on run in the zone, as a server set to it runs them.
        database.db().exec(QStringLiteral("ALTER DATABASE %1 SET TimeZone TO '%2'")
                               .arg(Database::quoted(name.value(0).toString()), serverZone));

        const ServerMoment before = serverMoment(database.db());
        const ServerClock clock(database.settings(), workstationClock(workstationAhead));
        const QDateTime now = clock.now();
        const QDate today = clock.today();
        const ServerMoment after = serverMoment(database.db());

        // The workstation's clock stands still: the clock shows the moment it read the server.
        QVERIFY2(before.msecs <= now.toMSecsSinceEpoch() && now.toMSecsSinceEpoch() <= after.msecs,
                 qPrintable(now.toString(Qt::ISODateWithMs)));
        QVERIFY2(before.today <= today && today <= after.today, qPrintable(today.toString(Qt::ISODate)));
        // Shown in this computer's time zone, whatever the server's.
        QCOMPARE(now.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
    }

    // Between readings the clock goes on by the workstation's clock; a minute gone, or a clock
    // set anew, reads the server again.
    void readsTheServerAgainAfterAMinute()
    {
        if (TestDatabase::engine() != Engine::Postgresql)
            QSKIP("the server's clock is PostgreSQL's");
        TestDatabase database;
        auto own = workstationClock(30 * Day);
        FixedClock &workstation = *own;
        const ServerClock clock(database.settings(), std::move(own));
        const QDateTime start = clock.now();

        workstation.set(workstation.now().addSecs(30));
        QCOMPARE(start.msecsTo(clock.now()), 30 * 1000);
        workstation.set(workstation.now().addSecs(29));
        QCOMPARE(start.msecsTo(clock.now()), 59 * 1000);

        // Set another month ahead: the server's time at once, not a month on.
        workstation.set(workstation.now().addDays(30));
        ServerMoment before = serverMoment(database.db());
        QDateTime now = clock.now();
        ServerMoment after = serverMoment(database.db());
        QVERIFY(before.msecs <= now.toMSecsSinceEpoch() && now.toMSecsSinceEpoch() <= after.msecs);

        // And set back by two months.
        workstation.set(workstation.now().addDays(-60));
        before = serverMoment(database.db());
        now = clock.now();
        after = serverMoment(database.db());
        QVERIFY(before.msecs <= now.toMSecsSinceEpoch() && now.toMSecsSinceEpoch() <= after.msecs);
    }

    // Within the minute no question reaches the server; once the server is out of reach every
    // reading is a store error, never the workstation's own time.
    void aFailedReadingIsAStoreError()
    {
        if (TestDatabase::engine() != Engine::Postgresql)
            QSKIP("the server's clock is PostgreSQL's");
        TestDatabase database;
        auto own = workstationClock(30 * Day);
        FixedClock &workstation = *own;
        const ServerClock clock(database.settings(), std::move(own));
        const QDateTime start = clock.now();
        QSqlQuery name = database.db().exec(QStringLiteral("SELECT current_database()"));
        name.next();
        Database::open({Engine::Postgresql, {}, qEnvironmentVariable("KALVESTRA_TEST_PG")})
            ->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(Database::quoted(name.value(0).toString())));

        workstation.set(workstation.now().addSecs(40));
        QCOMPARE(start.msecsTo(clock.now()), 40 * 1000);
        workstation.set(workstation.now().addSecs(20));
        QVERIFY_THROWS_EXCEPTION(StoreError, clock.now());
        QVERIFY_THROWS_EXCEPTION(StoreError, clock.today());
    }
};

QTEST_GUILESS_MAIN(TestServerClock)
#include "tst_serverclock.moc"
