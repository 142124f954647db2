#include "table.h"

#include "storeerror.h"

#include <QSqlError>

namespace kalvestra::store {
namespace {

const QString recnoName = QString::fromLatin1(schema::recnoColumn);
const QString deletedName = QString::fromLatin1(schema::deletedColumn);
const QString sqliteDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

} // namespace

Table::Table(Database &db, const TableDef &def)
    : m_db(db)
    , m_def(&def)
{
    QStringList columns{Database::quoted(recnoName), Database::quoted(deletedName)};
    for (const FieldDef &f : def.fields)
        columns << Database::quoted(f.name);
    m_columns = columns.join(QLatin1String(", "));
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
    const QVariant v = Record::normalized(table, field, value);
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

Record Table::fromRow(const QSqlQuery &row) const
{
    Record r(*m_def);
    r.setStored(row.value(0).toLongLong(), row.value(1).toBool());
    const bool sqlite = m_db.engine() == Engine::Sqlite;
    for (int i = 0; i < m_def->fields.size(); ++i) {
        const FieldDef &f = m_def->fields[i];
        const QVariant v = row.value(i + 2);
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

QString Table::whereClause(const Query &query, QVariantList &params) const
{
    QStringList parts;
    if (!query.includeDeleted) {
        parts << Database::quoted(deletedName) + QLatin1String(" = ?");
        params << (m_db.engine() == Engine::Sqlite ? QVariant(0) : QVariant(false));
    }
    for (const Condition &c : query.where) {
        const FieldDef &f = m_def->field(c.field);
        const QString column = Database::quoted(f.name);
        // A text condition is compared as given, right-trimmed: one wider than the field simply
        // matches nothing.
        const QVariant value = f.type == FieldType::Character
            ? toSql({f.name, f.type, int(c.value.toString().size()), 0}, c.value)
            : toSql(f, c.value);
        if (value.isNull()) {
            parts << column + QLatin1String(" IS NULL");
        } else if (c.match == Match::Prefix && f.type == FieldType::Character) {
            const qsizetype length = value.toString().size();
            if (length == 0)
                continue;
            // The length is our own number, not outside input: it may stand in the statement.
            parts << QStringLiteral("substr(%1, 1, %2) = ?").arg(column).arg(length);
            params << value;
        } else {
            parts << column + QLatin1String(" = ?");
            params << value;
        }
    }
    return parts.isEmpty() ? QString() : QLatin1String(" WHERE ") + parts.join(QLatin1String(" AND "));
}

QString Table::selectSql(const Query &query, QVariantList &params) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_columns, Database::quoted(m_def->name));
    sql += whereClause(query, params);
    QStringList order;
    for (const QString &name : query.orderBy)
        order << Database::quoted(m_def->field(name).name);
    order << Database::quoted(recnoName);
    sql += QLatin1String(" ORDER BY ") + order.join(QLatin1String(", "));
    if (query.limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(query.limit);
    return sql;
}

void Table::insert(Record &record)
{
    QStringList columns{Database::quoted(deletedName)};
    QStringList marks{QStringLiteral("?")};
    QVariantList params{m_db.engine() == Engine::Sqlite ? QVariant(record.isDeleted() ? 1 : 0)
                                                        : QVariant(record.isDeleted())};
    for (int i = 0; i < m_def->fields.size(); ++i) {
        columns << Database::quoted(m_def->fields[i].name);
        marks << QStringLiteral("?");
        params << toSql(m_def->fields[i], record.value(i));
    }
    QSqlQuery q = m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                .arg(Database::quoted(m_def->name), columns.join(QLatin1String(", ")),
                                     marks.join(QLatin1String(", ")), Database::quoted(recnoName)),
                            params);
    if (!q.next())
        throw StoreError(QStringLiteral("Nie dopisano wiersza do tabeli %1.").arg(m_def->name));
    record.setStored(q.value(0).toLongLong(), record.isDeleted());
}

void Table::update(const Record &record)
{
    QStringList sets{Database::quoted(deletedName) + QLatin1String(" = ?")};
    QVariantList params{m_db.engine() == Engine::Sqlite ? QVariant(record.isDeleted() ? 1 : 0)
                                                        : QVariant(record.isDeleted())};
    for (int i = 0; i < m_def->fields.size(); ++i) {
        sets << Database::quoted(m_def->fields[i].name) + QLatin1String(" = ?");
        params << toSql(m_def->fields[i], record.value(i));
    }
    params << record.recno();
    QSqlQuery q = m_db.exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(Database::quoted(m_def->name), sets.join(QLatin1String(", ")), Database::quoted(recnoName)),
        params);
    if (q.numRowsAffected() != 1)
        throw StoreError(
            QStringLiteral("Nie znaleziono zapisu nr %1 w tabeli %2.").arg(record.recno()).arg(m_def->name),
            StoreError::Kind::NotFound);
}

int Table::setFields(const Query &query, const QList<std::pair<QString, QVariant>> &values)
{
    QStringList sets;
    QVariantList params;
    for (const auto &[name, value] : values) {
        const FieldDef &f = m_def->field(name);
        sets << Database::quoted(f.name) + QLatin1String(" = ?");
        params << toSql(f, value);
    }
    const QString where = whereClause(query, params);
    return m_db
        .exec(QStringLiteral("UPDATE %1 SET %2%3")
                  .arg(Database::quoted(m_def->name), sets.join(QLatin1String(", ")), where),
              params)
        .numRowsAffected();
}

QList<Record> Table::select(const Query &query) const
{
    QList<Record> all;
    for (const Record &r : rows(query))
        all.append(r);
    return all;
}

RowStream Table::rows(const Query &query) const
{
    QVariantList params;
    const QString sql = selectSql(query, params);
    return RowStream(*this, m_db.exec(sql, params));
}

RowStream::RowStream(const Table &table, QSqlQuery query)
    : m_table(table)
    , m_query(std::move(query))
{ }

RowStream::Iterator RowStream::begin()
{
    advance();
    return Iterator(this);
}

void RowStream::advance()
{
    if (m_query.next()) {
        m_row = m_table.fromRow(m_query);
        return;
    }
    m_row.reset();
    // A connection lost half-way must not pass for the end of the rows.
    if (const QSqlError error = m_query.lastError(); error.isValid())
        throw StoreError(QStringLiteral("Błąd bazy danych: %1").arg(error.text()));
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

qint64 Table::count(const Query &query) const
{
    QVariantList params;
    const QString sql
        = QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quoted(m_def->name)) + whereClause(query, params);
    QSqlQuery q = m_db.exec(sql, params);
    return q.next() ? q.value(0).toLongLong() : 0;
}

int Table::markDeleted(const Query &query)
{
    QVariantList params{m_db.engine() == Engine::Sqlite ? QVariant(1) : QVariant(true)};
    const QString where = whereClause(query, params);
    return m_db
        .exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Database::quoted(m_def->name), Database::quoted(deletedName))
                  + where,
              params)
        .numRowsAffected();
}

int Table::pack()
{
    const QVariantList params{m_db.engine() == Engine::Sqlite ? QVariant(1) : QVariant(true)};
    return m_db
        .exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                  .arg(Database::quoted(m_def->name), Database::quoted(deletedName)),
              params)
        .numRowsAffected();
}

} // namespace kalvestra::store
