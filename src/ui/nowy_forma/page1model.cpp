/*
 * Runs page 1 of the report form: it declares the fields from the table, ties their focus, exit
 * and change events to the report rules, and moves values between the controls and m_state.page1.
 * The controls hold what the user is entering; onPage reads them into a fresh page for the rules,
 * sync stores such a page in the shared state, and show goes the other way. declare() has to come
 * first, since the other methods address the fields by name. Changes of direction and language go
 * into the shared state and then out through the hooks, so that the rest of the editor can follow.
 */
#include "ui/nowy_forma/page1model.h"

#include "core/report/page1rules.h"
#include "core/routines.h"
#include "store/columns.h"
#include "store/inputrules.h"
#include "ui/nowy_forma/editornames.h"

#include <algorithm>
#include <array>

namespace kalvestra::ui::editor {

namespace Exit = fieldflow::Exit;
using report::Direction;
using report::Kind;
using report::Language;
using report::ShipKey;
namespace col = store::col;

namespace {

const QString Zero = QStringLiteral("0");

// The check boxes of the voyage kinds, in tab order.
struct KindBox
{
    Kind kind;
    const QString &name;
};
// The enabling rules below loop over these four. BalBal is the odd one: it excludes the other
// three, which may be combined.
const std::array<KindBox, 4> KindBoxes{
    {{Kind::BalLad, ruch1}, {Kind::LadBal, ruch2}, {Kind::LadLad, ruch3}, {Kind::BalBal, ruch4}}};

// Drops blanks at the end and nothing else: " AB  " becomes " AB", and a tab at the end stays. The
// isEmpty test also ends the loop for a text of blanks alone, where back() would have nothing left
// to read.
QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// An option group starts at 0, no choice made, which gives None here. The enumerators are also
// written back to the group as integers (show, startDeparture), so Arrival and Departure have to
// keep the numbers 1 and 2.
Direction directionOf(int option)
{
    return option == 1 ? Direction::Arrival : option == 2 ? Direction::Departure : Direction::None;
}

Language languageOf(int option)
{
    return option == 2 ? Language::English : Language::Polish;
}

// reset needs this because the form's marks are shared by the pages and a label, unlike a field,
// is declared without a page.
bool isPageLabel(const QString &name)
{
    const auto named = [&name](const FieldLabel &label) { return label.name == name; };
    if (std::any_of(page1Headings().cbegin(), page1Headings().cend(), named))
        return true;
    return std::any_of(page1Fields().cbegin(), page1Fields().cend(), [&named](const Page1Field &field) {
        return std::any_of(field.labels.cbegin(), field.labels.cend(), named);
    });
}

} // namespace

Page1Model::Page1Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, Page1Hooks hooks)
    : m_form(form)
    , m_state(state)
    , m_env(env)
    , m_hooks(std::move(hooks))
{ }

void Page1Model::declare()
{
    for (const Page1Field &entry : page1Fields()) {
        // field() derives the general behaviour from the row, then bind() replaces or adds what is
        // special to it, for instance the exit check of Nr_kodowy. Both have to be finished before
        // the field is moved into the form.
        fieldflow::Field declared = field(entry);
        bind(declared);
        m_form.addField(std::move(declared));
        for (const FieldLabel &label : entry.labels)
            m_form.addLabel({.name = label.name, .caption = label.caption, .buddy = entry.name});
    }
    for (const FieldLabel &heading : page1Headings())
        m_form.addLabel({.name = heading.name, .caption = heading.caption});
}

fieldflow::Field Page1Model::field(const Page1Field &entry)
{
    fieldflow::Field declared{.name = entry.name, .page = Strona1, .guard = guard(entry)};
    switch (entry.control) {
    case Control::Edit:
    case Control::Display:
        declared.value = entry.number ? Zero : QString();
        if (!entry.column.isNull())
            declared.input = store::inputRules(u"statki", entry.column, entry.input);
        break;
    case Control::List:
        declared.value = QString();
        break;
    case Control::Options:
        declared.value = 0;
        break;
    case Control::Tick:
        declared.value = false;
        break;
    case Control::Button:
        break;
    }
    const report::Page1Rules rules = !entry.column.isNull() ? report::page1Rules(entry.column) : report::Page1Rules{};
    // The handlers keep a reference to the row, which stays valid because page1Fields returns a
    // static list. The rule is copied into them, as `rules` ends with this method.
    if (rules.entered)
        declared.entered = [this, &entry, rule = rules.entered] { return decide(entry, rule); };
    if (rules.check)
        declared.check = [this, &entry, rule = rules.check] { return decide(entry, rule); };
    return declared;
}

