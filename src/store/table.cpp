#include "table.h"

#include "core/codepage.h"
#include "schemasql.h"
#include "storeerror.h"

#include <QSqlError>
#include <algorithm>

namespace kalvestra::store {
namespace {

const QString recnoName = QString::fromLatin1(schema::recnoColumn);
const QString deletedName = QString::fromLatin1(schema::deletedColumn);
const QString versionName = QString::fromLatin1(schema::versionColumn);
// The assignment that every write of a row carries.
const QString nextVersion
    = Database::quoted(versionName) + QLatin1String(" = ") + Database::quoted(versionName) + QLatin1String(" + 1");
const QString sqliteDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// The first text above every text that begins with `prefix`, in code point order (SQLite's
// binary collation and the "C" collation of the server): its last character one higher. Empty
// when there is none.
QString prefixBound(const QString &prefix)
{
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty() && points.last() >= 0x10FFFF)
        points.removeLast();
    if (points.isEmpty())
        return {};
    uint &last = points.last();
    last = last == 0xD7FF ? 0xE000 : last + 1; // no character is a lone surrogate
    QString bound;
    for (const uint point : points)
        bound += QChar::fromUcs4(char32_t(point));
    return bound;
}

// How a condition compares the field: a comparison of texts means equality for a field that is
// no text.
Match matchOf(const Condition &condition, const FieldDef &field)
{
    if (field.type != FieldType::Character
        && (condition.match == Match::Prefix || condition.match == Match::IgnoreCase))
        return Match::Exact;
    return condition.match;
}

// PostgreSQL's own lower() leaves every letter beyond ASCII as it is under the "C" collation of
// our columns, whatever the server's locale: the letters are turned by a translation table
// instead. Every text of the tables is written in code page 1250, so its letters are all there
// is to turn; the same table on every server.
QString postgresqlLowerCase(const QString &expression)
{
    static const QString translation = [] {
        QByteArray bytes;
        for (int b = 0x20; b <= 0xFF; ++b)
            bytes.append(char(b));
        QString upper;
        QString lower;
        for (const QChar c : decode(bytes, CodePage::Cp1250)) {
            const QChar small = c.toLower();
            if (small != c) {
                upper += c;
                lower += small;
            }
        }
        // Letters only: nothing in them needs quoting.
        return QStringLiteral("'%1', '%2'").arg(upper, lower);
    }();
    return QStringLiteral("translate(%1, %2)").arg(expression, translation);
}

// An SQL expression in lower case, for comparing texts regardless of letter case.
QString lowerCase(const QString &expression, Engine engine)
{
    return engine == Engine::Sqlite
        ? QString::fromLatin1(sqliteLowerFunction) + QLatin1Char('(') + expression + QLatin1Char(')')
        : postgresqlLowerCase(expression);
}

// A value already in the field's type (as a Record holds it) in the form the engine stores it.
QVariant storedForm(const FieldDef &field, const QVariant &v, Engine engine)
{
    const bool sqlite = engine == Engine::Sqlite;
    switch (field.type) {
    case FieldType::Logical:
        return sqlite ? QVariant(v.toBool() ? 1 : 0) : v;
    case FieldType::Date:
        if (!v.toDate().isValid())
            return QVariant(QMetaType::fromType<QString>());
        return sqlite ? QVariant(v.toDate().toString(Qt::ISODate)) : v;
    case FieldType::DateTime:
        if (!v.toDateTime().isValid())
            return QVariant(QMetaType::fromType<QString>());
        return sqlite ? QVariant(v.toDateTime().toString(sqliteDateTimeFormat)) : v;
    case FieldType::Character:
        // A null QString would be bound as NULL; blank texts are stored as empty texts.
        return v.toString().isNull() ? QVariant(QString(QLatin1String(""))) : v;
    case FieldType::Numeric:
        break;
    }
    return v;
}

} // namespace

