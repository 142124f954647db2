#include "database.h"

#include "storeerror.h"

#include <QAtomicInt>
#include <QSqlError>
#include <algorithm>
#include <libpq-fe.h>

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
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001"))
            return StoreError::Kind::Busy;
    }
    return StoreError::Kind::General;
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
    } else {
        db->exec(QStringLiteral("SET client_min_messages TO warning"));
    }
    return db;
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
    if (db.engine() == Engine::Sqlite)
        m_db.exec(mode == Mode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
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