// The returned function answers true when the field may take the focus. It reads the state when it
// is called, so setting blokuj or wychodzi later takes effect without declaring the fields again.
std::function<bool()> Page1Model::guard(const Page1Field &entry)
{
    switch (entry.guard) {
    case Guard::Unlocked:
        return [this] { return !m_state.blokuj; };
    case Guard::NotDeparting:
        // The deadweight and the type stay as saved during the departure follow-up of new mode.
        return [this] { return isUpdate(m_state.mode) || !m_state.wychodzi; };
    case Guard::WhileEmpty:
        // A code field shows what the list beside it chose: the cursor skips it once filled.
        return [this, &entry] { return text(entry.name).isEmpty(); };
    case Guard::None:
    case Guard::Page:
        break;
    }
    // An empty function: with None the field stays unguarded, with Page bind() supplies the guard
    // afterwards (the two counts, rok and slownik).
    return {};
}

void Page1Model::bind(fieldflow::Field &field)
{
    const QString &name = field.name;
    if (name == Nr_kodowy) {
        // For the code, the call sign and the name, the check set here replaces one taken from
        // page1Rules, because leaving these fields may also start a search for the ship.
        field.check = [this] { return leaveCode(); };
    } else if (name == Sygnal) {
        field.check = [this] { return leaveCallSign(); };
    } else if (name == Nazwa_statku) {
        field.check = [this] { return leaveName(); };
    } else if (name == Bandera) {
        // The mark goes to the code beside the list, where codeFollows clears it as soon as a row
        // is chosen.
        field.check = [this] { return editor::decide(binding(), report::flagCheck(chosen(Bandera)), Kod_bandery); };
        field.changed = [this] { codeFollows(Bandera); };
    } else if (name == statek_typ) {
        // Set once: the ship types are fetched without a language, so setLists does not renew
        // them.
        field.choices = m_env.lookups.shipTypes();
        field.check = [this] {
            // A value that is no row of the list reaches the rule as an empty type.
            const QString type = chosen(statek_typ) ? text(statek_typ) : QString();
            return editor::decide(binding(), report::typeCheck(facts(onPage()), type), Typ_kod);
        };
        field.changed = [this] { codeFollows(statek_typ); };
        field.key = [this](int key) { return typeKey(key); };
    } else if (name == Kraj_przew) {
        field.check
            = [this] { return editor::decide(binding(), report::countryCheck(chosen(Kraj_przew)), Kraj_przew); };
        // The country check marks the list and not the code, so the list's mark has to be cleared
        // in addition to the one codeFollows clears.
        field.changed = [this] {
            codeFollows(Kraj_przew);
            m_form.clearMark(Kraj_przew);
        };
    } else if (name == kier) {
        field.changed = [this] { directionChanged(); };
    } else if (name == l_lad || name == l_bal) {
        // `name` refers into `field`, which is moved away after bind() returns; the guard
        // therefore captures a copy.
        field.guard = [this, name] { return countTakes(name); };
        field.entered = [this]() -> Result {
            m_form.clearMark(lbl_liczba);
            return Exit::Accept{};
        };
        // A report of several calls has no day: one chosen before goes as soon as the counts add
        // up to more than one, not only when the day list is entered again.
        field.changed = [this] {
            if (onPage().calls() > 1)
                m_form.setValue(dzien, QString());
        };
    } else if (name == rok) {
        field.guard = [] { return false; };
    } else if (name == slownik) {
        // The update modes switch the language even on a finished or viewed report.
        const bool update = isUpdate(m_state.mode);
        field.value = int(Language::Polish);
        field.exempt = update;
        field.guard = [this, update] { return update || !m_state.blokuj; };
        field.changed = [this] { languageChanged(); };
    } else if (name == dalej) {
        field.exempt = true;
        field.clicked = [this] { m_hooks.nextPage(); };
    } else {
        // The remaining rows keep what field() gave them, except for the four tick boxes picked
        // out here.
        for (const KindBox &box : KindBoxes) {
            if (name == box.name)
                field.changed = [this, kind = box.kind] { kindTicked(kind); };
        }
    }
}

