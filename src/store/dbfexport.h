#pragma once

#include "database.h"
#include "formats/dbf/field.h"
#include "record.h"
#include "schema.h"
#include "table.h"

class QIODevice;

namespace kalvestra::store {

// The dBase layout of a table: its fields in schema order under their dBase names.
// Date-times, which dBase III tables cannot hold, become 14-character texts in this form.
inline constexpr auto dbfDateTimeFormat = "yyyyMMddHHmmss";
QList<dbf::Field> dbfFields(const TableDef &table);

// Writes every row of a table, in physical order and with its deletion mark, as a dBase III
// file in code page 1250, row by row as the database hands them over (memory does not grow with
// the table). The file is written under a temporary name beside the path and renamed into place
// when complete. Throws StoreError; on failure the path is left as it was.
void exportTable(Database &db, const TableDef &table, const QString &path);

// Writes the rows a query selects (in its order; marked rows, with their mark, only when it asks
// for them) as such a file, the same way, to an open random-access device from its current
// position. Throws StoreError; the device then holds a part of the file.
void exportRows(Database &db, const TableDef &table, const Query &query, QIODevice *device);

// Writes records of a table definition (a work table's) as such a file, the same way.
void exportRecords(const TableDef &table, const QList<Record> &records, const QString &path);

} // namespace kalvestra::store
