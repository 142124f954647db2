// The row actions of page 3: "Dopisz", the Delete button and "Edycja wiersza".
#include "core/report/cargorules.h"
#include "core/report/editormessages.h"
#include "core/report/portlimits.h"
#include "core/report/workrows.h"
#include "store/columns.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/page3model.h"

#include <algorithm>
#include <functional>

namespace kalvestra::ui::editor {

using report::CargoClass;
namespace col = store::col;

namespace {

// Ends the Add in the update modes. New mode puts PassengerCargo as a question instead and lets
// the user go on.
const QString PassengerShip = QStringLiteral("Należy sprawdzić wprowadzenie informacji o typie statku i o ładunku. \r"
                                             "Statek pasażerski nie służy do przewozu ładunków ");
// Yes means the group is to be corrected and ends the Add; No keeps the group and drops the
// weight.
const QString WeightOfUnits
    = QStringLiteral("Jeżeli kod grupy ładunkowej = 52,53 lub 64 to waga towaru powinna być = 0. \r"
                     "Samochody, będące przedmiotem handlu (dla których wprowadzamy wagę)\r"
                     "należy wprowadzić z grupą ładunkową 54. \r"
                     "Czy chcesz poprawić grupę ładunkową ? ");
// The beginning of a message: the permitted goods are appended when it is shown.
const QString UnitsWithoutCargo
    = QStringLiteral("Jeżeli jednostka ładunkowa nie służy do przewozu towarów, \r"
                     "to waga towaru powinna być = 0 i grupa towarowa musi być następująca: ");
const QString WrongGroup = QStringLiteral("Wybrano złą grupę ładunkową dla podanego towaru");
const QString NoCargoCall = QStringLiteral("Nie zaznaczono rejsu z ładunkiem - informacje nie będą zapisane. ");
const QString PassengerCargo = QStringLiteral("Należy sprawdzić wprowadzenie informacji o typie statku i o ładunku. \r"
                                              "Czy na pewno statkiem pasażerskim przewieziono ten ładunek ");
const QString TypeAndGroup = QStringLiteral("Należy sprawdzić wprowadzenie informacji o typie statku i o grupie "
                                            "ładunkowej. \rCzy na pewno takim statkiem przewieziono ten ładunek ?");
// Here too Yes stands for "let me correct it" and ends the Add, the reverse of PassengerCargo and
// TypeAndGroup, where Yes goes on.
const QString AboveDeadweight = QStringLiteral("Łączna waga brutto towarów w tonach powinna być mniejsza \r"
                                               "lub równa nośności (DWT) statku w tonach.\rCzy chcesz poprawić ?");
const QString Zero = QStringLiteral("0");

Message exclamation(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Exclamation);
}

// The labels a step turns red, by the controls they name.
const QStringList PortLabels{Port3};
const QStringList GoodsLabels{Towar};
const QStringList GroupLabels{kod_lad};
const QStringList WeightLabels{waga_tow};
const QStringList UnitsLabels{liczba_o};

// The weight and unit counts of a cargo row, as the four totals count them.
struct Amounts
{
    qint64 weight = 0;
    qint64 total = 0;
    qint64 empty = 0;
    qint64 loaded = 0;
};

Amounts amountsOf(const store::Record &row)
{
    // The values are matched to the members of Amounts by position, so both must keep the order
    // weight, total, empty, loaded.
    return {row.integer(col::pom_przewozy::waga_tow), row.integer(col::pom_przewozy::licz_o),
            row.integer(col::pom_przewozy::licz_p), row.integer(col::pom_przewozy::licz_w)};
}

// A sign of +1 counts a row in and -1 takes it out. A row of 120 t with 10 units, 4 empty and 6
// loaded, added with -1, lowers the sums by 120, 10, 4 and 6.
void add(Sums &sums, const Amounts &amounts, int sign)
{
    sums.sumawag += sign * amounts.weight;
    sums.sumaog += sign * amounts.total;
    sums.sumapus += sign * amounts.empty;
    sums.sumawyp += sign * amounts.loaded;
}

// One "Dopisz": the entry of the page checked once more by every rule of its group and added to
// the work rows. Each step either goes on (true) or ends the Add (false) with nothing added.
class Addition
{
public:
    // The entry is read from the form once, here, and the steps work on these copies. An object
    // therefore serves a single Add and is built anew for the next one. In an update m_edited is
    // rekp - 1, so a rekp of 3 means row 2 and 0 means that a new row is appended.
    Addition(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, std::function<void()> showTotals)
        : m_form(form)
        , m_state(state)
        , m_env(env)
        , m_showTotals(std::move(showTotals))
        , m_update(isUpdate(state.mode))
        , m_edited(m_update ? state.rekp - 1 : -1)
        , m_group(form.text(kod_lad).trimmed())
        , m_class(report::cargoClass(m_group))
        , m_goods(form.text(kod_tow).trimmed())
        , m_portId(form.text(port_id3).trimmed())
        , m_shipType(form.text(Typ_kod).trimmed())
    {
        // Filled by position, in the order of the members of Amounts.
        m_amounts = {form.number(waga_tow), form.number(liczba_o), form.number(liczba_p), form.number(liczba_w)};
    }