// The page is a parameter so that a caller can use one reading for several steps, or pass a new
// one after a ship search has changed the controls.
report::Page1Facts Page1Model::facts(const report::Page1 &page) const
{
    // A correction, and an edit of a correcting report, may belong to another month.
    const bool correcting = m_state.mode == Mode::Correction
        || (m_state.mode == Mode::Edit && m_state.stored
            && !m_state.stored->text(col::statki::nr_forkor).trimmed().isEmpty());
    return {.page = page,
            .update = isUpdate(m_state.mode),
            .correcting = correcting,
            .context = m_env.context,
            .today = m_env.today,
            .lookups = m_env.lookups};
}

// Rules speak of columns and the form of controls: `control` turns kod_ban4 into Kod_bandery, and
// a name that is no column of page 1 passes through unchanged.
VerdictBinding Page1Model::binding() const
{
    return {.form = m_form, .state = m_state, .prompter = m_env.prompter, .control = [](const QString &column) {
                const Page1Field *field = page1FieldOf(column);
                return field ? field->name : column;
            }};
}

// The rule judges what the controls show at this moment, not the buffer. `marks` redirects the
// mark: l_lad marks its label lbl_l_lad, while mc names nothing and is marked itself.
Page1Model::Result Page1Model::decide(const Page1Field &entry, report::Verdicts (*rule)(const report::Page1Facts &))
{
    const report::Page1 page = onPage();
    return editor::decide(binding(), rule(facts(page)), entry.marks ? *entry.marks : entry.name);
}

// The buffer and the controls.

report::Page1 Page1Model::onPage() const
{
    // A fresh page is filled and m_state.page1 stays untouched, so checks can look at half-entered
    // data without storing it.
    report::Page1 page;
    for (const Page1Field &entry : page1Fields()) {
        if (entry.text)
            page.*entry.text = withoutTrailingBlanks(text(entry.name));
        else if (entry.number)
            page.*entry.number = m_form.number(entry.name);
        else if (entry.tick)
            page.*entry.tick = m_form.value(entry.name).toBool();
        else if (!entry.column.isNull() && entry.stored)
            page.more.insert(entry.column.toString(), withoutTrailingBlanks(text(entry.name)));
    }
    // The loop passes over the option groups and the date, so they are read here. A new value of
    // this sort needs a line in show() as well.
    page.kierunek = directionOf(m_form.value(kier).toInt());
    page.dzien = text(dzien);
    page.mc = text(mc).trimmed();
    page.rok = text(rok).trimmed();
    page.slownik = languageOf(m_form.value(slownik).toInt());
    return page;
}

void Page1Model::sync()
{
    // Replaces the whole buffer: a value written to m_state.page1 alone is lost here unless its
    // control shows it too. startDeparture therefore sets the direction in both places.
    m_state.page1 = onPage();
}

void Page1Model::show()
{
    const report::Page1 &page = m_state.page1;
    for (const Page1Field &entry : page1Fields()) {
        // Tested before `text`, because a code row has both: the text branch would update the code
        // and leave the old row chosen in its list.
        if (entry.list) {
            // A list keeps what it shows (nothing, after a language switch of new mode) while its
            // code stays the same.
            if (text(entry.name) != page.*entry.text)
                choose(*entry.list, entry.name, page.*entry.text);
        } else if (entry.text) {
            m_form.setValue(entry.name, page.*entry.text);
        } else if (entry.number) {
            m_form.setValue(entry.name, QString::number(page.*entry.number));
        } else if (entry.tick) {
            m_form.setValue(entry.name, page.*entry.tick);
        } else if (!entry.column.isNull() && entry.stored) {
            m_form.setValue(entry.name, page.more.value(entry.column.toString()));
        }
    }
    m_form.setValue(kier, int(page.kierunek));
    m_form.setValue(dzien, page.dzien);
    m_form.setValue(mc, page.mc);
    m_form.setValue(rok, page.rok);
    m_form.setValue(slownik, int(page.slownik));
}

QString Page1Model::text(const QString &field) const
{
    return m_form.text(field);
}

// Holding a key is not enough, it must match a row of the choices now loaded. A code written by
// choose() that the list does not offer counts as nothing chosen.
bool Page1Model::chosen(const QString &list) const
{
    const QVariant key = m_form.value(list);
    if (key.toString().isEmpty())
        return false;
    for (const fieldflow::Choice &choice : m_form.choices(list)) {
        if (choice.key == key)
            return true;
    }
    return false;
}

