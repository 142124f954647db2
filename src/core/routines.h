#pragma once

#include <QString>

namespace kalvestra {

class Prompter;

// The name of a month: form 1 the nominative ("marzec"), 2 the nominative in capitals,
// 3 the locative ("marcu", as in "w marcu"), 4 the locative in capitals. A month outside
// 1 to 12 is reported through the prompter and gives an empty text; so does any other form.
QString FMIES(int month, int form, Prompter &prompter);

// The e-mail check of the entry fields: at least 3 characters without the surrounding blanks,
// one of them "@". Nothing else about the address is tested.
bool Spr_em(const QString &text);

// A number in a field of the given width: 9 or less zero-filled ("05"), 10 or more right-aligned
// with blanks (" 12"); a number wider than the field is shown as asterisks. Negative numbers
// take the zero-filled form of their text, sign included.
QString STRZERO(int number, int width);

} // namespace kalvestra