    // The order of the steps carries meaning. Quantities are normalised before anything is judged,
    // the sums are rebuilt before duplicate() and deadweight() adjust them, and deadweight() comes
    // last of the checks because it already counts the weight in. After it nothing can end the
    // Add, so units, row and cleared fields follow without a way back.
    void run()
    {
        normalise();
        // Only the update modes stop a passenger ship outright; in new mode typeCarries() asks
        // about it later.
        if (m_update && !cargoShip())
            return;
        if (!complete())
            return;
        // The update modes settle the weight of unit-only groups before the goods are checked,
        // while new mode does so after them.
        if (m_update) {
            if (!weightOfUnits())
                return;
            recomputeTotals();
        }
        if (!unitsAndGoods())
            return;
        // The goods are compared with the group's lists in new mode alone.
        if (!m_update && (!goodsInGroup() || !weightOfUnits()))
            return;
        if (m_update && !callWithCargo())
            return;
        if (!duplicate() || !typeCarries() || !weightWithUnits() || !weightPerUnit() || !deadweight())
            return;
        addUnits();
        write();
        clearEntry();
    }

private:
    // Changes the copy and the field together: the later steps and the row use the copy, while the
    // user sees the field.
    void setWeight(qint64 weight)
    {
        m_amounts.weight = weight;
        m_form.setValue(waga_tow, QString::number(weight));
    }

    void mark(const QStringList &labels)
    {
        for (const QString &label : labels)
            m_form.mark(label);
    }

    // The result is always false, so a step can show its message, colour the labels and end the
    // Add in one return statement.
    bool refuse(const QString &text, const QStringList &labels = {})
    {
        m_env.prompter.ask(exclamation(text));
        mark(labels);
        return false;
    }

    // An answer other than Yes counts as No.
    bool yes(const QString &question) { return m_env.prompter.ask(yesNo(question, Dorventa)) == Answer::Yes; }

    // The quantities the group does not carry become 0; loaded units follow total and empty.
    void normalise()
    {
        // With 10 units of which 4 are empty, loaded becomes 6. In the class that may carry
        // nothing, a weight of 0 leaves loaded as the field had it, so the zero set by
        // unitsCarryGoods() survives. The weight is not touched here; weightOfUnits() and
        // unitsAndGoods() deal with it.
        Amounts &a = m_amounts;
        if (!report::carriesUnits(m_class)) {
            a.total = a.empty = a.loaded = 0;
        } else if (!report::carriesEmptyUnits(m_class)) {
            a.empty = a.loaded = 0;
        } else if (m_class != CargoClass::SplitUnitsMaybeEmpty || a.weight != 0) {
            // Units that carry no goods keep the loaded units their group's list gave them.
            a.loaded = a.total - a.empty;
        }
        // Written back so that the fields show what is checked and stored, even if the Add is
        // refused later.
        m_form.setValue(liczba_o, QString::number(a.total));
        m_form.setValue(liczba_p, QString::number(a.empty));
        m_form.setValue(liczba_w, QString::number(a.loaded));
    }

