#pragma once

#include "core/fieldflow/grid.h"
#include "store/reportregister.h"

#include <QHash>

namespace kalvestra::ui {

// The register's list: the reports of the last search, in report-number order, read a window of
// rows at a time as the list is scrolled to them.
class RegisterList : public fieldflow::GridSource
{
    Q_OBJECT

public:
    explicit RegisterList(store::Database &db, QObject *parent = nullptr);

    // The rows of a new search, from the first on.
    void setFilter(store::RegisterFilter filter);
    // The same search read again (after a report changed), the current row kept where it was.
    void reload();
    // The conditions of the rows shown.
    const store::RegisterFilter &filter() const { return m_filter; }

    // The report of a row; nullptr for none (past the end).
    const store::RegisterRow *report(int row) const;

    // A report's cell as the list shows it, a date as a date: the list writes it dd.MM.yyyy.
    static QVariant value(const store::RegisterRow &report, int column);
    // The captions and then every row of the search, read anew by key however many windows they
    // fill, each cell as value() gives it.
    QList<QVariantList> table() const;

    int rowCount() const override;
    QList<fieldflow::GridColumn> columns() const override;
    QVariant cell(int row, int column) const override;

private:
    static constexpr int WindowRows = 100;
    static constexpr int KeptWindows = 64; // about 6 400 rows held while the list is scrolled

    store::ReportRegister m_register;
    store::RegisterFilter m_filter;
    qint64 m_count = 0;
    mutable QHash<qint64, QList<store::RegisterRow>> m_windows; // by the first row's place / WindowRows
};

} // namespace kalvestra::ui
