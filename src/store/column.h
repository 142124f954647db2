#pragma once

#include <QString>
#include <QStringView>

namespace kalvestra::store {

// A field of one table of the schema, named by a constant of "store/columns.h" (written from the
// schema at build time), so that a misspelt field name fails to compile instead of at run time.
// It stands for the field's name wherever the store takes one: as a QStringView (Record) or as a
// QString (Query, Table::setFields, field lists) that shares the constant's text, not a copy.
class Column
{
public:
    template <qsizetype TableSize, qsizetype NameSize>
    constexpr Column(const char16_t (&table)[TableSize], const char16_t (&name)[NameSize])
        : m_table(table, TableSize - 1)
        , m_name(name, NameSize - 1)
    { }

    constexpr QStringView table() const { return m_table; }
    constexpr QStringView name() const { return m_name; }

    constexpr operator QStringView() const { return m_name; }
    operator QString() const { return QString::fromRawData(m_name.data(), m_name.size()); }

private:
    QStringView m_table;
    QStringView m_name;
};

} // namespace kalvestra::store
