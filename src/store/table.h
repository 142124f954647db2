#pragma once

#include "database.h"
#include "record.h"

#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace kalvestra::store {

// How a condition compares. Prefix is the program's usual comparison of texts: the stored text
// matches when it begins with the given one (an empty text matches every row). IgnoreCase is
// equality of texts regardless of letter case, Polish letters included. Prefix and IgnoreCase
// mean Exact for a field that is no text.
enum class Match { Exact, Prefix, NotEqual, IgnoreCase };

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
    // Read backward: the rows in the reverse of the order, the last one first.
    bool backward = false;
    // Only the rows beyond this one (a row of the same table) in the direction of reading: a
    // window of rows pages through the order by key, however far into the table it is.
    std::optional<Record> beyond;
    // Only the row of this record number.
    std::optional<qint64> recno;
    // Only a row still at this version (as it was read).
    std::optional<qint64> rowVersion;
    // Only these fields read, the others left at their empty values (a list that shows a few
    // columns of many rows); empty: every field.
    QStringList fields;

    Query &eq(const QString &field, const QVariant &value)
    {
        where.append({field, value, Match::Exact});
        return *this;
    }
    Query &ne(const QString &field, const QVariant &value)
    {
        where.append({field, value, Match::NotEqual});
        return *this;
    }
    Query &eqIgnoreCase(const QString &field, const QString &text)
    {
        where.append({field, text, Match::IgnoreCase});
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
    Query &take(int rows)
    {
        limit = rows;
        return *this;
    }
    Query &fromLast()
    {
        backward = true;
        return *this;
    }
    Query &after(const Record &row)
    {
        beyond = row;
        backward = false;
        return *this;
    }
    Query &before(const Record &row)
    {
        beyond = row;
        backward = true;
        return *this;
    }
    Query &record(qint64 number)
    {
        recno = number;
        return *this;
    }
    // The row of a record number as it was read, at the version it had then.
    Query &unchanged(qint64 number, qint64 version)
    {
        recno = number;
        rowVersion = version;
        return *this;
    }
    Query &only(const QStringList &names)
    {
        fields = names;
        return *this;
    }
};

class RowStream;
class CopyIn;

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
    // Rewrites every field of a stored record only while the row is still at the version the
    // record was read at; false, changing nothing, when another write came between. The record
    // takes the row's new version.
    bool updateUnchanged(Record &record);
    // Changes some fields of the rows a query selects; returns the number of rows changed. Every
    // write of a row (this, update, markDeleted) gives it a new version.
    int setFields(const Query &query, const QList<std::pair<QString, QVariant>> &values);

    QList<Record> select(const Query &query = {}) const;
    // The same rows, read one at a time as a loop asks for them.
    RowStream rows(const Query &query = {}) const;
    std::optional<Record> first(const Query &query) const;
    qint64 count(const Query &query = {}) const;

    // Holds the rows a query selects for the caller's write transaction (in record-number order),
    // so that two transactions that change some of the same rows can take them in one order and
    // not deadlock. On SQLite the write transaction holds the whole database already.
    void lockRows(const Query &query);

    // Gives the deletion mark to the rows a query selects; returns how many.
    int markDeleted(const Query &query);
    // Removes every row with the deletion mark; returns how many.
    int pack();
    // Removes every row, marked or not, at once (a table being loaded anew); the record numbers
    // go on from where they were.
    void removeAll();

    // A value of a field of `table` in the form the engine stores it (SQLite: logicals 0/1, ISO
    // dates and date-times as text); throws StoreError when the value does not fit the field.
    static QVariant sqlValue(const TableDef &table, const FieldDef &field, const QVariant &value, Engine engine);

    // The rows a query selects as rows() reads them, but left in the engine's statement: record
    // number, deletion mark and version, then the fields the query reads (readFields()) in the
    // form the engine stores them, for a caller that takes the columns as they are.
    Database::Statement rowStatement(const Query &query) const;
    // The schema positions of the fields a query reads, in the order its statement gives them.
    QList<int> readFields(const Query &query) const;
    // The current row of such a statement as a record, each value fitted to its field; `column`
    // gives the value of a column of the row as Qt's driver hands it over.
    Record record(const std::function<QVariant(int column)> &column, const QList<int> &fields) const;

    // The statements of a query and their parameters, as select() and rows(), and count() run them,
    // and the statement of pack(), which takes none.
    QString selectSql(const Query &query, QVariantList &params) const;
    QString countSql(const Query &query, QVariantList &params) const;
    QString packSql() const;

private:
    friend class RowStream;
    friend class TableAppender;
    class CopyIn;

    QString whereClause(const Query &query, QVariantList &params) const;
    QList<const FieldDef *> orderFields(const Query &query) const;
    QString orderKey(const FieldDef &field) const;
    QString keyMark(const FieldDef &field) const;
    QVariant deletionMark(bool deleted) const;
    QVariant toSql(const FieldDef &field, const QVariant &value) const;
    // The parameters of the rewrite of a stored record: deletion mark, fields, record number.
    QVariantList updateParams(const Record &record) const;

    Database &m_db;
    const TableDef *m_def;
    QString m_columns; // quoted field list in schema order
    QString m_insertSql;
    QString m_updateSql;
    QString m_updateUnchangedSql;
};

// Appends many rows to a table in the caller's transaction, each stored as insert() stores it
// and numbered as insert() numbers it, without handing the records their numbers. On the server
// the rows go in one COPY (one round trip for all of them, not one for each); no other statement
// may run on the connection until finish(). A table with a date-time field is written row by
// row: the driver hands a date-time to the server as a time with a zone, which the server turns
// into its own session's time, and the row's stored time must be the one insert() stores.
class TableAppender
{
public:
    explicit TableAppender(Table &table);
    ~TableAppender();

    TableAppender(const TableAppender &) = delete;
    TableAppender &operator=(const TableAppender &) = delete;

    void append(const Record &record);
    void finish();

private:
    Table &m_table;
    std::unique_ptr<CopyIn> m_copy;
};

// The rows of a query, read from the engine one at a time as the loop over them goes on, so that
// a whole table passes through in little memory. One pass only, and no other statement may run on
// the connection until the loop ends (PostgreSQL is still handing over the rows).
class RowStream
{
public:
    class Iterator
    {
    public:
        const Record &operator*() const { return *m_stream->m_row; }
        Iterator &operator++()
        {
            m_stream->advance();
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return !m_stream->m_row; }

    private:
        friend class RowStream;
        class CopyIn;
        explicit Iterator(RowStream *stream)
            : m_stream(stream)
        { }
        RowStream *m_stream;
    };

    // Reads the first row.
    Iterator begin();
    std::default_sentinel_t end() const { return {}; }

private:
    friend class Table;
    RowStream(const Table &table, Database::Statement statement, QList<int> fields);
    void advance();

    Table m_table; // a copy: the stream may outlive the Table it came from
    Database::Statement m_statement;
    QList<int> m_fields;
    std::optional<Record> m_row;
};

} // namespace kalvestra::store
