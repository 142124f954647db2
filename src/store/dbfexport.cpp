#include "dbfexport.h"

#include "core/sharedfiles.h"
#include "formats/dbf/error.h"
#include "formats/dbf/writer.h"
#include "storeerror.h"
#include "table.h"

#include <QSqlError>
#include <QStringDecoder>
#include <optional>

namespace kalvestra::store {
QList<dbf::Field> dbfFields(const TableDef &table)
{
    QList<dbf::Field> fields;
    for (const FieldDef &f : table.fields) {
        switch (f.type) {
        case FieldType::DateTime:
            // The definition's own width is not used: yyyyMMddHHmmss gives 4+2+2+2+2+2 = 14
            // characters, so this number must follow dbfDateTimeFormat.
            fields.append({f.dbfName, dbf::FieldType::Character, 14, 0});
            break;
        case FieldType::Character:
        case FieldType::Numeric:
        case FieldType::Logical:
        case FieldType::Date:
            // The type is carried over by its character code, so these four enumerators need equal
            // codes in both enums.
            fields.append({f.dbfName, dbf::FieldType(char(f.type)), f.width, f.decimals});
            break;
        }
    }
    return fields;
}

namespace {

// A row's values as a dBase III file holds them.
void dbfValues(const TableDef &table, const Record &r, QVariantList &values)
{
    // The caller reuses one list for all rows, so it has to start empty here.
    values.clear();
    for (int i = 0; i < table.fields.size(); ++i) {
        const QVariant v = r.value(i);
        switch (table.fields[i].type) {
        case FieldType::DateTime:
            // 5 March 2024, 07:08:09 becomes "20240305070809"; an invalid date-time becomes a null
            // value, which still holds the field's place.
            values.append(v.toDateTime().isValid()
                              ? QVariant(v.toDateTime().toString(QString::fromLatin1(dbfDateTimeFormat)))
                              : QVariant());
            break;
        case FieldType::Date:
            values.append(v.toDate().isValid() ? v : QVariant());
            break;
        case FieldType::Character:
        case FieldType::Numeric:
        case FieldType::Logical:
            values.append(v);
            break;
        }
    }
}

// Every row of a range of records written and the file finished.
template <typename Rows> void writeRows(dbf::Writer &writer, const TableDef &table, Rows &&rows)
{
    QVariantList values;
    for (const Record &r : rows) {
        dbfValues(table, r, values);
        writer.append(values, r.isDeleted());
    }
    // Reached only after the last row: an exception in the loop leaves the file unfinished.
    writer.finish();
}

// The columns of a row of Qt's driver, as it hands over the server's rows.
class DriverColumns
{
public:
    explicit DriverColumns(const QSqlQuery &row)
        : m_row(row)
    { }

    QVariant value(int column) const { return m_row.value(column); }
    bool flag(int column) const { return m_row.value(column).toBool(); }
    std::optional<qint64> integer(int column) const
    {
        const QVariant v = m_row.value(column);
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong();
        return std::nullopt;
    }
    // Valid until the next column is read.
    std::optional<QStringView> text(int column)
    {
        m_text = m_row.value(column);
        if (m_text.typeId() != QMetaType::QString)
            return std::nullopt;
        return *static_cast<const QString *>(m_text.constData());
    }
    QDate date(int column) const { return m_row.value(column).toDate(); }
    QDateTime dateTime(int column) const { return m_row.value(column).toDateTime(); }

private:
    const QSqlQuery &m_row;
    QVariant m_text;
};

// The columns of a row of SQLite's own interface: texts decoded from the bytes SQLite holds into
// one buffer, dates read from their ISO text, with no QVariant on the way.
class SqliteColumns
{
public:
    explicit SqliteColumns(const SqliteRows &row)
        : m_row(row)
    { }

    QVariant value(int column) const { return m_row.value(column); }
    bool flag(int column) const
    {
        return m_row.type(column) == SqliteRows::Type::Integer ? m_row.integer(column) != 0
                                                               : m_row.value(column).toBool();
    }
    std::optional<qint64> integer(int column) const
    {
        if (m_row.type(column) == SqliteRows::Type::Integer)
            return m_row.integer(column);
        return std::nullopt;
    }
    // Valid until the next column is read.
    std::optional<QStringView> text(int column)
    {
        switch (m_row.type(column)) {
        case SqliteRows::Type::Text: {
            const QByteArrayView bytes = m_row.text(column);
            if (const qsizetype room = m_utf8.requiredSpace(bytes.size()); m_chars.size() < room)
                m_chars.resize(room);
            m_utf8.resetState();
            QChar *const end = m_utf8.appendToBuffer(m_chars.data(), bytes);
            return QStringView(m_chars.data(), end - m_chars.data());
        }
        case SqliteRows::Type::Null:
            return QStringView();
        case SqliteRows::Type::Integer:
        case SqliteRows::Type::Real:
        case SqliteRows::Type::Blob:
            break;
        }
        return std::nullopt;
    }
    QDate date(int column) const
    {
        // "yyyy-MM-dd", as the store writes a date; anything else as Qt reads it.
        if (m_row.type(column) == SqliteRows::Type::Text) {
            const QByteArrayView t = m_row.text(column);
            const auto digits = [&t](qsizetype from, qsizetype count) {
                int n = 0;
                for (qsizetype i = from; i < from + count; ++i) {
                    if (t[i] < '0' || t[i] > '9')
                        return -1;
                    n = n * 10 + (t[i] - '0');
                }
                return n;
            };
            if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
                const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
                if (year >= 0 && month >= 0 && day >= 0)
                    return QDate(year, month, day);
            }
        }
        return QDate::fromString(m_row.value(column).toString(), Qt::ISODate);
    }
    QDateTime dateTime(int column) const
    {
        return QDateTime::fromString(m_row.value(column).toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }

private:
    const SqliteRows &m_row;
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    QList<QChar> m_chars;
};

// The rows of a statement of the table written straight from its columns, in the types the
// engine hands them over: the store fitted every value to its field when it wrote it. Only a
// row the writer refuses, a number that does not fit its field, or a column not in its usual
// type, goes the way of a record (every value fitted again, then written), so that such a row is
// refused, or written, as it always was.
class StatementRows
{
public:
    StatementRows(const Table &table, const Query &query, dbf::Writer &writer)
        : m_table(table)
        , m_def(table.def())
        , m_writer(writer)
        , m_read(table.readFields(query))
    {
        m_columns.fill(-1, m_def.fields.size());
        for (int column = 0; column < m_read.size(); ++column)
            m_columns[m_read[column]] = column + 3; // after record number, mark and version
    }

