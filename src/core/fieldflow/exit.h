#pragma once

#include <QString>
#include <variant>

// Where the focus goes after a field's exit check or after its entry handler.
namespace kalvestra::fieldflow::Exit {

// On to the next field, or to the one the user clicked; after entering, the field keeps the focus.
struct Accept
{
};

// The focus stays in the field.
struct Stay
{
};

// n fields back, as n Shift+Tabs would go: past fields that refuse the focus.
struct Back
{
    int n = 1;
};

// To the named field when it takes the focus; otherwise the focus stays.
struct GoTo
{
    QString name;
};

// The window closes.
struct Close
{
};

using Result = std::variant<Accept, Stay, Back, GoTo, Close>;

} // namespace kalvestra::fieldflow::Exit
