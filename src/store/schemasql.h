#pragma once

#include "database.h"
#include "schema.h"

#include <QStringList>

namespace kalvestra::store {

// The statements that create a table and its index tags on an engine.
QStringList createStatements(const TableDef &table, Engine engine);

// Creates every table of the schema; the caller holds the transaction.
void createAllTables(Database &db);

// Whether the database already holds a table of that name.
bool tableExists(Database &db, const QString &name);

} // namespace kalvestra::store
