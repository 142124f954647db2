#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kalvestra::store {

// Field types of the data folder's tables, as the dBase files carry them.
enum class FieldType : char { Character = 'C', Numeric = 'N', Logical = 'L', Date = 'D', DateTime = 'T' };

struct FieldDef
{
    QString name;
    FieldType type;
    int width;
    int decimals = 0;
    // The name in dBase files, which hold at most 10 characters: the field's name, or for a
    // longer one the name the office's tables give it. Set for every table of schema::tables().
    QString dbfName = {};
};

// An index tag orders a table by the concatenation of its fields.
struct IndexTag
{
    QString name;
    QStringList fields;
    bool unique = false;
};

struct TableDef
{
    QString name;
    QList<FieldDef> fields;
    QList<IndexTag> tags;

    int fieldIndex(QStringView fieldName) const; // -1 when the table has no such field
    const FieldDef &field(QStringView fieldName) const; // throws StoreError for an unknown field
    bool hasField(QStringView fieldName) const { return fieldIndex(fieldName) >= 0; }
};

// The one declaration of every table of the data folder. The SQL of both engines, the dBase
// export and import and the year copies are all derived from it.
namespace schema {

// Every table of the database, in creation order.
const QList<TableDef> &tables();
// throws StoreError for an unknown table
const TableDef &table(QStringView name);
const TableDef *find(QStringView name);

// The work tables of the windows: rows held in memory while a window works on them, never
// stored as tables of their own. Throws StoreError for an unknown one.
const QList<TableDef> &workTables();
const TableDef &workTable(QStringView name);

// The four report tables: the reports (`statki`) and their passenger, cargo and ballast rows.
// Everything done to all four (year copies, emptying, packing, the dispatch's copies) takes them
// from here, in this order; it is done within one transaction, where the order is not seen.
const QStringList &reportTables();

// Reporting ports that have a column of their own in `grupylad` and `grupypas`.
const QStringList &reportingPorts();
// The column of `grupylad` / `grupypas` that holds a reporting port's values: the port code in
// lower case, except PLFBK -> pl011 and PLKMR -> pl012. Empty when the tables have no column
// for the port.
QString portColumn(QStringView port);

// Names of the record number, deletion mark and row version columns that every table carries
// besides its fields. The version grows with every change of the row, so that a write can be
// made conditional on the row being still as it was read.
inline constexpr auto recnoColumn = "recno";
inline constexpr auto deletedColumn = "delmark";
inline constexpr auto versionColumn = "rowver";

} // namespace schema
} // namespace kalvestra::store
