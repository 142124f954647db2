#pragma once

#include <QString>

namespace kalvestra::report {

// A row of the passenger work table (or of `pasazero`) that counts calls in ballast: either flag
// set. The others count passengers; the returning tourists' row is one of them. The sums, page 2,
// the page-1 check and the save all ask this, of any row type with `flag(name)`.
template <typename Row> bool isBallastRow(const Row &row)
{
    return row.flag(u"bal") || row.flag(u"balast");
}

// A row of the passenger work table that holds the returning tourists of a cruise ship.
template <typename Row> bool isTouristsRow(const Row &row)
{
    return row.integer(u"liczba_4a") > 0;
}

// The live row of the cargo work table, other than `except`, that holds the same set of port,
// goods and cargo group, compared without leading and trailing blanks; -1 for none. Page 3's
// port and goods choice and its "Dopisz" and restore ask this, of any table with `size()` and
// `at(i)` of rows with `text(name)` and `isDeleted()`.
template <typename Rows>
int sameCargoSet(const Rows &rows, const QString &portId, const QString &goods, const QString &group, int except)
{
    const QString port = portId.trimmed();
    const QString code = goods.trimmed();
    const QString kind = group.trimmed();
    for (int i = 0; i < int(rows.size()); ++i) {
        const auto &row = rows.at(i);
        if (i != except && !row.isDeleted() && row.text(u"port_id").trimmed() == port
            && row.text(u"kod_tow").trimmed() == code && row.text(u"kod_lad").trimmed() == kind)
            return i;
    }
    return -1;
}

} // namespace kalvestra::report
