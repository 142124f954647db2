/*
 * Stores the values and row sets of a report under lower-cased names and finds them again by the
 * same folding. Storing under a name already present, in whatever letter case, replaces the
 * earlier entry.
 */
#include "reportdata.h"

namespace kalvestra::reports {

// If two columns differ only in letter case, the first one wins.
qsizetype RowSet::columnIndex(const QString &column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ReportData::setValue(const QString &name, const QVariant &value)
{
    m_values.insert(name.toLower(), value);
}

void ReportData::setRows(const QString &name, RowSet rows)
{
    m_rows.insert(name.toLower(), std::move(rows));
}

void ReportData::setValues(const QStringList &names, const QVariantList &values)
{
    // Stops at the shorter list, so surplus names or values are ignored.
    const qsizetype count = std::min(names.size(), values.size());
    for (qsizetype i = 0; i < count; ++i)
        setValue(names[i], values[i]);
}

std::optional<QVariant> ReportData::value(const QString &name) const
{
    const auto found = m_values.constFind(name.toLower());
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

// The pointer leads into the hash, so it holds only until the row sets are next changed.
const RowSet *ReportData::rows(const QString &name) const
{
    const auto found = m_rows.constFind(name.toLower());
    return found == m_rows.constEnd() ? nullptr : &*found;
}

} // namespace kalvestra::reports