// Keeps list and code in step when the value comes from the buffer or a ship search; codeFollows
// does the same for a choice made in the list.
void Page1Model::choose(const QString &list, const QString &code, const QString &key)
{
    m_form.setValue(list, key);
    m_form.setValue(code, key);
}

void Page1Model::codeFollows(const QString &list)
{
    for (const Page1Field &entry : page1Fields()) {
        // Compares addresses, not texts: the caller has to pass the very constant the table points
        // to. A copy with the same text would match no row and leave the code unchanged.
        if (entry.list == &list) {
            m_form.setValue(entry.name, text(list));
            m_form.clearMark(entry.name);
        }
    }
}

// The lists, the header and the captions.

void Page1Model::setLists(Language language)
{
    m_form.setChoices(Bandera, m_env.lookups.flags(language));
    m_form.setChoices(Kraj_przew, m_env.lookups.countries(language));
    // New mode shows nothing chosen and keeps the codes; a stored report shows the codes held in
    // the language: the stored ones unless the user chose others, so that a list never names a
    // flag or a country other than the code beside it (rather than going back to the stored ones).
    const bool update = isUpdate(m_state.mode);
    // The value is taken from the code fields and not from m_state.page1, so codes changed since
    // the last sync() survive the new choices.
    m_form.setValue(Bandera, update ? text(Kod_bandery) : QString());
    m_form.setValue(Kraj_przew, update ? text(Kod_kraju_p) : QString());
}

void Page1Model::setDays(int month, int year)
{
    QList<fieldflow::Choice> days;
    // The day's text is the key as well as the shown column, so the list's value and page.dzien
    // are exchanged without conversion.
    for (const QString &day : report::dayTexts(month, year))
        days.append({day, {day}});
    m_form.setChoices(dzien, days);
}

void Page1Model::setHeader()
{
    const Context &context = m_env.context;
    if (!isUpdate(m_state.mode)) {
        m_form.setCaption(lbl_naglowek, QStringLiteral("Port:  ") + withoutTrailingBlanks(context.pelport_naz));
        m_form.setCaption(lbl_miesiac,
                          QStringLiteral("miesiąc - ") + FMIES(context.pelmies.toInt(), 1, m_env.prompter));
        return;
    }
    m_form.setCaption(lbl_naglowek,
                      m_state.mode == Mode::Correction ? QStringLiteral("Formularz korygowany")
                                                       : QStringLiteral("Numer formularza"));
    // The number from the context stands in while the state has no number of its own.
    m_form.setCaption(lbl_miesiac, m_state.ownNumber().value_or(context.pel_nrform));
}

// Works from the buffer, not the option group: the caller has to set m_state.page1.kierunek first,
// as directionChanged and startDeparture do.
void Page1Model::showDirection()
{
    showCaptions();
    m_hooks.directionChosen(m_state.page1.kierunek);
}

void Page1Model::showCaptions()
{
    m_form.setCaption(lbl_liczba, report::callsCountCaption(m_state.page1.kierunek));
    m_form.setCaption(lbl_data, report::callDateCaption(m_state.page1.kierunek));
}

void Page1Model::enableKinds()
{
    // Reads the buffer, which must be current. With lad_bal set, ruch1 to ruch3 are open and ruch4
    // is shut; with bal_bal set, ruch4 alone is open and l_lad is shut; with no kind set, the four
    // boxes and both counts are open.
    const report::Page1 &page = m_state.page1;
    const bool others = page.bal_lad || page.lad_bal || page.lad_lad;
    for (const KindBox &box : KindBoxes)
        m_form.setEnabled(box.name, box.kind == Kind::BalBal ? !others : !page.bal_bal);
    // A count no ticked kind allows is shut when the user tries to enter it.
    m_form.setEnabled(l_lad, !page.bal_bal);
    m_form.setEnabled(l_bal, true);
}

void Page1Model::startDeparture()
{
    // These two flags act through the guards and disable no control themselves: blokuj refuses the
    // focus in the rows guarded Unlocked, wychodzi in those guarded NotDeparting.
    m_state.wychodzi = true;
    m_state.blokuj = true;
    m_state.blad1 = true;
    m_state.page1.kierunek = Direction::Departure;
    m_form.setValue(kier, int(Direction::Departure));
    m_form.setOptionEnabled(kier, int(Direction::Arrival), false);
    m_form.setOptionEnabled(kier, int(Direction::Departure), true);
    showDirection();
    // countTakes may have disabled a count earlier, so both are opened before the focus is tried.
    m_form.setEnabled(l_lad, true);
    m_form.setEnabled(l_bal, true);
    // A departure whose kinds count nothing with cargo shuts that count on the way in.
    if (!m_form.focus(l_lad))
        m_form.focus(l_bal);
}

