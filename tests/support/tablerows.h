#pragma once

#include "store/table.h"

#include <QList>
#include <QVariant>
#include <utility>

namespace kalvestra::test {

// The fields of a row a test lays out, by name.
using Fields = QList<std::pair<const char16_t *, QVariant>>;

// Appends a row of the given fields to a table, every other field empty; deletion-marked when
// `deleted`.
inline store::Record insert(store::Database &db, QStringView table, const Fields &fields, bool deleted = false)
{
    store::Table t(db, table);
    store::Record r(t.def());
    for (const auto &[field, value] : fields)
        r.set(field, value);
    r.setStored(0, deleted);
    t.insert(r);
    return r;
}

} // namespace kalvestra::test
