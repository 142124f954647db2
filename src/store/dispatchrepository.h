#pragma once

#include "database.h"
#include "formats/package/package.h"

#include <QDate>
#include <QIODevice>
#include <QList>
#include <QString>
#include <optional>

namespace kalvestra::store {

// The agent's row as the dispatch names the package by it.
struct DispatchAgent
{
    QString symb_agent; // `nip_a` without dashes
    QString symb_spraw; // the first 14 characters of `id_a`
};

// What a dispatch changed and lists.
struct DispatchSelection
{
    // The dispatch list rows (`wyk_exp`), in report-number order, in the columns of
    // package::wykExpFields() (Wyslany "X").
    QList<QVariantList> listed;
    int unmarked = 0; // reports of the chosen month made unsent again before the selection
    int marked = 0; // reports marked sent, deletion-marked ones included
};

// What the dispatch reads from and writes to the report tables.
class DispatchRepository
{
public:
    explicit DispatchRepository(Database &db);

    // The agent whose `nip_a` equals the number; none without such a row.
    std::optional<DispatchAgent> agent(const QString &agentNip) const;
    // Whether the agent has any report at all (deletion-marked rows not counted).
    bool hasReports(const QString &agentNip) const;
    // The month and year (`mc`, `rok`) of the port's report with the highest number, the port
    // compared trimmed and ignoring letter case; none when the port has no report.
    std::optional<QDate> lastReportMonth(const QString &port) const;

    // The copies the package carries, as dBase files in code page 1250 with every field and every
    // row with its deletion mark, as the tables' dBase export writes them: `statki` with the
    // agent's reports of every month and port, `pasazero`, `balasty`, `przewozy`, `port_meld`,
    // `sprawozd` and `agenci` whole, in the order agenci, balasty, pasazero, port_meld, przewozy,
    // sprawozd, statki. Throws StoreError for a text the code page cannot hold.
    QList<package::TableFile> tableCopies(const QString &agentNip) const;
    // The same copies one at a time, so that a package holds no more than one: the tables in
    // their order, and the copy of one of them written into `file` (a seekable device).
    static QStringList copiedTables();
    void writeCopy(const QString &table, const QString &agentNip, QIODevice *file) const;

    // The marks of one dispatch, inside the caller's write transaction, which commits only once
    // the package file is in place:
    //  1. the chosen month sent again: the agent's reports of the port whose `mc` and `rok` read
    //     as numbers equal the date's month and year, not deletion-marked, get `wyslany` blank;
    //  2. every report of the agent and port with `wyslany` blank whose month is not after the
    //     date's month and whose year is not after the date's year (each compared on its own)
    //     gets `wyslany` "X"; the live ones are listed, the deletion-marked ones only marked.
    // The port is compared trimmed and ignoring letter case.
    DispatchSelection markSent(const QString &port, const QString &agentNip, const QDate &date);

private:
    Database &m_db;
};

} // namespace kalvestra::store