    // A stored report of a passenger ship carries no cargo: page 1's type is to be corrected.
    bool cargoShip()
    {
        if (!report::isPassengerShip(m_shipType))
            return true;
        m_env.prompter.ask(exclamation(PassengerShip));
        // The focus moves to the ship type first; after that the cargo page is closed.
        m_form.focus(statek_typ);
        m_form.setPageEnabled(Strona3, false);
        return false;
    }

    bool complete()
    {
        // The conditions form a chain, so only the first gap is marked. For split units, 5 units
        // with 2 empty and no weight are refused, because the 3 loaded ones need a weight. With 5
        // of 5 empty the same zero weight passes.
        const Amounts &a = m_amounts;
        QStringList labels;
        if (m_portId.isEmpty())
            labels = PortLabels;
        else if (m_goods.isEmpty())
            labels = GoodsLabels;
        else if (m_group.isEmpty())
            labels = GroupLabels;
        // A weight-only group has no units once normalised: without a weight it ends here.
        else if (a.weight == 0 && a.total == 0)
            labels = WeightLabels + UnitsLabels;
        else if (m_class == CargoClass::UnitsWithoutWeight && a.total == 0)
            labels = UnitsLabels;
        else if (m_class == CargoClass::SplitUnits && a.total != a.empty
                 && ((a.weight == 0 && a.total > 0) || (a.weight > 0 && a.total == 0)))
            labels = WeightLabels + UnitsLabels;
        if (labels.isEmpty())
            return true;
        return refuse(report::IncompleteEntry, labels);
    }

    // Groups of units without weight: a weight is a sign of the wrong group.
    bool weightOfUnits()
    {
        // With a weight of 12 in such a group the user is asked. Yes ends the Add with the entry
        // untouched, so the group can be changed; No sets the weight to 0 and goes on.
        if (m_class != CargoClass::UnitsWithoutWeight || m_amounts.weight <= 0)
            return true;
        if (yes(WeightOfUnits))
            return false;
        setWeight(0);
        return true;
    }

    // The totals of the live rows, without the row whose edit this Add completes.
    void recomputeTotals()
    {
        // Rebuilt from the rows and not adjusted, so whatever the sums held before does not
        // matter. With weights 100, 50 and 30 and the second row in edit, the sum is 180 - 50 =
        // 130, and deadweight() later adds the new weight. Run after duplicate() or deadweight(),
        // it would overwrite their changes.
        const store::WorkTable &rows = m_state.pom_przewozy;
        Sums &sums = m_state.sums;
        sums.sumawag = qint64(rows.sum(col::pom_przewozy::waga_tow));
        sums.sumaog = qint64(rows.sum(col::pom_przewozy::licz_o));
        sums.sumapus = qint64(rows.sum(col::pom_przewozy::licz_p));
        sums.sumawyp = qint64(rows.sum(col::pom_przewozy::licz_w));
        // A deleted edited row is not subtracted, because the sums cover live rows alone and
        // taking it off would lower them by cargo they never held.
        if (m_edited >= 0 && !rows.at(m_edited).isDeleted())
            add(sums, amountsOf(rows.at(m_edited)), -1);
    }

    bool unitsAndGoods()
    {
        const Amounts &a = m_amounts;
        const QStringList &withoutCargo = report::goodsOfUnitsWithoutCargo();
        // Five units, none empty and none loaded, are units that carry nothing: with a weight
        // normalise() would have made loaded 5. Such units are accepted only with goods from the
        // list.
        if (m_class == CargoClass::SplitUnitsMaybeEmpty && a.total > 0 && a.empty == 0 && a.loaded == 0
            && !withoutCargo.contains(m_goods)) {
            setWeight(0);
            return refuse(UnitsWithoutCargo + report::goodsLines(withoutCargo));
        }
        // From here on all units are empty, say 8 of 8. The test also holds for 0 and 0, so groups
        // without units come this way too and pass if allEmptyRule() has nothing for them.
        if (a.total != a.empty)
            return true;
        const std::optional<report::AllEmptyRule> rule = report::allEmptyRule(m_group);
        if (!rule || rule->goods.contains(m_goods))
            return true;
        // The weight is dropped even though the Add is refused, so the user finds 0 in the field
        // when correcting the goods.
        setWeight(0);
        return refuse(rule->atAdd);
    }

