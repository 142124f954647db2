#pragma once

#include "core/fieldflow/input.h"
#include "store/column.h"

#include <QStringView>

namespace kalvestra::store {

// The entry rules of a field that edits a table's field: a text as wide as the field, a number
// in digits only with as many as it holds. `extra` adds the window's own rules (capitals,
// select-all, blanks in a number, the thousands display, a width narrower than the field's). Throws StoreError for an
// unknown table or field.
fieldflow::Input inputRules(QStringView table, QStringView field, fieldflow::Input extra = {});
// The same for a column of the schema, which names its table.
inline fieldflow::Input inputRules(const Column &column, fieldflow::Input extra = {})
{
    return inputRules(column.table(), column.name(), extra);
}

} // namespace kalvestra::store
