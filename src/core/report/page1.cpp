/*
 * Answers questions about the page-1 buffer: which ticked kinds of voyage count with cargo or in
 * ballast, how the labels read, and which date the call has. The queries on ticked kinds rest on
 * countsWithCargo, which needs the direction as well as the kind. The date functions work on the
 * texts as typed and leave it to QDate to decide whether they make a date.
 */
#include "core/report/page1.h"

#include <QStringList>

namespace kalvestra::report {

bool Page1::ticked(Kind kind) const
{
    switch (kind) {
    case Kind::BalLad:
        return bal_lad;
    case Kind::LadBal:
        return lad_bal;
    case Kind::LadLad:
        return lad_lad;
    case Kind::BalBal:
        return bal_bal;
    }
    return false;
}

void Page1::setTicked(Kind kind, bool on)
{
    switch (kind) {
    case Kind::BalLad:
        bal_lad = on;
        break;
    case Kind::LadBal:
        lad_bal = on;
        break;
    case Kind::LadLad:
        lad_lad = on;
        break;
    case Kind::BalBal:
        bal_bal = on;
        break;
    }
}

bool countsWithCargo(Kind kind, Direction direction)
{
    // An arrival goes by the first half of the kind, a departure by the second: LadBal counts with
    // cargo coming in and in ballast going out.
    switch (kind) {
    case Kind::LadLad:
        return true;
    case Kind::BalBal:
        return false;
    case Kind::LadBal:
        return direction == Direction::Arrival;
    case Kind::BalLad:
        return direction == Direction::Departure;
    }
    return false;
}

namespace {

bool anyTicked(const Page1 &page, bool withCargo)
{
    // countsWithCargo answers false for LadBal without a direction, so without this return a
    // ticked LadBal would pass for a kind in ballast.
    if (page.kierunek == Direction::None)
        return false;
    for (const Kind kind : {Kind::BalLad, Kind::LadBal, Kind::LadLad, Kind::BalBal}) {
        if (page.ticked(kind) && countsWithCargo(kind, page.kierunek) == withCargo)
            return true;
    }
    return false;
}

} // namespace

bool Page1::cargoKindTicked() const
{
    return anyTicked(*this, true);
}

bool Page1::ballastKindTicked() const
{
    return anyTicked(*this, false);
}

bool Page1::twoCargoKinds() const
{
    if (kierunek == Direction::Arrival)
        return lad_bal && lad_lad;
    if (kierunek == Direction::Departure)
        return bal_lad && lad_lad;
    return false;
}

QString callsWord(Direction direction)
{
    return direction == Direction::Departure ? QStringLiteral("wyjść") : QStringLiteral("wejść");
}

QString callsCountCaption(Direction direction)
{
    return direction == Direction::Departure ? QStringLiteral("Liczba wyjść ujętych w formularzu")
                                             : QStringLiteral("Liczba wejść ujętych w formularzu");
}

QString callDateCaption(Direction direction)
{
    return direction == Direction::Departure ? QStringLiteral("Data wyjścia statku")
                                             : QStringLiteral("Data wejścia statku");
}

int daysInMonth(int month, int year)
{
    const QDate first(year, month, 1);
    // Month 13 or year 0 makes no date and gives 31; February 2024 gives 29.
    return first.isValid() ? first.daysInMonth() : 31;
}

QStringList dayTexts(int month, int year)
{
    QStringList days;
    const int count = daysInMonth(month, year);
    for (int day = 1; day <= count; ++day)
        days << QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    return days;
}

QDate callDate(const QString &day, const QString &month, const QString &year)
{
    // Starts true because an empty day never reaches toInt; month and year must be readable
    // numbers.
    bool dayOk = true;
    const int d = day.trimmed().isEmpty() ? 1 : day.trimmed().toInt(&dayOk);
    bool monthOk = false;
    const int m = month.trimmed().toInt(&monthOk);
    bool yearOk = false;
    const int y = year.trimmed().toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk)
        return {};
    return QDate(y, m, d);
}

QDate callDate(const Page1 &page, const QString &year)
{
    // With 3 calls, a page still holding day "15" and month "04" is dated 1 April.
    return callDate(page.calls() > 1 ? QString() : page.dzien, page.mc, year);
}

} // namespace kalvestra::report