Table::Table(Database &db, const TableDef &def)
    : m_db(db)
    , m_def(&def)
{
    QStringList inserted{Database::quoted(deletedName)};
    QStringList marks{QStringLiteral("?")};
    QStringList sets{nextVersion, Database::quoted(deletedName) + QLatin1String(" = ?")};
    for (const FieldDef &f : def.fields) {
        inserted << Database::quoted(f.name);
        marks << QStringLiteral("?");
        sets << Database::quoted(f.name) + QLatin1String(" = ?");
    }
    m_columns
        = QStringList{Database::quoted(recnoName), Database::quoted(deletedName), Database::quoted(versionName)}.join(
            QLatin1String(", "));
    for (const FieldDef &f : def.fields)
        m_columns += QLatin1String(", ") + Database::quoted(f.name);
    const QString name = Database::quoted(def.name);
    m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(name, inserted.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    // SQLite writes a statement journal to a temporary file for every row an INSERT returns
    // something of: there the record number is the connection's last row id instead.
    if (db.engine() == Engine::Postgresql)
        m_insertSql += QLatin1String(" RETURNING ") + Database::quoted(recnoName);
    m_updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(name, sets.join(QLatin1String(", ")), Database::quoted(recnoName));
    m_updateUnchangedSql = m_updateSql + QLatin1String(" AND ") + Database::quoted(versionName) + QLatin1String(" = ?");
}

Table::Table(Database &db, QStringView name)
    : Table(db, schema::table(name))
{ }

QVariant Table::toSql(const FieldDef &field, const QVariant &value) const
{
    return sqlValue(*m_def, field, value, m_db.engine());
}

QVariant Table::sqlValue(const TableDef &table, const FieldDef &field, const QVariant &value, Engine engine)
{
    return storedForm(field, Record::normalized(table, field, value), engine);
}

Record Table::record(const std::function<QVariant(int column)> &row, const QList<int> &fields) const
{
    Record r(*m_def);
    r.setStored(row(0).toLongLong(), row(1).toBool());
    r.setVersion(row(2).toLongLong());
    const bool sqlite = m_db.engine() == Engine::Sqlite;
    for (int column = 0; column < fields.size(); ++column) {
        const int i = fields[column];
        const FieldDef &f = m_def->fields[i];
        const QVariant v = row(column + 3);
        switch (f.type) {
        case FieldType::Date:
            r.set(i, sqlite ? QVariant(QDate::fromString(v.toString(), Qt::ISODate)) : QVariant(v.toDate()));
            break;
        case FieldType::DateTime:
            r.set(i,
                  sqlite ? QVariant(QDateTime::fromString(v.toString(), sqliteDateTimeFormat))
                         : QVariant(v.toDateTime()));
            break;
        case FieldType::Logical:
            r.set(i, v.toBool());
            break;
        case FieldType::Character:
        case FieldType::Numeric:
            r.set(i, v);
            break;
        }
    }
    return r;
}

QList<int> Table::readFields(const Query &query) const
{
    QList<int> read;
    if (query.fields.isEmpty()) {
        for (int i = 0; i < m_def->fields.size(); ++i)
            read << i;
        return read;
    }
    for (const QString &name : query.fields) {
        m_def->field(name); // an unknown field throws
        read << m_def->fieldIndex(name);
    }
    return read;
}

QVariant Table::deletionMark(bool deleted) const
{
    return m_db.engine() == Engine::Sqlite ? QVariant(deleted ? 1 : 0) : QVariant(deleted);
}

QList<const FieldDef *> Table::orderFields(const Query &query) const
{
    // A field that an exact condition holds to one value orders nothing: left out, the key
    // begins with the index columns that follow the ones the conditions fix.
    QList<const FieldDef *> fixed;
    for (const Condition &c : query.where) {
        const FieldDef &f = m_def->field(c.field);
        if (matchOf(c, f) == Match::Exact)
            fixed << &f;
    }
    QList<const FieldDef *> fields;
    for (const QString &name : query.orderBy) {
        const FieldDef *f = &m_def->field(name);
        if (!fixed.contains(f))
            fields << f;
    }
    return fields;
}

QString Table::orderKey(const FieldDef &field) const
{
    const QString column = Database::quoted(field.name);
    // A missing date is stored as NULL: it sorts first, below every date, on both engines, and a
    // key holding one still compares.
    if (field.type == FieldType::Date || field.type == FieldType::DateTime)
        return m_db.engine() == Engine::Sqlite ? QStringLiteral("COALESCE(%1, '')").arg(column)
                                               : QStringLiteral("COALESCE(%1, '-infinity')").arg(column);
    return column;
}

QString Table::keyMark(const FieldDef &field) const
{
    const bool sqlite = m_db.engine() == Engine::Sqlite;
    switch (field.type) {
    case FieldType::Date:
        return sqlite ? QStringLiteral("COALESCE(?, '')") : QStringLiteral("COALESCE(CAST(? AS DATE), '-infinity')");
    case FieldType::DateTime:
        return sqlite ? QStringLiteral("COALESCE(?, '')")
                      : QStringLiteral("COALESCE(CAST(? AS TIMESTAMP(0)), '-infinity')");
    case FieldType::Character:
    case FieldType::Numeric:
    case FieldType::Logical:
        break;
    }
    return QStringLiteral("?");
}

QString Table::whereClause(const Query &query, QVariantList &params) const
{
    QStringList parts;
    if (!query.includeDeleted) {
        parts << Database::quoted(deletedName) + QLatin1String(" = ?");
        params << deletionMark(false);
    }
    if (query.recno) {
        parts << Database::quoted(recnoName) + QLatin1String(" = ?");
        params << *query.recno;
    }
    if (query.rowVersion) {
        parts << Database::quoted(versionName) + QLatin1String(" = ?");
        params << *query.rowVersion;
    }
    for (const Condition &c : query.where) {
        const FieldDef &f = m_def->field(c.field);
        const QString column = Database::quoted(f.name);
        // A text condition is compared as given, right-trimmed: one wider than the field simply
        // matches nothing.
        const QVariant value = f.type == FieldType::Character
            ? toSql({f.name, f.type, int(c.value.toString().size()), 0}, c.value)
            : toSql(f, c.value);
        const Match match = matchOf(c, f);
        if (match == Match::NotEqual) {
            if (value.isNull()) {
                parts << column + QLatin1String(" IS NOT NULL");
                continue;
            }
            // Only dates may be missing (NULL): a missing one differs from every date too.
            const bool nullable = f.type == FieldType::Date || f.type == FieldType::DateTime;
            parts << column
                    + (!nullable                             ? QLatin1String(" <> ?")
                           : m_db.engine() == Engine::Sqlite ? QLatin1String(" IS NOT ?")
                                                             : QLatin1String(" IS DISTINCT FROM ?"));
            params << value;
        } else if (value.isNull()) {
            parts << column + QLatin1String(" IS NULL");
        } else if (match == Match::IgnoreCase) {
            parts << lowerCase(column, m_db.engine()) + QLatin1String(" = ")
                    + lowerCase(QStringLiteral("?"), m_db.engine());
            params << value;
        } else if (match == Match::Prefix) {
            const QString prefix = value.toString();
            if (prefix.isEmpty())
                continue;
            // A range, not a cut of the column: an index on the column serves it.
            parts << column + QLatin1String(" >= ?");
            params << prefix;
            if (const QString bound = prefixBound(prefix); !bound.isEmpty()) {
                parts << column + QLatin1String(" < ?");
                params << bound;
            }
        } else {
            parts << column + QLatin1String(" = ?");
            params << value;
        }
    }
    if (query.beyond) {
        // The whole key, record number last, compared as one row value: an index on the order's
        // fields finds the place at once.
        QStringList keys;
        QStringList marks;
        for (const FieldDef *f : orderFields(query)) {
            keys << orderKey(*f);
            marks << keyMark(*f);
            params << toSql(*f, query.beyond->value(f->name));
        }
        keys << Database::quoted(recnoName);
        marks << QStringLiteral("?");
        params << query.beyond->recno();
        const QString comparison = query.backward ? QStringLiteral(" < ") : QStringLiteral(" > ");
        parts << (keys.size() == 1 ? keys.first() + comparison + marks.first()
                                   : QLatin1Char('(') + keys.join(QLatin1String(", ")) + QLatin1Char(')') + comparison
                          + QLatin1Char('(') + marks.join(QLatin1String(", ")) + QLatin1Char(')'));
    }
    return parts.isEmpty() ? QString() : QLatin1String(" WHERE ") + parts.join(QLatin1String(" AND "));
}

QString Table::selectSql(const Query &query, QVariantList &params) const
{
    QString columns = m_columns;
    if (!query.fields.isEmpty()) {
        QStringList read{Database::quoted(recnoName), Database::quoted(deletedName), Database::quoted(versionName)};
        for (int i : readFields(query))
            read << Database::quoted(m_def->fields[i].name);
        columns = read.join(QLatin1String(", "));
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, Database::quoted(m_def->name));
    sql += whereClause(query, params);
    const QString direction = query.backward ? QStringLiteral(" DESC") : QString();
    QStringList order;
    for (const FieldDef *f : orderFields(query))
        order << orderKey(*f) + direction;
    order << Database::quoted(recnoName) + direction;
    sql += QLatin1String(" ORDER BY ") + order.join(QLatin1String(", "));
    if (query.limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(query.limit);
    return sql;
}

void Table::insert(Record &record)
{
    // A record holds its values fitted to their fields already.
    QVariantList params{deletionMark(record.isDeleted())};
    params.reserve(m_def->fields.size() + 1);
    for (int i = 0; i < m_def->fields.size(); ++i)
        params << storedForm(m_def->fields[i], record.value(i), m_db.engine());
    const Database::Statement statement = m_db.run(m_insertSql, params);
    QSqlQuery &q = statement.query();
    const QVariant recno = m_db.engine() == Engine::Sqlite ? q.lastInsertId() : q.next() ? q.value(0) : QVariant();
    if (!recno.isValid())
        throw StoreError(QStringLiteral("Nie dopisano wiersza do tabeli %1.").arg(m_def->name));
    record.setStored(recno.toLongLong(), record.isDeleted());
}

QVariantList Table::updateParams(const Record &record) const
{
    QVariantList params{deletionMark(record.isDeleted())};
    params.reserve(m_def->fields.size() + 3);
    for (int i = 0; i < m_def->fields.size(); ++i)
        params << storedForm(m_def->fields[i], record.value(i), m_db.engine());
    params << record.recno();
    return params;
}

void Table::update(const Record &record)
{
    if (m_db.run(m_updateSql, updateParams(record)).query().numRowsAffected() != 1)
        throw StoreError(
            QStringLiteral("Nie znaleziono zapisu nr %1 w tabeli %2.").arg(record.recno()).arg(m_def->name),
            StoreError::Kind::NotFound);
}

bool Table::updateUnchanged(Record &record)
{
    QVariantList params = updateParams(record);
    params << record.version();
    if (m_db.run(m_updateUnchangedSql, params).query().numRowsAffected() != 1)
        return false;
    record.setVersion(record.version() + 1);
    return true;
}

int Table::setFields(const Query &query, const QList<std::pair<QString, QVariant>> &values)
{
    QStringList sets{nextVersion};
    QVariantList params;
    for (const auto &[name, value] : values) {
        const FieldDef &f = m_def->field(name);
        sets << Database::quoted(f.name) + QLatin1String(" = ?");
        params << toSql(f, value);
    }
    const QString where = whereClause(query, params);
    return m_db
        .run(QStringLiteral("UPDATE %1 SET %2%3")
                 .arg(Database::quoted(m_def->name), sets.join(QLatin1String(", ")), where),
             params)
        .query()
        .numRowsAffected();
}

QList<Record> Table::select(const Query &query) const
{
    QList<Record> all;
    for (const Record &r : rows(query))
        all.append(r);
    return all;
}

Database::Statement Table::rowStatement(const Query &query) const
{
    QVariantList params;
    const QString sql = selectSql(query, params);
    return m_db.run(sql, params);
}

RowStream Table::rows(const Query &query) const
{
    return RowStream(*this, rowStatement(query), readFields(query));
}

RowStream::RowStream(const Table &table, Database::Statement statement, QList<int> fields)
    : m_table(table)
    , m_statement(std::move(statement))
    , m_fields(std::move(fields))
{ }

RowStream::Iterator RowStream::begin()
{
    advance();
    return Iterator(this);
}

void RowStream::advance()
{
    QSqlQuery &query = m_statement.query();
    if (query.next()) {
        m_row = m_table.record([&query](int column) { return query.value(column); }, m_fields);
        return;
    }
    m_row.reset();
    // A connection lost half-way must not pass for the end of the rows.
    if (query.lastError().isValid())
        m_table.m_db.fail(query);
}

std::optional<Record> Table::first(const Query &query) const
{
    Query one = query;
    one.limit = 1;
    QList<Record> rows = select(one);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

QString Table::countSql(const Query &query, QVariantList &params) const
{
    return QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quoted(m_def->name)) + whereClause(query, params);
}

qint64 Table::count(const Query &query) const
{
    QVariantList params;
    const QString sql = countSql(query, params);
    const Database::Statement statement = m_db.run(sql, params);
    QSqlQuery &q = statement.query();
    return q.next() ? q.value(0).toLongLong() : 0;
}

void Table::lockRows(const Query &query)
{
    if (m_db.engine() == Engine::Sqlite)
        return;
    QVariantList params;
    const QString sql
        = QStringLiteral("SELECT %1 FROM %2").arg(Database::quoted(recnoName), Database::quoted(m_def->name))
        + whereClause(query, params) + QStringLiteral(" ORDER BY %1 FOR UPDATE").arg(Database::quoted(recnoName));
    const Database::Statement statement = m_db.run(sql, params);
    while (statement.query().next()) { }
}

int Table::markDeleted(const Query &query)
{
    QVariantList params{deletionMark(true)};
    const QString where = whereClause(query, params);
    return m_db
        .run(QStringLiteral("UPDATE %1 SET %2, %3 = ?")
                     .arg(Database::quoted(m_def->name), nextVersion, Database::quoted(deletedName))
                 + where,
             params)
        .query()
        .numRowsAffected();
}

QString Table::packSql() const
{
    // The condition of the deletion-mark index: the rows are found by it, not by a read of all.
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(Database::quoted(m_def->name), deletedRows(m_db.engine()));
}

int Table::pack()
{
    return m_db.run(packSql(), {}).query().numRowsAffected();
}

void Table::removeAll()
{
    m_db.run(QStringLiteral("DELETE FROM %1").arg(Database::quoted(m_def->name)), {});
}

} // namespace kalvestra::store
