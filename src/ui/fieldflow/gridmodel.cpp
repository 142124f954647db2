/*
 * Puts a GridSource behind Qt's table model calls. Cells are read from the source on each call,
 * while the columns are kept as a copy that is replaced only when the source reports new ones. The
 * source's signals become model resets, row updates or header updates, and a tick goes the other
 * way, through setData() to the source. The source is held by a guarded pointer: once it is
 * destroyed, the model has no rows or cells but keeps its columns.
 */
#include "ui/fieldflow/gridmodel.h"

namespace kalvestra::ui {

using fieldflow::GridSource;

GridModel::GridModel(GridSource &source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(&source)
    , m_columns(source.columns())
{
    connect(&source, &GridSource::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&source, &GridSource::rowChanged, this, [this](int row) {
        // A row outside the present range is dropped, as index() would give no valid index for it.
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&source, &GridSource::columnsChanged, this, [this] {
        const auto columns = m_source->columns();
        // A new number of columns makes the views' indexes stale, so the list is swapped inside a
        // reset. With 4 columns before and after, only headers 0 to 3 are announced.
        if (columns.size() != m_columns.size()) {
            beginResetModel();
            m_columns = columns;
            endResetModel();
            return;
        }
        m_columns = columns;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    });
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid())
        return {};
    const fieldflow::GridColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A tickable cell gives no display text, so its box stands alone; a screen reader gets the
        // state as a word.
        if (column.tickable)
            return role == Qt::AccessibleTextRole
                ? QVariant(m_source->cell(index.row(), index.column()).toBool() ? QStringLiteral("tak")
                                                                                : QStringLiteral("nie"))
                : QVariant();
        return m_source->cell(index.row(), index.column());
    case Qt::CheckStateRole:
        if (column.tickable)
            return m_source->cell(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (column.rightAligned ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_source || !index.isValid() || role != Qt::CheckStateRole || !m_columns.at(index.column()).tickable)
        return false;
    // The value is a Qt::CheckState number: 2 ticks, 0 unticks. Nothing is emitted here; the views
    // learn of a change from the source's signals.
    m_source->tick(index.row(), index.column(), value.toInt() == Qt::Checked);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_columns.at(index.column()).tickable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace kalvestra::ui
