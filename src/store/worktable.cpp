/*
 * Keeps records in memory and shows them in a grid through m_shown, a list of record indexes in
 * grid order. A record index and a grid row differ once a deleted row above is hidden, so
 * grid-side methods translate through recordAt and record-side ones through rowOf. Deleting only
 * sets a mark, so an index stays good until load or clear replaces the rows. Calls that renew the
 * shown list go through reshow; a change to one shown row emits rowChanged for it alone.
 */
#include "worktable.h"

namespace kalvestra::store {

WorkTable::WorkTable(const TableDef &def, QObject *parent)
    : GridSource(parent)
    , m_def(&def)
{ }

void WorkTable::setColumns(QList<WorkColumn> columns)
{
    // Every column is checked before m_columns is touched, so a throw leaves the old columns in
    // place.
    for (const WorkColumn &column : columns) {
        if (!column.value)
            m_def->field(column.field); // an unknown field throws now, not when shown
    }
    m_columns = std::move(columns);
    Q_EMIT columnsChanged();
}

void WorkTable::setHeader(int column, const QString &header)
{
    if (m_columns[column].grid.header == header)
        return;
    m_columns[column].grid.header = header;
    Q_EMIT columnsChanged();
}

void WorkTable::setRowColour(std::function<std::optional<quint32>(const Record &)> colour)
{
    m_colour = std::move(colour);
    reshow();
}

QList<Record> WorkTable::live() const
{
    QList<Record> rows;
    for (const Record &record : m_rows) {
        if (!record.isDeleted())
            rows.append(record);
    }
    return rows;
}

int WorkTable::append(Record record)
{
    // The new row is live whatever mark the record came with; its record number is kept.
    record.setStored(record.recno(), false);
    m_rows.append(std::move(record));
    const int index = size() - 1;
    // The row must be in m_shown before rowOf can find it for setCurrent.
    reshow();
    setCurrent(rowOf(index));
    return index;
}

void WorkTable::replace(int index, Record record)
{
    // The mark of the row being replaced carries over, so an edit does not bring a deleted row
    // back.
    record.setStored(record.recno(), m_rows.at(index).isDeleted());
    m_rows[index] = std::move(record);
    if (const int row = rowOf(index); row >= 0)
        Q_EMIT rowChanged(row);
}

void WorkTable::load(QList<Record> records)
{
    m_rows = std::move(records);
    reshow();
}

void WorkTable::clear()
{
    load({});
}

void WorkTable::markDeleted(int index)
{
    m_rows[index].setStored(m_rows[index].recno(), true);
    if (m_showDeleted)
        Q_EMIT rowChanged(rowOf(index));
    else
        reshow();
}

void WorkTable::restore(int index)
{
    m_rows[index].setStored(m_rows[index].recno(), false);
    if (const int row = rowOf(index); row >= 0)
        Q_EMIT rowChanged(row);
}

void WorkTable::setShowDeleted(bool show)
{
    if (m_showDeleted == show)
        return;
    // The current record is remembered by index because grid rows shift: with records 0, 1, 2 and
    // 1 deleted, record 2 moves from row 1 to row 2 when deleted rows appear. A record that
    // becomes hidden gives row -1 and is not made current again.
    const int record = currentRecord();
    m_showDeleted = show;
    reshow();
    if (const int row = rowOf(record); row >= 0)
        setCurrent(row);
}

double WorkTable::sum(QStringView field) const
{
    const int column = m_def->fieldIndex(field);
    if (column < 0)
        m_def->field(field); // throws for the unknown field
    double total = 0;
    for (const Record &record : m_rows) {
        if (!record.isDeleted())
            total += record.value(column).toDouble();
    }
    return total;
}

int WorkTable::recordAt(int row) const
{
    return row >= 0 && row < m_shown.size() ? m_shown.at(row) : -1;
}

int WorkTable::rowOf(int index) const
{
    return static_cast<int>(m_shown.indexOf(index));
}

int WorkTable::rowCount() const
{
    return static_cast<int>(m_shown.size());
}

QList<fieldflow::GridColumn> WorkTable::columns() const
{
    QList<fieldflow::GridColumn> grid;
    for (const WorkColumn &column : m_columns)
        grid.append(column.grid);
    return grid;
}

QVariant WorkTable::cell(int row, int column) const
{
    const int index = recordAt(row);
    if (index < 0 || column < 0 || column >= m_columns.size())
        return {};
    const WorkColumn &shown = m_columns.at(column);
    return shown.value ? shown.value(m_rows.at(index)) : m_rows.at(index).value(shown.field);
}

void WorkTable::tick(int row, int column, bool ticked)
{
    const int index = recordAt(row);
    if (index < 0 || !m_columns.at(column).grid.tickable)
        return;
    // The tick goes into the column's field even when the cell is drawn by its value function, so
    // a tickable column needs a field.
    m_rows[index].set(m_columns.at(column).field, ticked);
    Q_EMIT rowChanged(row);
}

bool WorkTable::isDeleted(int row) const
{
    const int index = recordAt(row);
    return index >= 0 && m_rows.at(index).isDeleted();
}

std::optional<quint32> WorkTable::colour(int row) const
{
    const int index = recordAt(row);
    return index >= 0 && m_colour ? m_colour(m_rows.at(index)) : std::nullopt;
}

void WorkTable::reshow()
{
    m_shown.clear();
    for (int i = 0; i < size(); ++i) {
        if (m_showDeleted || !m_rows.at(i).isDeleted())
            m_shown.append(i);
    }
    rowsWereReset();
}

} // namespace kalvestra::store
