#pragma once

#include "store/database.h"

#include <QStringList>

namespace kalvestra::test {

// Databases a test makes on the throw-away PostgreSQL server of KALVESTRA_TEST_PG, dropped
// however the test ends.
class ServerDatabases
{
public:
    ServerDatabases() = default;
    ServerDatabases(const ServerDatabases &) = delete;
    ServerDatabases &operator=(const ServerDatabases &) = delete;
    ~ServerDatabases()
    {
        if (m_names.isEmpty())
            return;
        auto admin = server();
        for (const QString &name : std::as_const(m_names))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }

    // A new database, empty or as a copy of another; returns its connection string.
    QString create(const QString &name, const QString &templateName = {})
    {
        auto admin = server();
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        m_names << name;
        admin->exec(templateName.isEmpty() ? QStringLiteral("CREATE DATABASE %1").arg(name)
                                           : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, templateName));
        return qEnvironmentVariable("KALVESTRA_TEST_PG") + QStringLiteral(" dbname=") + name;
    }

    void drop(const QString &name)
    {
        server()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        m_names.removeAll(name);
    }

private:
    static std::unique_ptr<store::Database> server()
    {
        return store::Database::open({store::Engine::Postgresql, {}, qEnvironmentVariable("KALVESTRA_TEST_PG")});
    }

    QStringList m_names;
};

} // namespace kalvestra::test
