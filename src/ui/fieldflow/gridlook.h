#pragma once

#include "ui/fieldflow/gridmodel.h"

namespace kalvestra::ui {

// A grid field's rows as a view shows them: GridModel's columns and cells, with each row in its
// source's colour and deleted rows grey and struck out.
class GridLook : public GridModel
{
    Q_OBJECT

public:
    using GridModel::GridModel;

    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace kalvestra::ui
