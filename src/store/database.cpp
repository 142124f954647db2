#include "database.h"

#include "storeerror.h"

#include <QAtomicInt>
#include <QSqlError>

namespace kalvestra::store {
namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kalvestra-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString conninfoValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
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
    QList<std::pair<QString, QString>> pairs;
    const int n = conninfo.size();
    int i = 0;
    auto fail = [&conninfo]() {
        return StoreError(QStringLiteral("Błędny opis połączenia z serwerem PostgreSQL: %1").arg(conninfo),
                          StoreError::Kind::Invalid);
    };
    while (i < n) {
        while (i < n && conninfo[i].isSpace())
            ++i;
        if (i >= n)
            break;
        const int keyStart = i;
        while (i < n && conninfo[i] != QLatin1Char('=') && !conninfo[i].isSpace())
            ++i;
        const QString key = conninfo.mid(keyStart, i - keyStart);
        while (i < n && conninfo[i].isSpace())
            ++i;
        if (key.isEmpty() || i >= n || conninfo[i] != QLatin1Char('='))
            throw fail();
        ++i;
        while (i < n && conninfo[i].isSpace())
            ++i;
        QString value;
        if (i < n && conninfo[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = conninfo[i++];
                if (c == QLatin1Char('\\') && i < n) {
                    value += conninfo[i++];
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                throw fail();
        } else {
            while (i < n && !conninfo[i].isSpace()) {
                if (conninfo[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += conninfo[i++];
            }
        }
        pairs.append({key, value});
    }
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
    if (settings.engine == Engine::Sqlite) {
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db->m_db.setDatabaseName(settings.sqliteFile);
        // Another workstation may hold the write lock for a moment: wait for it rather than fail.
        db->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        QStringList options;
        for (const auto &[key, value] : parseConninfo(settings.conninfo)) {
            if (key == QLatin1String("password"))
                throw StoreError(QStringLiteral("Hasło do serwera PostgreSQL nie może stać w ustawieniach instalacji; "
                                                "należy je podać w pliku ~/.pgpass lub w pliku usług."),
                                 StoreError::Kind::Invalid);
            if (key == QLatin1String("host"))
                db->m_db.setHostName(value);
            else if (key == QLatin1String("dbname"))
                db->m_db.setDatabaseName(value);
            else if (key == QLatin1String("user"))
                db->m_db.setUserName(value);
            else if (key == QLatin1String("port"))
                db->m_db.setPort(value.toInt());
            else
                options << key + QLatin1Char('=') + conninfoValue(value);
        }
        db->m_db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!db->m_db.open()) {
        const QString reason = db->m_db.lastError().text();
        throw StoreError(QStringLiteral("Nie można otworzyć bazy danych %1: %2")
                             .arg(settings.engine == Engine::Sqlite ? settings.sqliteFile : settings.conninfo, reason));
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
    if (!ok) {
        const QSqlError error = query.lastError();
        throw StoreError(QStringLiteral("Błąd bazy danych: %1").arg(error.text()), kindOf(error, m_engine));
    }
    return query;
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
