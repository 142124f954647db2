#pragma once

#include "database.h"
#include "formats/dbf/field.h"
#include "schema.h"

namespace kalvestra::store {

// The dBase layout of a table: its fields in schema order, names as the file carries them.
// Date-times, which dBase III tables cannot hold, become 14-character texts "yyyyMMddHHmmss".
QList<dbf::Field> dbfFields(const TableDef &table);

// Writes every row of a table, in physical order and with its deletion mark, as a dBase III
// file in code page 1250. Throws StoreError; nothing is left at the path on failure.
void exportTable(Database &db, const TableDef &table, const QString &path);

} // namespace kalvestra::store