void Page1Model::reset()
{
    m_state.blokuj = false;
    m_state.wychodzi = false;
    m_state.blad1 = true;
    // Has to be read before show(), which puts the blank page's Polish into slownik.
    const bool english = languageOf(m_form.value(slownik).toInt()) == Language::English;
    // The blank buffer has the Polish dictionary: the lists of every page follow it back.
    m_state.page1 = report::Page1{};
    m_lookedUp.reset(); // the same ship typed again for the next report is looked up again
    show();
    if (english)
        languageChanged();
    // show() passes over a list whose code already equals the blank one, so the three are emptied
    // here whatever row they showed.
    for (const QString &list : {Bandera, statek_typ, Kraj_przew})
        m_form.setValue(list, QString());
    // Takes back the shut arrival option that startDeparture leaves behind.
    m_form.setOptionEnabled(kier, int(Direction::Arrival), true);
    m_form.setOptionEnabled(kier, int(Direction::Departure), true);
    enableKinds();
    // No direction is chosen: pages 2 and 3 are the caller's to reset.
    showCaptions();
    // Marks of other pages stay. hasField comes first because a marked name may be a label, for
    // which there is no field to ask the page of.
    for (const QString &name : m_form.marks()) {
        if (isPageLabel(name) || (m_form.hasField(name) && m_form.field(name).page == Strona1))
            m_form.clearMark(name);
    }
    // Depends on blokuj having been cleared above: in new mode the guard of slownik refuses the
    // focus while it is set.
    m_form.focus(slownik);
}

// The ship.

void Page1Model::lookUp(ShipKey key, const QString &value)
{
    // The same key and value as last time change nothing, so passing through the field again does
    // not overwrite particulars the user has corrected since.
    if (m_lookedUp == std::pair{key, value})
        return;
    // Remembered before the search, so a ship that was not found is not searched for again either.
    m_lookedUp = std::pair{key, value};
    const report::ShipParticulars ship = m_env.lookups.ship(key, value).value_or(report::ShipParticulars{});
    // Found or not, every particular but the one searched on follows: a ship found nowhere
    // leaves nothing of another ship typed before.
    if (key != ShipKey::Code)
        m_form.setValue(Nr_kodowy, ship.nr_statku);
    if (key != ShipKey::CallSign)
        m_form.setValue(Sygnal, ship.nr_wywolaw);
    if (key != ShipKey::Name)
        m_form.setValue(Nazwa_statku, ship.nazwa_stat);
    choose(Bandera, Kod_bandery, ship.kod_ban4);
    choose(statek_typ, Typ_kod, ship.typ_statku);
    m_form.setValue(Nosnosc, QString::number(ship.nosnosc));
    m_form.setValue(Poj_brutto, QString::number(ship.poj_brutto));
    m_form.setValue(Poj_netto, QString::number(ship.poj_netto));
    choose(Kraj_przew, Kod_kraju_p, ship.kod_ban2);
    // These marks concerned values that have just been replaced, possibly by empty ones.
    for (const QString &field : {Nazwa_statku, Kod_bandery, Typ_kod, Poj_brutto, Poj_netto, Kod_kraju_p})
        m_form.clearMark(field);
}

Page1Model::Result Page1Model::leaveCode()
{
    const report::Page1 page = onPage();
    // A refusal returns before the search can overwrite the page.
    if (const auto refused = run(binding(), report::codeCheck(facts(page)), Sygnal))
        return *refused;
    if (!isUpdate(m_state.mode) && !page.nr_statku.trimmed().isEmpty())
        lookUp(ShipKey::Code, page.nr_statku.trimmed());
    return Exit::Accept{};
}

Page1Model::Result Page1Model::leaveCallSign()
{
    const report::Page1 page = onPage();
    if (const auto refused = run(binding(), report::callSignCheck(facts(page)), Sygnal))
        return *refused;
    const QString sign = page.nr_wywolaw.trimmed();
    // The code takes precedence: the call sign is searched on only while the code is empty, so it
    // cannot replace a ship already identified by code.
    if (!isUpdate(m_state.mode) && !sign.isEmpty() && page.nr_statku.trimmed().isEmpty())
        lookUp(ShipKey::CallSign, sign);
    // The page is read again because lookUp may have changed the controls; `page` still shows them
    // as they were before the search.
    return editor::decide(binding(), report::identifiedCheck(facts(onPage()), true), Sygnal);
}

