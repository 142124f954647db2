#pragma once

#include "database.h"
#include "schema.h"

#include <QList>
#include <QString>
#include <functional>

namespace kalvestra::store {

// The year copy of a report table: the same fields under the name followed by the year, with the
// one index of port code and report number.
TableDef yearCopy(const QString &table, const QString &year);

// The dBase files of a year's copies (STATKI2026.DBF, ...) land with the reorganisation that makes
// the copies, though the ones are files and the other rows of the database. The journal's entries,
// one per file and committed before anything else, name the file and the work file beside it;
// each work file is created exclusively (never an older file, never through a link) and written
// from its year copy table inside the reorganisation's transaction, which marks the entries
// committed; after that commit the work files are renamed into place. Whatever point a stopped
// program left it at, the user's next login on that workstation writes the files of committed
// entries again from their year copy tables, which stay in the database, and removes the work
// files of entries that were not committed: the year closed with its files, or neither.
class YearEndJournal
{
public:
    YearEndJournal(Database &db, QString user, QString workstation);

    // A year copy's dBase file: the report table, the year and where the file goes.
    struct YearFile
    {
        QString table;
        QString year;
        QString path;
    };

    // What became of a file.
    enum class Outcome {
        Finished, // in place, with the rows of its year copy
        Undone, // the reorganisation was not committed: no file, the work file removed
        Lost, // the reorganisation was committed, but its year copy table is gone: no file
        Waiting, // the file could not be written or renamed: the entry stays for the next login
    };
    struct Resumed
    {
        QString file;
        Outcome outcome;
        QString reason = {}; // why it waits
    };

    // The points of write() that its caller hears of (the crash tests stop the program there).
    enum class Step {
        Staged, // the work files written, the transaction not committed yet
        Committed, // committed, no file in place yet
    };

    // Runs `change` (which makes the year copy tables) in one write transaction together with the
    // work files of `files` and the committed mark of their entries, and after the commit puts
    // the files in place; `reached` hears of each step. Throws what `change` throws, and
    // StoreError when a work file cannot be made or written; then nothing is changed and no work
    // file is left. After the commit nothing throws: every file is Finished or Waiting.
    QList<Resumed> write(const QList<YearFile> &files, const std::function<void()> &change,
                         const std::function<void(Step)> &reached);

    // Finishes or undoes every entry of the user on this workstation.
    QList<Resumed> resume();

private:
    struct Entry
    {
        qint64 number;
        YearFile file;
        QString workFile;
    };

    QList<Entry> begin(const QList<YearFile> &files);
    // Writes the file's year copy table to its work file, which must not exist yet.
    void stage(const Entry &entry);
    // Renames the work file into place, replacing an older file; a Waiting outcome when it cannot.
    Resumed place(const Entry &entry);
    void end(qint64 entry);

    Database &m_db;
    QString m_user;
    QString m_workstation;
};

} // namespace kalvestra::store
