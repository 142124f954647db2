#pragma once

#include "database.h"
#include "record.h"

#include <optional>

namespace kalvestra::store {

// How a text condition compares. Prefix is the program's usual comparison: the stored text
// matches when it begins with the given one (an empty text matches every row).
enum class Match { Exact, Prefix };

struct Condition
{
    QString field;
    QVariant value;
    Match match = Match::Exact;
};

struct Query
{
    QList<Condition> where;
    QStringList orderBy; // fields; rows of equal keys keep their physical order
    bool includeDeleted = false;
    int limit = -1;

    Query &eq(const QString &field, const QVariant &value)
    {
        where.append({field, value, Match::Exact});
        return *this;
    }
    Query &startsWith(const QString &field, const QString &value)
    {
        where.append({field, value, Match::Prefix});
        return *this;
    }
    Query &order(const QStringList &fields)
    {
        orderBy = fields;
        return *this;
    }
    Query &withDeleted()
    {
        includeDeleted = true;
        return *this;
    }
};

// Row access to one table of the schema. Rows carrying the deletion mark are hidden unless a
// query asks for them; `pack` removes them for good.
class Table
{
public:
    Table(Database &db, const TableDef &def);
    Table(Database &db, QStringView name);

    const TableDef &def() const { return *m_def; }

    // Appends the record and gives it its record number.
    void insert(Record &record);
    // Rewrites every field of a stored record (found by its record number).
    void update(const Record &record);
    // Changes some fields of the rows a query selects; returns the number of rows changed.
    int setFields(const Query &query, const QList<std::pair<QString, QVariant>> &values);

    QList<Record> select(const Query &query = {}) const;
    std::optional<Record> first(const Query &query) const;
    qint64 count(const Query &query = {}) const;

    // Gives the deletion mark to the rows a query selects; returns how many.
    int markDeleted(const Query &query);
    // Removes every row with the deletion mark; returns how many.
    int pack();

    // A field's value in the form the engine stores it (SQLite: logicals 0/1, ISO dates and
    // date-times as text); throws StoreError when the value does not fit the field.
    static QVariant sqlValue(const FieldDef &field, const QVariant &value, Engine engine);

private:
    QString whereClause(const Query &query, QVariantList &params) const;
    QString selectSql(const Query &query, QVariantList &params) const;
    QVariant toSql(const FieldDef &field, const QVariant &value) const;
    Record fromRow(const QSqlQuery &row) const;

    Database &m_db;
    const TableDef *m_def;
    QString m_columns; // quoted field list in schema order
};

} // namespace kalvestra::store
