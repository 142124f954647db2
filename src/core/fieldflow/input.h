#pragma once

#include <QString>

namespace kalvestra::fieldflow {

// What a text field lets the user type. Every text field takes only the characters that the
// dBase code page 1250 holds: its value may end up in a table sent to the office.
struct Input
{
    int width = 0; // characters; 0: no limit of its own
    bool digits = false; // 0 to 9 only
    bool blanks = false; // with digits: blanks too (telephone numbers)
    bool capitals = false; // letters become capitals as they are typed
    bool selectAll = false; // the whole content is selected when the field gets the focus
    bool thousands = false; // shown as "12 500" while the field does not have the focus
};

// Whether a character may be typed into a text field.
bool typable(QChar c, const Input &input);

// Letters as capitals, character by character (a letter without a capital of its own stays).
QString capitals(const QString &text);

// The text as the field keeps it: characters it refuses left out, capitals, at most the width.
QString applied(const Input &input, const QString &text);

// Digits grouped by thousands with a blank: "12500" -> "12 500"; anything but plain digits
// (with an optional minus) is given back as it is.
QString thousands(const QString &digits);

// The characters the field's text may take as its control shows it: the width, and for a field
// grouped by thousands the blanks between the groups of its widest number as well.
int shownWidth(const Input &input);

} // namespace kalvestra::fieldflow
