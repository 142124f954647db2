/*
 * Groups a month's reports by ship, adds up the calls in and out, and picks out the ships where
 * the two differ by more than 1. The grouping uses all eight columns, so two spellings of a name
 * count as two ships. Country names are looked up after the counting, and a ship missing either
 * one is left out of both lists.
 */
#include "core/control/entrybalance.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kalvestra::control {
namespace {

// A ship of the balance: the eight columns in their grouping order.
using ShipKey = std::tuple<QString, QString, QString, QString, QString, QString, qint64, QString>;

ShipKey keyOf(const MonthCall &call)
{
    return {call.mc,       call.nr_statku,  call.nr_wywolaw, call.nazwa_stat,
            call.kod_ban4, call.typ_statku, call.nosnosc,    call.kod_ban2};
}

struct Calls
{
    qint64 arrivals = 0;
    qint64 departures = 0;
};

} // namespace

bool isUnbalancedType(const QString &shipType)
{
    static const QStringList types{QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43"),
                                   QStringLiteral("49")};
    return types.contains(shipType.trimmed());
}

EntryExitBalance entryExitBalance(const QList<MonthCall> &calls, const QHash<QString, QString> &flags,
                                  const QHash<QString, QString> &countries)
{
    EntryExitBalance balance;
    balance.reports = calls.size();
    std::map<ShipKey, Calls> ships;
    for (const MonthCall &call : calls) {
        if (isUnbalancedType(call.typ_statku))
            continue;
        // A ship's first report creates its entry at 0 and 0, before the direction is looked at.
        Calls &ship = ships[keyOf(call)];
        const qint64 count = call.liczba_lad + call.liczba_bal;
        if (call.kierunek == QLatin1String("1"))
            ship.arrivals += count;
        else if (call.kierunek == QLatin1String("2"))
            ship.departures += count;
    }
    for (const auto &[key, counted] : ships) {
        const auto &[mc, nr_statku, nr_wywolaw, nazwa_stat, kod_ban4, typ_statku, nosnosc, kod_ban2] = key;
        const auto flag = flags.constFind(kod_ban4);
        const auto country = countries.constFind(kod_ban2);
        if (flag == flags.cend() || country == countries.cend())
            continue;
        const ShipCalls ship{nr_statku, nr_wywolaw,        nazwa_stat.left(30), flag->left(25),    typ_statku,
                             nosnosc,   country->left(25), counted.arrivals,    counted.departures};
        balance.list_wej.append(ship);
        // 4 in and 3 out pass; 4 in and 2 out are added.
        if (qAbs(counted.arrivals - counted.departures) > 1)
            balance.kont_wej.append(ship);
    }
    // Sorts by the name already cut to 30 characters; being stable, it keeps the column order
    // among equal names. kont_wej is not sorted and stays in key order.
    std::stable_sort(balance.list_wej.begin(), balance.list_wej.end(),
                     [](const ShipCalls &a, const ShipCalls &b) { return a.nazwa < b.nazwa; });
    return balance;
}

} // namespace kalvestra::control
