// The engines' own interfaces for many rows: COPY into the server, rows read straight from
// SQLite. Kept apart from the connection, which every statement goes through.
#include "database.h"

#include <QSqlError>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace kalvestra::store {
namespace {

// What a COPY gathers before it sends it to the server.
constexpr qsizetype copyChunk = 256 * 1024;

// The server's account of a COPY that failed, as the driver gives that of a statement.
QSqlError copyError(const PGresult *result)
{
    // The SQLSTATE goes in as the native error code. The texts are copied out of the result, so
    // the caller may clear it afterwards.
    return QSqlError(QString(), QString::fromUtf8(PQresultErrorMessage(result)).trimmed(), QSqlError::StatementError,
                     QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
}

} // namespace

// Puts the connection into COPY mode, where it stays until finish() or the destructor ends it; no
// other statement can run on it meanwhile.
CopyIn::CopyIn(Database &db, const QString &sql)
    : m_db(db)
{
    m_db.reopenIfLost();
    m_connection = m_db.serverConnection();
    PGresult *const result = PQexec(m_connection, sql.toUtf8().constData());
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    if (!started) {
        const QSqlError error = copyError(result);
        PQclear(result);
        // The code below relies on this call not returning: the result is already cleared, and
        // m_open must stay false when no COPY has started.
        m_db.fail(error, PQstatus(m_connection) == CONNECTION_OK);
    }
    PQclear(result);
    m_open = true;
    // The extra 4096 bytes take the row that crosses the limit: 262,100 bytes plus a row of 200
    // make 262,300, still within the 266,240 reserved.
    m_buffer.reserve(copyChunk + 4096);
}

// Without finish() the COPY ends with an error message, so the server keeps none of its rows.
CopyIn::~CopyIn()
{
    if (m_open)
        endCopy("abandoned");
}

void CopyIn::rowDone()
{
    if (m_buffer.size() >= copyChunk)
        send();
}

void CopyIn::send()
{
    if (!m_buffer.isEmpty() && PQputCopyData(m_connection, m_buffer.constData(), int(m_buffer.size())) != 1)
        fail();
    m_buffer.clear();
}

// Sends what is still buffered and asks the server for its verdict; an error in the data may show
// only here.
void CopyIn::finish()
{
    send();
    if (PQputCopyEnd(m_connection, nullptr) != 1)
        fail();
    // Cleared before the results are read, so that the destructor does not end the same COPY twice
    // when the failure below is raised.
    m_open = false;
    // The outcome of the COPY, then the end of its results.
    PGresult *result = PQgetResult(m_connection);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QSqlError error = ok ? QSqlError() : copyError(result);
    // libpq takes no new command until PQgetResult has returned null, so the results are drained
    // after a failure too.
    while (result) {
        PQclear(result);
        result = PQgetResult(m_connection);
    }
    if (!ok)
        m_db.fail(error, PQstatus(m_connection) == CONNECTION_OK);
}

// A non-null message makes the server fail the COPY; its error result is read only to free the
// connection for the next statement.
void CopyIn::endCopy(const char *abandoned)
{
    m_open = false;
    PQputCopyEnd(m_connection, abandoned);
    while (PGresult *result = PQgetResult(m_connection))
        PQclear(result);
}

void CopyIn::fail()
{
    // Read before endCopy(), whose own calls could replace the connection's message.
    const QSqlError error(QString(), QString::fromUtf8(PQerrorMessage(m_connection)).trimmed(),
                          QSqlError::ConnectionError);
    const bool open = PQstatus(m_connection) == CONNECTION_OK;
    if (open && m_open)
        endCopy("failed");
    m_open = false;
    m_db.fail(error, open);
}

SqliteRows::SqliteRows(Database &db, const QString &sql, const QVariantList &params)
    : m_db(db)
{
    m_db.reopenIfLost();
    m_connection = m_db.sqliteConnection();
    if (!m_connection)
        throw StoreError(QStringLiteral("Brak połączenia z bazą SQLite."), StoreError::Kind::Unreachable);
    const QByteArray text = sql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(m_connection, text.constData(), int(text.size()), &m_statement, nullptr);
        rc != SQLITE_OK)
        fail(rc);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &p = params.at(i);
        int rc;
        // A null of whatever type takes the UnknownType branch. SQLite numbers parameters from 1,
        // hence i + 1.
        switch (p.isNull() ? QMetaType::UnknownType : p.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(m_statement, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_statement, i + 1, p.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, i + 1, p.toDouble());
            break;
        default: {
            const QByteArray utf8 = p.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone before the statement
            // runs.
            rc = sqlite3_bind_text64(m_statement, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

// Must return true before any column is read; each call moves on and ends the life of the previous
// row's text views.
bool SqliteRows::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(rc);
    return false;
}

SqliteRows::Type SqliteRows::type(int column) const
{
    // The enum's values must equal SQLite's type codes. Ask before reading the column otherwise,
    // as a conversion makes the reported type undefined.
    return Type(sqlite3_column_type(m_statement, column));
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteRows::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView SqliteRows::text(int column) const
{
    // The text is fetched before its length, so that the length counts the UTF-8 bytes after any
    // conversion. The view points into SQLite's memory and copies nothing.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

QVariant SqliteRows::value(int column) const
{
    switch (type(column)) {
    case Type::Integer:
        return qlonglong(integer(column));
    case Type::Real:
        return real(column);
    case Type::Null:
        // NULL becomes a null of the text type, whatever the column was declared as.
        return QVariant(QMetaType::fromType<QString>());
    case Type::Text:
    case Type::Blob:
        break;
    }
    return QString::fromUtf8(text(column));
}

void SqliteRows::fail(int rc)
{
    // The extended code, as the driver gives it: the diagnosis reads its low byte.
    const int extended = m_connection ? sqlite3_extended_errcode(m_connection) : rc;
    // An extended code holds the primary one in its low byte: 517 is 2 * 256 + 5, and 5 means
    // busy.
    const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(m_connection)), QSqlError::StatementError,
                          QString::number(extended));
    m_db.fail(error, true);
}

} // namespace kalvestra::store
