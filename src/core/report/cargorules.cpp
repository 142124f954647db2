/*
 * Classifies cargo group codes through static tables and decides which weights, units and goods a
 * cargo row may combine. Group codes are trimmed and upper-cased before a lookup. The class
 * predicates take the CargoClass that cargoClass returns, while the all-empty rules, the control's
 * pairing and the goods checks start from the codes themselves. The tables are built on first use
 * and never change afterwards.
 */
#include "core/report/cargorules.h"

#include <QHash>
#include <algorithm>

namespace kalvestra::report {
namespace {

struct ClassRow
{
    CargoClass cargo;
    QStringList groups; // codes; a code of one character stands for every group beginning with it
};

// The one table of the cargo group classes.
const QList<ClassRow> &classTable()
{
    // cargoClass takes the first row that matches. No code fits two rows now, so their order is
    // free; a one-character "5" placed above "51" would hide it.
    static const QList<ClassRow> table{
        {CargoClass::WeightOnly, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")}},
        {CargoClass::UnitsWithoutWeight, {QStringLiteral("52"), QStringLiteral("53"), QStringLiteral("64")}},
        {CargoClass::UnitsWithWeight, {QStringLiteral("54"), QStringLiteral("56"), QStringLiteral("62")}},
        {CargoClass::SplitUnits,
         {QStringLiteral("3"), QStringLiteral("51"), QStringLiteral("61"), QStringLiteral("63"), QStringLiteral("65"),
          QStringLiteral("66")}},
        {CargoClass::SplitUnitsMaybeEmpty,
         {QStringLiteral("59"), QStringLiteral("5X"), QStringLiteral("69"), QStringLiteral("6X")}},
    };
    return table;
}

// Beside the class table: the groups whose weight goes with loaded units in the month's control.
const QStringList &controlPairedGroups()
{
    static const QStringList groups{
        QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33"), QStringLiteral("34"), QStringLiteral("3X"),
        QStringLiteral("51"), QStringLiteral("61"), QStringLiteral("63"), QStringLiteral("65"), QStringLiteral("66")};
    return groups;
}

// The common opening of every all-empty message. AtAddMiddle follows it only in the "Dopisz" text,
// which also demands a weight of 0.
const QString AllEmptyStart
    = QStringLiteral("Jeżeli liczba jednostek ładunkowych ogółem jest równa liczbie jednostek pustych ");
const QString AtAddMiddle
    = QStringLiteral("\rto waga towaru powinna być = 0 i grupa towarowa dla tej grupy ładunkowej \r");

struct AllEmptyRow
{
    QStringList groups; // as in the class table
    AllEmptyRule rule;
};

const QList<AllEmptyRow> &allEmptyTable()
{
    // The lambda runs once, on the first call, so the message texts are composed a single time.
    static const QList<AllEmptyRow> table = [] {
        const QStringList three{QStringLiteral("111"), QStringLiteral("121"), QStringLiteral("122"),
                                QStringLiteral("173")};
        const QStringList sixThree{QStringLiteral("122"), QStringLiteral("173")};
        const QStringList sixNine{QStringLiteral("111"), QStringLiteral("122"), QStringLiteral("173")};
        // Builds both messages from the same goods list that the rule accepts, so the texts cannot
        // name other goods than the check. `lead` carries its own line break, and goodsLines
        // starts each code on a new line.
        const auto listed = [](const QStringList &goods, const QString &lead) {
            return AllEmptyRule{
                goods, AllEmptyStart + lead + QStringLiteral("musi być następująca: ") + goodsLines(goods),
                AllEmptyStart + AtAddMiddle + QStringLiteral("musi być następująca: ") + goodsLines(goods)};
        };
        // Together the rows cover exactly the codes of the two split classes, but grouped by
        // accepted goods: "61" shares its rule with "59" and "5X". A code added to a split class
        // needs a row here too, or its empty units go without a rule.
        return QList<AllEmptyRow>{
            {{QStringLiteral("3")},
             {{QStringLiteral("161")},
              AllEmptyStart
                  + QStringLiteral("to \rgrupa towarowa dla tej grupy ładunkowej musi być = 161 (kontenery i nadwozia "
                                   "wymienne, puste) "),
              AllEmptyStart + AtAddMiddle + QStringLiteral("musi być = 161 - kontenery i nadwozia wymienne, puste ")}},
            {{QStringLiteral("51")},
             {{QStringLiteral("121")},
              AllEmptyStart
                  + QStringLiteral("to \rgrupa towarowa dla tej grupy ładunkowej musi być = 121 (produkty przemysłu "
                                   "samochodowego) "),
              AllEmptyStart + AtAddMiddle + QStringLiteral("musi być = 121 - produkty przemysłu samochodowego ")}},
            {{QStringLiteral("59"), QStringLiteral("5X"), QStringLiteral("61")},
             listed(three, QStringLiteral("\r to grupa towarowa dla tej grupy ładunkowej "))},
            {{QStringLiteral("63"), QStringLiteral("65"), QStringLiteral("66")},
             listed(sixThree, QStringLiteral("\rto grupa towarowa dla tej grupy ładunkowej "))},
            {{QStringLiteral("69"), QStringLiteral("6X")},
             listed(sixNine, QStringLiteral("\rto grupa towarowa dla tej grupy ładunkowej "))},
        };
    }();
    return table;
}

bool inGroups(const QStringList &groups, const QString &group)
{
    // "3" matches "31" and "3X", while "51" matches only itself. An empty group matches nothing.
    return std::any_of(groups.cbegin(), groups.cend(), [&group](const QString &code) {
        return code.size() == 1 ? group.startsWith(code) : group == code;
    });
}

} // namespace

CargoClass cargoClass(const QString &group)
{
    const QString code = group.trimmed().toUpper();
    for (const ClassRow &row : classTable()) {
        if (inGroups(row.groups, code))
            return row.cargo;
    }
    // A blank or unknown code ends here and is still treated as split, so its units can be
    // entered.
    return CargoClass::Unlisted;
}

bool carriesUnits(CargoClass cargo)
{
    return cargo != CargoClass::WeightOnly;
}

bool carriesEmptyUnits(CargoClass cargo)
{
    return isSplit(cargo);
}

bool isSplit(CargoClass cargo)
{
    return cargo == CargoClass::SplitUnits || cargo == CargoClass::SplitUnitsMaybeEmpty
        || cargo == CargoClass::Unlisted;
}

bool pairsWeightWithUnits(CargoClass cargo)
{
    // Spelled out instead of calling isSplit, because isSplit also accepts Unlisted, which must
    // stay out of the pairing and per-unit checks.
    return cargo == CargoClass::UnitsWithWeight || cargo == CargoClass::SplitUnits
        || cargo == CargoClass::SplitUnitsMaybeEmpty;
}

bool controlPairsWeightWithLoadedUnits(const QString &group)
{
    // Compared whole, without the prefix rule: "35" is SplitUnits in the class table through "3",
    // yet is not paired here.
    return controlPairedGroups().contains(group.trimmed().toUpper());
}

bool perUnitAbove(double weight, double units, double limit)
{
    // Multiplied out, so no units means no division by zero: any positive weight is then above the
    // limit. Rounding the limit to whole hundredths removes binary residue, as 0.29 * 100 gives
    // slightly less than 29. With a limit of 26.5 and 10 units, 265 t compares 26500 > 26500 and
    // passes, while 265.1 t is above.
    return weight * 100 > double(qRound64(limit * 100)) * units;
}

QString goodsLine(const QString &goodsCode)
{
    static const QHash<QString, QString> lines{
        {QStringLiteral("111"), QStringLiteral("111 - maszyny rolnicze i leśne,  LUB ")},
        {QStringLiteral("121"), QStringLiteral("121 - produkty przemysłu samochodowego,  LUB ")},
        {QStringLiteral("122"), QStringLiteral("122 - pozostały sprzęt transportowy,  LUB ")},
        {QStringLiteral("173"), QStringLiteral("173 - pojazdy do naprawy ")},
    };
    return lines.value(goodsCode.trimmed());
}

QString goodsLines(QStringList goodsCodes)
{
    // The list is a by-value parameter, so sorting leaves the caller's order alone.
    std::sort(goodsCodes.begin(), goodsCodes.end(), [](const QString &a, const QString &b) {
        // 173 closes the list: its line is the one without "LUB".
        const bool lastA = a == QStringLiteral("173");
        // When just one side is 173, `a` goes first exactly if `b` is the 173; otherwise plain
        // text order holds. 173, 121, 111 becomes 111, 121, 173.
        const bool lastB = b == QStringLiteral("173");
        return lastA != lastB ? lastB : a < b;
    });
    QString text;
    // A code without a line of its own still adds its line break, leaving an empty line in the
    // message.
    for (const QString &code : std::as_const(goodsCodes))
        text += u'\r' + goodsLine(code);
    return text;
}

std::optional<AllEmptyRule> allEmptyRule(const QString &group)
{
    const QString code = group.trimmed().toUpper();
    for (const AllEmptyRow &row : allEmptyTable()) {
        if (inGroups(row.groups, code))
            return row.rule;
    }
    return std::nullopt;
}

const QStringList &goodsOfUnitsWithoutCargo()
{
    // The same four codes as the all-empty list of "59", "5X" and "61", but kept separately: a
    // change to one does not reach the other.
    static const QStringList goods{QStringLiteral("111"), QStringLiteral("121"), QStringLiteral("122"),
                                   QStringLiteral("173")};
    return goods;
}

bool goodsAllowed(const QString &towTak, const QString &towNie, const QString &goodsCode)
{
    const QString tak = towTak.trimmed();
    const QString code = goodsCode.trimmed();
    const auto listed = [&code](const QString &codes) {
        // Steps by whole codes, so a match cannot straddle two of them: "111122" holds 111 and
        // 122, not 112. One or two characters left over at the end are ignored.
        for (qsizetype at = 0; at + 3 <= codes.size(); at += 3) {
            if (codes.mid(at, 3) == code)
                return true;
        }
        return false;
    };
    // Tested before the list, where "ALL" would be read as an ordinary code.
    if (tak == QStringLiteral("ALL"))
        return true;
    if (!tak.isEmpty())
        return listed(tak);
    // With both lists blank nothing is refused, so every goods code passes.
    return !listed(towNie.trimmed());
}

bool goodsExceptionAllowed(const QString &group, const QString &towTak, const QString &goodsCode)
{
    const QString code = group.trimmed().toUpper();
    const QString goods = goodsCode.trimmed().toUpper();
    // Does not test whether the goods broke the rule, so the answer matters only after
    // goodsAllowed has returned false. A filled `tow_tak` ends the decision here: "29" and "99"
    // get their exceptions only when it is blank.
    if (!towTak.trimmed().isEmpty())
        return code == QStringLiteral("21") || code == QStringLiteral("2X");
    if (code == QStringLiteral("29"))
        return goods == QStringLiteral("016") || goods == QStringLiteral("017");
    if (code == QStringLiteral("99"))
        return QStringList{QStringLiteral("018"), QStringLiteral("021"), QStringLiteral("022"), QStringLiteral("023"),
                           QStringLiteral("02X")}
            .contains(goods);
    return false;
}

} // namespace kalvestra::report
