#pragma once

#include "error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Files and folders of the installation's shared folders. Every workstation of an office can
// write these folders, so nothing found in them is trusted: a symbolic link is never followed
// (the program makes none), only what the program made is removed, and every file is written
// under a name of its own created exclusively, then renamed into place. Files are created
// 0660 and folders 0770 (less what the umask takes away): the office's group shares them,
// others cannot read them.
namespace kalvestra::sharedfiles {

// A link where a file or folder was expected, a folder that is not the program's own, or a
// file system operation that failed; the message names the path.
class SharedFileError : public Error
{
public:
    using Error::Error;
};

enum class Kind { File, Folder };

// Whether the path itself is a symbolic link (a dangling one too).
bool isLink(const QString &path);

// Throws SharedFileError naming the path when it is a symbolic link.
void refuseLink(const QString &path, Kind kind);

// A new file written under a temporary name of its own beside the target and renamed over the
// target by commit(); until then the target is as it was. A link at the target is refused,
// before anything is created and again before the rename.
//
// A work file, which is itself the staging of a later rename that a journal keeps track of, is
// written in place instead: created under its own name, which must not exist yet, so that a
// program stopped while writing it leaves it under the name its journal knows and removes.
class NewFile
{
public:
    enum class Staging { Temporary, InPlace };

    // Throws SharedFileError.
    explicit NewFile(const QString &target, Staging staging = Staging::Temporary);
    ~NewFile();

    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // The open temporary file, readable, writable and seekable.
    QFile &device() { return m_file; }
    // Writes what is buffered to the disk and renames the file over the target (a work file
    // stays where it is). Throws SharedFileError.
    void commit();

private:
    // Opened by its descriptor, which alone makes sure that it is new; it answers with the name
    // of the file it becomes, which is what messages about it should name.
    class Device : public QFile
    {
    public:
        explicit Device(const QString &name)
            : m_name(name)
        { }
        QString fileName() const override { return m_name; }

    private:
        QString m_name;
    };

    QString m_target;
    QString m_temporary;
    Device m_file;
    bool m_committed = false;
};

// The bytes as the whole new content of the file, by way of NewFile. Throws SharedFileError.
void writeFile(const QString &path, const QByteArray &bytes);

// Creates an empty file that must not exist yet, for a program (SQLite) that writes it by
// name: the file is ours and private before anything is in it. Throws SharedFileError.
void createEmptyFile(const QString &path);

// Opens an existing file for reading without following a link. False when the file is
// missing, a link or unreadable.
bool openForReading(QFile &file, const QString &path);

// Removes a file; a missing one is no error. Throws SharedFileError for a link or a failure.
void removeFile(const QString &path);

// Renames a file or folder; a link on either side is refused. Throws SharedFileError.
void rename(const QString &from, const QString &to, Kind kind);

// Makes the folder and its missing parents. A link at the folder is refused. Throws
// SharedFileError.
void makeFolders(const QString &path);

// Makes a new folder that must not exist yet and writes the program's marker file in it, by
// which removeOwnFolder() knows it later. Throws SharedFileError.
void makeOwnFolder(const QString &path);

// Removes a folder that this run made, with everything in it; a missing folder is no error. A
// link at the folder or anywhere in it is refused before anything is removed, and the removal
// itself never passes through a link either. Throws SharedFileError.
void removeFolder(const QString &path);

// Removes a folder made by makeOwnFolder(), in this run or an earlier one, as removeFolder()
// does; a folder without the marker is refused. Throws SharedFileError.
void removeOwnFolder(const QString &path);

// The name of the marker file makeOwnFolder() writes.
QString markerName();

// Takes the rights of others (and what the umask takes away) from a file or folder that the
// user running the program owns; a link, a missing path or another user's file is left as it
// is. For files made before the program made them private.
void tighten(const QString &path);

} // namespace kalvestra::sharedfiles
