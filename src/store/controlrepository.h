#pragma once

#include "core/control/controlreport.h"
#include "core/control/entrybalance.h"
#include "database.h"

#include <QList>

namespace kalvestra::store {

// The marks the month's control gives a checked report (empty or "X").
struct ControlMark
{
    qint64 recno = 0; // of the `statki` row
    QString uznany_k;
    QString bledny;
};

// What the month's entry/exit control reads from and writes to the report tables. The caller
// holds the report tables for exclusive use while it packs, and runs the reading and the
// writing of one check inside one write transaction of its own.
class ControlRepository
{
public:
    explicit ControlRepository(Database &db);

    // Every `statki` row, deletion-marked ones included.
    qint64 reportRows() const;

    // Removes the deletion-marked rows of the four report tables, in one transaction of its own
    // (ReportRepository::pack).
    void pack();

    // The dictionaries the rules look codes up in: `pl_porty`, `bandery`, `kraje`, `typystat`,
    // `porty` and `grupylad`, each read once.
    control::ControlDictionaries dictionaries() const;

    // The live reports of the port and agent that are neither sent nor deleted (`wyslany` and
    // `usuniety` blank), of any month and year, in physical order, each with its child rows
    // (found by port code and report number; deletion-marked child rows left out). Only the rows
    // of these reports are read: the port's sent history costs nothing.
    QList<control::ControlReport> unsentReports(const QString &port, const QString &agentNip) const;

    // Writes the marks of a check of the `checked` reports as unsentReports() read them: the
    // marks given, blank ones for a report without, each into a report whose marks change only
    // while its row is still at the version read; then the weight 0 into the `przewozy` rows
    // named by record number. Returns the numbers of the unsent reports the check did not see
    // as they are now (changed, or saved, on another workstation since the reading), whose marks
    // it therefore cannot vouch for.
    QStringList writeMarks(const QString &port, const QString &agentNip, const QList<control::ControlReport> &checked,
                           const QList<ControlMark> &marks, const QList<qint64> &weightsReset);

    // The month's reports of the port and agent for the balance (monthReports), in physical
    // order.
    QList<control::MonthCall> monthCalls(const QString &port, const QString &agentNip, const QString &month) const;

    // The statement unsentReports() reads the rows of the child table `child` with: the record
    // number, the report number and `fields` of the live rows of the unsent reports, report by
    // report in the reports' physical order and each report's rows in theirs (the order the
    // indexes give, so that nothing is sorted); `params` gets its values.
    static QString childRowsSql(QStringView child, const QStringList &fields, const QString &port,
                                const QString &agentNip, Engine engine, QVariantList &params);

private:
    Database &m_db;
};

} // namespace kalvestra::store
