#pragma once

#include "database.h"

#include <QString>
#include <memory>

namespace kalvestra::store {

// The folders and settings of one installation. The program runs with the program folder
// `PROG` as its current folder; the root is its parent and holds the data folder `BAZY`, the
// package folder `Wyslij` and the backup folder `Archiwizacja`. The installation's settings
// (which database, the initial password's hash) lie in the data folder, beside the data, so
// that every workstation sharing the folder uses the same database.
class Installation
{
public:
    explicit Installation(const QString &root);
    static Installation fromProgramFolder(const QString &programFolder);

    QString root() const { return m_root; }
    QString programFolder() const;
    QString dataFolder() const;
    QString sendFolder() const;
    QString archiveFolder() const;
    QString settingsFile() const;
    QString sqliteFile() const;

    // Whether a path is the data folder or lies inside it, symbolic links and ".." resolved, also
    // where the path's last parts do not exist yet.
    bool isInDataFolder(const QString &path) const;

    bool hasSettings() const;
    // Throws StoreError when the settings are missing or unreadable.
    ConnectionSettings connection() const;
    QString initialPasswordHash() const;
    // A new settings file is created private (0660 less the umask). Throws StoreError.
    void writeSettings(const ConnectionSettings &connection, const QString &initialPasswordHash) const;

    // Takes the rights of others from the database file, the settings and the backup at exit
    // where the user owns them (files of an installation made before they were private), then
    // opens the database.
    std::unique_ptr<Database> openDatabase() const;

private:
    QString m_root;
};

} // namespace kalvestra::store
