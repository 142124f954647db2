#pragma once

#include "database.h"
#include "record.h"

#include <QStringList>

namespace kalvestra::store {

struct DbfImportOptions
{
    // Also the report tables, the ship register and the installation tables.
    bool reports = false;
    // Given to every imported user instead of the file's password (needed with `reports`).
    QString initialPasswordHash;
};

// What an import did to one table.
struct DbfTableImport
{
    QString table;
    QString file = {}; // the file's name as found in the folder; empty when there was none (table unchanged)
    int rows = 0; // rows loaded
    int deletedRows = 0; // rows of the file with the deletion mark, not loaded
    QStringList passedOver = {}; // fields of the file that the table does not have
    QStringList notInFile = {}; // fields of the table that the file does not have: left empty
    bool initialPasswords = false; // every user loaded was given the initial password
};

// The tables an import loads, in the order it loads them: the dictionaries always, with
// `reports` also the report tables, the ship register and the installation tables.
QStringList dbfImportTables(bool reports);

// Replaces the rows of those tables with the live rows of the table files `<table>.dbf` of a
// folder (names in any case; dBase III and xBase 0x30 / 0x31 with memo files, texts converted
// from the file's code page). File fields are matched to the table's fields by their dBase names.
// Every file is required but that of the ship register, whose table stays as it was without one.
//
// One transaction: a missing or damaged file, a field of the wrong type, a value that does not
// fit its field or code page 1250, or a row that repeats a unique key throws StoreError (Invalid)
// naming the file, the record and the field, and nothing is changed.
QList<DbfTableImport> importDbfFolder(Database &db, const QString &folder, const DbfImportOptions &options);

// The live rows of one table file, its fields matched to the table's by their dBase names (a
// field the file lacks stays empty). A damaged file, a field of the wrong type or a value that
// does not fit throws StoreError (Invalid) naming the file, the record and the field.
QList<Record> readTableFile(const TableDef &table, const QString &path);

} // namespace kalvestra::store
