#pragma once

#include <QString>

namespace kalvestra {

// The REGON check of the agent's identifier field (14 characters; a 9-digit REGON is typed
// followed by five blanks, a shorter text is taken as padded with blanks, a longer one is cut).
// Returns the 14 characters, with the blanks of positions 10 to 14 turned into "0" when the first
// nine are digits, followed by "T" (valid) or "N" (invalid).
QString spr_regonu(const QString &id14);

// The NIP check: dashes are ignored, the first ten characters must be digits, not all "0", and
// the tenth must match the weighted check digit (a remainder of 10 matches a tenth digit 0).
// Characters after the tenth digit are not looked at. Returns the text as given followed by
// "T" (valid) or "N" (invalid).
QString spr_nip(const QString &text);

// The NIP check digit of the first nine characters (a character that is not a digit counts as 0),
// 0 to 9: a remainder of 10 gives 0.
int spru_nip(const QString &nineDigits);

// Ten digits written as "999-999-99-99", the form in which agents' NIP and NIS numbers are held.
// The text is taken as a field of ten characters holds it: padded with blanks, or cut.
QString formatNip(const QString &tenDigits);

// A NIS number for an agent without a NIP, in the form "999-999-99-99". It is made from the
// second of the day (written without leading zeros) and the checksum of the first name followed
// by the surname as their entry fields hold them: each padded with blanks to its field's width
// (a longer text is cut to it). The last digit is the spru_nip check digit, so the number passes
// spr_nip whenever it is not all zeros.
QString generateNis(int secondsSinceMidnight, const QString &firstName, int firstNameWidth, const QString &surname,
                    int surnameWidth);

} // namespace kalvestra
