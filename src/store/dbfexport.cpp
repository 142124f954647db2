#include "dbfexport.h"

#include "core/sharedfiles.h"
#include "formats/dbf/error.h"
#include "formats/dbf/writer.h"
#include "storeerror.h"
#include "table.h"

#include <QSqlError>

namespace kalvestra::store {
QList<dbf::Field> dbfFields(const TableDef &table)
{
    QList<dbf::Field> fields;
    for (const FieldDef &f : table.fields) {
        switch (f.type) {
        case FieldType::DateTime:
            fields.append({f.dbfName, dbf::FieldType::Character, 14, 0});
            break;
        case FieldType::Character:
        case FieldType::Numeric:
        case FieldType::Logical:
        case FieldType::Date:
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
    values.clear();
    for (int i = 0; i < table.fields.size(); ++i) {
        const QVariant v = r.value(i);
        switch (table.fields[i].type) {
        case FieldType::DateTime:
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
    writer.finish();
}

// The rows of a statement of the table written straight from its columns, in the types the
// engine hands them over: the store fitted every value to its field when it wrote it. Only a
// row the writer refuses, a number that does not fit its field, or a column not in its usual
// type, goes the way of a record (every value fitted again, then written), so that such a row is
// refused, or written, as it always was.
class StatementRows
{
public:
    StatementRows(const Table &table, const Query &query, Engine engine, dbf::Writer &writer)
        : m_table(table)
        , m_def(table.def())
        , m_engine(engine)
        , m_writer(writer)
        , m_read(table.readFields(query))
    {
        m_columns.fill(-1, m_def.fields.size());
        for (int column = 0; column < m_read.size(); ++column)
            m_columns[m_read[column]] = column + 3; // after record number, mark and version
    }

    void write(const QSqlQuery &row)
    {
        try {
            m_writer.beginRecord(row.value(1).toBool());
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

    void put(const FieldDef &f, int column, const QSqlQuery &row)
    {
        if (column < 0) {
            putEmpty(f);
            return;
        }
        const bool sqlite = m_engine == Engine::Sqlite;
        const QVariant v = row.value(column);
        switch (f.type) {
        case FieldType::Character:
            if (v.typeId() != QMetaType::QString)
                throw Unusual();
            m_writer.putText(*static_cast<const QString *>(v.constData()));
            return;
        case FieldType::Numeric:
            // A number with decimals is rounded to them as a record rounds it.
            if (f.decimals > 0)
                m_writer.putNumber(Record::normalized(m_def, f, v, row.value(0).toLongLong()).toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                m_writer.putInteger(v.toLongLong());
            else
                throw Unusual();
            return;
        case FieldType::Logical:
            m_writer.putLogical(v.toBool());
            return;
        case FieldType::Date:
            m_writer.putDate(sqlite ? QDate::fromString(v.toString(), Qt::ISODate) : v.toDate());
            return;
        case FieldType::DateTime: {
            const QDateTime time = sqlite ? QDateTime::fromString(v.toString(), sqliteDateTimeFormat) : v.toDateTime();
            if (time.isValid())
                m_writer.putText(time.toString(dbfDateTimeFormatText));
            else
                m_writer.putEmpty();
            return;
        }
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

    void writeRecord(const QSqlQuery &row)
    {
        const Record r = m_table.record(row, m_read);
        dbfValues(m_def, r, m_values);
        m_writer.append(m_values, r.isDeleted());
    }

    const Table &m_table;
    const TableDef &m_def;
    Engine m_engine;
    dbf::Writer &m_writer;
    QList<int> m_read;
    QList<int> m_columns; // per field of the table: its column in the statement, -1 when not read
    QVariantList m_values;
    const QString sqliteDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    const QString dbfDateTimeFormatText = QString::fromLatin1(dbfDateTimeFormat);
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
        StatementRows rows(source, query, db.engine(), writer);
        const Database::Statement statement = source.rowStatement(query);
        QSqlQuery &q = statement.query();
        while (q.next())
            rows.write(q);
        // A connection lost half-way must not pass for the end of the rows.
        if (q.lastError().isValid())
            db.fail(q);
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
