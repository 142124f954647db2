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
// ends the program all the same, since the live data are untouched. A symbolic link under the
// copy's name (or its building or previous name) is refused before anything is written or
// removed, and a link in the data folder is left out as an unreadable file.
BackupReport backupAtExit(const Installation &installation, Database &db);

// The folder of the backup at exit.
QString backupFolder(const Installation &installation);

// Takes the rights of others from the backup folder and its files where the user owns them:
// a copy made before the program made its copies private.
void tightenBackup(const Installation &installation);

// The pieces of the backup that the year-end archive shares.

// A consistent copy of the whole database as a new SQLite file: on SQLite the engine's copy of
// one moment, taken while other workstations may go on using the database; on PostgreSQL every
// table of one moment, written into a file of the same schema with record numbers and deletion
// marks. The file is created private (0660 less the umask) and must not exist yet. Throws
// StoreError.
void copyDatabase(Database &db, const QString &path);

// Copies every regular file of the data folder (in name order, letter case ignored) into the
// folder `target`, except the database's own files and the lock files; a file that cannot be
// read (a link among them) is left out. The names go to `copied` and `skipped`. Throws
// StoreError when a copy cannot be written.
void copyDataFiles(const Installation &installation, const QString &target, QStringList &copied, QStringList &skipped);

// A folder replaced as a whole: the new content is built in `<folder>.new` beside it and takes
// the folder's place only when complete; until then the folder is as it was. A run stopped
// between the two renames of place() leaves the complete copy as `<folder>.old`, which the next
// construction puts back. The building folder is removed unless placed. The folders carry the
// program's marker file: only a folder with it is removed, and never when it is or holds a
// symbolic link.
class StagedFolder
{
public:
    // Makes the parent folder when missing and leaves an empty building folder. Throws StoreError.
    explicit StagedFolder(const QString &folder);
    ~StagedFolder();

    StagedFolder(const StagedFolder &) = delete;
    StagedFolder &operator=(const StagedFolder &) = delete;

    QString building() const { return m_building; }
    // Puts the built folder in place of the old one. Throws StoreError.
    void place();

private:
    QString m_folder;
    QString m_building;
    QString m_previous;
    bool m_placed = false;
};

} // namespace kalvestra::store
