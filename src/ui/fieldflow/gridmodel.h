#pragma once

#include "core/fieldflow/grid.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace kalvestra::ui {

// A grid field's rows as Qt's views take them: the source's columns with their headers and its
// cells (logicals of tickable columns as check boxes). How rows look (their colours, deleted rows
// struck out) is GridLook's, on the widget side.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(fieldflow::GridSource &source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    const fieldflow::GridSource *source() const { return m_source; }

private:
    QPointer<fieldflow::GridSource> m_source;
    QList<fieldflow::GridColumn> m_columns;
};

} // namespace kalvestra::ui
