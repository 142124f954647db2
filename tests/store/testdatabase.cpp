/*
 * Gives each test a database of its own on the engine named in the environment and takes it away
 * afterwards. The constructor settles the connection settings once, and both the object's own
 * connection and those from connect() open with them, so they reach the same database. On
 * PostgreSQL a separate short connection does the creating and dropping.
 */
#include "testdatabase.h"

#include <QCoreApplication>

using namespace kalvestra::store;

namespace {

QString maintenanceConninfo()
{
    return qEnvironmentVariable("KALVESTRA_TEST_PG");
}

} // namespace

Engine TestDatabase::engine()
{
    return qEnvironmentVariable("KALVESTRA_TEST_ENGINE") == QLatin1String("postgresql") ? Engine::Postgresql
                                                                                        : Engine::Sqlite;
}

QString TestDatabase::unavailableReason()
{
    if (engine() == Engine::Postgresql && maintenanceConninfo().isEmpty())
        return QStringLiteral("no PostgreSQL server given (KALVESTRA_TEST_PG)");
    return {};
}

TestDatabase::TestDatabase()
{
    m_settings.engine = engine();
    if (m_settings.engine == Engine::Sqlite) {
        m_settings.sqliteFile = m_dir.filePath(QStringLiteral("test.db"));
    } else {
        static int counter = 0;
        // Process number and counter keep names apart when test programs share a server: the
        // second one of process 4711 is kvt_4711_2.
        m_pgName = QStringLiteral("kvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        auto admin = Database::open({Engine::Postgresql, {}, maintenanceConninfo()});
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgName));
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
        m_settings.conninfo = maintenanceConninfo() + QStringLiteral(" dbname=") + m_pgName;
    }
    m_db = Database::open(m_settings);
}

TestDatabase::~TestDatabase()
{
    m_db.reset();
    if (!m_pgName.isEmpty()) {
        auto admin = Database::open({Engine::Postgresql, {}, maintenanceConninfo()});
        // Ends sessions from connect() that are still open, which would otherwise block the drop.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    }
}

std::unique_ptr<Database> TestDatabase::connect() const
{
    return Database::open(m_settings);
}