    template <typename Columns> void write(Columns &row)
    {
        try {
            m_writer.beginRecord(row.flag(1));
            for (int i = 0; i < m_def.fields.size(); ++i)
                put(m_def.fields[i], m_columns[i], row);
            m_writer.endRecord();
        } catch (const Unusual &) {
            writeRecord(row);
        } catch (const dbf::Error &) {
            writeRecord(row);
        } catch (const StoreError &) {
            writeRecord(row);
        }
    }

private:
    // A column in a type the engine does not usually hand over for its field.
    struct Unusual
    {
    };

    template <typename Columns> void put(const FieldDef &f, int column, Columns &row)
    {
        if (column < 0) {
            putEmpty(f);
            return;
        }
        switch (f.type) {
        case FieldType::Character: {
            const std::optional<QStringView> text = row.text(column);
            if (!text)
                throw Unusual();
            m_writer.putText(*text);
            return;
        }
        case FieldType::Numeric:
            // A number with decimals is rounded to them as a record rounds it.
            if (f.decimals > 0) {
                m_writer.putNumber(
                    Record::normalized(m_def, f, row.value(column), row.value(0).toLongLong()).toDouble());
            } else if (const std::optional<qint64> n = row.integer(column)) {
                m_writer.putInteger(*n);
            } else {
                throw Unusual();
            }
            return;
        case FieldType::Logical:
            m_writer.putLogical(row.flag(column));
            return;
        case FieldType::Date:
            m_writer.putDate(row.date(column));
            return;
        case FieldType::DateTime:
            if (const QDateTime time = row.dateTime(column); time.isValid())
                m_writer.putText(time.toString(m_dbfDateTimeFormat));
            else
                m_writer.putEmpty();
            return;
        }
    }

    // The empty value a record holds for a field the query did not read.
    void putEmpty(const FieldDef &f)
    {
        switch (f.type) {
        case FieldType::Character:
        case FieldType::Date:
        case FieldType::DateTime:
            m_writer.putEmpty();
            return;
        case FieldType::Numeric:
            if (f.decimals > 0)
                m_writer.putNumber(0);
            else
                m_writer.putInteger(0);
            return;
        case FieldType::Logical:
            m_writer.putLogical(false);
            return;
        }
    }

    template <typename Columns> void writeRecord(const Columns &row)
    {
        const Record r = m_table.record([&row](int column) { return row.value(column); }, m_read);
        dbfValues(m_def, r, m_values);
        m_writer.append(m_values, r.isDeleted());
    }

    const Table &m_table;
    const TableDef &m_def;
    dbf::Writer &m_writer;
    QList<int> m_read;
    QList<int> m_columns; // per field of the table: its column in the statement, -1 when not read
    QVariantList m_values;
    const QString m_dbfDateTimeFormat = QString::fromLatin1(dbfDateTimeFormat);
};

// A dBase file written by `write` to a device, under a name of its own beside the path and
// renamed into place when complete, never through a link.
template <typename Write> void writeDbfFile(const QString &path, Write &&write)
{
    try {
        sharedfiles::NewFile file(path);
        write(&file.device());
        file.commit();
    } catch (const dbf::Error &e) {
        throw StoreError(e.message());
    } catch (const sharedfiles::SharedFileError &e) {
        throw StoreError(e.message());
    }
}

} // namespace

void exportTable(Database &db, const TableDef &table, const QString &path)
{
    writeDbfFile(path, [&](QIODevice *device) { exportRows(db, table, Query().withDeleted(), device); });
}

void exportRows(Database &db, const TableDef &table, const Query &query, QIODevice *device)
{
    try {
        dbf::Writer writer(device, dbfFields(table));
        const Table source(db, table);
        StatementRows rows(source, query, writer);
        if (db.engine() == Engine::Sqlite) {
            QVariantList params;
            SqliteRows statement(db, source.selectSql(query, params), params);
            SqliteColumns columns(statement);
            while (statement.next())
                rows.write(columns);
        } else {
            const Database::Statement statement = source.rowStatement(query);
            QSqlQuery &q = statement.query();
            DriverColumns columns(q);
            while (q.next())
                rows.write(columns);
            // A connection lost half-way must not pass for the end of the rows.
            if (q.lastError().isValid())
                db.fail(q);
        }
        writer.finish();
    } catch (const dbf::Error &e) {
        throw StoreError(e.message());
    }
}

void exportRecords(const TableDef &table, const QList<Record> &records, const QString &path)
{
    writeDbfFile(path, [&](QIODevice *device) {
        dbf::Writer writer(device, dbfFields(table));
        writeRows(writer, table, records);
    });
}

} // namespace kalvestra::store
