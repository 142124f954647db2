#include "database.h"

#include "storeerror.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace kalvestra::store {
namespace {

// Statements kept prepared per connection: the program runs a few dozen texts over and over; a
// text beyond these is prepared for each run.
constexpr std::size_t keptStatements = 64;

// Another workstation may hold the write lock for a moment: wait for it rather than fail.
const QString sqliteOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000");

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

// What a failure of the engine means to the user, read from the engine's codes.
struct Diagnosis
{
    Diagnosis(StoreError::Kind kind = StoreError::Kind::General, const QString &cause = {}, bool lost = false)
        : kind(kind)
        , cause(cause)
        , lost(lost)
    { }

    StoreError::Kind kind;
    QString cause; // in Polish, for the failures the user can act on; empty for the others
    bool lost; // the connection is of no more use: the next statement opens it again
};

Diagnosis sqliteDiagnosis(const QSqlError &error)
{
    using Kind = StoreError::Kind;
    const QString code = error.nativeErrorCode();
    // The driver gives the extended result code; its low byte is the primary one.
    const int extended = code.toInt();
    switch (extended & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {Kind::Busy};
    case SQLITE_CONSTRAINT:
        if (extended == SQLITE_CONSTRAINT || extended == SQLITE_CONSTRAINT_UNIQUE
            || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
            return {Kind::Duplicate};
        break;
    case SQLITE_FULL:
        return {Kind::Exhausted, QStringLiteral("Brak miejsca na dysku, na którym leży baza danych.")};
    case SQLITE_READONLY:
        if (extended == SQLITE_READONLY_DBMOVED)
            return {Kind::Unreachable,
                    QStringLiteral("Plik bazy danych został przeniesiony lub usunięty w czasie pracy programu."), true};
        // A file that was opened read-only stays so until it is opened again, once it may be written.
        return {Kind::ReadOnly,
                QStringLiteral("Baza danych jest tylko do odczytu: brak prawa zapisu do jej pliku lub folderu."), true};
    case SQLITE_CANTOPEN:
        return {Kind::Unreachable, QStringLiteral("Plik bazy danych lub jego folder jest niedostępny."), true};
    case SQLITE_IOERR:
        return {Kind::Unreachable, QStringLiteral("Błąd odczytu lub zapisu pliku bazy danych."), true};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {Kind::Damaged, QStringLiteral("Plik bazy danych jest uszkodzony.")};
    case SQLITE_ERROR:
        // SQLite has no code of its own for a missing table; its text is fixed.
        if (error.databaseText().startsWith(QLatin1String("no such table:")))
            return {Kind::MissingTable, QStringLiteral("W bazie danych brak tabeli potrzebnej programowi.")};
        break;
    }
    return {};
}

// `open` is false when libpq found the connection broken.
Diagnosis serverDiagnosis(const QSqlError &error, bool open)
{
    using Kind = StoreError::Kind;
    const QString state = error.nativeErrorCode(); // SQLSTATE
    // connection exception (08); the server shutting down or starting, the database dropped (57P..)
    if (!open || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return {Kind::Unreachable, QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane."), true};
    if (state == QLatin1String("23505"))
        return {Kind::Duplicate};
    if (state == QLatin1String("55P03"))
        return {Kind::Busy};
    // deadlock, serialization failure: run the transaction again
    if (state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return {Kind::Transient};
    if (state == QLatin1String("53100"))
        return {Kind::Exhausted, QStringLiteral("Brak miejsca na dysku serwera bazy danych.")};
    if (state.startsWith(QLatin1String("53")))
        return {Kind::Exhausted, QStringLiteral("Serwerowi bazy danych zabrakło zasobów (pamięci lub połączeń).")};
    if (state == QLatin1String("25006"))
        return {Kind::ReadOnly, QStringLiteral("Serwer bazy danych przyjmuje teraz tylko odczyt danych.")};
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return {Kind::Damaged, QStringLiteral("Dane na serwerze bazy danych są uszkodzone.")};
    if (state == QLatin1String("42P01"))
        return {Kind::MissingTable, QStringLiteral("W bazie danych brak tabeli potrzebnej programowi.")};
    return {};
}

// The engine's own account of a failure, on one line.
QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText().simplified();
    return text.isEmpty() ? error.driverText().simplified() : text;
}

// The cause, and the engine's text on a line of its own where the engine gave one.
QString withDetail(const QString &cause, const QSqlError &error)
{
    const QString detail = engineText(error);
    return detail.isEmpty() ? cause : cause + QStringLiteral("\rSzczegóły: ") + detail;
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
        const QString detail = mayQuoteSecret(conninfo) ? QString() : reason;
        throw ConninfoRefused(ConninfoRefused::Reason::Malformed, detail,
                              QStringLiteral("Błędny opis połączenia z serwerem PostgreSQL")
                                  + (detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detail));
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
        throw ConninfoRefused(ConninfoRefused::Reason::PasswordInSettings, {},
                              QStringLiteral("Hasło do serwera PostgreSQL nie może stać w ustawieniach instalacji; "
                                             "należy je podać w pliku ~/.pgpass lub w pliku usług."));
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
        db->m_target = QFileInfo(settings.sqliteFile).absoluteFilePath();
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db->m_db.setDatabaseName(settings.sqliteFile);
        db->m_db.setConnectOptions(sqliteOptions);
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
        db->m_target = shown.join(QLatin1Char(' '));
    }
    if (!db->m_db.open())
        db->failOpening();
    db->setUp();
    return db;
}

// What every connection is given as it opens, the first one and each one opened again.
void Database::setUp()
{
    if (m_engine == Engine::Sqlite) {
        // The data folder may lie on a shared network folder, where WAL does not work.
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        addSqliteFunctions();
    } else {
        exec(QStringLiteral("SET client_min_messages TO warning"));
    }
}

void Database::failOpening() const
{
    const QString cause = m_engine == Engine::Sqlite
        ? QStringLiteral("brak dostępu do pliku bazy danych lub jego folderu.")
        : QStringLiteral("brak połączenia z serwerem bazy danych.");
    // The database's name on a line of its own: a long path must not stretch the message off the
    // screen.
    throw StoreError(
        withDetail(QStringLiteral("Nie można otworzyć bazy danych: %1\r%2").arg(cause, m_target), m_db.lastError()),
        StoreError::Kind::Unreachable);
}

void Database::setReconnectListener(std::function<void()> listener)
{
    m_reconnected = std::move(listener);
}

bool Database::isLost() const
{
    // Qt's driver for the server reports the connection closed once libpq found it broken.
    return m_lost || (m_engine == Engine::Postgresql && !m_db.isOpen());
}

void Database::reopenIfLost()
{
    // A transaction's statements belong to the connection it began on: with that one lost, they
    // fail, its COMMIT too, which on a new connection would end nothing and pass for a success.
    if (!m_inTransaction && isLost())
        reopen();
}

void Database::reopen()
{
    m_statements.clear(); // prepared on the old connection
    ++m_connection;
    m_db.close();
    if (m_engine == Engine::Sqlite) {
        // Only a file that is there: one still away must not come back as a new, empty database.
        m_db.setConnectOptions(sqliteOptions + QStringLiteral(";QSQLITE_OPEN_URI"));
        m_db.setDatabaseName(QUrl::fromLocalFile(m_target).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    }
    if (!m_db.open())
        failOpening();
    m_lost = false;
    try {
        setUp();
        if (m_reconnected)
            m_reconnected();
    } catch (...) {
        // Closed again, so that nothing runs on a connection whose set-up or listener failed.
        m_lost = true;
        m_statements.clear();
        m_db.close();
        throw;
    }
}

void Database::ensureConnected()
{
    const bool knownLost = isLost();
    try {
        exec(QStringLiteral("SELECT 1"));
    } catch (const StoreError &) {
        // This round trip found the connection lost; the next one opens it again.
        if (knownLost || !isLost())
            throw;
        exec(QStringLiteral("SELECT 1"));
    }
}

sqlite3 *Database::sqliteConnection() const
{
    // Qt's SQLite driver uses the system's SQLite library, the one this program links.
    const QVariant handle = m_db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

void Database::addSqliteFunctions()
{
    sqlite3 *const connection = sqliteConnection();
    if (!connection)
        throw StoreError(QStringLiteral("Nie można dodać funkcji do połączenia z bazą SQLite."));
    const int rc = sqlite3_create_function_v2(connection, sqliteLowerFunction, 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              sqliteLower, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError(QStringLiteral("Nie można dodać funkcji do połączenia z bazą SQLite: %1")
                             .arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

pg_conn *Database::serverConnection() const
{
    const QVariant handle = m_db.driver()->handle();
    // The driver's type name is that of the typedef or of the struct, as Qt's build spelt it.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(handle.constData());
    throw StoreError(QStringLiteral("Brak połączenia z serwerem bazy danych."), StoreError::Kind::Unreachable);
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
    reopenIfLost();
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

void Database::fail(const QSqlQuery &query)
{
    fail(query.lastError(), m_db.isOpen());
}

void Database::fail(const QSqlError &error, bool open)
{
    const Diagnosis diagnosis = m_engine == Engine::Sqlite ? sqliteDiagnosis(error) : serverDiagnosis(error, open);
    if (diagnosis.lost)
        m_lost = true;
    if (diagnosis.cause.isEmpty())
        throw StoreError(QStringLiteral("Błąd bazy danych: %1").arg(error.text()), diagnosis.kind);
    throw StoreError(withDetail(diagnosis.cause, error), diagnosis.kind);
}

Database::Statement Database::run(const QString &sql, const QVariantList &params)
{
    reopenIfLost();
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

void Database::keep(const QString &sql, std::unique_ptr<QSqlQuery> query, quint64 connection)
{
    // A statement of a connection since closed is of no use on the new one.
    if (connection != m_connection)
        return;
    query->finish();
    if (m_statements.size() < keptStatements)
        m_statements.try_emplace(sql, std::move(query));
}

Database::Statement::Statement(Database &db, const QString &sql, std::unique_ptr<QSqlQuery> query)
    : m_db(&db)
    , m_sql(sql)
    , m_query(std::move(query))
    , m_connection(db.m_connection)
{ }

Database::Statement::~Statement()
{
    if (m_query)
        m_db->keep(m_sql, std::move(m_query), m_connection);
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
    m_db.m_inTransaction = true;
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
            // The connection is gone; the engine discards the transaction by itself.
        }
        m_db.m_inTransaction = false;
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
    m_db.m_inTransaction = false;
}

} // namespace kalvestra::store
