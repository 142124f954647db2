/*
 * Puts the controls of the passengers and ballast page on the editor's form and decides what
 * happens when one is entered, changed or left. The chosen option steers the page: it opens the
 * port and count fields through their guards, picks captions and sum, and with option 3 passes
 * control on through the callback. The page's checks read the page-1 values from the form's
 * controls at the moment they run, while rows, sums and the pending edit live in the shared editor
 * state. The declaration has to run first, since the other methods address the fields, labels and
 * grid columns it creates. Leaving the port or the tourists field can already delete a work row,
 * before the new entry is added.
 */
#include "ui/nowy_forma/page2model.h"

#include "core/report/editormessages.h"
#include "core/report/page2rules.h"
#include "core/report/portlimits.h"
#include "core/report/workrows.h"
#include "store/columns.h"
#include "ui/nowy_forma/editornames.h"

#include <array>

namespace kalvestra::ui::editor {

using report::ballastTotalCaption;
using report::callsCaption;
using report::CallsTotal;
using report::CallsTotalUpdate;
using report::Direction;
using report::information;
using report::passengersCaption;
using report::PassengersLeft;
using report::PassengersTotal;
using report::replaceQuestion;
using report::rightAligned;
using report::shipPortCaption;
namespace Exit = fieldflow::Exit;
namespace col = store::col;

namespace {

const QString Zero = QStringLiteral("0");
const QString TouristsGiven = QStringLiteral("Informacja o liczbie pasażerów wycieczkowca wracających na statek \r"
                                             "po zejściu na ląd w celach turystycznych została już podana\r"
                                             "Czy chcesz ją zmienić ?");
const QString OnlyCruiseShips = QStringLiteral("Ta informacja dotyczy wyłącznie wycieczkowca (typ=36) \r"
                                               "wychodzącego z portu meldunkowego");
} // namespace

// The form, state, environment and port lists are held by reference and must outlive the model.
// The guards and handlers that declare registers capture `this`, so the model must also stay at
// its address for as long as the form may call them.
Page2Model::Page2Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, PortLists &ports,
                       std::function<void()> cargoChosen)
    : m_form(form)
    , m_state(state)
    , m_env(env)
    , m_ports(ports)
    , m_port(form, ports, {kraj, Port, port_id, kod_portu})
    , m_cargoChosen(std::move(cargoChosen))
{ }

void Page2Model::declare()
{
    // The order of the columns matters: setHeader rewrites the one at index 3, the count, whose
    // caption follows the option and the direction.
    m_state.pom_pasazer.setColumns({
        {{QStringLiteral("Nazwa portu"), 30}, col::pom_pasazer::nazwa_port},
        {{QStringLiteral("Kraj"), 20}, col::pom_pasazer::kraj_p},
        {{QStringLiteral("Kod portu"), 9}, col::pom_pasazer::id_kod_p},
        {{QStringLiteral("Liczba pasażerów rozpoczynających podróż / Liczba wyjść statku"), 14, false, true},
         col::pom_pasazer::liczba},
        {{QStringLiteral("Turyści"), 8, false, true}, col::pom_pasazer::liczba_4a},
        {{QStringLiteral("Balast"), 6},
         {},
         [](const store::Record &row) {
             // The ballast column has no stored column behind it. Its text is worked out from the
             // `bal` flag, so a tourists row, which dopisz writes with the flag false, reads
             // "NIE".
             return row.flag(col::pom_pasazer::bal) ? QStringLiteral("TAK") : QStringLiteral("NIE");
         }},
    });
    declareFields();
    declareLabels();
    // Starting captions until a direction is chosen. With Arrival the ship type is not even read,
    // and the returning-passengers field starts disabled.
    showDirection(Direction::Arrival);
    setSum(CallsTotal, m_state.sums.sumabal);
}

