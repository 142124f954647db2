#include "database.h"

#include "storeerror.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace kalvestra::store {
namespace {

// Statements kept prepared per connection: the program runs a few dozen texts over and over; a
// text beyond these is prepared for each run.
constexpr std::size_t keptStatements = 64;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kalvestra-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A value as a libpq connection string takes it: quoted where it is empty or holds a blank, a
// quote or a backslash.
QString conninfoValue(const QString &value)
{
    const bool plain = !value.isEmpty() && std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\');
    });
    if (plain)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// libpq shows the value of these keys (the password, the SSL key's passphrase) in a hidden field.
bool isSecret(const PQconninfoOption &option)
{
    return option.dispchar && option.dispchar[0] == '*';
}

// Whether libpq's account of a malformed string may quote a password from it: a URI carries it
// as user:password@host, a keyword string after "password".
bool mayQuoteSecret(const QString &conninfo)
{
    return conninfo.contains(QLatin1String("password"), Qt::CaseInsensitive) || conninfo.contains(QLatin1String("://"));
}

StoreError::Kind kindOf(const QSqlError &error, Engine engine)
{
    const QString code = error.nativeErrorCode();
    if (engine == Engine::Sqlite) {
        // SQLITE_BUSY, SQLITE_LOCKED; SQLITE_CONSTRAINT (unique)
        if (code == QLatin1String("5") || code == QLatin1String("6"))
            return StoreError::Kind::Busy;
        if (code == QLatin1String("19") || code == QLatin1String("2067") || code == QLatin1String("1555"))
            return StoreError::Kind::Duplicate;
    } else {
        if (code == QLatin1String("23505"))
            return StoreError::Kind::Duplicate;
        if (code == QLatin1String("55P03"))
            return StoreError::Kind::Busy;
        // deadlock, serialization failure: run the transaction again
        if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
            return StoreError::Kind::Transient;
    }
    return StoreError::Kind::General;
}

// kv_lower(text): the text in lower case; a value that is no text (NULL, a number) as it is.
void sqliteLower(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *const argument = arguments[0];
    if (sqlite3_value_type(argument) != SQLITE_TEXT) {
        sqlite3_result_value(context, argument);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argument));
    const QByteArray lowered = QString::fromUtf8(text, sqlite3_value_bytes(argument)).toLower().toUtf8();
    // A copy SQLite owns, so that no buffer of ours has to outlive the call.
    void *const copy = sqlite3_malloc64(sqlite3_uint64(lowered.size()) + 1);
    if (!copy) {
        sqlite3_result_error_nomem(context);
        return;
    }
    std::memcpy(copy, lowered.constData(), std::size_t(lowered.size()) + 1);
    sqlite3_result_text64(context, static_cast<const char *>(copy), sqlite3_uint64(lowered.size()), sqlite3_free,
                          SQLITE_UTF8);
}

} // namespace

QList<std::pair<QString, QString>> parseConninfo(const QString &conninfo)
{
    char *error = nullptr;
    PQconninfoOption *const options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        QString message = QStringLiteral("Błędny opis połączenia z serwerem PostgreSQL");
        message += reason.isEmpty() || mayQuoteSecret(conninfo) ? QStringLiteral(".") : QStringLiteral(": ") + reason;
        throw StoreError(message, StoreError::Kind::Invalid);
    }
    QList<std::pair<QString, QString>> pairs;
    bool secret = false;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (isSecret(*o)) {
            secret = true;
            continue;
        }
        pairs.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    PQconninfoFree(options);
    if (secret)
        throw StoreError(QStringLiteral("Hasło do serwera PostgreSQL nie może stać w ustawieniach instalacji; "
                                        "należy je podać w pliku ~/.pgpass lub w pliku usług."),
                         StoreError::Kind::Invalid);
    return pairs;
}

Database::Database(Engine engine, const QString &connectionName)
    : m_engine(engine)
    , m_connectionName(connectionName)
{ }

