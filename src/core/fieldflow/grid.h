#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace kalvestra::fieldflow {

// A column of a grid: its header, its width in characters (at least the header's), and whether
// the user ticks its cells (a logical field shown as a check box).
struct GridColumn
{
    QString header;
    int width = 10;
    bool tickable = false;
    bool rightAligned = false;
};

// The rows a grid field shows and the grid's current row. The window's model owns it; the
// field flow binds it to the grid control, which shows its rows and follows its current row.
class GridSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual int rowCount() const = 0;
    virtual QList<GridColumn> columns() const = 0;
    // The cell as shown: a text, a number, or a logical in a tickable column.
    virtual QVariant cell(int row, int column) const = 0;
    // The user ticked or cleared a cell of a tickable column.
    virtual void tick(int row, int column, bool ticked);
    // A row that carries the deletion mark (shown only where deleted rows are shown).
    virtual bool isDeleted(int row) const;
    // A row shown in a colour of its own, as 0xRRGGBB.
    virtual std::optional<quint32> colour(int row) const;

    // -1: no row (an empty grid).
    int current() const { return m_current; }
    // Moves to a row, kept within the rows there are.
    void setCurrent(int row);

Q_SIGNALS:
    void rowsReset();
    void rowChanged(int row);
    void columnsChanged();
    void currentChanged(int row);

protected:
    // After the rows changed: the current row kept within them.
    void rowsWereReset();

private:
    int clamped(int row) const;

    int m_current = -1;
};

} // namespace kalvestra::fieldflow
