#pragma once

#include "installation.h"

#include <QByteArray>
#include <QList>

namespace kalvestra::store {

// The rows of one dictionary as CSV text whose header names the table's fields.
struct DictionarySource
{
    QString table;
    QByteArray csv;
};

// Loads CSV rows into a table of the schema; returns how many. Throws StoreError naming the
// line of a value that does not fit.
int loadCsv(Database &db, const QString &table, const QByteArray &csv);

// Makes a new installation under its root: the folders, the database with every table, the
// dictionaries, the first user `admin` ("Administrator") with the initial password, and the
// settings. An initial password that a user could not choose in the password change, and an
// existing installation, are refused (StoreError of kind Invalid), the latter left as it was; on
// any failure nothing of the new installation is left behind.
void createInstallation(const Installation &installation, const ConnectionSettings &connection,
                        const QString &initialPassword, const QList<DictionarySource> &dictionaries);

} // namespace kalvestra::store
