#pragma once

#include "table.h"

namespace kalvestra::store {

// Read access to the dictionaries, including the per-port columns of `grupylad` and `grupypas`.
class DictionaryRepository
{
public:
    explicit DictionaryRepository(Database &db);

    // The row of a dictionary whose key field equals the key exactly.
    std::optional<Record> lookup(QStringView table, const QString &keyField, const QVariant &key) const;

    // The largest plausible average number of passengers per call of a ship type at a reporting
    // port. None when the type has no row or the table has no column for the port: no limit.
    std::optional<qint64> passengerLimit(const QString &shipType, const QString &port) const;

    // Whether a cargo group occurs at a reporting port. A port without a column of its own is
    // answered "not marked", like an unticked column.
    bool cargoGroupAtPort(const QString &cargoGroup, const QString &port) const;

private:
    Database &m_db;
};

} // namespace kalvestra::store
