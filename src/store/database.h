#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

namespace kalvestra::store {

enum class Engine { Sqlite, Postgresql };

struct ConnectionSettings
{
    Engine engine = Engine::Sqlite;
    QString sqliteFile; // the database file, for SQLite
    QString conninfo; // libpq connection string, for PostgreSQL; never holds a password
};

// One open connection to the installation's database. Not copyable; every query that fails
// throws StoreError with the engine's message.
class Database
{
public:
    static std::unique_ptr<Database> open(const ConnectionSettings &settings);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Engine engine() const { return m_engine; }

    // Runs one statement with positional parameters ('?') and returns the query positioned
    // before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});

    static QString quoted(const QString &identifier);

private:
    Database(Engine engine, const QString &connectionName);

    Engine m_engine;
    QString m_connectionName;
    QSqlDatabase m_db;
};

// A transaction of the connection; rolled back unless committed. A write transaction on SQLite
// takes the database's write lock at once, so that a value read inside it (the next report
// number) cannot be read by another writer before this one commits.
class Transaction
{
public:
    enum class Mode { Read, Write };

    explicit Transaction(Database &db, Mode mode = Mode::Write);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_open = false;
};

// Splits a libpq connection string (keyword=value pairs or a URI) into its key/value pairs, as
// libpq itself reads it. Throws StoreError on a malformed string and on one that holds a
// password; the message never repeats the string.
QList<std::pair<QString, QString>> parseConninfo(const QString &conninfo);

} // namespace kalvestra::store
