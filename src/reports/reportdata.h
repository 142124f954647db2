#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kalvestra::reports {

// Rows a band of a layout runs over: named columns and their values, row by row.
struct RowSet
{
    QStringList columns;
    QList<QVariantList> rows; // each as long as columns

    // -1 when there is no such column; letter case does not matter.
    qsizetype columnIndex(const QString &column) const;
};

// What a caller gives a layout: single values (texts, numbers, dates, logicals) by name and row
// sets by name. Names are compared without regard to letter case, as layouts are written by
// hand. A value is shown as the layout's field says: texts as they are, whole numbers without
// decimals, dates as dd.mm.yyyy, logicals as "TAK" / "NIE", an invalid QVariant as nothing.
class ReportData
{
public:
    void setValue(const QString &name, const QVariant &value);
    void setRows(const QString &name, RowSet rows);
    // The values of a record (a row of a table) as single values, each under its field's name.
    void setValues(const QStringList &names, const QVariantList &values);

    std::optional<QVariant> value(const QString &name) const;
    const RowSet *rows(const QString &name) const;

private:
    QHash<QString, QVariant> m_values; // by lower-case name
    QHash<QString, RowSet> m_rows;
};

} // namespace kalvestra::reports
