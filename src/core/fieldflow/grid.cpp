/*
 * Keeps the current row within the rows that rowCount() reports and signals only when it really
 * changes.
 */
#include "core/fieldflow/grid.h"

#include <algorithm>

namespace kalvestra::fieldflow {

void GridSource::tick(int, int, bool) { }

bool GridSource::isDeleted(int) const
{
    return false;
}

std::optional<quint32> GridSource::colour(int) const
{
    return std::nullopt;
}

void GridSource::setCurrent(int row)
{
    const int kept = clamped(row);
    if (kept == m_current)
        return;
    m_current = kept;
    Q_EMIT currentChanged(m_current);
}

void GridSource::rowsWereReset()
{
    // Row 7 of a grid cut to 5 rows becomes 4, and an emptied grid gives -1. m_current is
    // corrected before rowsReset goes out, so slots read a valid row.
    const int before = m_current;
    m_current = clamped(m_current < 0 ? 0 : m_current);
    Q_EMIT rowsReset();
    if (m_current != before)
        Q_EMIT currentChanged(m_current);
}

int GridSource::clamped(int row) const
{
    const int rows = rowCount();
    if (rows == 0)
        return -1;
    return std::clamp(row, 0, rows - 1);
}

} // namespace kalvestra::fieldflow
