#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kalvestra::report {

// The classes of cargo groups: which quantities a cargo row of the group carries. Page 3 of the
// editor (the group list, the unit fields, "Dopisz") and the month's entry/exit control read
// them from the one table in cargorules.cpp.
enum class CargoClass {
    WeightOnly, // groups "1.", "2.", "9.": a weight, no units
    UnitsWithoutWeight, // "52", "53", "64": units in total, no weight
    UnitsWithWeight, // "54", "56", "62": a weight and units in total, no empty units
    SplitUnits, // "3.", "51", "61", "63", "65", "66": units in total, empty, loaded = total - empty
    SplitUnitsMaybeEmpty, // "59", "5X", "69", "6X": as split units, or units carrying no goods
    Unlisted, // any other code: as split units, without the pairing and per-unit checks
};

CargoClass cargoClass(const QString &group);

// What a class asks of a row.
bool carriesUnits(CargoClass cargo); // units in total entered (not weight-only)
bool carriesEmptyUnits(CargoClass cargo); // empty units entered: the split classes and unlisted codes
bool isSplit(CargoClass cargo); // loaded units derived as total minus empty
// The classes whose weight goes together with units (weight with units in total for units with
// weight, with loaded units for the split classes) and whose weight per unit is checked.
bool pairsWeightWithUnits(CargoClass cargo);

// The groups whose weight the month's control pairs with loaded units: the container groups
// '31' to '34' and '3X' one by one, where the editor's split class takes every group beginning
// with '3', and '51', '61', '63', '65', '66' as the editor does. The control leaves out the groups
// whose units may carry no cargo, as the editor does.
bool controlPairsWeightWithLoadedUnits(const QString &group);

// Whether `weight` shared among `units` exceeds a limit per unit (tonnes with two decimals);
// exactly the limit does not. The editor and the month's control compare alike.
bool perUnitAbove(double weight, double units, double limit);

// The line a goods code gives in the messages that list allowed goods: "111 - maszyny rolnicze i
// leśne,  LUB ". Empty for a code without a line of its own.
QString goodsLine(const QString &goodsCode);
// The lines of goods codes, each after a line break, in ascending order with 173 last.
QString goodsLines(QStringList goodsCodes);

// The goods a group accepts when all its units are empty, with the message the empty-units field
// shows and the one "Dopisz" shows when the goods do not fit.
struct AllEmptyRule
{
    QStringList goods;
    QString atEmptyUnits;
    QString atAdd;
};
// None: the group has no rule for empty units (every goods passes).
std::optional<AllEmptyRule> allEmptyRule(const QString &group);

// Goods that units of "59", "5X", "69", "6X" may be declared with when they carry no goods.
const QStringList &goodsOfUnitsWithoutCargo();

// Whether a goods code may go in a group by the group's `tow_tak` (codes of 3 characters one
// after another, "ALL" for any) and `tow_nie` (codes refused, read while `tow_tak` is blank).
bool goodsAllowed(const QString &towTak, const QString &towNie, const QString &goodsCode);
// The combinations that break that rule and are only questioned, not refused: group "21" or
// "2X" against its `tow_tak`; against `tow_nie` (a blank `tow_tak`), "29" with 016 or 017 and
// "99" with 018, 021, 022, 023 or 02X.
bool goodsExceptionAllowed(const QString &group, const QString &towTak, const QString &goodsCode);

} // namespace kalvestra::report