    bool goodsInGroup()
    {
        const std::optional<report::CargoGroupRules> rules = m_env.lookups.cargoGroup(m_group, m_env.context.pelport);
        // A group without rules is not held against the entry.
        if (!rules || report::goodsAllowed(rules->tow_tak, rules->tow_nie, m_goods))
            return true;
        // Marked before the exception is considered. An accepted exception goes on without a
        // question, as leaving the group field already put it, and the mark goes in clearEntry()
        // if the row is added.
        mark(GroupLabels);
        if (report::goodsExceptionAllowed(m_group, rules->tow_tak, m_goods))
            return true;
        return refuse(WrongGroup);
    }

    bool callWithCargo()
    {
        // Entering the port only warns about a missing call with cargo; here the row is refused.
        // In the update modes this also means that deadweight() has a call count other than 0.
        if (m_form.number(l_lad) != 0)
            return true;
        return refuse(NoCargoCall);
    }

    bool duplicate()
    {
        store::WorkTable &rows = m_state.pom_przewozy;
        // The edited row is left out of the search, or saving an edit with the same port, goods
        // and group would always report itself.
        const int same = report::sameCargoSet(rows, m_portId, m_goods, m_group, m_edited);
        if (same < 0)
            return true;
        if (yes(report::CargoSetExists)) {
            // The replaced row leaves the totals before it is marked deleted, so the new amounts
            // take its place: a replaced 100 t and a new 70 t lower the total by 30.
            add(m_state.sums, amountsOf(rows.at(same)), -1);
            if (m_update)
                m_showTotals();
            rows.markDeleted(same);
            return true;
        }
        // No gives the entry up: goods, group and quantities are emptied, while the port stays for
        // the next cargo.
        m_form.setValue(Towar, QString());
        m_form.setValue(kod_tow, QString());
        m_form.setValue(kod_lad, QString());
        for (const QString &count : {waga_tow, liczba_o, liczba_p, liczba_w})
            m_form.setValue(count, Zero);
        return false;
    }

    // The ship type's categories name the first characters of the groups it carries. Only a type
    // of the dictionary is checked: page 1's type list holds every type of it.
    bool typeCarries()
    {
        // The list of page 1 serves as the dictionary here. A type missing from it is passed
        // without a check, and so is XX.
        const QList<fieldflow::Choice> &types = m_form.choices(statek_typ);
        const bool known = std::any_of(types.cbegin(), types.cend(), [this](const fieldflow::Choice &type) {
            return type.key.toString().trimmed() == m_shipType;
        });
        if (!known || m_shipType == QStringLiteral("XX"))
            return true;
        // The update modes have already turned passenger ships away in cargoShip(). In new mode a
        // Yes is final and the category is not looked at.
        if (!m_update && report::isPassengerShip(m_shipType)) {
            if (yes(PassengerCargo))
                return true;
            mark(GoodsLabels + GroupLabels);
            return false;
        }
        // For group 21 the character looked for is "2". complete() has already refused an empty
        // group, so there is a character to take. The question is put only when the category lacks
        // it.
        if (m_env.lookups.shipCategory(m_shipType).contains(m_group.left(1)) || yes(TypeAndGroup))
            return true;
        mark(GroupLabels);
        return false;
    }

    // The units a weight is shared among: units in total or loaded units; none for the groups
    // whose weight goes without units.
    std::optional<qint64> units() const
    {
        // No value means that the rule does not apply to the group, which differs from 0: a count
        // of 0 is still compared with the weight.
        if (!report::pairsWeightWithUnits(m_class))
            return std::nullopt;
        return m_class == CargoClass::UnitsWithWeight ? m_amounts.total : m_amounts.loaded;
    }