void Page2Model::declareFields()
{
    // The guards read the state each time they are called, so a change of `koniec` or of the
    // option takes effect without declaring the fields again.
    const auto free = [this] { return !m_state.koniec; };
    // The port, the count and "Dopisz" belong to the passengers and the ballast.
    const auto byPort = [this] { return !m_state.koniec && (option() == 1 || option() == 2); };
    const fieldflow::Input count{.width = 6, .digits = true, .selectAll = true, .thousands = true};
    // Unlike the guards, this value and the visibility of "Edycja" are fixed when the fields are
    // declared: the mode must be set before that.
    const bool view = m_state.mode == Mode::View;

    // The user's choice acts at once: option 3 hands over to page 3 without the group being left.
    m_form.addField(
        {.name = wprowadza, .value = 0, .page = Strona2, .guard = free, .changed = [this] { optionChosen(); }});
    m_form.addField({.name = kraj,
                     .value = QString(),
                     .page = Strona2,
                     .guard = byPort,
                     .check = [this] { return m_port.leaveCountry(ilosc); },
                     .changed = [this] { m_port.countryChanged(); }});
    m_form.addField({.name = Port,
                     .value = QString(),
                     .page = Strona2,
                     .guard = byPort,
                     .entered = [this] { return enterPort(); },
                     .check = [this] { return leavePort(); },
                     .changed = [this] { portChanged(); }});
    // The guard refuses entry at all times: the code is filled in by the program, for example by
    // edycja, and an empty one counts as no port chosen in facts().
    m_form.addField({.name = port_id, .value = QString(), .page = Strona2, .guard = [] { return false; }});
    // Hidden, yet needed: leavePort compares it with the reporting port, and dopisz copies it into
    // the row.
    m_form.addField(
        {.name = kod_portu, .value = QString(), .visible = false, .page = Strona2, .guard = [] { return false; }});
    m_form.addField({.name = ilosc, .value = Zero, .page = Strona2, .input = count, .guard = byPort, .check = [this] {
                         return leaveCount();
                     }});
    // This guard does not ask for an option, because enterTourists sets one itself.
    m_form.addField({.name = liczba_4a,
                     .value = Zero,
                     .page = Strona2,
                     .input = count,
                     .guard = [this] { return !m_state.koniec && cruiseDeparture(); },
                     .entered = [this] { return enterTourists(); },
                     .check = [this] { return leaveTourists(); }});
    m_form.addField(
        {.name = Dopisz, .enabled = !view, .page = Strona2, .guard = byPort, .clicked = [this] { dopisz(); }});
    m_form.addField({.name = grid_pasazer, .page = Strona2, .grid = &m_state.pom_pasazer, .guard = free});
    m_form.addField({.name = Usun, .enabled = !view, .page = Strona2, .guard = free, .clicked = [this] { usun(); }});
    m_form.addField(
        {.name = Edycja, .enabled = !view, .visible = update(), .page = Strona2, .guard = free, .clicked = [this] {
             edycja();
         }});
}

void Page2Model::declareLabels()
{
    m_form.addLabel({.name = lbl_wprowadza,
                     .caption = update() ? QStringLiteral("Edycja/ dopisanie informacji dotyczących:")
                                         : QStringLiteral("Wprowadzanie informacji dotyczących:")});
    // These three labels, like those of the port and the count below, get no caption here because
    // it depends on the direction; declare calls showDirection afterwards to fill them.
    m_form.addLabel({.name = wprowadza1});
    m_form.addLabel({.name = wprowadza2});
    m_form.addLabel({.name = wprowadza3});
    m_form.addLabel({.name = lbl_kraj, .caption = QStringLiteral("Kraj"), .buddy = kraj});
    m_form.addLabel({.name = lbl_Port, .buddy = Port});
    m_form.addLabel({.name = lbl_port_id, .caption = QStringLiteral("Kod portu MCA"), .buddy = port_id});
    m_form.addLabel({.name = lbl_ilosc, .buddy = ilosc});
    m_form.addLabel({.name = lbl_liczba_4a,
                     .caption = QStringLiteral("Liczba pasażerów wycieczkowca (turystów) wracających "),
                     .buddy = liczba_4a});
    m_form.addLabel({.name = lbl_liczba_4a2,
                     .caption = QStringLiteral("na statek po zejściu na ląd w celach turystycznych"),
                     .buddy = liczba_4a});
    m_form.addLabel({.name = lbl_suma, .caption = QString()});
}

