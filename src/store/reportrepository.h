#pragma once

#include "table.h"

namespace kalvestra::store {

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

    // The report with its child rows; deleted reports only when asked for.
    std::optional<Report> find(const QString &port, const QString &number, bool includeDeleted = false) const;

    // Numbers the report within its reporting port (the `kod_portu` of its `statki` row) for the
    // processed year and writes it with its child rows, all in one transaction. The children get
    // the report's port and number. Returns the number given.
    QString append(Report &report, const QString &year);

    // Rewrites a stored report in place under its own number, in one transaction: its `statki`
    // row (the stored row of `report.statki`'s record number) rewritten, its child rows of the
    // port and number deleted (the deletion mark) and the report's written instead. Throws
    // StoreError (NotFound, and nothing written) when the row is gone (deleted meanwhile, or
    // packed away) or no longer holds that port and number.
    void rewrite(Report &report);

    // Appends `correcting` as a correction of the report numbered `corrected` of the same port,
    // in one transaction: the corrected report's `il_kor` is raised to 1 only where it is still
    // 0 and the report is live, so that of two corrections made at once only one lands; the
    // correcting report gets the corrected number in `nr_forkor` and is numbered and written as
    // `append` does. Throws StoreError (Duplicate, nothing written) when the report is already
    // corrected or gone. Returns the new number.
    QString correct(Report &correcting, const QString &corrected, const QString &year);

    // Marks a report and its child rows deleted ('*' in `usuniety` and the deletion mark), in
    // one transaction; a correction's corrected report gets `il_kor` 0 in the same one. Returns
    // false, changing nothing, when there is no live report of that number not sent yet.
    bool markDeleted(const QString &port, const QString &number);

    // Removes the rows with the deletion mark from the four report tables, in one transaction.
    int pack();

private:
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

} // namespace kalvestra::store
