#pragma once

#include "core/report/page1.h"
#include "core/report/verdict.h"

#include <QStringList>
#include <optional>

namespace kalvestra::report {

// What the checks of page 2 of the report editor read: page 1 as its controls hold it now (the
// direction, kinds, counts and ship type) and the page's entry.
struct Page2Facts
{
    Page1 voyage;
    bool update; // a stored report: edit, correction or view
    bool departureFollowUp; // the departure after a saved arrival (`wychodzi`)
    int option; // what is entered: 1 passengers, 2 calls in ballast, 3 cargo, 0 none chosen
    qint64 count; // passengers or calls of the entry
    qint64 tourists; // returning passengers of a cruise ship
    bool portChosen;

    bool departure() const { return voyage.kierunek == Direction::Departure; }
    bool cruiseDeparture() const; // a departure of a cruise ship, type '36'
};

// The page's captions by direction (a departure; an arrival and no direction read alike).
QString passengersCaption(bool out);
QString callsCaption(bool out);
QString shipPortCaption(bool out);
QString ballastTotalCaption(bool out);
QString journeyPortCaption(bool out); // the port label of passengers
QString ballastCountCaption(bool out); // the count label of calls in ballast
QStringList optionCaptions(bool out, bool update); // the three options' own texts
// The sum label's captions, followed by the sum.
inline const QString PassengersTotal = QStringLiteral("Liczba pasażerów razem");
inline const QString PassengersLeft = QStringLiteral("Liczba pasażerów razem - ");
inline const QString CallsTotal = QStringLiteral("Liczba wejść/ wyjść razem - ");
inline const QString CallsTotalUpdate = QStringLiteral("Liczba wejść/wyjść razem - ");

// Whether to replace the row of a port already entered.
Message replaceQuestion(const QString &portName);

// The checks of page 2. Fields are named "option" (what is entered), "port" and "liczba" (the
// count).
// The option chosen: a refused one is put back (to none, or to passengers for a passenger ship's
// cargo) and the user stays in the group.
Verdicts optionCheck(const Page2Facts &facts);
// Leaving the count: a port chosen, and calls in ballast within page 1's count. The check marks
// the count.
Verdicts countCheck(const Page2Facts &facts);
// "Dopisz" before the rows are counted: the entry complete, the returning passengers within 500 a
// call.
Verdicts addEntryCheck(const Page2Facts &facts);
// "Dopisz" once counted, `total` the sum of its kind with the entry: passengers on a voyage with
// cargo and plausible per call by the ship type's `limit` at the port, calls in ballast on a voyage
// in ballast within page 1's count. Every step but the last refuses the entry; the check marks the
// count.
Verdicts addKindCheck(const Page2Facts &facts, qint64 total, std::optional<qint64> limit);

} // namespace kalvestra::report
