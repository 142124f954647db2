/*
 * Runs the cargo page of the editor: its controls are registered with the form as fields whose
 * guards decide if they can be entered and whose handlers answer with accept, stay or go to
 * another field. Input moves from country and port to goods, then to the cargo group, then to
 * weight and unit counts, and the class of the group decides which quantities are open. Rows and
 * totals live in the shared editor state, so a duplicate found while leaving the group changes
 * them at once. declare() has to run first, with the mode already set.
 */
#include "ui/nowy_forma/page3model.h"

#include "core/report/cargorules.h"
#include "core/report/editormessages.h"
#include "core/report/page3rules.h"
#include "core/report/portlimits.h"
#include "core/report/workrows.h"
#include "store/columns.h"
#include "ui/nowy_forma/editornames.h"

#include <QHash>

namespace kalvestra::ui::editor {

using report::CargoClass;
using report::Direction;
namespace Exit = fieldflow::Exit;
namespace col = store::col;

namespace {

const QString Zero = QStringLiteral("0");
const QString Totals = QStringLiteral("Razem -");
const QString ChooseGroup = QStringLiteral("Grupa ładunkowa musi zostać wybrana z listy rozwijalnej !");
// Only a warning here, shown on entering the port. In the update modes the Add refuses the row for
// the same reason, with its own text.
const QString NoCargoCall = QStringLiteral("Nie zaznaczono rejsu z ładunkiem - informacje nie zostaną zapisane. ");

bool isEnter(int key)
{
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both have to count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The arguments are kept as references, so they must outlive the model. The four names tell m_port
// which controls belong to the port choice.
Page3Model::Page3Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, PortLists &ports)
    : m_form(form)
    , m_state(state)
    , m_env(env)
    , m_ports(ports)
    , m_port(form, ports, {kraj3, Port3, port_id3, kod_portu3})
{ }

// Columns, fields and labels take the mode as it is at this call. The labels must be declared
// before showDirection() writes two of their captions; the arrival wording is the starting point,
// which entered() may turn into the departure one.
void Page3Model::declare()
{
    const bool updating = update();
    // Each pair ties a heading to the pom_przewozy column it shows. The three headings that depend
    // on the mode differ in spacing alone.
    m_state.pom_przewozy.setColumns({
        {{QStringLiteral("Port"), 18}, col::pom_przewozy::port},
        {{QStringLiteral("Kraj"), 12}, col::pom_przewozy::kraj},
        {{QStringLiteral("Kod MCA"), 9}, col::pom_przewozy::port_id},
        {{QStringLiteral("Nazwa towaru"), 18}, col::pom_przewozy::towar},
        {{updating ? QStringLiteral("Kod   towaru") : QStringLiteral("Kod    towaru"), 3}, col::pom_przewozy::kod_tow},
        {{updating ? QStringLiteral(" Waga  brutto") : QStringLiteral("Waga   brutto"), 6, false, true},
         col::pom_przewozy::waga_tow},
        {{updating ? QStringLiteral(" Kod  grupy") : QStringLiteral("Kod    grupy"), 2}, col::pom_przewozy::kod_lad},
        {{QStringLiteral("Jednostki ogółem"), 6, false, true}, col::pom_przewozy::licz_o},
        {{QStringLiteral("Jednostki puste"), 6, false, true}, col::pom_przewozy::licz_p},
        {{QStringLiteral("Jednostki z ładunkiem"), 6, false, true}, col::pom_przewozy::licz_w},
    });
    declareFields();
    declareLabels();
    showDirection(Direction::Arrival);
}

// The lambdas capture this and run later, so they read the mode, koniec and the field values at
// that moment, and the model must stay alive and in place while the form can call them. Plain
// values such as the buttons' enabled and visible are worked out once and do not follow a later
// change of mode.
void Page3Model::declareFields()
{
    // koniec closes every guard on this page: the guards either test it or are false anyway.
    const auto free = [this] { return !m_state.koniec; };
    const auto withCargo = [this] { return !m_state.koniec && cargoOption(); };
    const auto display = [] { return false; };
    // Shared by the three quantities the user types. liczba_w takes only the thousands format,
    // because it is not typed.
    const fieldflow::Input count{.width = 6, .digits = true, .selectAll = true, .thousands = true};
    const bool view = m_state.mode == Mode::View;

    m_form.addField({.name = kraj3,
                     .value = QString(),
                     .page = Strona3,
                     .guard = withCargo,
                     .check = [this] { return m_port.leaveCountry(Towar); },
                     .changed = [this] { m_port.countryChanged(); }});
    // In the update modes the port opens without option 3 of page 2 as well, while the country
    // above always needs it. Entering proposes a port, a change corrects the selection, and
    // leaving hands it to m_port and compares it with the reporting port.
    m_form.addField({.name = Port3,
                     .value = QString(),
                     .page = Strona3,
                     .guard = [this] { return !m_state.koniec && (update() || cargoOption()); },
                     .entered = [this] { return enterPort(); },
                     .check = [this] { return leavePort(); },
                     .changed = [this] { portChanged(); }});
    // Filled from the port list: reached empty in new mode, it sends the user back there.
    m_form.addField({.name = port_id3,
                     .value = QString(),
                     .page = Strona3,
                     .guard = [this] { return !m_state.koniec && !update() && text(port_id3).isEmpty(); },
                     .entered = []() -> Result { return Exit::GoTo{Port3}; }});
    m_form.addField({.name = kod_portu3, .value = QString(), .visible = false, .page = Strona3, .guard = display});
    // The value of this list is the goods code and its shown text is the name: text() gives the
    // code, choiceText() the name.
    m_form.addField({.name = Towar,
                     .value = QString(),
                     .page = Strona3,
                     .choices = m_env.lookups.goodsList(),
                     .columnWidths = {360, 40},
                     .guard = free,
                     .check = [this] { return leaveGoods(); },
                     .key = [this](int key) { return goodsKey(key); }});
    // Open only while empty. Once leaveGoods() has put a code here the field is passed by; without
    // one, entering it leads back to the goods list.
    m_form.addField({.name = kod_tow,
                     .value = QString(),
                     .page = Strona3,
                     .guard = [this] { return !m_state.koniec && text(kod_tow).isEmpty(); },
                     .entered = [this] { return enterGoodsCode(); }});
    m_form.addField({.name = kod_lad,
                     .value = QString(),
                     .page = Strona3,
                     .choices = m_env.lookups.cargoGroupList(),
                     .columnWidths = {30, 360},
                     .guard = free,
                     .check = [this] { return leaveGroup(); },
                     .key = [this](int key) { return groupKey(key); }});
    // A group of units without weight closes this field. Both checks call facts() when they run,
    // so they judge the values of that moment and not those at declaration.
    m_form.addField(
        {.name = waga_tow,
         .value = Zero,
         .page = Strona3,
         .input = count,
         .guard = [this] { return !m_state.koniec && report::cargoClass(group()) != CargoClass::UnitsWithoutWeight; },
         .entered = [this] { return decide(binding(), report::weightEntry(facts()), waga_tow); },
         .check = [this] { return decide(binding(), report::weightCheck(facts()), waga_tow); }});
    // This guard also writes: with a group that carries no units it sets the field to 0. The guard
    // of liczba_p does the same for empty units.
    m_form.addField({.name = liczba_o,
                     .value = Zero,
                     .page = Strona3,
                     .input = count,
                     .guard = [this] { return unitsTake(); },
                     .check = [this] { return decide(binding(), report::unitsCheck(facts()), liczba_o); }});
    m_form.addField({.name = liczba_p,
                     .value = Zero,
                     .page = Strona3,
                     .input = count,
                     .guard = [this] { return emptyTake(); },
                     .check = [this] { return decide(binding(), report::emptyUnitsCheck(facts()), liczba_p); }});
    // Loaded units are a result and not an input. The number comes from a duplicate or edited row,
    // or is worked out as total minus empty when the row is added.
    m_form.addField({.name = liczba_w, .value = Zero, .page = Strona3, .input = {.thousands = true}, .guard = display});
    // View mode shows the row buttons disabled, while the grid itself stays open.
    m_form.addField(
        {.name = Dopisz3, .enabled = !view, .page = Strona3, .guard = free, .clicked = [this] { dopisz(); }});
    m_form.addField({.name = grid_przewozy, .page = Strona3, .grid = &m_state.pom_przewozy, .guard = free});
    m_form.addField({.name = Usun3, .enabled = !view, .page = Strona3, .guard = free, .clicked = [this] { usun(); }});
    // Visible in the update modes alone. It only loads the row into the entry fields; "Dopisz"
    // then writes the edit back.
    m_form.addField(
        {.name = Edycja3, .enabled = !view, .visible = update(), .page = Strona3, .guard = free, .clicked = [this] {
             edycja();
         }});
}

void Page3Model::declareLabels()
{
    m_form.addLabel({.name = lbl_naglowek3});
    m_form.addLabel({.name = lbl_kraj3, .caption = QStringLiteral("Kraj"), .buddy = kraj3});
    m_form.addLabel({.name = lbl_Port3, .buddy = Port3});
    m_form.addLabel({.name = lbl_port_id3, .caption = QStringLiteral("Kod portu MCA"), .buddy = port_id3});
    m_form.addLabel({.name = lbl_Towar, .caption = QStringLiteral("Nazwa towaru"), .buddy = Towar});
    m_form.addLabel({.name = lbl_kod_tow, .caption = QStringLiteral("Kod towaru"), .buddy = kod_tow});
    m_form.addLabel({.name = lbl_kod_lad, .caption = QStringLiteral("Kod grupy"), .buddy = kod_lad});
    m_form.addLabel({.name = lbl_kod_lad2, .caption = QStringLiteral("ładunkowej"), .buddy = kod_lad});
    m_form.addLabel({.name = lbl_waga_tow, .caption = QStringLiteral("Waga brutto"), .buddy = waga_tow});
    m_form.addLabel({.name = lbl_waga_tow2, .caption = QStringLiteral("w tonach")});
    m_form.addLabel({.name = lbl_jednostki, .caption = QStringLiteral("Liczba jednostek ładunkowych")});
    m_form.addLabel({.name = lbl_liczba_o, .caption = QStringLiteral("ogółem"), .buddy = liczba_o});
    m_form.addLabel({.name = lbl_liczba_p, .caption = QStringLiteral("pustych"), .buddy = liczba_p});
    m_form.addLabel({.name = lbl_liczba_w, .caption = QStringLiteral("z ładunkiem"), .buddy = liczba_w});
    m_form.addLabel({.name = lbl_razem, .caption = QString()});
}

// The page.

Exit::Result Page3Model::activated()
{
    // Without option 3 the message names loading or unloading by direction, and the user lands on
    // the control whose choice has to change.
    if (cargoOption())
        return Exit::Accept{};
    ask(dorventa(
        QStringLiteral("Proszę wybrać opcję: \r")
            + (direction() == Direction::Departure ? QStringLiteral("Załadunek ") : QStringLiteral("Wyładunek "))
            + QStringLiteral(" ładunków - rejestracja ..."),
        Buttons::Ok, Icon::Exclamation));
    return Exit::GoTo{wprowadza};
}

void Page3Model::entered()
{
    // Country and port keep their values here; only reset() clears those two as well.
    for (const QString &field : {Towar, kod_tow, kod_lad, port_id3, kod_portu3})
        m_form.setValue(field, QString());
    // A new report starts from zero quantities, while the update modes keep the numbers already in
    // the fields.
    if (!update()) {
        for (const QString &field : {waga_tow, liczba_o, liczba_p, liczba_w})
            m_form.setValue(field, Zero);
    }
    // This only switches to the departure wording. With wychodzi unset the captions stay as they
    // were last set.
    if (m_state.wychodzi)
        showDirection(Direction::Departure);
}

void Page3Model::showDirection(Direction direction)
{
    const bool out = direction == Direction::Departure;
    m_form.setCaption(lbl_naglowek3,
                      out ? QStringLiteral("Załadunek w porcie meldunkowym (wyjście statku)")
                          : QStringLiteral("Wyładunek w porcie meldunkowym (wejście statku)"));
    m_form.setCaption(lbl_Port3,
                      out ? QStringLiteral("Przewidywany port wyładunku") : QStringLiteral("Port załadunku towarów"));
}

void Page3Model::showTotals()
{
    // The order is weight, all units, empty units, loaded units. The text is built from the sums
    // as they stand, so whoever changes them has to call this again.
    const Sums &s = m_state.sums;
    m_form.setCaption(lbl_razem,
                      Totals + report::rightAligned(s.sumawag, 8) + report::rightAligned(s.sumaog, 8)
                          + report::rightAligned(s.sumapus, 6) + report::rightAligned(s.sumawyp, 6));
}

void Page3Model::reset()
{
    for (const QString &field : {kraj3, Port3, port_id3, kod_portu3, Towar, kod_tow, kod_lad})
        m_form.setValue(field, QString());
    // Enabling matters as much as zeroing: unitsCarryGoods() may have disabled three of these
    // fields for the last entry, and without this they would still be closed in the next report.
    for (const QString &field : {waga_tow, liczba_o, liczba_p, liczba_w}) {
        m_form.setValue(field, Zero);
        m_form.setEnabled(field, true);
    }
    for (const QString &field : {Port3, Towar, kod_lad, waga_tow, liczba_o})
        m_form.clearMark(field);
}

// Helpers.

Answer Page3Model::ask(const Message &message) const
{
    return m_env.prompter.ask(message);
}

void Page3Model::setNumber(const QString &field, qint64 value)
{
    m_form.setValue(field, QString::number(value));
}

bool Page3Model::cargoOption() const
{
    // An unset option converts to 0 and so counts as not chosen.
    return m_form.value(wprowadza).toInt() == 3;
}

Direction Page3Model::direction() const
{
    // Only 2 means departure. An unset or non-numeric value converts to 0 and is taken as arrival.
    return m_form.value(kier).toInt() == 2 ? Direction::Departure : Direction::Arrival;
}

QString Page3Model::group() const
{
    return text(kod_lad);
}

// Country and port.

Exit::Result Page3Model::enterPort()
{
    if (m_form.number(l_lad) == 0)
        ask(dorventa(NoCargoCall, Buttons::Ok, Icon::Exclamation));
    const QList<fieldflow::Choice> &rows = m_ports.ports();
    // With no ports listed there is nothing to propose, and first() below needs at least one
    // entry.
    if (rows.isEmpty())
        return Exit::Accept{};
    const QVariant first = rows.first().key;
    // New mode proposes the first port on every entry, even if another one was selected before.
    if (!update()) {
        m_form.setValue(Port3, first);
        return Exit::Accept{};
    }
    // rekp counts from 1, with 0 for no edit: 3 points at row 2, while 0 gives -1 and fails the
    // range test.
    const int edited = m_state.rekp - 1;
    if (edited >= 0 && edited < m_state.pom_przewozy.size()) {
        const store::Record &row = m_state.pom_przewozy.at(edited);
        // The edited row's port is put back only while the country shown is still the row's. After
        // a change of country the steps below choose from the new list.
        if (row.text(col::pom_przewozy::kraj) == m_form.choiceText(kraj3)) {
            m_form.setValue(Port3, row.text(col::pom_przewozy::port_id));
            return Exit::Accept{};
        }
    }
    // The present selection stays if the list shows it; otherwise the first port replaces it.
    if (m_ports.shownRow(m_form.value(Port3)) < 0)
        m_form.setValue(Port3, first);
    return Exit::Accept{};
}

void Page3Model::portChanged()
{
    // New mode: a selection past the list's end is its first entry.
    const QList<fieldflow::Choice> &rows = m_ports.ports();
    // The update modes are left alone here and get the same correction in leavePort().
    if (!update() && !rows.isEmpty() && m_ports.shownRow(m_form.value(Port3)) < 0)
        m_form.setValue(Port3, rows.first().key);
}

Exit::Result Page3Model::leavePort()
{
    const QList<fieldflow::Choice> &rows = m_ports.ports();
    if (update() && !rows.isEmpty() && m_ports.shownRow(m_form.value(Port3)) < 0)
        m_form.setValue(Port3, rows.first().key);
    // Has to follow the correction above, so that the port taken is one the list shows, and to
    // precede the comparison below, which reads kod_portu3.
    takePort();
    // The other port of the cargo must differ from the reporting port. Both codes are trimmed, so
    // "PLPLC " still matches "PLPLC". An empty code is let through, as it would otherwise match an
    // empty pelport.
    if (text(kod_portu3).trimmed() != m_env.context.pelport.trimmed() || text(kod_portu3).isEmpty())
        return Exit::Accept{};
    ask(dorventa((direction() == Direction::Departure ? QStringLiteral("Przewidywany port wyładunku ładunków: ")
                                                      : QStringLiteral("Port załadunku ładunków: "))
                     + m_form.choiceText(Port3).trimmed() + QStringLiteral(" musi być inny niż port meldunkowy "),
                 Buttons::Ok, Icon::Exclamation));
    m_port.clear();
    m_form.mark(Port3);
    return Exit::Stay{};
}

void Page3Model::takePort()
{
    // With no selection an empty choice is taken, so that an earlier port is not carried on.
    m_port.take(m_port.selected().value_or(fieldflow::Choice{}));
}

// Goods.

bool Page3Model::goodsKey(int key)
{
    // Only Enter with nothing chosen, in new mode, gets the message and true, which reports the
    // key as dealt with here. Other keys return false.
    if (update() || !isEnter(key) || !m_form.choiceText(Towar).isEmpty())
        return false;
    ask(dorventa(QStringLiteral("Towar musi zostać wybrany z listy rozwijalnej !\r"
                                "Proszę wpisać początek szukanej nazwy i odnaleźć ją za pomocą strzałek \r"
                                "lub posłużyć się myszką w celu rozwinięcia listy "),
                 Buttons::Ok, Icon::Exclamation));
    return true;
}

Exit::Result Page3Model::leaveGoods()
{
    // The code follows the list: with no goods chosen it is cleared, so an old code cannot stand
    // beside an empty name. Leaving is accepted even then, because the empty code opens the
    // kod_tow field, which sends the user back.
    const bool chosen = !m_form.choiceText(Towar).isEmpty();
    m_form.setValue(kod_tow, chosen ? text(Towar) : QString());
    m_form.clearMark(Towar);
    return Exit::Accept{};
}

Exit::Result Page3Model::enterGoodsCode()
{
    ask(dorventa(QStringLiteral("Towar należy wybrać z listy rozwijalnej "), Buttons::Ok, Icon::Exclamation));
    m_form.mark(Towar);
    return Exit::GoTo{Towar};
}

// Cargo group.

bool Page3Model::groupKey(int key)
{
    // A digit picks the first group whose code starts with it: Key_5 becomes '0' + 5 = '5', and
    // the first list entry beginning with 5 is put in. This works in every mode. A digit that
    // begins no code returns false without a message.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const QChar digit(u'0' + (key - Qt::Key_0));
        for (const fieldflow::Choice &row : m_form.choices(kod_lad)) {
            if (row.key.toString().startsWith(digit)) {
                m_form.input(kod_lad, row.key);
                return true;
            }
        }
        return false;
    }
    // In the update modes Enter passes here without a message, and an empty group is refused by
    // leaveGroup().
    if (update() || !isEnter(key) || !m_form.choiceText(kod_lad).isEmpty())
        return false;
    ask(dorventa(ChooseGroup
                     + QStringLiteral("\rProszę wpisać pierwszą cyfrę kodu i odnaleźć ją za pomocą strzałek \r"
                                      "lub posłużyć się myszką w celu rozwinięcia listy "),
                 Buttons::Ok, Icon::Exclamation));
    return true;
}

// The checks run in a fixed order: a group is chosen, the port, goods and group are not yet in a
// row, the group is handled at this port, the goods fit it, the units carry goods. The first one
// that fails decides where the focus goes.
Exit::Result Page3Model::leaveGroup()
{
    if (m_form.choiceText(kod_lad).isEmpty()) {
        ask(dorventa(ChooseGroup + QStringLiteral("\rProszę posłużyć się myszką w celu rozwinięcia listy "),
                     Buttons::Ok, Icon::Exclamation));
        m_form.mark(kod_lad);
        return Exit::Stay{};
    }
    m_form.clearMark(kod_lad);
    // When the user declines to change the existing row, goods and group are dropped and the entry
    // starts again at the port.
    if (!duplicateKept()) {
        for (const QString &field : {Towar, kod_tow, kod_lad})
            m_form.setValue(field, QString());
        return Exit::GoTo{Port3};
    }
    const QString code = group();
    const QString &port = m_env.context.pelport;
    // A group for which the lookup finds no rules skips both the port question and the goods
    // check.
    if (const std::optional<report::CargoGroupRules> rules = m_env.lookups.cargoGroup(code, port)) {
        // Group 21 arriving at PLPLC is asked about even when its rules have atPort set.
        const bool doubtful = code == QStringLiteral("21") && port.trimmed() == QStringLiteral("PLPLC")
            && direction() == Direction::Arrival;
        if (!rules->atPort || doubtful) {
            const QString handled
                = direction() == Direction::Departure ? QStringLiteral("załadowana ") : QStringLiteral("wyładowana ");
            if (ask(yesNo(QStringLiteral("Czy na pewno ta grupa ładunkowa została ") + handled
                              + QStringLiteral("\rw porcie meldunkowym ?"),
                          Dorventa))
                == Answer::No)
                return Exit::Stay{};
        }
        if (const Result goods = goodsInGroup(*rules); !std::holds_alternative<Exit::Accept>(goods))
            return goods;
    }
    // Opens what unitsCarryGoods() may have closed for the group chosen before. It must come
    // before the call below, which can close the fields again for this group.
    for (const QString &field : {waga_tow, liczba_p, liczba_w})
        m_form.setEnabled(field, true);
    return unitsCarryGoods();
}

bool Page3Model::duplicateKept()
{
    const store::WorkTable &rows = m_state.pom_przewozy;
    // During an edit the edited row is left out, or an edit that keeps port, goods and group would
    // find itself. In new mode, and with rekp at 0, the index is -1 and no row is left out.
    const int same
        = report::sameCargoSet(rows, text(port_id3), text(kod_tow), group(), update() ? m_state.rekp - 1 : -1);
    if (same < 0)
        return true;
    if (ask(yesNo(report::CargoSetExists, Dorventa)) == Answer::No)
        return false;
    // After a Yes the stored row becomes the entry. A row of weight 120 with 10 units, 4 empty and
    // 6 loaded puts these numbers in the fields, lowers the four totals by them and is marked
    // deleted. Without the subtraction, adding the entry would count the cargo twice.
    const store::Record &row = rows.at(same);
    const qint64 weight = row.integer(col::pom_przewozy::waga_tow);
    const qint64 total = row.integer(col::pom_przewozy::licz_o);
    const qint64 empty = row.integer(col::pom_przewozy::licz_p);
    const qint64 loaded = row.integer(col::pom_przewozy::licz_w);
    setNumber(waga_tow, weight);
    setNumber(liczba_o, total);
    setNumber(liczba_p, empty);
    setNumber(liczba_w, loaded);
    Sums &sums = m_state.sums;
    sums.sumawag -= weight;
    sums.sumaog -= total;
    sums.sumapus -= empty;
    sums.sumawyp -= loaded;
    showTotals();
    m_state.pom_przewozy.markDeleted(same);
    return true;
}

Exit::Result Page3Model::goodsInGroup(const report::CargoGroupRules &rules)
{
    const QString code = group();
    if (report::goodsAllowed(rules.tow_tak, rules.tow_nie, text(kod_tow)))
        return Exit::Accept{};
    // Marked before the exception is looked at, so the group turns red even if the user then
    // confirms the pair. The next leaveGroup() with a group chosen clears it.
    m_form.mark(kod_lad);
    // An exception is left to the user: Yes keeps the pair and No goes back to the goods. A
    // mismatch that is no exception goes back without a question.
    if (report::goodsExceptionAllowed(code, rules.tow_tak, text(kod_tow))) {
        if (ask(yesNo(QStringLiteral("Czy grupa ładunkowa została wybrana prawidłowo dla podanego towaru ?"), Dorventa))
            == Answer::No)
            return Exit::GoTo{Towar};
        return Exit::Accept{};
    }
    ask(dorventa(QStringLiteral("Wybrano złą grupę ładunkową dla podanego towaru"), Buttons::Ok,
                 update() ? Icon::Stop : Icon::Exclamation));
    return Exit::GoTo{Towar};
}

Exit::Result Page3Model::unitsCarryGoods()
{
    // Only this class leaves open whether the units carry anything, so other groups pass without
    // the question.
    if (report::cargoClass(group()) != CargoClass::SplitUnitsMaybeEmpty)
        return Exit::Accept{};
    if (ask(yesNo(QStringLiteral("Czy jednostka ładunkowa słuzy do przewozu towaru ?"), Dorventa)) == Answer::Yes)
        return Exit::Accept{};
    // The total stays open, since the units are still counted. The zero weight matters at
    // "Dopisz": normalise() then keeps loaded units at 0, where five units with a weight and none
    // empty would get 5 - 0 = 5.
    for (const QString &field : {waga_tow, liczba_w, liczba_p}) {
        m_form.setValue(field, Zero);
        m_form.setEnabled(field, false);
    }
    const QStringList &goods = report::goodsOfUnitsWithoutCargo();
    // Units that carry nothing need goods from this list. Otherwise the user goes back to the
    // goods with the three fields still closed, until leaveGroup() runs again.
    if (goods.contains(text(kod_tow)))
        return Exit::Accept{};
    ask(dorventa(QStringLiteral("Jeżeli jednostka ładunkowa nie służy do przewozu towarów, \r"
                                "to grupa towarowa musi być następująca: ")
                     + report::goodsLines(goods),
                 Buttons::Ok, Icon::Exclamation));
    return Exit::GoTo{Towar};
}

// Weight and units.

report::Page3Facts Page3Model::facts() const
{
    // A copy of the fields as they stand, made anew for each check. Loaded units are not part of
    // it.
    return {.update = update(),
            .portId = text(port_id3),
            .goods = text(kod_tow),
            .group = group(),
            .weight = m_form.number(waga_tow),
            .units = m_form.number(liczba_o),
            .empty = m_form.number(liczba_p)};
}

VerdictBinding Page3Model::binding() const
{
    // Turns the column named by a verdict into the control to act on. The id and goods code lead
    // to Port3 and Towar, whose marking colours the labels. Being static, the map outlives this
    // call, which the lambda handed out with the binding relies on. An unknown name gives an empty
    // string.
    static const QHash<QString, QString> controls{
        {col::pom_przewozy::port_id, Port3},   {col::pom_przewozy::kod_tow, Towar},
        {col::pom_przewozy::kod_lad, kod_lad}, {col::pom_przewozy::waga_tow, waga_tow},
        {col::pom_przewozy::licz_o, liczba_o}, {col::pom_przewozy::licz_p, liczba_p},
        {col::pom_przewozy::licz_w, liczba_w}, {QStringLiteral("end"), Zakoncz}};
    return {.form = m_form, .state = m_state, .prompter = m_env.prompter, .control = [](const QString &field) {
                return controls.value(field);
            }};
}

bool Page3Model::unitsTake()
{
    // Tested first, so that the fields are not rewritten once koniec is set.
    if (m_state.koniec)
        return false;
    if (report::carriesUnits(report::cargoClass(group())))
        return true;
    // A weight-only group carries no units: the field shows 0 and is passed by.
    m_form.setValue(liczba_o, Zero);
    // A red mark from a check under the previous group would otherwise stay on a field the user
    // can no longer enter.
    m_form.clearMark(liczba_o);
    return false;
}

bool Page3Model::emptyTake()
{
    if (m_state.koniec)
        return false;
    if (report::carriesEmptyUnits(report::cargoClass(group())))
        return true;
    // Zeroed so that a count typed for an earlier group does not stay in a field that is now
    // passed by.
    m_form.setValue(liczba_p, Zero);
    return false;
}

} // namespace kalvestra::ui::editor
