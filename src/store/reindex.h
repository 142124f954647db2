#pragma once

#include "database.h"

#include <QStringList>

namespace kalvestra::store {

// The tables the reindexing rebuilds, in the order it rebuilds them: the dictionaries, the
// processed ports and the report tables. The other tables are not touched.
const QStringList &reindexedTables();

struct ReindexReport
{
    QStringList rebuilt; // in order
    QStringList missing; // tables the database does not hold, passed over
};

// Rebuilds every index of those tables from their rows (REINDEX), a table the database does not
// hold passed over; on SQLite the database file's integrity is checked afterwards. Damage throws
// StoreError (Invalid) with a Polish message naming the table ("Tabela bandery jest uszkodzona:
// ..."); it is never ignored. The caller holds every table group for exclusive use.
ReindexReport reindex(Database &db);

} // namespace kalvestra::store
