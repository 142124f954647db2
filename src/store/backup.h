#pragma once

#include "database.h"
#include "installation.h"

#include <QString>
#include <QStringList>

namespace kalvestra::store {

// What one backup at exit did.
struct BackupReport
{
    QString folder; // the finished backup folder
    QStringList copied; // file names, the database first, then the data folder's files by name
    QStringList skipped; // files of the data folder held by another program, left out
};

// Copies the data folder into `Archiwizacja/kopia_bazy`, replacing the copy of the previous exit.
//
// The database goes into the copy as a SQLite file named like the installation's SQLite file:
// on SQLite a consistent copy of the live database, taken while other workstations may go on
// using it; on PostgreSQL a snapshot of every table of one moment. Every other file of the data
// folder is copied as it is, except the lock files of the lock service, which are never opened,
// and a file that cannot be read (held by another program), which is left out without a message.
//
// The new copy is built beside the old one and takes its place only when complete. On failure
// it throws StoreError and the previous copy stays as it was; the exit shows the message and
// ends the program all the same, since the live data are untouched.
BackupReport backupAtExit(const Installation &installation, Database &db);

// The folder of the backup at exit.
QString backupFolder(const Installation &installation);

} // namespace kalvestra::store