// The page-1 values and the page's state.

Direction Page2Model::direction() const
{
    // Value 2 is a departure and 1 an arrival; anything else is None. As departure() is false for
    // None, the captions read as for an arrival until a direction is chosen.
    const int chosen = m_form.value(kier).toInt();
    return chosen == 2 ? Direction::Departure : chosen == 1 ? Direction::Arrival : Direction::None;
}

bool Page2Model::cruiseDeparture() const
{
    return departure() && report::isCruiseShip(m_form.text(Typ_kod));
}

report::Page1 Page2Model::voyage() const
{
    // A new record that receives these eight values alone; it serves the checks and is no
    // substitute for the page-1 buffer in the state.
    report::Page1 page;
    page.kierunek = direction();
    page.typ_statku = m_form.text(Typ_kod);
    page.liczba_lad = m_form.number(l_lad);
    page.liczba_bal = m_form.number(l_bal);
    page.bal_lad = m_form.value(ruch1).toBool();
    page.lad_bal = m_form.value(ruch2).toBool();
    page.lad_lad = m_form.value(ruch3).toBool();
    page.bal_bal = m_form.value(ruch4).toBool();
    return page;
}

bool Page2Model::ballastBothWays() const
{
    return m_form.value(ruch4).toBool();
}

report::Page2Facts Page2Model::facts() const
{
    // `portChosen` means a code in `port_id`, not a selected row of the list. For the update modes
    // dopisz replaces it with a test of the port's name.
    return {.voyage = voyage(),
            .update = update(),
            .departureFollowUp = m_state.wychodzi,
            .option = option(),
            .count = m_form.number(ilosc),
            .tourists = m_form.number(liczba_4a),
            .portChosen = !m_form.text(port_id).isEmpty()};
}

VerdictBinding Page2Model::binding() const
{
    // Translates the field names used by the rules into controls: "option" is the option group,
    // "port" the port list, and any other name ends at the count field.
    return {.form = m_form, .state = m_state, .prompter = m_env.prompter, .control = [](const QString &field) {
                return field == u"option" ? wprowadza : field == u"port" ? Port : ilosc;
            }};
}

int Page2Model::option() const
{
    return m_form.value(wprowadza).toInt();
}

int Page2Model::edited() const
{
    // `rekpa` counts from 1 and 0 means no edit: 4 gives index 3, while 0 gives -1. The range test
    // also turns a number beyond the table into -1, and new mode gets -1 whatever `rekpa` holds.
    const int index = m_state.rekpa - 1;
    return update() && index >= 0 && index < m_state.pom_pasazer.size() ? index : -1;
}

Answer Page2Model::ask(const Message &message) const
{
    return m_env.prompter.ask(message);
}

// Captions.

void Page2Model::showOption(int chosen)
{
    // Any option but 1 gets the ballast texts. Option 3 has none on this page, so optionChosen
    // does not call this for it.
    const bool out = departure();
    if (chosen == 1) {
        m_form.setCaption(lbl_Port, report::journeyPortCaption(out));
        m_form.setCaption(lbl_ilosc, passengersCaption(out));
    } else {
        m_form.setCaption(lbl_Port, shipPortCaption(out));
        m_form.setCaption(lbl_ilosc, report::ballastCountCaption(out));
    }
    showSumOf(chosen);
    setHeader(chosen, true);
}

void Page2Model::showSumOf(int chosen)
{
    if (chosen == 1)
        setSum(PassengersTotal, m_state.sums.sumapas);
    else
        setSum(ballastTotalCaption(departure()), m_state.sums.sumabal);
}

