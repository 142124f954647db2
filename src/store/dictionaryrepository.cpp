/*
 * Answers per-port questions by turning the port into a column name and reading that column from
 * the dictionary row that lookup finds for the ship type or cargo group.
 */
#include "dictionaryrepository.h"

#include "store/columns.h"

namespace kalvestra::store {

DictionaryRepository::DictionaryRepository(Database &db)
    : m_db(db)
{ }

std::optional<Record> DictionaryRepository::lookup(QStringView table, const QString &keyField,
                                                   const QVariant &key) const
{
    return Table(m_db, table).first(Query().eq(keyField, key));
}

std::optional<qint64> DictionaryRepository::passengerLimit(const QString &shipType, const QString &port) const
{
    const QString column = schema::portColumn(port);
    if (column.isEmpty())
        return std::nullopt;
    // Read only once the port is known to have a column, so other ports cost no query.
    const std::optional<Record> row = lookup(u"grupypas", col::grupypas::typ_statku, shipType);
    if (!row)
        return std::nullopt;
    return row->integer(column);
}

bool DictionaryRepository::cargoGroupAtPort(const QString &cargoGroup, const QString &port) const
{
    const QString column = schema::portColumn(port);
    if (column.isEmpty())
        return false;
    const std::optional<Record> row = lookup(u"grupylad", col::grupylad::kod_lad, cargoGroup);
    // A group without a row gives false; the test must come first, as there is then no record to
    // read.
    return row && row->flag(column);
}

} // namespace kalvestra::store
