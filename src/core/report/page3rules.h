#pragma once

#include "core/report/verdict.h"

namespace kalvestra::report {

// What the checks of page 3 of the report editor read: the cargo entry as its controls hold it.
struct Page3Facts
{
    bool update; // a stored report: edit, correction or view
    QString portId; // the chosen port's identifier; empty for none
    QString goods; // the goods code
    QString group; // the cargo group
    qint64 weight = 0; // tonnes
    qint64 units = 0; // cargo units in total
    qint64 empty = 0; // empty cargo units
};

// The checks of page 3. Fields are named by the column of the cargo rows they fill ("port_id",
// "kod_tow", "kod_lad", "waga_tow", "licz_o", "licz_p", "licz_w"); "end" is the window's
// "Zakończ".
// Entering the weight: the goods and the cargo group chosen.
Verdicts weightEntry(const Page3Facts &facts);
// Leaving the weight: a weight-only group has one, the port and the goods are chosen. The check
// marks the weight.
Verdicts weightCheck(const Page3Facts &facts);
// Leaving the units in total: there are some. The check marks them.
Verdicts unitsCheck(const Page3Facts &facts);
// Leaving the empty units: no more than the units in total, and the loaded ones follow; units
// all empty carry no weight and only the goods their group allows.
Verdicts emptyUnitsCheck(const Page3Facts &facts);

} // namespace kalvestra::report