void Page2Model::setSum(const QString &caption, qint64 sum)
{
    m_form.setCaption(lbl_suma, caption + rightAligned(sum, 6));
}

void Page2Model::setHeader(int chosen, bool combined)
{
    // With `combined` and both counts of page 1 above zero, say 2 with cargo and 1 in ballast, the
    // header names passengers and calls together whatever the option is. If either count is 0, the
    // option alone decides.
    const bool out = departure();
    QString header;
    if (combined && m_form.number(l_lad) > 0 && m_form.number(l_bal) > 0)
        header = passengersCaption(out) + QStringLiteral(" / ") + callsCaption(out);
    else
        header = chosen == 1 ? passengersCaption(out) : callsCaption(out);
    m_state.pom_pasazer.setHeader(3, header);
}

void Page2Model::showOptionCaptions(bool out)
{
    // The list must hold three texts in option order, index 0 belonging to option 1.
    const QStringList captions = report::optionCaptions(out, update());
    for (int option = 0; option < 3; ++option)
        m_form.setCaption(std::array{wprowadza1, wprowadza2, wprowadza3}[option], captions.at(option));
}

// The frame's calls.

Exit::Result Page2Model::activated()
{
    // New mode takes its header from the option alone, without the combined form. In the departure
    // follow-up the port and option captions are set for a departure because `wychodzi` says so,
    // without asking the direction control.
    if (!update()) {
        setHeader(option(), false);
        if (m_state.wychodzi) {
            m_form.setCaption(lbl_Port, shipPortCaption(true));
            showOptionCaptions(true);
        }
        return Exit::Accept{};
    }
    // showDirection leaves the count label on calls, so a chosen passengers option has to put its
    // own caption and sum back.
    if (option() == 1) {
        m_form.setCaption(lbl_ilosc, passengersCaption(departure()));
        setSum(PassengersTotal, m_state.sums.sumapas);
    }
    setHeader(option(), true);
    return Exit::Accept{};
}

void Page2Model::showDirection(Direction to)
{
    // Takes the direction as an argument instead of reading the control, so None gives the arrival
    // captions. The count label goes to calls whatever option is chosen; showChosenCount or
    // showOption corrects it for passengers.
    const bool out = to == Direction::Departure;
    showOptionCaptions(out);
    m_form.setCaption(lbl_ilosc, callsCaption(out));
    m_form.setCaption(lbl_Port, shipPortCaption(out));
    const bool returning = out && report::isCruiseShip(m_form.text(Typ_kod));
    m_form.setEnabled(liczba_4a, returning);
    m_form.setGrey(lbl_liczba_4a, !returning);
    m_form.setGrey(lbl_liczba_4a2, !returning);
}

void Page2Model::showSum()
{
    // Ballast comes first: with 3 calls and 120 passengers the label shows the 3 calls. When both
    // sums are 0 the label keeps its text.
    const Sums &s = m_state.sums;
    if (s.sumabal > 0)
        setSum(CallsTotalUpdate, s.sumabal);
    else if (s.sumapas > 0)
        setSum(PassengersLeft, s.sumapas);
}

void Page2Model::presetOption()
{
    // Reads the page-1 buffer, not the controls. A declared call in ballast wins over the ship
    // type, so a passenger ship with one such call opens on option 2; a ship that is neither case
    // opens on option 3.
    const report::Page1 &page = m_state.page1;
    int preset = 3;
    if (page.liczba_bal > 0)
        preset = 2;
    else if (report::isPassengerShip(page.typ_statku))
        preset = 1;
    m_form.setValue(wprowadza, preset);
    showChosenCount();
}

void Page2Model::showChosenCount()
{
    if (option() == 1)
        m_form.setCaption(lbl_ilosc, passengersCaption(departure()));
}

