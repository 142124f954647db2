#pragma once

#include "storeerror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <unordered_map>

struct pg_conn;
struct sqlite3;
struct sqlite3_stmt;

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

// One open connection to the installation's database. Not copyable. Every query that fails
// throws StoreError: a failure the user can act on (a full disk, a read-only or damaged database,
// a missing table, a database out of reach) with its cause in Polish and the engine's own text
// as detail, read from the engine's error codes; any other with the engine's message.
//
// A connection found lost (the server restarted or broke it, the database file moved away or
// could not be read) is opened again, with the same settings, by the next statement that runs
// outside a transaction. The statement that found it lost fails: a commit whose answer never came
// may have landed, and running it again could write it twice.
class Database
{
public:
    static std::unique_ptr<Database> open(const ConnectionSettings &settings);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Engine engine() const { return m_engine; }

    // Called whenever the connection has been opened again, before the statement that opened it
    // runs; a failure thrown from it fails that statement, and the next one opens the connection
    // anew. The session takes its locks back through it.
    void setReconnectListener(std::function<void()> listener);

    // A round trip to the database outside a transaction: a connection that the server dropped
    // while it stood idle is found lost by it and opened again at once.
    void ensureConnected();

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
        quint64 m_connection; // the opening of the connection it was prepared on
    };

    // Runs one statement as exec() does, on a statement prepared once for the connection: a
    // repeated run skips the parsing (SQLite) and the PREPARE and DEALLOCATE round trips
    // (PostgreSQL). While the returned statement lives, a run of the same text prepares one of
    // its own, so that a result still being read is never run over.
    Statement run(const QString &sql, const QVariantList &params);

    // Throws the StoreError of a statement of this connection that failed, its cause read as a
    // failed run's is: also for one whose rows broke off half-way (a connection lost while they
    // were read must not pass for their end).
    [[noreturn]] void fail(const QSqlQuery &query);

    static QString quoted(const QString &identifier);

private:
    friend class Transaction;
    friend class CopyIn;
    friend class SqliteRows;

    Database(Engine engine, const QString &connectionName);
    void setUp();
    void addSqliteFunctions();
    bool isLost() const;
    void reopenIfLost();
    void reopen();
    [[noreturn]] void failOpening() const;
    // `open` is false when the connection was found broken.
    [[noreturn]] void fail(const QSqlError &error, bool open);
    pg_conn *serverConnection() const;
    sqlite3 *sqliteConnection() const;
    void keep(const QString &sql, std::unique_ptr<QSqlQuery> query, quint64 connection);

    Engine m_engine;
    QString m_connectionName;
    QString m_target; // the database as a message names it: the file, or the parsed connection string
    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_statements; // prepared, not lent
    quint64 m_connection = 0; // how many times the connection was opened again
    bool m_lost = false; // found lost by a failure; the server's connection tells by itself too
    bool m_inTransaction = false;
    std::function<void()> m_reconnected;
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

// Rows loaded into a table of the server by one COPY ... FROM STDIN in the connection's
// transaction: a round trip for many rows rather than one for each. The rows are in COPY's text
// form; no other statement may run on the connection until finish(). A COPY not finished is
// abandoned, so that the transaction can still be rolled back. PostgreSQL only.
class CopyIn
{
public:
    CopyIn(Database &db, const QString &sql);
    ~CopyIn();

    CopyIn(const CopyIn &) = delete;
    CopyIn &operator=(const CopyIn &) = delete;

    // The row's columns, each escaped, separated by tabs and ended by a newline.
    QByteArray &row() { return m_buffer; }
    // Sends what the rows hold once there is enough of it.
    void rowDone();
    void finish();

private:
    void send();
    void endCopy(const char *abandoned);
    [[noreturn]] void fail();

    Database &m_db;
    pg_conn *m_connection;
    QByteArray m_buffer;
    bool m_open = false;
};

// The rows of one statement read through SQLite's own interface, each column where SQLite holds
// it (a text as its UTF-8 bytes), without a copy of every value into a QVariant: for a caller
// that passes many rows straight on. The statement is prepared for this run only and let go at
// the end. SQLite only.
class SqliteRows
{
public:
    enum class Type { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 }; // SQLite's own numbers

    SqliteRows(Database &db, const QString &sql, const QVariantList &params);
    ~SqliteRows();

    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // Moves to the next row; false after the last one.
    bool next();
    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // Valid until the next row.
    QByteArrayView text(int column) const;
    // The column as Qt's driver hands it over: integers as qlonglong, reals as double, texts as
    // QString, NULL as a null QString.
    QVariant value(int column) const;

private:
    [[noreturn]] void fail(int rc);

    Database &m_db;
    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
};

// Splits a libpq connection string (keyword=value pairs or a URI) into its key/value pairs, as
// libpq itself reads it. Throws ConninfoRefused on a malformed string and on one that holds a
// password; the message never repeats the string.
QList<std::pair<QString, QString>> parseConninfo(const QString &conninfo);

// A connection string parseConninfo refuses: the program's Polish text, and its reason and
// libpq's own words (empty where they could quote a secret) for a caller that tells it in
// another language.
class ConninfoRefused : public StoreError
{
public:
    enum class Reason { Malformed, PasswordInSettings };

    ConninfoRefused(Reason reason, const QString &detail, const QString &message)
        : StoreError(message, Kind::Invalid)
        , m_reason(reason)
        , m_detail(detail)
    { }

    Reason reason() const { return m_reason; }
    const QString &detail() const { return m_detail; }

private:
    Reason m_reason;
    QString m_detail;
};

} // namespace kalvestra::store
