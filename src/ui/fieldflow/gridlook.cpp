/*
 * Answers the colour and font roles from each row's state in the source and passes the other roles
 * to GridModel.
 */
#include "ui/fieldflow/gridlook.h"

#include <QColor>
#include <QFont>

namespace kalvestra::ui {

QVariant GridLook::data(const QModelIndex &index, int role) const
{
    const fieldflow::GridSource *rows = source();
    if (!rows || !index.isValid())
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        // Deletion is tested first, so a deleted row stays grey even when its source gives it a
        // colour.
        if (rows->isDeleted(index.row()))
            return QColor(128, 128, 128);
        if (const std::optional<quint32> colour = rows->colour(index.row()))
            return QColor::fromRgb(*colour);
        return {};
    case Qt::FontRole:
        if (rows->isDeleted(index.row())) {
            QFont struck;
            struck.setStrikeOut(true);
            return struck;
        }
        return {};
    default:
        return GridModel::data(index, role);
    }
}

} // namespace kalvestra::ui