void Page2Model::reset()
{
    // The port, count and tourists fields go back to empty or "0" as well. The sum of 0 below is
    // written to the label alone: the sums and rows in the state are not touched here, nor is a
    // pending edit.
    m_form.setValue(wprowadza, 0);
    for (int choice = 1; choice <= 3; ++choice)
        m_form.setOptionEnabled(wprowadza, choice, true);
    m_port.clearAll();
    m_form.setValue(ilosc, Zero);
    m_form.setValue(liczba_4a, Zero);
    for (const QString &field : {Port, ilosc, liczba_4a})
        m_form.clearMark(field);
    setSum(CallsTotalUpdate, 0);
}

// The option group: what is entered.

void Page2Model::optionChosen()
{
    // The option is read before the check, because a refusal may change the control.
    const int chosen = option();
    // A refused choice is undone (or turned into option 1); the user stays in the group.
    if (run(binding(), report::optionCheck(facts()), wprowadza))
        return;
    if (chosen != 3)
        showOption(chosen);
    for (const QString &caption : {lbl_wprowadza, wprowadza1, wprowadza2, wprowadza3})
        m_form.clearMark(caption);
    // The guards of the port, the count and "Dopisz" depend on the option, so the form is
    // refreshed once the choice stands.
    m_form.refresh();
    // Comes last because the focus leaves for page 3 here; marks and guards are settled by then.
    if (chosen == 3)
        m_cargoChosen();
}

// Country and port.

Exit::Result Page2Model::enterPort()
{
    const QList<fieldflow::Choice> &rows = m_ports.ports();
    if (rows.isEmpty())
        return Exit::Accept{};
    // New mode starts at the first port of the list. The update modes start from the current
    // value, and an edited row's own port takes precedence over it.
    int at = 0;
    if (update()) {
        at = m_ports.shownRow(m_form.value(Port));
        if (const int index = edited(); index >= 0) {
            const store::Record &row = m_state.pom_pasazer.at(index);
            // The row's port is proposed only while the chosen country is still the row's own.
            // Once the user has picked another country, the current value or the first entry is
            // used.
            if (row.text(col::pom_pasazer::kraj_p) == m_form.choiceText(kraj)) {
                if (const int own = m_ports.shownRow(row.text(col::pom_pasazer::id_kod_p)); own >= 0)
                    at = own;
            }
        }
        // A negative row means the port is not in the list shown, so the first entry is selected.
        if (at < 0)
            at = 0;
    }
    // Only selected: the port is taken, and its label turns black, when the user changes the
    // selection or leaves the list.
    m_form.setValue(Port, rows.at(at).key);
    return Exit::Accept{};
}

void Page2Model::portChanged()
{
    // A selection past the list's end is its first entry.
    const QList<fieldflow::Choice> &rows = m_ports.ports();
    if (const std::optional<fieldflow::Choice> chosen = m_port.selected()) {
        m_port.take(*chosen);
    } else if (!rows.isEmpty()) {
        m_form.setValue(Port, rows.first().key);
        m_port.take(rows.first());
    }
}

Exit::Result Page2Model::leavePort()
{
    // Two questions in order: first whether an existing row of this port is to be replaced, then
    // whether the port may really be the reporting port.
    m_form.clearMark(Port);
    if (const std::optional<fieldflow::Choice> chosen = m_port.selected())
        m_port.take(*chosen);
    const QString id = m_form.text(port_id);
    if (!id.isEmpty()) {
        const int same = sameRow(id, option() == 2, ballastBothWays(), edited());
        if (same >= 0) {
            // Yes deletes the old row at once, before the new entry exists, so its count must
            // leave the sum here: with 5 calls of 12 the label drops to 7. After either answer the
            // count starts again at 0.
            if (ask(replaceQuestion(portName())) == Answer::Yes) {
                takeOff(m_state.pom_pasazer.at(same), -1);
                m_state.pom_pasazer.markDeleted(same);
                showSumOf(option());
            }
            m_form.setValue(ilosc, Zero);
        }
    }
    // Both codes are trimmed so that padding does not hide a match. No code, or one other than the
    // reporting port's, needs no question.
    const QString code = m_form.text(kod_portu).trimmed();
    if (code.isEmpty() || code != m_env.context.pelport.trimmed())
        return Exit::Accept{};
    const QString journey = departure() ? QStringLiteral("zakończenia ") : QStringLiteral("rozpoczęcia ");
    if (ask(yesNo(QStringLiteral("Czy port ") + journey + QStringLiteral("podróży jest taki sam jak port meldunkowy ?"),
                  Dorventa))
        == Answer::Yes)
        return Exit::Accept{};
    // After No the port is dropped. New mode keeps the focus in the list; the update modes let it
    // go on. Both branches are wrapped in `Result` because Accept and Stay are different types.
    m_port.clear();
    return update() ? Result{Exit::Accept{}} : Result{Exit::Stay{}};
}

