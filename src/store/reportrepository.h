#pragma once

#include "storeerror.h"
#include "table.h"

namespace kalvestra::store {

// A write of a report refused because the report is no longer as the window read it: another
// workstation deleted, sent, corrected or otherwise changed it meanwhile. Nothing was written;
// the window tells the user its own refusal for the reason.
class ReportChanged : public StoreError
{
public:
    enum class Reason {
        Deleted, // deleted (or packed away)
        Sent, // marked sent by a dispatch
        Corrected, // corrected already: the detail is the correcting report's number
        Changed, // rewritten in some other way
        YearClosed, // its year, the detail, has been closed by the year-end
    };

    ReportChanged(Reason reason, const QString &number, const QString &detail = {});

    Reason reason() const { return m_reason; }
    const QString &number() const { return m_number; }
    const QString &detail() const { return m_detail; }

private:
    Reason m_reason;
    QString m_number;
    QString m_detail;
};

// One call report: its `statki` row and its passenger, ballast and cargo rows.
struct Report
{
    Report();

    Record statki;
    QList<Record> pasazero;
    QList<Record> balasty;
    QList<Record> przewozy;
};

// The call report tables, reached by reporting port and report number.
class ReportRepository
{
public:
    explicit ReportRepository(Database &db);

    // The report with its child rows, read in one snapshot; deleted reports only when asked for.
    // Not within a transaction of the caller's.
    std::optional<Report> find(const QString &port, const QString &number, bool includeDeleted = false) const;

    // Numbers the report within its reporting port (the `kod_portu` of its `statki` row) for the
    // processed year and writes it with its child rows, all in one transaction. The children get
    // the report's port and number. Returns the number given. Throws ReportChanged (YearClosed,
    // nothing written) when the installation's processed year is past `year` already: the
    // year-end has closed it on another workstation since this one read its context.
    QString append(Report &report, const QString &year);

    // Rewrites a stored report in place under its own number, in one transaction: its `statki`
    // row (the stored row of `report.statki`'s record number) rewritten only while it is still
    // at the version it was read at, live and not sent, its child rows of the port and number
    // deleted (the deletion mark) and the report's written instead; `report.statki` then holds
    // the row's new version. Throws ReportChanged (nothing written) when another workstation
    // changed, sent or deleted the report since it was read, and StoreError (Invalid) for a row
    // never stored.
    void rewrite(Report &report);

    // Appends `correcting` as a correction of the report numbered `corrected` of the same port,
    // in one transaction: the corrected report's `il_kor` is raised to 1 only where it is still
    // 0 and the report is live, so that of two corrections made at once only one lands; the
    // correcting report gets the corrected number in `nr_forkor` and is numbered and written as
    // `append` does. Throws ReportChanged (nothing written) when the report is corrected already
    // or gone, or its year closed. Returns the new number.
    QString correct(Report &correcting, const QString &corrected, const QString &year);

    // Marks a report and its child rows deleted ('*' in `usuniety` and the deletion mark), in
    // one transaction; a correction's corrected report gets `il_kor` 0 in the same one. Throws
    // ReportChanged (Deleted or Sent, nothing changed) when the report is no longer live and
    // unsent: another workstation deleted or sent it since the window read it.
    void markDeleted(const QString &port, const QString &number);

    // Removes the rows with the deletion mark from the four report tables, in one transaction;
    // the number of rows removed.
    int pack();

private:
    // Why the report of a key (and, when known, a record number) can no longer be written: read
    // again inside the failed write's transaction.
    ReportChanged changedReport(const QString &port, const QString &number, std::optional<qint64> recno) const;
    // Refuses a report of a year before the installation's processed year.
    void refuseClosedYear(const QString &year) const;
    // Numbers the report and writes it with its child rows, inside the caller's write transaction.
    QString numberAndInsert(Report &report, const QString &year);
    // The number the next report of the port gets: the greatest number stored for the port
    // (deleted reports included) plus one, as five digits followed by the year's last two. Held
    // for the caller's write transaction: no other one is given the same number.
    QString allocateNumber(const QString &port, const QString &year);
    // Writes the report's child rows under its port and number.
    void insertChildren(Report &report);

    Database &m_db;
    Table m_statki;
    Table m_pasazero;
    Table m_balasty;
    Table m_przewozy;
};

// The `statki` rows of the month's live reports of the port and the agent that no correction
// superseded: without the deletion mark, `usuniety` blank, `il_kor` 0 and `mc` the month; the
// year not compared, sent and unsent alike. The month listing shows them and the entry/exit
// control balances them.
Query monthReports(const QString &port, const QString &agentNip, const QString &month);

} // namespace kalvestra::store
