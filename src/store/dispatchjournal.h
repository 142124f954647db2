#pragma once

#include "database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace kalvestra::store {

// A dispatch's package and the sent marks it stands for are put in place as one, though the one
// is a file and the other rows of the database. The journal's entry, committed before the package
// is written, names the package and the work file beside it that is written first; the entry is
// marked committed in the transaction of the sent marks, and the work file is renamed to the
// package after that commit. Whatever point a stopped program left it at, the user's next login
// on that workstation finishes the rename of a committed entry and removes the work file of one
// that was not: package and marks both, or neither.
class DispatchJournal
{
public:
    DispatchJournal(Database &db, QString user, QString workstation);

    // This workstation's name, under which its entries are kept.
    static QString thisWorkstation();
    // The work file written before it is renamed to the package.
    static QString workFileOf(const QString &package);

    // Puts the package in place with what building it changed in the database, by the steps
    // above: `build` runs inside the write transaction, which reads one moment of the database
    // (a snapshot the marks are held to), and returns the package's bytes; it is run again, from
    // the start, when the transaction meets another workstation's change of a row it marks. Throws
    // what `build` throws, and Error naming the package when it cannot be written (a folder of
    // its name, no room); then nothing is changed and no file is left.
    void dispatch(const QString &package, const std::function<QByteArray()> &build);

    // The steps one by one. An entry for the package, committed in a transaction of its own;
    // returns its number.
    qint64 begin(const QString &package);
    // Marks the entry committed: within the caller's transaction of the sent marks.
    void commit(qint64 entry);
    // The entry done with: the package in place, or the work file removed.
    void end(qint64 entry);

    // The outcome of a dispatch that the program stopped in the middle of.
    enum class Outcome {
        Finished, // the marks were committed: the package has been put in place
        Undone, // the marks were not committed: no package, the work file removed
        Lost, // the marks were committed, but neither the package nor its work file is there
        Waiting, // a file could not be renamed or removed: the entry stays for the next login
    };
    struct Resumed
    {
        QString package;
        Outcome outcome;
        QString reason = {}; // why it waits
    };
    // Finishes or undoes every entry of the user on this workstation.
    QList<Resumed> resume();

private:
    Database &m_db;
    QString m_user;
    QString m_workstation;
};

// Renames the work file to the package, replacing a package of that name; throws StoreError
// naming the package when it cannot.
void putPackageInPlace(const QString &workFile, const QString &package);

} // namespace kalvestra::store
