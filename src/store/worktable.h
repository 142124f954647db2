#pragma once

#include "core/fieldflow/grid.h"
#include "record.h"

#include <functional>

namespace kalvestra::store {

// A column of a work table's grid: a field of its records, or a value made from a record.
struct WorkColumn
{
    fieldflow::GridColumn grid;
    QString field{};
    std::function<QVariant(const Record &)> value{};
};

// The rows a window works on before it writes them, or reads them to show: records of one
// table definition with deletion marks, a current row, sums over the live rows, and the grid
// that shows them. Deleted rows are shown only while the window says so.
class WorkTable : public fieldflow::GridSource
{
    Q_OBJECT

public:
    explicit WorkTable(const TableDef &def, QObject *parent = nullptr);

    const TableDef &def() const { return *m_def; }
    Record blank() const { return Record(*m_def); }

    void setColumns(QList<WorkColumn> columns);
    void setHeader(int column, const QString &header);
    // A colour of a row's own (0xRRGGBB), or none.
    void setRowColour(std::function<std::optional<quint32>(const Record &)> colour);

    // Every record, deleted or not, in the order appended.
    int size() const { return static_cast<int>(m_rows.size()); }
    const Record &at(int index) const { return m_rows.at(index); }
    QList<Record> live() const;

    int append(Record record); // the record's index
    void replace(int index, Record record);
    void load(QList<Record> records); // the rows anew
    void clear();
    void markDeleted(int index);
    void restore(int index); // the deletion mark taken off

    bool showsDeleted() const { return m_showDeleted; }
    void setShowDeleted(bool show);

    // The sum of a numeric field over the live rows (a logical field counts its true rows).
    double sum(QStringView field) const;

    // The record a grid row shows, -1 for none; the grid row that shows a record, -1 for none.
    int recordAt(int row) const;
    int rowOf(int index) const;
    // The record of the current grid row, -1 for none.
    int currentRecord() const { return recordAt(current()); }

    int rowCount() const override;
    QList<fieldflow::GridColumn> columns() const override;
    QVariant cell(int row, int column) const override;
    void tick(int row, int column, bool ticked) override;
    bool isDeleted(int row) const override;
    std::optional<quint32> colour(int row) const override;

private:
    void reshow();

    const TableDef *m_def;
    QList<Record> m_rows;
    QList<int> m_shown; // record index of every grid row
    QList<WorkColumn> m_columns;
    std::function<std::optional<quint32>(const Record &)> m_colour;
    bool m_showDeleted = false;
};

} // namespace kalvestra::store