Page1Model::Result Page1Model::leaveName()
{
    const report::Page1 page = onPage();
    if (const auto refused = run(binding(), report::nameCheck(facts(page)), Nazwa_statku))
        return *refused;
    // The name is the last resort, searched on only when neither code nor call sign is filled.
    // With either present, a name that passed its check is accepted as typed.
    const bool unnamed = page.nr_statku.trimmed().isEmpty() && page.nr_wywolaw.trimmed().isEmpty();
    if (isUpdate(m_state.mode) || !unnamed)
        return Exit::Accept{};
    lookUp(ShipKey::Name, page.nazwa_stat.trimmed());
    return editor::decide(binding(), report::identifiedCheck(facts(onPage()), false), Nazwa_statku);
}

bool Page1Model::typeKey(int key)
{
    // New mode: Enter on the empty list explains the list and goes nowhere.
    if (isUpdate(m_state.mode) || (key != Qt::Key_Return && key != Qt::Key_Enter) || chosen(statek_typ))
        return false;
    m_env.prompter.ask(report::chooseTypeMessage());
    return true;
}

// The call.

void Page1Model::directionChanged()
{
    m_state.blad1 = true;
    // Only the direction goes into the buffer, the rest stays as last stored. It must be set
    // before showDirection, which reads it from there.
    m_state.page1.kierunek = directionOf(m_form.value(kier).toInt());
    showDirection();
    // The kinds already ticked now count in the counts of the new direction.
    for (const KindBox &box : KindBoxes) {
        // Counts are opened here but not shut; one that no longer applies is shut by countTakes
        // when the user tries to enter it.
        if (m_form.value(box.name).toBool())
            enableCountOf(box.kind);
    }
}

void Page1Model::enableCountOf(Kind kind)
{
    // BalBal belongs to the ballast count in both directions. Another kind opens nothing while no
    // direction is chosen; directionChanged calls this again for the ticked kinds once there is
    // one.
    const Direction direction = directionOf(m_form.value(kier).toInt());
    if (kind == Kind::BalBal)
        m_form.setEnabled(l_bal, true);
    else if (direction != Direction::None)
        m_form.setEnabled(report::countsWithCargo(kind, direction) ? l_lad : l_bal, true);
}

void Page1Model::kindTicked(Kind kind)
{
    const report::Page1 page = onPage();
    const bool on = page.ticked(kind);
    if (on)
        m_form.clearMark(lbl_ruch);
    m_state.blad1 = true;
    // Ticking ruch4 shuts ruch1 to ruch3 and l_lad; unticking it opens them again.
    if (kind == Kind::BalBal) {
        for (const KindBox &box : KindBoxes) {
            if (box.kind != Kind::BalBal)
                m_form.setEnabled(box.name, !on);
        }
        m_form.setEnabled(l_lad, !on);
        if (on) {
            // No call with cargo: the count shut holds nothing, as one shut on entry does.
            m_form.setValue(l_lad, Zero);
            m_form.setEnabled(l_bal, true);
        }
        return;
    }
    if (on) {
        m_form.setEnabled(ruch4, false);
        enableCountOf(kind);
    } else if (!page.bal_lad && !page.lad_bal && !page.lad_lad) {
        // ruch4 opens with the last of the three: untick ruch1 while ruch2 is ticked and it stays
        // shut, untick ruch2 as well and it opens.
        m_form.setEnabled(ruch4, true);
    }
}

// A guard with side effects: a refusal also disables the count and zeroes it. enableCountOf opens
// it again when a fitting kind is ticked or the direction changes.
bool Page1Model::countTakes(const QString &count)
{
    const report::Page1 page = onPage();
    if (count == l_lad ? page.cargoKindTicked() : page.ballastKindTicked())
        return true;
    // No ticked kind of the direction counts here: the count is shut and holds nothing.
    m_form.setEnabled(count, false);
    m_form.setValue(count, Zero);
    return false;
}

void Page1Model::languageChanged()
{
    const Language language = languageOf(m_form.value(slownik).toInt());
    // The buffer comes first, then this page's lists, then the hook, so code called through the
    // hook finds page 1 already in the new language.
    m_state.page1.slownik = language;
    setLists(language);
    m_hooks.languageChosen(language);
}

} // namespace kalvestra::ui::editor
