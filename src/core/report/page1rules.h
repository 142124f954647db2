#pragma once

#include "core/context.h"
#include "core/report/page1.h"
#include "core/report/reportlookups.h"
#include "core/report/verdict.h"

namespace kalvestra::report {

// What the entry guards and exit checks of page 1 of the report editor read: the page's buffer as
// its controls hold it, the editor's mode and the working context.
struct Page1Facts
{
    const Page1 &page;
    bool update; // a stored report: edit, correction or view
    bool correcting; // a correction, or an edit of a correcting report: another month may do
    const Context &context; // pelport, pelmies, pelrok
    QDate today;
    const ReportLookups &lookups;
};

// The rules of page 1 that read the buffer alone, bound to the field of a column: its entry rule
// and its exit check (none where the field has none or the page binds its own).
struct Page1Rules
{
    Verdicts (*entered)(const Page1Facts &) = nullptr;
    Verdicts (*check)(const Page1Facts &) = nullptr;
};
Page1Rules page1Rules(QStringView column);

// The checks of page 1. Each returns the steps of its check; the page runs them, asks their
// messages, marks what the check marks and moves the focus.

// The code number: 7 digits or none. The check clears the call sign's mark (the mark of a ship
// known by neither).
Verdicts codeCheck(const Page1Facts &facts);
// The call sign: 4 to 9 characters or none.
Verdicts callSignCheck(const Page1Facts &facts);
// After the ship look-up: the code number or the call sign is there; `markSign` marks the call
// sign as the check of the call sign does.
Verdicts identifiedCheck(const Page1Facts &facts, bool markSign);
// The ship's name: there, and in new mode longer than one character. Puts right its leading blanks.
Verdicts nameCheck(const Page1Facts &facts);
// The flag: a row of its list is chosen. The check marks the flag code.
Verdicts flagCheck(bool chosen);
// The code fields beside the lists: an empty one sends the focus back to its list (the flag's in
// new mode only).
Verdicts flagCodeCheck(const Page1Facts &facts);
Verdicts typeCodeCheck(const Page1Facts &facts);
Verdicts countryCodeCheck(const Page1Facts &facts);
// The ship type chosen from its list (`chosenType`, empty for none), questioned where the reporting
// port does not usually see the type. The check marks the type code.
Verdicts typeCheck(const Page1Facts &facts, const QString &chosenType);
// Enter in the type list of new mode while no type is chosen explains the list.
Message chooseTypeMessage();
// The tonnages, against the limits of the reporting port.
Verdicts deadweightCheck(const Page1Facts &facts);
Verdicts grossCheck(const Page1Facts &facts);
Verdicts netCheck(const Page1Facts &facts);
// The operator's country: a row of its list is chosen.
Verdicts countryCheck(bool chosen);
// A direction chosen. The check marks the direction's label.
Verdicts directionCheck(const Page1Facts &facts);
// The counts with cargo and in ballast, by the ticked kinds. The checks mark the count's label.
Verdicts cargoCountCheck(const Page1Facts &facts);
Verdicts ballastCountCheck(const Page1Facts &facts);
// Entering the day: calls counted (the check marks the counts label), one day for one call only.
Verdicts dayEntry(const Page1Facts &facts);
// Entering the month: new mode takes the processed month of the processed year.
Verdicts monthEntry(const Page1Facts &facts);
// The month: the processed one unless correcting, and a day of the month (the update modes count
// February's days by the current calendar year, new mode by the processed year).
Verdicts monthCheck(const Page1Facts &facts);

} // namespace kalvestra::report