    bool weightWithUnits()
    {
        const std::optional<qint64> divisor = units();
        // Weight and units must both be zero or both be filled. 40 t with 0 units is refused, as
        // is 0 t with 3 units; 40 t with 3 units passes.
        if (!divisor || (m_amounts.weight == 0) == (*divisor == 0))
            return true;
        const QString which
            = m_class == CargoClass::UnitsWithWeight ? QStringLiteral("ogółem ") : QStringLiteral("z ładunkiem ");
        return refuse(QStringLiteral("Jeśli podano wagę towaru dla grupy ładunkowej ") + m_group
                          + QStringLiteral(" \rto liczba jednostek ładunkowych ") + which
                          + QStringLiteral("powinna być też wypełniona \ri na odwrót - jeśli podano liczbę jednostek "
                                           "należy uzupełnić wagę towaru."),
                      WeightLabels + UnitsLabels);
    }

    bool weightPerUnit()
    {
        const std::optional<qint64> divisor = units();
        // There is nothing to share a weight among without units, so the limits are not applied.
        if (!divisor || *divisor <= 0)
            return true;
        const std::optional<report::CargoGroupRules> rules = m_env.lookups.cargoGroup(m_group, m_env.context.pelport);
        if (!rules)
            return true;
        // waga_jed_k is the hard limit and is tested first. Beyond it the row is refused, while
        // beyond waga_jed_u the user may still keep the weight. The comparison uses the exact
        // limit and the message a rounded one, so a limit of 27.5 is shown as 28.
        if (report::perUnitAbove(m_amounts.weight, *divisor, rules->waga_jed_k)) {
            return refuse(QStringLiteral("Należy poprawić wagę brutto towaru w tonach dla grupy ładunkowej ") + m_group
                              + QStringLiteral(" \rprzekracza ona przyjętą dopuszczalną wagę (")
                              + report::rightAligned(qRound64(rules->waga_jed_k), 5) + QStringLiteral(") !"),
                          WeightLabels + GroupLabels);
        }
        if (!report::perUnitAbove(m_amounts.weight, *divisor, rules->waga_jed_u))
            return true;
        const QString question
            = QStringLiteral("Należy sprawdzić wagę brutto towaru w tonach, ponieważ dla grupy ładunkowej ") + m_group
            + QStringLiteral(" \rprzekracza ona przyjętą dopuszczalną wagę (")
            + report::rightAligned(qRound64(rules->waga_jed_u), 3)
            + QStringLiteral("),która może znaleźć się \rw jednej jednostce ładunkowej. Nie należy uwzględniać wagi "
                             "jednostki ładunkowej.\rCzy chcesz poprawić ?");
        // Yes means the user wants to correct the weight, so it ends the Add.
        if (!yes(question))
            return true;
        mark(WeightLabels + GroupLabels);
        return false;
    }

    // The average cargo of a call with cargo against the deadweight. The weight counts in the
    // total from here on and is taken back when the Add ends here.
    bool deadweight()
    {
        Sums &sums = m_state.sums;
        // Both comparisons below need the total including this entry, so the weight goes in first.
        // Each exit with false has to take it out again, or a refused row would stay in the total.
        sums.sumawag += m_amounts.weight;
        const qint64 calls = m_form.number(l_lad);
        const qint64 dwt = m_form.number(Nosnosc);
        // Without a call with cargo there is no average to compare.
        if (calls <= 0)
            return true;
        // For a ship type whose weight is unchecked an excess does not refuse the row; it goes on
        // to the question below.
        if (const std::optional<qint64> excess = report::cargoAboveDeadweight(sums.sumawag, calls, dwt);
            excess && !report::isWeightUnchecked(m_shipType)) {
            sums.sumawag -= m_amounts.weight;
            return refuse(report::cargoAboveDeadweightMessage(*excess), WeightLabels);
        }
        // Multiplying avoids a rounded average. With 2 calls and a deadweight of 500, a total of
        // 1001 exceeds 1000 and is asked about, while 1001 / 2 in whole numbers would give 500 and
        // pass. If the user declines to correct it, the weight stays counted.
        if (dwt * calls >= sums.sumawag || !yes(AboveDeadweight))
            return true;
        mark(WeightLabels);
        sums.sumawag -= m_amounts.weight;
        return false;
    }

