/*
 * Checks one call report against a fixed table of numbered predicates and collects the number and
 * kind of those that fire. checkReport first zeroes the weights of cargo groups that carry none,
 * then adds up the child rows into a RuleInput, and only after that walks the table, so predicates
 * and sums agree on the same weights. The predicates only read their input, and those over child
 * rows stop at the first row that breaks the rule, so a report gets at most one finding per rule.
 * The marks are worked out from the findings on request.
 */
#include "core/control/controlrules.h"

#include "core/report/cargorules.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kalvestra::control {
namespace {

using report::CargoClass;

bool isOneOf(const QString &value, std::initializer_list<const char16_t *> codes)
{
    return std::any_of(codes.begin(), codes.end(),
                       [&value](const char16_t *code) { return QStringView(value) == QStringView(code); });
}

// True for empty text too, so rule 8 tests the length first. Only ASCII digits count;
// QChar::isDigit would also let in digits of other scripts.
bool isDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The number the text begins with, as a report number's sequence is read: leading blanks
// skipped, digits up to the first other character, 0 without any.
qint64 leadingNumber(QStringView text)
{
    qint64 value = 0;
    qsizetype at = 0;
    while (at < text.size() && text.at(at) == u' ')
        ++at;
    // Rule 5 passes at most five characters, so the value stays below 100000 and cannot overflow.
    // "00012" gives 12, and "12A45" stops at 12.
    for (; at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; ++at)
        value = value * 10 + (text.at(at).unicode() - u'0');
    return value;
}

// Points into the dictionary's hash, so the result holds only while that hash is unchanged; null
// means the port code is not listed.
const report::PortLimits *reportingPort(const RuleInput &in)
{
    const auto found = in.dictionaries.pl_porty.constFind(in.report.kod_portu);
    return found == in.dictionaries.pl_porty.cend() ? nullptr : &*found;
}

// Barges at ports other than the major ones have limits of their own.
bool bargeAtMinorPort(const RuleInput &in)
{
    return report::isBarge(in.report.typ_statku) && !report::isMajorPort(in.report.kod_portu);
}

template <typename Row, typename Predicate> bool anyRow(const QList<Row> &rows, Predicate predicate)
{
    return std::any_of(rows.cbegin(), rows.cend(), predicate);
}

template <typename Predicate> bool anyCargo(const RuleInput &in, Predicate predicate)
{
    return anyRow(in.report.przewozy, predicate);
}

bool allUnitsEmpty(const CargoRow &row)
{
    return row.l_jed_o == row.l_jed_pus;
}

// Rules 30 to 34: with every unit empty, a group of the rule takes only the goods the editor's
// empty-units rule of the group accepts.
bool emptyUnitsWithOtherGoods(const CargoRow &row, bool ruleGroup)
{
    if (!ruleGroup || !allUnitsEmpty(row))
        return false;
    const std::optional<report::AllEmptyRule> rule = report::allEmptyRule(row.kod_lad);
    return rule && !rule->goods.contains(row.kod_tow);
}

// Shared by rule 28 and resetWeights so that both pick the same rows. A row already at 0 no longer
// qualifies, so a second reset changes nothing.
bool weightToReset(const CargoRow &row)
{
    return report::cargoClass(row.kod_lad) == CargoClass::UnitsWithoutWeight && row.waga_tow > 0;
}

bool isDirection(const QString &kierunek)
{
    return isOneOf(kierunek, {u"1", u"2"});
}

qint64 calls(const ControlReport &report)
{
    return report.liczba_lad + report.liczba_bal;
}

// clang-format off
constexpr std::array<ControlRule, 42> Rules{{
    {1, Severity::Hard, "reporting port unknown", [](const RuleInput &in) {
         return reportingPort(in) == nullptr;
     }},
    {2, Severity::Hard, "tonnage above the port's limits", [](const RuleInput &in) {
         const report::PortLimits *port = reportingPort(in);
         // An unknown port is left to rule 1, and barges at minor ports to rules 3 and 4, so one
         // breach is not reported under two numbers.
         if (!port || bargeAtMinorPort(in))
             return false;
         return report::hardDeadweightBreach(*port, in.report.typ_statku, in.report.nosnosc).has_value()
             || report::hardGrossBreach(*port, in.report.typ_statku, in.report.poj_brutto).has_value();
     }},
    {3, Severity::Hard, "barge deadweight above 8000", [](const RuleInput &in) {
         const report::PortLimits *port = reportingPort(in);
         return port && bargeAtMinorPort(in)
             && report::hardDeadweightBreach(*port, in.report.typ_statku, in.report.nosnosc).has_value();
     }},
    {4, Severity::Hard, "barge gross tonnage above the port group's limit", [](const RuleInput &in) {
         const report::PortLimits *port = reportingPort(in);
         return port && bargeAtMinorPort(in)
             && report::hardGrossBreach(*port, in.report.typ_statku, in.report.poj_brutto).has_value();
     }},
    {5, Severity::Hard, "report number of no sequence or of another year", [](const RuleInput &in) {
         const QString &number = in.report.nr_form;
         // Characters 1 to 5 are the sequence, 6 and 7 the year: "0001203" gives 12 and "03",
         // which passes for "2003". A sequence of zeros fires, and so does a number too short for
         // both year digits.
         return leadingNumber(QStringView(number).left(5)) < 1
             || QStringView(number).mid(5, 2) != QStringView(in.processedYear).right(2);
     }},
    {6, Severity::Hard, "no code number and no call sign", [](const RuleInput &in) {
         return in.report.nr_statku.trimmed().isEmpty() && in.report.nr_wywolaw.trimmed().isEmpty();
     }},
    {7, Severity::Hard, "call sign of a ship without code number not 4 to 9 characters", [](const RuleInput &in) {
         const qsizetype length = in.report.nr_wywolaw.trimmed().size();
         return in.report.nr_statku.trimmed().isEmpty() && (length < 4 || length > 9);
     }},
    {8, Severity::Hard, "code number not 7 characters led by six digits", [](const RuleInput &in) {
         const QString code = in.report.nr_statku.trimmed();
         // An empty code is left to rules 6 and 7. The seventh character may be anything:
         // "123456A" passes, "12345A7" does not.
         return !code.isEmpty() && (code.size() != 7 || !isDigits(QStringView(code).left(6)));
     }},
    {9, Severity::Hard, "flag unknown", [](const RuleInput &in) {
         return !in.dictionaries.bandery.contains(in.report.kod_ban4);
     }},
    {10, Severity::Hard, "ship type unknown", [](const RuleInput &in) {
         return !in.dictionaries.typystat.contains(in.report.typ_statku);
     }},
    {11, Severity::Warning, "no deadweight", [](const RuleInput &in) {
         return in.report.nosnosc == 0;
     }},
    {12, Severity::Hard, "no tonnage", [](const RuleInput &in) {
         // One of the two tonnages is enough to pass. Rules 13 and 14 repeat this sum test so that
         // a report without tonnage gets only this finding of the three.
         return in.report.poj_brutto + in.report.poj_netto == 0;
     }},
    {13, Severity::Warning, "tonnage unusually large", [](const RuleInput &in) {
         return in.report.poj_brutto + in.report.poj_netto != 0
             && (in.report.poj_brutto > 100000 || in.report.poj_netto > 50000);
     }},
    {14, Severity::Hard, "net tonnage above nine tenths of the gross", [](const RuleInput &in) {
         return in.report.poj_brutto + in.report.poj_netto != 0
             && report::netAboveNineTenths(in.report.poj_netto, in.report.poj_brutto);
     }},
    {15, Severity::Hard, "operator country unknown", [](const RuleInput &in) {
         return !in.dictionaries.kraje.contains(in.report.kod_ban2);
     }},
    {16, Severity::Hard, "no direction, voyage kind, call or date", [](const RuleInput &in) {
         const ControlReport &r = in.report;
         return !isDirection(r.kierunek) || !(r.bal_lad || r.lad_bal || r.lad_lad || r.bal_bal)
             || calls(r) == 0 || r.data_r.isNull();
     }},
    {17, Severity::Hard, "ballast voyage without ballast rows", [](const RuleInput &in) {
         return in.report.bal_bal && in.report.balasty.isEmpty();
     }},
    {18, Severity::Hard, "ballast rows not adding up to the calls in ballast", [](const RuleInput &in) {
         const ControlReport &r = in.report;
         // An empty list belongs to rule 17. Rows marked deleted still make the list non-empty, so
         // with nothing but those the sum stays 0 and is compared with liczba_bal.
         if (!r.bal_bal || r.balasty.isEmpty())
             return false;
         double sum = 0;
         for (const BallastRow &row : r.balasty) {
             if (row.usuniety.isEmpty())
                 sum += row.liczba;
         }
         // With live rows of 2 and 1 and a deleted row of 4 the sum is 3, so liczba_bal must be 3.
         // Whole counts add exactly in a double, so no tolerance is needed.
         return sum != double(r.liczba_bal);
     }},
    {19, Severity::Hard, "passenger row without port nor returning tourists", [](const RuleInput &in) {
         return anyRow(in.report.pasazero, [](const PassengerRow &row) {
             return row.id_kod_por.isEmpty() && row.liczba_4a == 0;
         });
     }},
    {20, Severity::Hard, "passenger row with an unknown port", [](const RuleInput &in) {
         return anyRow(in.report.pasazero, [&in](const PassengerRow &row) {
             return !row.id_kod_por.isEmpty() && !in.dictionaries.porty.contains(row.id_kod_por);
         });
     }},
    {21, Severity::Hard, "passenger row with a port and nobody", [](const RuleInput &in) {
         return anyRow(in.report.pasazero, [](const PassengerRow &row) {
             return !row.id_kod_por.isEmpty() && row.liczba_pas == 0 && row.liczba_4a == 0;
         });
     }},
    {22, Severity::Warning, "returning tourists per call above 500", [](const RuleInput &in) {
         const ControlReport &r = in.report;
         // Calls must be above 0, else the limit would be 0 and a single tourist would fire the
         // rule. With 3 calls the limit is 1500, so 1500 passes and 1501 fires.
         return report::isCruiseShip(r.typ_statku) && isOneOf(r.kierunek, {u"2"}) && calls(r) > 0
             && in.touristSum > 500.0 * double(calls(r));
     }},
    {23, Severity::Hard, "passenger ship with cargo calls and no passengers", [](const RuleInput &in) {
         return report::isPassengerShip(in.report.typ_statku) && in.report.liczba_lad > 0 && in.passengerSum == 0;
     }},
    {24, Severity::Hard, "calls in ballast not those of the passenger rows", [](const RuleInput &in) {
         // Voyages marked bal_bal are checked against the ballast rows by rules 17 and 18 instead.
         // For the others, a liczba_bal of 2 needs passenger rows marked bal whose liczba_pas adds
         // up to 2; without such rows it must be 0.
         return !in.report.bal_bal && double(in.report.liczba_bal) != in.ballastSum;
     }},
    {25, Severity::Hard, "cargo row without port, goods or group", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) {
             return row.id_kod_por.isEmpty() || row.kod_tow.isEmpty() || row.kod_lad.isEmpty();
         });
     }},
    {26, Severity::Hard, "cargo row with an unknown port", [](const RuleInput &in) {
         return anyCargo(in, [&in](const CargoRow &row) { return !in.dictionaries.porty.contains(row.id_kod_por); });
     }},
    {27, Severity::Hard, "cargo row with the reporting port itself", [](const RuleInput &in) {
         return anyCargo(in, [&in](const CargoRow &row) {
             // The row's id_kod_por is a different code from the report's kod_portu, so it goes
             // through the dictionary first. An unknown id is left to rule 26.
             const auto port = in.dictionaries.porty.constFind(row.id_kod_por);
             return port != in.dictionaries.porty.cend() && *port == in.report.kod_portu;
         });
     }},
    {28, Severity::None, "weight of units without weight reset", [](const RuleInput &in) {
         return anyCargo(in, weightToReset);
     }},
    {29, Severity::Hard, "cargo row without weight and units", [](const RuleInput &in) {
         // A weight the reset took away counts as 0 here: a row of group 52 with weight 5 and no
         // units fires.
         return anyCargo(in, [](const CargoRow &row) { return row.waga_tow == 0 && row.l_jed_o == 0; });
     }},
    {30, Severity::Hard, "empty containers of other goods than 161", [](const RuleInput &in) {
         // Rules 30 to 34 cover groups that do not overlap, so one row can break at most one of
         // them.
         return anyCargo(in, [](const CargoRow &row) {
             return emptyUnitsWithOtherGoods(row, row.kod_lad.startsWith(u'3'));
         });
     }},
    {31, Severity::Hard, "empty units of group 51 of other goods than 121", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) { return emptyUnitsWithOtherGoods(row, isOneOf(row.kod_lad, {u"51"})); });
     }},
    {32, Severity::Hard, "empty units of groups 59, 5X, 61 of other goods", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) { return emptyUnitsWithOtherGoods(row, isOneOf(row.kod_lad, {u"59", u"5X", u"61"})); });
     }},
    {33, Severity::Hard, "empty units of groups 63, 65, 66 of other goods", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) { return emptyUnitsWithOtherGoods(row, isOneOf(row.kod_lad, {u"63", u"65", u"66"})); });
     }},
    {34, Severity::Hard, "empty units of groups 69, 6X of other goods", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) { return emptyUnitsWithOtherGoods(row, isOneOf(row.kod_lad, {u"69", u"6X"})); });
     }},
    {35, Severity::Hard, "units carrying no goods declared with other goods", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) {
             // A total of 4 units with 0 empty and 0 loaded fits here. The total then differs from
             // the empty count, so the same row cannot also break rules 30 to 34.
             return row.l_jed_o > 0 && row.l_jed_pus == 0 && row.l_jed_wyp == 0
                 && report::cargoClass(row.kod_lad) == CargoClass::SplitUnitsMaybeEmpty
                 && !report::goodsOfUnitsWithoutCargo().contains(row.kod_tow);
         });
     }},
    {36, Severity::Hard, "weight without loaded units or loaded units without weight", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) {
             // Weight 12 with 0 loaded units fires, as does weight 0 with 3 loaded; a row with
             // both at 0 passes, such as one that carries only empty units.
             return report::controlPairsWeightWithLoadedUnits(row.kod_lad)
                 && ((row.waga_tow > 0 && row.l_jed_wyp == 0) || (row.waga_tow == 0 && row.l_jed_wyp > 0));
         });
     }},
    {37, Severity::Hard, "weight without units or units without weight", [](const RuleInput &in) {
         return anyCargo(in, [](const CargoRow &row) {
             // Compares the weight with all units, not just the loaded ones as rule 36 does. A row
             // with both at 0 is left to rule 29.
             return report::cargoClass(row.kod_lad) == CargoClass::UnitsWithWeight
                 && ((row.l_jed_o > 0 && row.waga_tow == 0) || (row.l_jed_o == 0 && row.waga_tow > 0));
         });
     }},
    {38, Severity::Hard, "cargo group unknown", [](const RuleInput &in) {
         return anyCargo(in, [&in](const CargoRow &row) { return !in.dictionaries.grupylad.contains(row.kod_lad); });
     }},
    {39, Severity::Hard, "weight per loaded unit above the group's limit", [](const RuleInput &in) {
         return anyCargo(in, [&in](const CargoRow &row) {
             const auto group = in.dictionaries.grupylad.constFind(row.kod_lad);
             // An unlisted group is left to rule 38, and a row without loaded units has no weight
             // per unit to compare.
             return group != in.dictionaries.grupylad.cend() && row.l_jed_wyp > 0
                 && report::perUnitAbove(row.waga_tow, row.l_jed_wyp, *group);
         });
     }},
    {40, Severity::Hard, "cargo above the deadweight", [](const RuleInput &in) {
         return !report::isWeightUnchecked(in.report.typ_statku)
             && report::aboveDeadweight(in.weightSum, in.report.liczba_lad, in.report.nosnosc);
     }},
    {41, Severity::Hard, "passenger ship with cargo", [](const RuleInput &in) {
         return report::isPassengerShip(in.report.typ_statku) && (in.weightSum > 0 || in.unitSum > 0);
     }},
    {42, Severity::Hard, "calls with cargo carrying nothing", [](const RuleInput &in) {
         // Returning tourists and passenger rows marked bal do not count as carrying something,
         // since neither enters the three sums tested.
         return in.report.liczba_lad > 0 && in.passengerSum == 0 && in.weightSum == 0 && in.unitSum == 0;
     }},
}};
// clang-format on

} // namespace