std::unique_ptr<Database> Database::open(const ConnectionSettings &settings)
{
    const QString name = nextConnectionName();
    std::unique_ptr<Database> db(new Database(settings.engine, name));
    QStringList shown; // the connection string as parsed, for a message: it holds no password
    if (settings.engine == Engine::Sqlite) {
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db->m_db.setDatabaseName(settings.sqliteFile);
        // Another workstation may hold the write lock for a moment: wait for it rather than fail.
        db->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        QStringList options;
        for (const auto &[key, value] : parseConninfo(settings.conninfo)) {
            shown << key + QLatin1Char('=') + conninfoValue(value);
            if (key == QLatin1String("host")) {
                db->m_db.setHostName(value);
            } else if (key == QLatin1String("dbname")) {
                db->m_db.setDatabaseName(value);
            } else if (key == QLatin1String("user")) {
                db->m_db.setUserName(value);
            } else if (value.contains(QLatin1Char(';'))) {
                // Qt turns every ';' of the options into a blank, within quotes as well.
                throw StoreError(QStringLiteral("Wartość klucza %1 w opisie połączenia z serwerem PostgreSQL "
                                                "nie może zawierać znaku ';'.")
                                     .arg(key),
                                 StoreError::Kind::Invalid);
            } else {
                options << key + QLatin1Char('=') + conninfoValue(value);
            }
        }
        db->m_db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!db->m_db.open()) {
        const QString reason = db->m_db.lastError().text();
        throw StoreError(
            QStringLiteral("Nie można otworzyć bazy danych %1: %2")
                .arg(settings.engine == Engine::Sqlite ? settings.sqliteFile : shown.join(QLatin1Char(' ')), reason));
    }
    if (settings.engine == Engine::Sqlite) {
        // The data folder may lie on a shared network folder, where WAL does not work.
        db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        db->exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        db->addSqliteFunctions();
    } else {
        db->exec(QStringLiteral("SET client_min_messages TO warning"));
    }
    return db;
}

void Database::addSqliteFunctions()
{
    // Qt's SQLite driver uses the system's SQLite library, the one this program links.
    const QVariant handle = m_db.driver()->handle();
    sqlite3 *connection = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw StoreError(QStringLiteral("Nie można dodać funkcji do połączenia z bazą SQLite."));
    const int rc = sqlite3_create_function_v2(connection, sqliteLowerFunction, 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              sqliteLower, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError(QStringLiteral("Nie można dodać funkcji do połączenia z bazą SQLite: %1")
                             .arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

Database::~Database()
{
    m_statements.clear(); // prepared statements go before their connection
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &p : params)
                query.addBindValue(p);
            ok = query.exec();
        }
    }
    if (!ok)
        fail(query);
    return query;
}

void Database::fail(const QSqlQuery &query) const
{
    const QSqlError error = query.lastError();
    throw StoreError(QStringLiteral("Błąd bazy danych: %1").arg(error.text()), kindOf(error, m_engine));
}

Database::Statement Database::run(const QString &sql, const QVariantList &params)
{
    std::unique_ptr<QSqlQuery> query;
    if (const auto kept = m_statements.find(sql); kept != m_statements.end()) {
        query = std::move(kept->second);
        m_statements.erase(kept);
    } else {
        query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            fail(*query);
    }
    // Made before the run: a statement whose run fails (a duplicate key) is still a good one.
    Statement statement(*this, sql, std::move(query));
    QSqlQuery &q = statement.query();
    for (qsizetype i = 0; i < params.size(); ++i)
        q.bindValue(int(i), params.at(i));
    if (!q.exec())
        fail(q);
    return statement;
}

void Database::keep(const QString &sql, std::unique_ptr<QSqlQuery> query)
{
    query->finish();
    if (m_statements.size() < keptStatements)
        m_statements.try_emplace(sql, std::move(query));
}

Database::Statement::Statement(Database &db, const QString &sql, std::unique_ptr<QSqlQuery> query)
    : m_db(&db)
    , m_sql(sql)
    , m_query(std::move(query))
{ }

Database::Statement::~Statement()
{
    if (m_query)
        m_db->keep(m_sql, std::move(m_query));
}

QString Database::quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

Transaction::Transaction(Database &db, Mode mode)
    : m_db(db)
{
    const bool writes = mode == Mode::Write || mode == Mode::WriteSnapshot;
    if (db.engine() == Engine::Sqlite)
        m_db.exec(writes ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    else if (mode == Mode::Snapshot)
        m_db.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    else if (mode == Mode::WriteSnapshot)
        m_db.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    else
        m_db.exec(QStringLiteral("BEGIN"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
            // The connection is gone; the engine discards the transaction by itself.
        }
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace kalvestra::store
