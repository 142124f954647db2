#pragma once

#include "database.h"

#include <QStringList>
#include <functional>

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
// `progress` hears (done, total) after each table rebuilt and, on SQLite, after the check of the
// file, its last step: total counts the tables the database holds, plus the check.
ReindexReport reindex(Database &db, const std::function<void(int done, int total)> &progress = {});

} // namespace kalvestra::store
