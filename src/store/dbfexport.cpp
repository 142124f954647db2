#include "dbfexport.h"

#include "core/sharedfiles.h"
#include "formats/dbf/error.h"
#include "formats/dbf/writer.h"
#include "storeerror.h"
#include "table.h"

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
        writeRows(writer, table, Table(db, table).rows(query));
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