    // The weight is missing here because deadweight() has already added it; adding it again would
    // count it twice. The caption is redrawn once all four sums are complete.
    void addUnits()
    {
        Sums &sums = m_state.sums;
        sums.sumaog += m_amounts.total;
        sums.sumapus += m_amounts.empty;
        sums.sumawyp += m_amounts.loaded;
        m_showTotals();
    }

    void write()
    {
        store::WorkTable &rows = m_state.pom_przewozy;
        store::Record row = rows.blank();
        // Names are taken from the texts the lists show and codes from the copies made at the
        // start. The quantities are the normalised ones.
        row.set(col::pom_przewozy::port, m_form.choiceText(Port3))
            .set(col::pom_przewozy::kraj, country())
            .set(col::pom_przewozy::port_id, m_portId)
            .set(col::pom_przewozy::towar, m_form.choiceText(Towar))
            .set(col::pom_przewozy::kod_tow, m_goods)
            .set(col::pom_przewozy::waga_tow, m_amounts.weight)
            .set(col::pom_przewozy::kod_lad, m_group)
            .set(col::pom_przewozy::licz_o, m_amounts.total)
            .set(col::pom_przewozy::licz_p, m_amounts.empty)
            .set(col::pom_przewozy::licz_w, m_amounts.loaded)
            .set(col::pom_przewozy::kod_portu, m_form.text(kod_portu3).trimmed());
        // Without a pending edit the row goes to the end; otherwise it replaces the edited row in
        // place and keeps its position.
        if (m_edited < 0) {
            rows.append(row);
            return;
        }
        // The edited row takes the entry's values and, as every row "Dopisz" leaves, counts.
        rows.replace(m_edited, row);
        rows.restore(m_edited);
    }

    // The country shown, or, for a port chosen from the list of every port, the port's own.
    QString country() const
    {
        // The text shown wins. Only when no country is chosen is the port looked up, in English if
        // slownik is 2 and in Polish otherwise. A port that is not found leaves the country empty.
        const QString shown = m_form.choiceText(kraj3);
        if (!shown.isEmpty())
            return shown;
        const std::optional<report::PortEntry> port = m_env.lookups.port(m_portId);
        const report::Language language
            = m_form.value(slownik).toInt() == 2 ? report::Language::English : report::Language::Polish;
        return port ? port->country(language) : QString();
    }

    void clearEntry()
    {
        // Country and port are not emptied, so further cargo for the same port can be entered
        // straight away.
        m_form.setValue(Towar, QString());
        m_form.setValue(kod_tow, QString());
        m_form.setValue(kod_lad, QString());
        for (const QString &count : {waga_tow, liczba_o, liczba_p, liczba_w})
            m_form.setValue(count, Zero);
        // Black whether a check of the page marked the control or the save marked the label.
        for (const QString &field : {Port3, kraj3, port_id3, Towar, kod_tow, kod_lad, waga_tow, liczba_o}) {
            // Marks can sit on the control or on its labels, so clearing one of the two would
            // leave some labels red.
            m_form.clearMark(field);
            for (const QString &label : m_form.labelsOf(field))
                m_form.clearMark(label);
        }
        // A rekp of 0 ends the edit. If it stayed, the next "Dopisz" would overwrite the same row
        // instead of appending. edy remains set only while rekpa is not 0.
        if (m_update) {
            m_state.rekp = 0;
            m_state.edy = m_state.rekpa != 0;
        }
        m_form.refresh();
        // New mode moves on to the grid; in the update modes no focus is set here.
        if (!m_update)
            m_form.focus(grid_przewozy);
    }

