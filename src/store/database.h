#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>
#include <unordered_map>

namespace kalvestra::store {

enum class Engine { Sqlite, Postgresql };

// A function of every SQLite connection the program opens: its text argument in lower case,
// every letter of Unicode folded (SQLite's own lower() folds only ASCII). Queries use it; the
// schema never does, so that the database file stays readable by any SQLite program.
inline constexpr auto sqliteLowerFunction = "kv_lower";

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
    // before its first row. The statement is prepared for this run only.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});

    // A statement of the connection's cache, lent for one run; its result is read through
    // query(). When it ends, its result is let go (SQLite keeps no read lock for it) and it goes
    // back to the cache for the next run of the same text.
    class Statement
    {
    public:
        Statement(Statement &&other) noexcept = default;
        Statement &operator=(Statement &&other) = delete;
        ~Statement();

        QSqlQuery &query() const { return *m_query; }

    private:
        friend class Database;
        Statement(Database &db, const QString &sql, std::unique_ptr<QSqlQuery> query);

        Database *m_db;
        QString m_sql;
        std::unique_ptr<QSqlQuery> m_query;
    };

    // Runs one statement as exec() does, on a statement prepared once for the connection: a
    // repeated run skips the parsing (SQLite) and the PREPARE and DEALLOCATE round trips
    // (PostgreSQL). While the returned statement lives, a run of the same text prepares one of
    // its own, so that a result still being read is never run over.
    Statement run(const QString &sql, const QVariantList &params);

    static QString quoted(const QString &identifier);

private:
    Database(Engine engine, const QString &connectionName);
    void addSqliteFunctions();
    [[noreturn]] void fail(const QSqlQuery &query) const;
    void keep(const QString &sql, std::unique_ptr<QSqlQuery> query);

    Engine m_engine;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_statements; // prepared, not lent
};

// A transaction of the connection; rolled back unless committed. A write transaction on SQLite
// takes the database's write lock at once, so that a value read inside it (the next report
// number) cannot be read by another writer before this one commits. A snapshot reads one moment
// of the database throughout: SQLite's read transaction does; on the server it is REPEATABLE READ.
// A write snapshot reads one moment and writes only rows still as they were then: SQLite's write
// lock holds everyone else off; on the server, REPEATABLE READ fails the transaction (a transient
// conflict, to be run again) where it would change a row another one changed since.
class Transaction
{
public:
    enum class Mode { Read, Write, Snapshot, WriteSnapshot };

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
