#pragma once

#include "database.h"
#include "schema.h"

#include <QSet>
#include <QStringList>

namespace kalvestra::store {

// The statements that create a table (the first), its index tags and the index of its rows with
// the deletion mark (`<table>_delmark`) on an engine.
QStringList createStatements(const TableDef &table, Engine engine);

// The condition of the rows with the deletion mark, as the index of those rows is declared with.
QString deletedRows(Engine engine);

// Creates every table of the schema; the caller holds the transaction.
void createAllTables(Database &db);

// Creates the index tags and deletion-mark indexes of the schema that an existing database lacks
// (one made by an earlier version of the program); returns how many were made.
int addMissingIndexes(Database &db);

// Creates a table of the schema with its index tags where the database (made by an earlier
// version of the program) lacks it; true when it was made.
bool addMissingTable(Database &db, const TableDef &table);

// What the program needs of a database made by an earlier version, at every opening: the
// program's own tables (the dispatches' journal), the index tags of the schema and the indexes of
// the rows with the deletion mark.
void upgradeSchema(Database &db);

// Whether the database already holds an index of that name.
bool indexExists(Database &db, const QString &name);

// Whether the database already holds a table of that name.
bool tableExists(Database &db, const QString &name);
// The names of the database's tables, read at once.
QSet<QString> tableNames(Database &db);

} // namespace kalvestra::store