    fieldflow::FormModel &m_form;
    EditorState &m_state;
    const EditorEnv &m_env;
    std::function<void()> m_showTotals;
    // Members are initialised in this order whatever the constructor's list says. m_edited needs
    // m_update, and m_class needs m_group, so each must stay below the one it reads.
    const bool m_update;
    const int m_edited; // the work row whose edit is pending on this page, -1 for none
    const QString m_group;
    const CargoClass m_class;
    const QString m_goods;
    const QString m_portId;
    const QString m_shipType;
    Amounts m_amounts;
};

} // namespace

void Page3Model::dopisz()
{
    // The object lives for this one statement, so the captured pointer to the page cannot outlast
    // it.
    Addition(m_form, m_state, m_env, [this] { showTotals(); }).run();
}

void Page3Model::usun()
{
    // One button does both: a live row is marked deleted and leaves the totals, and a deleted one
    // comes back after a Yes and is counted again. With no current row only the totals and the
    // focus are refreshed.
    store::WorkTable &rows = m_state.pom_przewozy;
    const int index = rows.currentRecord();
    if (index >= 0) {
        // A copy, so the amounts can still be taken from it after the row in the table has
        // changed.
        const store::Record row = rows.at(index);
        // New mode's grid shows live rows alone: there the Delete button only deletes.
        if (!row.isDeleted()) {
            rows.markDeleted(index);
            add(m_state.sums, amountsOf(row), -1);
        } else if (m_env.prompter.ask(yesNo(report::RestoreQuestion, Dorventa)) == Answer::Yes) {
            // A row with the same port, goods and group may have been added since the deletion,
            // and restoring would then make two of them. The row itself is left out of the search.
            const int same
                = report::sameCargoSet(rows, row.text(col::pom_przewozy::port_id), row.text(col::pom_przewozy::kod_tow),
                                       row.text(col::pom_przewozy::kod_lad), index);
            if (same >= 0) {
                // Indexes count from 0 and the message from 1, so a match at index 4 is reported
                // as 5.
                m_env.prompter.ask(exclamation(report::RestoreRefused + report::rightAligned(same + 1, 4)));
            } else {
                rows.restore(index);
                add(m_state.sums, amountsOf(row), +1);
            }
        }
    }
    showTotals();
    m_form.focus(grid_przewozy);
}

// Loads the current row into the entry fields. The table and the totals stay as they are until
// "Dopisz", which subtracts the old amounts in recomputeTotals() and also restores the row if it
// was deleted.
void Page3Model::edycja()
{
    const store::WorkTable &rows = m_state.pom_przewozy;
    const int index = rows.currentRecord();
    if (index < 0)
        return;
    const store::Record row = rows.at(index);
    const QString portId = row.text(col::pom_przewozy::port_id);
    // The first two characters of the port id are the country's key: an id beginning with PL gives
    // PL. The list is switched to that country before Port3 is set, so that the port is chosen
    // from the right list.
    m_ports.showCountry(portId.left(2));
    m_form.setValue(kraj3, portId.left(2));
    m_form.setValue(Port3, portId);
    m_form.setValue(port_id3, portId);
    // The goods list is keyed by code, so the code goes into both fields and the list supplies the
    // name.
    m_form.setValue(Towar, row.text(col::pom_przewozy::kod_tow));
    m_form.setValue(kod_tow, row.text(col::pom_przewozy::kod_tow));
    m_form.setValue(kod_lad, row.text(col::pom_przewozy::kod_lad));
    m_form.setValue(waga_tow, QString::number(row.integer(col::pom_przewozy::waga_tow)));
    m_form.setValue(liczba_o, QString::number(row.integer(col::pom_przewozy::licz_o)));
    m_form.setValue(liczba_p, QString::number(row.integer(col::pom_przewozy::licz_p)));
    m_form.setValue(liczba_w, QString::number(row.integer(col::pom_przewozy::licz_w)));
    m_form.setValue(kod_portu3, row.text(col::pom_przewozy::kod_portu));
    m_state.edy = true;
    // Stored from 1, as 0 stands for no edit: index 2 becomes 3. It must be set before the focus
    // goes to the port, because enterPort() reads rekp to offer the port of the edited row.
    m_state.rekp = index + 1;
    m_form.focus(Port3);
}

} // namespace kalvestra::ui::editor
