#include "inputrules.h"

#include "schema.h"

namespace kalvestra::store {

fieldflow::Input inputRules(QStringView table, QStringView field, fieldflow::Input extra)
{
    const TableDef *def = schema::find(table);
    const FieldDef &shown = def ? def->field(field) : schema::workTable(table).field(field);
    if (extra.width <= 0 || extra.width > shown.width)
        extra.width = shown.width; // a window may keep a field narrower than its column
    if (shown.type == FieldType::Numeric && shown.decimals == 0)
        extra.digits = true;
    return extra;
}

} // namespace kalvestra::store