std::span<const ControlRule> controlRules()
{
    return Rules;
}

const ControlRule &controlRule(int number)
{
    // Tested before the cast below, where 0 would wrap to a huge index. The lookup by number - 1
    // relies on the table being in number order without gaps.
    if (number < 1 || number > int(Rules.size()))
        throw std::out_of_range("no control rule of that number");
    return Rules[std::size_t(number - 1)];
}

QList<qint64> resetWeights(ControlReport &report)
{
    QList<qint64> reset;
    for (CargoRow &row : report.przewozy) {
        if (weightToReset(row)) {
            row.waga_tow = 0;
            reset.append(row.recno);
        }
    }
    return reset;
}

bool ReportCheck::hasHardError() const
{
    return std::any_of(findings.cbegin(), findings.cend(), [](const Finding &f) { return f.kind == Severity::Hard; });
}

bool ReportCheck::hasWarning() const
{
    return std::any_of(findings.cbegin(), findings.cend(),
                       [](const Finding &f) { return f.kind == Severity::Warning; });
}

// A report with only warnings gets an empty mark here but X from bledny.
QString ReportCheck::uznany_k() const
{
    return hasHardError() ? QStringLiteral("X") : QString();
}

QString ReportCheck::bledny() const
{
    return findings.isEmpty() ? QString() : QStringLiteral("X");
}

ReportCheck checkReport(ControlReport &report, const ControlDictionaries &dictionaries, const QString &processedYear)
{
    ReportCheck check;
    // Rule 28 first: every later cargo rule and the sums see the weight it leaves.
    check.weightsReset = resetWeights(report);

    // Holds references to the report and the dictionaries, so it must not outlive them; the sums
    // start at 0 and are filled below before a rule reads them.
    RuleInput in{report, dictionaries, processedYear};
    // A row's liczba_pas goes into one sum only: 30 unmarked and 2 marked bal give passengerSum 30
    // and ballastSum 2. Tourists are added for both kinds. as_const keeps the loop from detaching
    // a shared list.
    for (const PassengerRow &row : std::as_const(report.pasazero)) {
        (row.bal ? in.ballastSum : in.passengerSum) += row.liczba_pas;
        in.touristSum += row.liczba_4a;
    }
    for (const CargoRow &row : std::as_const(report.przewozy)) {
        in.weightSum += row.waga_tow;
        in.unitSum += row.l_jed_o;
    }
    for (const ControlRule &rule : Rules) {
        if (rule.kind != Severity::None && rule.fires(in))
            check.findings.append({rule.number, rule.kind});
    }
    return check;
}

} // namespace kalvestra::control
