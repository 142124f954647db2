/*
 * Judges the cargo entry of page 3 as the user moves through it: weightEntry before the weight,
 * then weightCheck, unitsCheck and emptyUnitsCheck as their fields are left. Each check reads a
 * Page3Facts snapshot and returns verdicts for the caller to carry out, without state of its own.
 * The first unmet condition decides the result, so the order of the tests sets which message
 * appears. The last check also derives the loaded units from the total and the empty ones.
 */
#include "core/report/page3rules.h"

#include "core/report/cargorules.h"
#include "core/report/editormessages.h"

namespace kalvestra::report {

namespace {

// Begins with a line break because it is appended to the text that names the missing value.
const QString MustBeEntered = QStringLiteral("\rCzy chcesz kontynuować wprowadzanie ?");

// A notice that sends the focus to a field left unchosen, and marks it.
Verdicts unchosen(const Message &message, const QString &field)
{
    return {{.message = message, .move = goTo(field), .alsoMarked = {field}}};
}

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

Verdicts weightEntry(const Page3Facts &facts)
{
    if (facts.goods.isEmpty())
        return unchosen(information(QStringLiteral("Proszę wybrać grupę towarową.  ")), QStringLiteral("kod_tow"));
    if (facts.group.isEmpty())
        return unchosen(information(QStringLiteral("Proszę wybrać grupę ładunkową  ")), QStringLiteral("kod_lad"));
    return {};
}

Verdicts weightCheck(const Page3Facts &facts)
{
    // Only a group of class WeightOnly must have a weight here; others may leave it at zero. Yes
    // keeps the user in the marked field. Otherwise the step's own move applies: closing for a
    // stored report, going to "end" for a new one.
    if (facts.weight == 0 && cargoClass(facts.group) == CargoClass::WeightOnly) {
        const QString text
            = QStringLiteral("Należy uzupełnić dane o wadze brutto towaru - MUSI BYĆ WPISANA") + MustBeEntered;
        return {{.message = yesNo(text, Dorventa),
                 .answers = {{Answer::Yes, stay(Mark::Set)}},
                 .move = facts.update ? close() : goTo(QStringLiteral("end"))}};
    }
    if (facts.portId.isEmpty())
        return unchosen(exclamation(QStringLiteral("Należy wybrać nazwę portu z listy ")), QStringLiteral("port_id"));
    if (facts.goods.isEmpty())
        return unchosen(exclamation(QStringLiteral("Należy wybrać nazwę towaru z listy ")), QStringLiteral("kod_tow"));
    return {{.mark = Mark::Clear}};
}

Verdicts unitsCheck(const Page3Facts &facts)
{
    if (facts.units > 0)
        return {{.mark = Mark::Clear, .move = accept()}};
    const QString text
        = QStringLiteral("Należy uzupełnić dane o liczbie jednostek ładunkowych - MUSI BYĆ WPISANA") + MustBeEntered;
    // The reverse of weightCheck: No is the listed answer and closes in both modes, while the
    // step's own move stays in the marked field.
    return {{.message = yesNo(text, Dorventa), .answers = {{Answer::No, close()}}, .move = stay(Mark::Set)}};
}

Verdicts emptyUnitsCheck(const Page3Facts &facts)
{
    const qint64 total = facts.units;
    const qint64 empty = facts.empty;
    // Nothing is written to the loaded units here. An equal number passes this test and goes on to
    // the rules for units that are all empty.
    if (empty > total) {
        return {{.message = exclamation(QStringLiteral("Liczba jednostek pustych powinna być mniejsza od liczby "
                                                       "jednostek ładunkowych ogółem")),
                 .move = goTo(QStringLiteral("licz_o"))}};
    }
    if (empty < total) {
        // Units without a weight carry nothing: all of them count as empty.
        if (facts.weight == 0)
            return {{.values = {{QStringLiteral("licz_p"), number(total)}, {QStringLiteral("licz_w"), number(0)}}}};
        // With 10 units, 4 of them empty, and a weight, 6 are loaded. The difference is positive
        // because `empty` is below `total` here.
        return {{.values = {{QStringLiteral("licz_w"), number(total - empty)}}}};
    }
    // From here on `empty` equals `total`, so no unit is left to carry the weight.
    if (facts.weight > 0) {
        return {{.message = exclamation(QStringLiteral("Należy sprawdzić wprowadzenie danych. \r"
                                                       "Dla pustych jednostek ładunkowych nie podaje się wagi brutto "
                                                       "towaru.\r"
                                                       "Wagę brutto towaru (w tonach), bez ciężaru jednostek "
                                                       "ładunkowych, \r"
                                                       "należy podać dla jednostek ładunkowych z ładunkiem")),
                 .move = goTo(QStringLiteral("waga_tow"))}};
    }
    Verdict verdict{.values = {{QStringLiteral("licz_w"), number(0)}}};
    const std::optional<AllEmptyRule> rule = allEmptyRule(facts.group);
    // A group without a rule accepts any goods. When the goods are refused, the verdict still sets
    // the loaded units to 0 along with the message.
    if (rule && !rule->goods.contains(facts.goods)) {
        verdict.message = exclamation(rule->atEmptyUnits);
        verdict.move = goTo(QStringLiteral("kod_tow"));
        if (facts.group == u"51")
            verdict.values.append({QStringLiteral("waga_tow"), QStringLiteral("0")});
    }
    return {verdict};
}

} // namespace kalvestra::report
