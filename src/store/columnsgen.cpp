// Writes "store/columns.h": one namespace per table of the schema, the stored tables and the work
// tables, with a Column constant per field, so that the constants are the schema's own names.

#include "store/schema.h"

#include <QFile>
#include <QTextStream>

using namespace kalvestra::store;

namespace {

void writeTable(QTextStream &out, const TableDef &table)
{
    out << "namespace " << table.name << " {\n";
    for (const FieldDef &field : table.fields)
        out << "inline constexpr Column " << field.name << "{u\"" << table.name << "\", u\"" << field.name << "\"};\n";
    out << "} // namespace " << table.name << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;
    QTextStream out(&file);
    out << "// Written by columnsgen from src/store/schema.cpp at build time: do not edit.\n"
           "#pragma once\n\n#include \"store/column.h\"\n\n"
           "namespace kalvestra::store::col {\n\n";
    for (const QList<TableDef> *tables : {&schema::tables(), &schema::workTables()}) {
        for (const TableDef &table : *tables) {
            writeTable(out, table);
            out << "\n";
        }
    }
    out << "} // namespace kalvestra::store::col\n";
    out.flush();
    return file.error() == QFile::NoError ? 0 : 1;
}
