#pragma once

#include "database.h"
#include "installation.h"
#include "yearendjournal.h"

#include <QString>
#include <functional>
#include <optional>

namespace kalvestra::store {

// The year-end reorganisation of an installation: the archive of the closing year, the year
// copies of the report tables, the ship register, the empty report tables and January of the
// next year. The caller holds every table group for exclusive use throughout.
class YearEnd
{
public:
    // `user` runs it on this workstation: the journal of the year's files is kept under both.
    YearEnd(const Installation &installation, Database &db, QString user);

    // Hears how far a long step has got: `done` of its `total` parts.
    using Progress = std::function<void(int done, int total)>;

    // The year being closed: `rok` of the first live `statki` row in physical order; none when
    // the table holds no report.
    std::optional<QString> closingYear() const;

    // `Archiwizacja/31.12.<year>` of the installation's root.
    QString archiveFolder(const QString &year) const;

    // The archive of the data as it stands, taken before anything changes, in one read
    // transaction: every table of the database as a dBase file (`<table>.dbf`, CP1250) and, on
    // SQLite, the database file itself by the online backup (as the backup at exit makes it),
    // plus every other file of the data folder but the lock files. Built beside the folder and
    // put in its place when complete (an older archive of that year replaced). Returns the folder.
    // `progress` hears (done, total) after each table's dBase file, total counting every table.
    QString archive(const QString &year, const Progress &progress = {});

    // In one write transaction, so that after a crash the database holds the old year whole or
    // the new one whole:
    //  - the year copies: tables `statki<year>`, `pasazero<year>`, `przewozy<year>`,
    //    `balasty<year>` of the database with the live rows (an older copy of that name replaced);
    //  - the ship register `statki_wyk`: for each ship (code number and call sign) of the live
    //    reports, the particulars of its report of the latest month (code number, call sign and
    //    name trimmed, flag, type, deadweight, gross and net tonnage, country) update the register
    //    row of the same code number and call sign, or are appended;
    //  - `statki`, `balasty`, `pasazero`, `przewozy` emptied;
    //  - `konfigur`: `rok` the next year, `mc` "01".
    // The year copies go to the data folder as dBase files `STATKI<year>.DBF`, ... (replacing
    // older ones) through the journal: written beside their place before the commit, renamed into
    // it after. Throws StoreError before the commit, and then nothing has changed; once committed
    // it returns, whatever becomes of the files. `progress` hears (done, total) after each year
    // copy table is filled, total counting the four.
    struct Reorganisation
    {
        int ships = 0; // of the year
        // The files that could not be put in place, each with its reason: the user's next login
        // on this workstation writes them from their year copy tables.
        QList<YearEndJournal::Resumed> waiting;
    };
    Reorganisation reorganise(const QString &year, const Progress &progress = {});

    // Hears of the reorganisation's steps (YearEndJournal::write); the crash tests stop the
    // program there. A hook that throws at Committed leaves the files to the next login, as a
    // stopped program does.
    void setStepHook(std::function<void(YearEndJournal::Step)> hook) { m_stepHook = std::move(hook); }

private:
    Installation m_installation;
    Database &m_db;
    QString m_user;
    std::function<void(YearEndJournal::Step)> m_stepHook = [](YearEndJournal::Step) {};
};

} // namespace kalvestra::store