QString Page2Model::portName() const
{
    const QString shown = m_form.choiceText(Port);
    if (!shown.isEmpty() || m_form.text(Port).isEmpty())
        return shown;
    // A port the list of one country does not hold now: its name among every port.
    const std::optional<fieldflow::Choice> port = m_ports.port(m_form.text(Port));
    // An unknown port gives an empty name, and dopisz writes no port row without a name.
    return port ? port->columns.value(0) : QString();
}

QString Page2Model::countryName() const
{
    const QString shown = m_form.choiceText(kraj);
    if (!shown.isEmpty())
        return shown;
    // A port chosen from the list of every port: its own country, in the dictionary language.
    const std::optional<report::PortEntry> port = m_env.lookups.port(m_form.text(port_id));
    const report::Language language
        = m_form.value(slownik).toInt() == 2 ? report::Language::English : report::Language::Polish;
    return port ? port->country(language) : QString();
}

int Page2Model::sameRow(const QString &portId, bool bal, bool balast, int except) const
{
    // The port code alone is not enough: one port may have a passengers row and a ballast row, so
    // both flags must match too. The first match is returned.
    const store::WorkTable &rows = m_state.pom_pasazer;
    for (int i = 0; i < rows.size(); ++i) {
        const store::Record &row = rows.at(i);
        if (i != except && !row.isDeleted() && row.text(col::pom_pasazer::id_kod_p) == portId
            && row.flag(col::pom_pasazer::bal) == bal && row.flag(col::pom_pasazer::balast) == balast)
            return i;
    }
    return -1;
}

// Count and tourists.

Exit::Result Page2Model::leaveCount()
{
    return decide(binding(), report::countCheck(facts()), ilosc);
}

Exit::Result Page2Model::enterTourists()
{
    // "Dopisz" follows this field, and its guard needs option 1 or 2. Setting the option here lets
    // a user add tourists without choosing one: one call in ballast gives 2, none gives 1.
    m_form.setValue(wprowadza, m_form.number(l_bal) > 0 ? 2 : 1);
    return Exit::Accept{};
}

Exit::Result Page2Model::leaveTourists()
{
    if (m_form.number(liczba_4a) > 0) {
        const store::WorkTable &rows = m_state.pom_pasazer;
        const int except = edited();
        for (int i = 0; i < rows.size(); ++i) {
            // The row being edited is passed over, otherwise changing its number would raise the
            // question about itself.
            if (i == except || rows.at(i).isDeleted() || !report::isTouristsRow(rows.at(i)))
                continue;
            if (ask(yesNo(TouristsGiven, Dorventa)) == Answer::No) {
                m_form.setValue(liczba_4a, Zero);
                m_form.clearMark(liczba_4a);
                return Exit::GoTo{Dopisz};
            }
            // No takeOff is needed: dopisz writes tourists rows with a `liczba` of 0, so they add
            // nothing to the sums.
            m_state.pom_pasazer.markDeleted(i);
            break;
        }
        m_form.clearMark(liczba_4a);
        if (!cruiseDeparture()) {
            m_form.setValue(liczba_4a, Zero);
            ask(information(OnlyCruiseShips));
        }
    }
    return Exit::GoTo{Dopisz};
}

} // namespace kalvestra::ui::editor
