#include "ui/nowy_forma/page1model.h"

#include "core/routines.h"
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

namespace {

const QString Continue = QStringLiteral("Czy chcesz kontynuować wprowadzanie (jeśli NIE - wyjście z programu)?");
const QString ContinueUpdate = QStringLiteral("Czy chcesz kontynuować wprowadzanie ?");
const QString OneOfTwo = QStringLiteral("Jedna z cech (Nr kodowy lub Sygnał wywoławczy) musi być wypełniona");
const QString NoValue = QStringLiteral("Nie podano żadnej wartości !\rCzy chcesz kontynuować ? ");
const QString ChooseType = QStringLiteral("Typ statku musi zostać wybrany z listy rozwijalnej !\r"
                                          "Proszę wpisać początek szukanej nazwy i odnaleźć ją za pomocą strzałek \r"
                                          "lub posłużyć się myszką w celu rozwinięcia listy ");
const QString Zero = QStringLiteral("0");

// The check boxes of the voyage kinds, in tab order.
struct KindBox
{
    Kind kind;
    const QString &name;
};
const std::array<KindBox, 4> KindBoxes{
    {{Kind::BalLad, ruch1}, {Kind::LadBal, ruch2}, {Kind::LadLad, ruch3}, {Kind::BalBal, ruch4}}};

// The labels of the page: name, caption, the field they name (none for headings and notes).
struct PageLabel
{
    const QString &name;
    QString caption;
    const QString *buddy;
};

const QList<PageLabel> &pageLabels()
{
    static const QList<PageLabel> labels{
        {lbl_naglowek, {}, nullptr},
        {lbl_miesiac, {}, nullptr},
        {lbl_dzial1, QStringLiteral("Dział 1.  Informacje o statku"), nullptr},
        {lbl_dzial2, QStringLiteral("Dział 2. Informacje o ruchu statku  i przewozach "), nullptr},
        {lbl_Nr_kodowy, QStringLiteral("Nr kodowy statku "), &Nr_kodowy},
        {lbl_Nr_kodowy2, QStringLiteral("LRN / IMO"), &Nr_kodowy},
        {lbl_Sygnal, QStringLiteral("Sygnał rozpoznawczy"), &Sygnal},
        {lbl_Sygnal2, QStringLiteral("(gdy LRN/IMO nie jest znany )"), &Sygnal},
        {lbl_Nazwa_statku, QStringLiteral("Nazwa statku"), &Nazwa_statku},
        {lbl_Bandera, QStringLiteral("Bandera"), &Bandera},
        {lbl_Kod_bandery, QStringLiteral("Kod bandery"), &Kod_bandery},
        {lbl_statek_typ, QStringLiteral("Typ statku"), &statek_typ},
        {lbl_statek_typ2, QStringLiteral("(zgodnie z klasyfikacją statku)"), &statek_typ},
        {lbl_Typ_kod, QStringLiteral("Kod statku"), &Typ_kod},
        {lbl_Nosnosc, QStringLiteral("Nośność (DWT) w tonach"), &Nosnosc},
        {lbl_Poj_brutto, QStringLiteral("Pojemność brutto (GT)"), &Poj_brutto},
        {lbl_Poj_netto, QStringLiteral("Pojemność netto (NT)"), &Poj_netto},
        {lbl_uwaga,
         QStringLiteral("GT i  NT podać zgodnie z Międzynarodową Konwencją o Pomierzaniu Pojemności Statków z 1969 r."),
         nullptr},
        {lbl_Kraj_przew, QStringLiteral("Przynależność państwowa "), &Kraj_przew},
        {lbl_Kraj_przew2, QStringLiteral("przewoźnika/ operatora trans. mors."), &Kraj_przew},
        {lbl_Kod_kraju_p, QStringLiteral("Kod kraju"), &Kod_kraju_p},
        {lbl_kier, QStringLiteral("Kierunek"), nullptr},
        {lbl_ruch, QStringLiteral("Dotyczy ruchu statku:"), nullptr},
        // Before a direction is chosen the page reads as for an arrival.
        {lbl_liczba, report::callsCountCaption(Direction::None), nullptr},
        {lbl_l_lad, QStringLiteral("z ładunkiem/"), &l_lad},
        {lbl_l_lad2, QStringLiteral("pasażerami"), &l_lad},
        {lbl_l_bal, QStringLiteral("pod balastem"), &l_bal},
        {lbl_data, report::callDateCaption(Direction::None), nullptr},
        {lbl_slownik, QStringLiteral("Słownik:"), &slownik},
    };
    return labels;
}

QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

QString withoutLeadingBlanks(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u' ')
        ++first;
    return text.mid(first);
}

Direction directionOf(int option)
{
    return option == 1 ? Direction::Arrival : option == 2 ? Direction::Departure : Direction::None;
}

Language languageOf(int option)
{
    return option == 2 ? Language::English : Language::Polish;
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
    declareShip();
    declareCall();
    declareLabels();
}

void Page1Model::declareShip()
{
    const bool update = isUpdate(m_state.mode);
    const auto unlocked = [this] { return !m_state.blokuj; };
    // The deadweight and the type stay as saved during the departure follow-up of new mode.
    const auto notDeparting = [this, update] { return update || !m_state.wychodzi; };
    // A code field shows what the list beside it chose: the cursor skips it once filled.
    const auto emptyCode = [this](const QString &code) { return [this, code] { return text(code).isEmpty(); }; };
    const auto backWhenEmpty = [this](const QString &code, bool back) {
        return [this, code, back]() -> Result {
            if (back && text(code).isEmpty())
                return Exit::Back{1};
            return Exit::Accept{};
        };
    };
    const auto tonnage = [](const char16_t *field) {
        return store::inputRules(u"statki", field, {.selectAll = true, .thousands = true});
    };

    m_form.addField({.name = Nr_kodowy,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"nr_statku", {.digits = true, .selectAll = true}),
                     .guard = unlocked,
                     .check = [this] { return leaveCode(); }});
    m_form.addField({.name = Sygnal,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"nr_wywolaw", {.capitals = true, .selectAll = true}),
                     .guard = unlocked,
                     .check = [this] { return leaveCallSign(); }});
    m_form.addField({.name = Nazwa_statku,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"nazwa_stat", {.capitals = true}),
                     .guard = unlocked,
                     .check = [this] { return leaveName(); }});
    m_form.addField({.name = Bandera,
                     .value = QString(),
                     .page = Strona1,
                     .guard = unlocked,
                     .check = [this] { return leaveFlag(); },
                     .changed =
                         [this] {
                             m_form.setValue(Kod_bandery, text(Bandera));
                             m_form.clearMark(Kod_bandery);
                         }});
    m_form.addField({.name = Kod_bandery,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"kod_ban4"),
                     .guard = emptyCode(Kod_bandery),
                     .check = backWhenEmpty(Kod_bandery, !update)});
    m_form.addField({.name = statek_typ,
                     .value = QString(),
                     .page = Strona1,
                     .choices = m_env.lookups.shipTypes(),
                     .guard = notDeparting,
                     .check = [this] { return leaveType(); },
                     .changed =
                         [this] {
                             m_form.setValue(Typ_kod, text(statek_typ));
                             m_form.clearMark(Typ_kod);
                         },
                     .key = [this](int key) { return typeKey(key); }});
    m_form.addField({.name = Typ_kod,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"typ_statku"),
                     .guard = emptyCode(Typ_kod),
                     .check = backWhenEmpty(Typ_kod, true)});
    m_form.addField({.name = Nosnosc,
                     .value = Zero,
                     .page = Strona1,
                     .input = tonnage(u"nosnosc"),
                     .guard = notDeparting,
                     .check = [this] { return leaveDeadweight(); }});
    m_form.addField({.name = Poj_brutto,
                     .value = Zero,
                     .page = Strona1,
                     .input = tonnage(u"poj_brutto"),
                     .guard = unlocked,
                     .check = [this] { return leaveGross(); }});
    m_form.addField({.name = Poj_netto,
                     .value = Zero,
                     .page = Strona1,
                     .input = tonnage(u"poj_netto"),
                     .guard = unlocked,
                     .check = [this] { return leaveNet(); }});
    m_form.addField({.name = Kraj_przew,
                     .value = QString(),
                     .page = Strona1,
                     .guard = unlocked,
                     .check = [this] { return leaveCountry(); },
                     .changed =
                         [this] {
                             m_form.setValue(Kod_kraju_p, text(Kraj_przew));
                             m_form.clearMark(Kod_kraju_p);
                             m_form.clearMark(Kraj_przew);
                         }});
    m_form.addField({.name = Kod_kraju_p,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"kod_ban2"),
                     .guard = emptyCode(Kod_kraju_p),
                     .check = backWhenEmpty(Kod_kraju_p, true)});
}

void Page1Model::declareCall()
{
    const bool update = isUpdate(m_state.mode);
    const auto unlocked = [this] { return !m_state.blokuj; };
    const auto count = [](const char16_t *field) { return store::inputRules(u"statki", field, {.selectAll = true}); };
    const auto clearCountsMark = [this]() -> Result {
        m_form.clearMark(lbl_liczba);
        return Exit::Accept{};
    };
    // A report of several calls has no day: one chosen before goes as soon as the counts add up
    // to more than one, not only when the day list is entered again.
    const auto severalCalls = [this] {
        if (onPage().calls() > 1)
            m_form.setValue(dzien, QString());
    };

    m_form.addField({.name = kier,
                     .value = 0,
                     .page = Strona1,
                     .guard = unlocked,
                     .check = [this]() -> Result {
                         if (directionOf(m_form.value(kier).toInt()) == Direction::None) {
                             m_form.mark(lbl_kier);
                             return Exit::Stay{};
                         }
                         m_form.clearMark(lbl_kier);
                         return Exit::Accept{};
                     },
                     .changed = [this] { directionChanged(); }});
    for (const KindBox &box : KindBoxes) {
        m_form.addField(
            {.name = box.name, .value = false, .page = Strona1, .guard = unlocked, .changed = [this, kind = box.kind] {
                 kindTicked(kind);
             }});
    }
    m_form.addField({.name = l_lad,
                     .value = Zero,
                     .page = Strona1,
                     .input = count(u"liczba_lad"),
                     .guard = [this] { return countTakes(l_lad); },
                     .entered = clearCountsMark,
                     .check = [this] { return leaveCargoCount(); },
                     .changed = severalCalls});
    m_form.addField({.name = l_bal,
                     .value = Zero,
                     .page = Strona1,
                     .input = count(u"liczba_bal"),
                     .guard = [this] { return countTakes(l_bal); },
                     .entered = clearCountsMark,
                     .check = [this] { return leaveBallastCount(); },
                     .changed = severalCalls});
    m_form.addField({.name = dzien, .value = QString(), .page = Strona1, .entered = [this] { return enterDay(); }});
    m_form.addField({.name = mc,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"mc", {.digits = true}),
                     .entered = [this] { return enterMonth(); },
                     .check = [this] { return leaveMonth(); }});
    m_form.addField({.name = rok,
                     .value = QString(),
                     .page = Strona1,
                     .input = store::inputRules(u"statki", u"rok", {.digits = true}),
                     .guard = [] { return false; }});
    // The update modes switch the language even on a finished or viewed report.
    m_form.addField({.name = slownik,
                     .value = int(Language::Polish),
                     .page = Strona1,
                     .exempt = update,
                     .guard = [this, update] { return update || !m_state.blokuj; },
                     .changed = [this] { languageChanged(); }});
    m_form.addField({.name = dalej, .page = Strona1, .exempt = true, .clicked = [this] { m_hooks.nextPage(); }});
}

void Page1Model::declareLabels()
{
    for (const PageLabel &label : pageLabels())
        m_form.addLabel(
            {.name = label.name, .caption = label.caption, .buddy = label.buddy ? *label.buddy : QString()});
}

// The buffer and the controls.

report::Page1 Page1Model::onPage() const
{
    report::Page1 page;
    page.nr_statku = withoutTrailingBlanks(text(Nr_kodowy));
    page.nr_wywolaw = withoutTrailingBlanks(text(Sygnal));
    page.nazwa_stat = withoutTrailingBlanks(text(Nazwa_statku));
    page.kod_ban4 = text(Kod_bandery);
    page.typ_statku = text(Typ_kod);
    page.nosnosc = m_form.number(Nosnosc);
    page.poj_brutto = m_form.number(Poj_brutto);
    page.poj_netto = m_form.number(Poj_netto);
    page.kod_ban2 = text(Kod_kraju_p);
    page.kierunek = directionOf(m_form.value(kier).toInt());
    for (const KindBox &box : KindBoxes)
        page.setTicked(box.kind, m_form.value(box.name).toBool());
    page.liczba_lad = m_form.number(l_lad);
    page.liczba_bal = m_form.number(l_bal);
    page.dzien = text(dzien);
    page.mc = text(mc).trimmed();
    page.rok = text(rok).trimmed();
    page.slownik = languageOf(m_form.value(slownik).toInt());
    return page;
}

void Page1Model::sync()
{
    m_state.page1 = onPage();
}

void Page1Model::show()
{
    const report::Page1 &page = m_state.page1;
    m_form.setValue(Nr_kodowy, page.nr_statku);
    m_form.setValue(Sygnal, page.nr_wywolaw);
    m_form.setValue(Nazwa_statku, page.nazwa_stat);
    // A list keeps what it shows (nothing, after a language switch of new mode) while its code
    // stays the same.
    if (text(Kod_bandery) != page.kod_ban4)
        choose(Bandera, Kod_bandery, page.kod_ban4);
    if (text(Typ_kod) != page.typ_statku)
        choose(statek_typ, Typ_kod, page.typ_statku);
    if (text(Kod_kraju_p) != page.kod_ban2)
        choose(Kraj_przew, Kod_kraju_p, page.kod_ban2);
    m_form.setValue(Nosnosc, QString::number(page.nosnosc));
    m_form.setValue(Poj_brutto, QString::number(page.poj_brutto));
    m_form.setValue(Poj_netto, QString::number(page.poj_netto));
    m_form.setValue(kier, int(page.kierunek));
    for (const KindBox &box : KindBoxes)
        m_form.setValue(box.name, page.ticked(box.kind));
    m_form.setValue(l_lad, QString::number(page.liczba_lad));
    m_form.setValue(l_bal, QString::number(page.liczba_bal));
    m_form.setValue(dzien, page.dzien);
    m_form.setValue(mc, page.mc);
    m_form.setValue(rok, page.rok);
    m_form.setValue(slownik, int(page.slownik));
}

QString Page1Model::text(const QString &field) const
{
    return m_form.text(field);
}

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

void Page1Model::choose(const QString &list, const QString &code, const QString &key)
{
    m_form.setValue(list, key);
    m_form.setValue(code, key);
}

Answer Page1Model::ask(const Message &message) const
{
    return m_env.prompter.ask(message);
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
    m_form.setValue(Bandera, update ? text(Kod_bandery) : QString());
    m_form.setValue(Kraj_przew, update ? text(Kod_kraju_p) : QString());
}

void Page1Model::setDays(int month, int year)
{
    QList<fieldflow::Choice> days;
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
    m_form.setCaption(lbl_miesiac, m_state.ownNumber().value_or(context.pel_nrform));
}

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
    m_state.wychodzi = true;
    m_state.blokuj = true;
    m_state.blad1 = true;
    m_state.page1.kierunek = Direction::Departure;
    m_form.setValue(kier, int(Direction::Departure));
    m_form.setOptionEnabled(kier, int(Direction::Arrival), false);
    m_form.setOptionEnabled(kier, int(Direction::Departure), true);
    showDirection();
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
    const bool english = languageOf(m_form.value(slownik).toInt()) == Language::English;
    // The blank buffer has the Polish dictionary: the lists of every page follow it back.
    m_state.page1 = report::Page1{};
    m_lookedUp.reset(); // the same ship typed again for the next report is looked up again
    show();
    if (english)
        languageChanged();
    for (const QString &list : {Bandera, statek_typ, Kraj_przew})
        m_form.setValue(list, QString());
    m_form.setOptionEnabled(kier, int(Direction::Arrival), true);
    m_form.setOptionEnabled(kier, int(Direction::Departure), true);
    enableKinds();
    // No direction is chosen: pages 2 and 3 are the caller's to reset.
    showCaptions();
    for (const QString &name : m_form.marks()) {
        const bool pageLabel = std::any_of(pageLabels().cbegin(), pageLabels().cend(),
                                           [&name](const PageLabel &label) { return label.name == name; });
        if (pageLabel || (m_form.hasField(name) && m_form.field(name).page == Strona1))
            m_form.clearMark(name);
    }
    m_form.focus(slownik);
}

// The ship.

void Page1Model::lookUp(ShipKey key, const QString &value)
{
    if (m_lookedUp == std::pair{key, value})
        return;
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
    for (const QString &field : {Nazwa_statku, Kod_bandery, Typ_kod, Poj_brutto, Poj_netto, Kod_kraju_p})
        m_form.clearMark(field);
}

Page1Model::Result Page1Model::leaveCode()
{
    const bool update = isUpdate(m_state.mode);
    if (update)
        m_state.blad1 = true;
    const QString code = text(Nr_kodowy).trimmed();
    if (!code.isEmpty() && code.size() < 7) {
        ask(dorventa(QStringLiteral("Numer musi być 7-cyfrowy\rProszę poprawić lub wyczyścić"), Buttons::Ok,
                     Icon::Exclamation));
        return Exit::Stay{};
    }
    m_form.clearMark(Sygnal);
    if (update)
        return Exit::Accept{};
    if (!code.isEmpty())
        lookUp(ShipKey::Code, code);
    else if (text(Sygnal).trimmed().isEmpty())
        m_state.blad1 = true;
    return Exit::Accept{};
}

Page1Model::Result Page1Model::leaveCallSign()
{
    const QString sign = text(Sygnal).trimmed();
    if (!sign.isEmpty() && (sign.size() < 4 || sign.size() > 9)) {
        ask(dorventa(QStringLiteral("Sygnał powinien posiadać od 4 do 9 znaków\rProszę poprawić lub wyczyścić"),
                     Buttons::Ok, Icon::Exclamation));
        return Exit::Stay{};
    }
    m_form.clearMark(Sygnal);
    if (!isUpdate(m_state.mode) && !sign.isEmpty() && text(Nr_kodowy).trimmed().isEmpty())
        lookUp(ShipKey::CallSign, sign);
    if (text(Nr_kodowy).trimmed().isEmpty() && text(Sygnal).trimmed().isEmpty()) {
        m_form.mark(Sygnal);
        if (ask(dorventa(OneOfTwo, Buttons::RetryCancel, Icon::Stop)) == Answer::Retry)
            return Exit::GoTo{Nr_kodowy};
        return Exit::Close{};
    }
    return Exit::Accept{};
}

Page1Model::Result Page1Model::leaveName()
{
    const bool update = isUpdate(m_state.mode);
    const QString name = text(Nazwa_statku);
    if (update ? name.trimmed().isEmpty() : name.trimmed().size() < 2) {
        m_form.mark(Nazwa_statku);
        const QString message = update ? QStringLiteral("Nazwa statku MUSI być wprowadzona")
                                       : QStringLiteral("Nazwa statku MUSI być wprowadzona i dłuższa niż 1 znak. ");
        if (ask(dorventa(message, Buttons::RetryCancel, Icon::Stop)) == Answer::Retry)
            return Exit::Stay{};
        return Exit::Close{};
    }
    m_form.setValue(Nazwa_statku, withoutLeadingBlanks(name));
    m_form.clearMark(Nazwa_statku);
    const auto unnamed = [this] { return text(Nr_kodowy).trimmed().isEmpty() && text(Sygnal).trimmed().isEmpty(); };
    if (update || !unnamed())
        return Exit::Accept{};
    lookUp(ShipKey::Name, name.trimmed());
    if (!unnamed())
        return Exit::Accept{};
    if (ask(dorventa(OneOfTwo, Buttons::RetryCancel, Icon::Stop)) == Answer::Retry)
        return Exit::GoTo{Nr_kodowy};
    return Exit::Close{};
}

Page1Model::Result Page1Model::leaveFlag()
{
    if (chosen(Bandera))
        return Exit::Accept{};
    m_form.mark(Kod_bandery);
    ask(dorventa(QStringLiteral("Bandera musi zostać wybrana z listy rozwijalnej  "), Buttons::Ok, Icon::Exclamation));
    return Exit::Stay{};
}

bool Page1Model::typeKey(int key)
{
    // New mode: Enter on the empty list explains the list and goes nowhere.
    if (isUpdate(m_state.mode) || (key != Qt::Key_Return && key != Qt::Key_Enter) || chosen(statek_typ))
        return false;
    ask(dorventa(ChooseType, Buttons::Ok, Icon::Exclamation));
    return true;
}

Page1Model::Result Page1Model::leaveType()
{
    if (!chosen(statek_typ)) {
        m_form.mark(Typ_kod);
        if (isUpdate(m_state.mode))
            ask(dorventa(ChooseType, Buttons::Ok, Icon::Exclamation));
        return Exit::Accept{};
    }
    const QString type = text(statek_typ);
    m_form.setValue(Typ_kod, type);
    m_form.clearMark(Typ_kod);
    const QString port = m_env.context.pelport.trimmed();
    if (!port.isEmpty() && m_env.lookups.forbiddenPorts(type).contains(port)) {
        if (ask(yesNo(QStringLiteral("Czy został wybrany prawidłowy typ statku?"), Dorventa)) == Answer::Yes)
            return Exit::GoTo{Nosnosc};
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

// The tonnages.

Page1Model::Result Page1Model::overLimit(const QString &field, const report::PortLimits &port,
                                         const std::optional<report::Breach> &breach, const QString &what,
                                         int hardDefault)
{
    if (!breach)
        return Exit::Accept{};
    const QString toPort = QStringLiteral("Do portu meldunkowego ") + port.nazwa_port;
    if (breach->kind == report::Breach::Kind::Hard) {
        const QString text = toPort
            + (breach->barge ? QStringLiteral(" nie mogą zawijać barki") : QStringLiteral(" nie mogą zawijać statki"))
            + QStringLiteral("\ro ") + what + QStringLiteral(" powyżej ") + breach->shown + u'\r' + Continue;
        if (ask(dorventa(text, Buttons::YesNo, Icon::Question, hardDefault)) == Answer::No)
            return Exit::Close{};
        m_form.mark(field);
        return Exit::Stay{};
    }
    m_form.mark(field);
    const QString text = toPort + QStringLiteral(" raczej nie wchodzą statki\ro ") + what + QStringLiteral(" powyżej ")
        + breach->shown;
    switch (ask(dorventa(text, Buttons::AbortRetryIgnore, Icon::Information, 1))) {
    case Answer::Abort:
        return Exit::Close{};
    case Answer::Ignore:
        return Exit::Accept{};
    default:
        return Exit::Stay{};
    }
}

Page1Model::Result Page1Model::leaveDeadweight()
{
    const qint64 deadweight = m_form.number(Nosnosc);
    if (deadweight == 0) {
        m_form.mark(Nosnosc);
        switch (ask(dorventa(QStringLiteral("Należy uzupełnić dane o nośności statku w tonach"),
                             Buttons::AbortRetryIgnore, Icon::Information, 1))) {
        case Answer::Abort:
            return Exit::Close{};
        case Answer::Ignore:
            return Exit::Accept{};
        default:
            return Exit::Stay{};
        }
    }
    m_form.clearMark(Nosnosc);
    const std::optional<report::PortLimits> port = m_env.lookups.portLimits(m_env.context.pelport);
    if (!port)
        return Exit::Accept{};
    // No is the default of the hard limit's question: going on means correcting the value.
    return overLimit(Nosnosc, *port, report::deadweightBreach(*port, text(Typ_kod), deadweight),
                     QStringLiteral("nośności"), 1);
}

Page1Model::Result Page1Model::leaveGross()
{
    const bool update = isUpdate(m_state.mode);
    if (update)
        m_state.blad1 = true;
    const qint64 gross = m_form.number(Poj_brutto);
    if (gross == 0) {
        const QString text
            = QStringLiteral("Należy uzupełnić dane o pojemności brutto (GT) statku - MUSI BYĆ WPISANA\r")
            + (update ? ContinueUpdate : Continue);
        if (ask(yesNo(text, Dorventa)) == Answer::No)
            return Exit::Close{};
        m_form.mark(Poj_brutto);
        return Exit::Stay{};
    }
    m_form.clearMark(Poj_brutto);
    if (gross > 100000) {
        if (ask(yesNo(QStringLiteral("Czy na pewno statek ma pojemność brutto (GT) \r powyżej 100 000 "), Dorventa))
            == Answer::No)
            return Exit::Stay{};
        m_form.mark(Poj_brutto);
    }
    if (const std::optional<report::PortLimits> port = m_env.lookups.portLimits(m_env.context.pelport)) {
        const Result result = overLimit(Poj_brutto, *port, report::grossBreach(*port, text(Typ_kod), gross),
                                        QStringLiteral("pojemności brutto"), 0);
        if (!std::holds_alternative<Exit::Accept>(result))
            return result;
    }
    if (report::netAboveNineTenths(m_form.number(Poj_netto), gross))
        m_state.blad1 = true;
    return Exit::Accept{};
}

Page1Model::Result Page1Model::leaveNet()
{
    const bool update = isUpdate(m_state.mode);
    const qint64 net = m_form.number(Poj_netto);
    if (net == 0) {
        const QString text = QStringLiteral("Należy uzupełnić dane o pojemności netto (NT) statku - MUSI BYĆ WPISANA\r")
            + (update ? ContinueUpdate : Continue);
        if (ask(yesNo(text, Dorventa)) == Answer::No)
            return Exit::Close{};
        m_form.mark(Poj_netto);
        return Exit::Stay{};
    }
    m_form.clearMark(Poj_netto);
    if (net > 50000) {
        m_form.mark(Poj_netto);
        if (ask(yesNo(QStringLiteral("Czy na pewno statek ma pojemność netto (NT) \r powyżej 50 000 "), Dorventa))
            == Answer::No)
            return Exit::Stay{};
    }
    if (report::netAboveNineTenths(net, m_form.number(Poj_brutto))) {
        m_form.mark(Poj_netto);
        const QString text = QStringLiteral("Należy sprawdzić dane o pojemności brutto (GT) i netto (NT) statku\r"
                                            "NT musi być mniejsza od GT przynajmniej o 10%\r")
            + (update ? ContinueUpdate : Continue);
        if (ask(yesNo(text, Dorventa)) == Answer::No)
            return Exit::Close{};
        return Exit::Back{1};
    }
    return Exit::Accept{};
}

Page1Model::Result Page1Model::leaveCountry()
{
    if (chosen(Kraj_przew))
        return Exit::Accept{};
    m_form.mark(Kraj_przew);
    ask(dorventa(QStringLiteral("Należy uzupełnić dane o kraju przynależności\rprzewoźnika/operatora statku"),
                 Buttons::Ok, Icon::Exclamation));
    return Exit::Stay{};
}

// The call.

void Page1Model::directionChanged()
{
    m_state.blad1 = true;
    m_state.page1.kierunek = directionOf(m_form.value(kier).toInt());
    showDirection();
    // The kinds already ticked now count in the counts of the new direction.
    for (const KindBox &box : KindBoxes) {
        if (m_form.value(box.name).toBool())
            enableCountOf(box.kind);
    }
}

void Page1Model::enableCountOf(Kind kind)
{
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
        m_form.setEnabled(ruch4, true);
    }
}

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

Page1Model::Result Page1Model::leaveCargoCount()
{
    const report::Page1 page = onPage();
    const bool update = isUpdate(m_state.mode);
    if (page.liczba_lad == 0) {
        if (!update || page.cargoKindTicked()) {
            m_form.mark(lbl_l_lad);
            if (ask(yesNo(NoValue, Dorventa)) == Answer::No) {
                m_state.koniec = true;
                return Exit::Close{};
            }
            return Exit::Stay{};
        }
        m_form.clearMark(lbl_l_lad);
        m_form.setPageEnabled(Strona3, false);
    } else {
        m_form.clearMark(lbl_l_lad);
        if (page.twoCargoKinds() && page.liczba_lad < 2) {
            const QString text = QStringLiteral("Zaznaczono dwa typy rejsu, więc liczba ")
                + report::callsWord(page.kierunek)
                + QStringLiteral(" z ładunkiem powinna być większa niż 1\rCzy chcesz kontynuować ? ");
            if (ask(yesNo(text, Dorventa)) == Answer::No) {
                m_state.koniec = true;
                return Exit::Close{};
            }
            return Exit::Back{2};
        }
        if (!page.cargoKindTicked())
            m_form.setValue(l_lad, Zero);
    }
    if (!page.ballastKindTicked())
        m_form.setValue(l_bal, Zero);
    if (page.kierunek == Direction::Departure && (page.lad_bal || page.bal_bal))
        return Exit::GoTo{l_bal};
    return Exit::Accept{};
}

Page1Model::Result Page1Model::leaveBallastCount()
{
    const report::Page1 page = onPage();
    const bool update = isUpdate(m_state.mode);
    if (page.liczba_bal == 0) {
        if (!update || page.ballastKindTicked()) {
            m_form.mark(lbl_l_bal);
            if (ask(yesNo(NoValue, Dorventa)) == Answer::No) {
                m_state.koniec = true;
                return Exit::Close{};
            }
            return Exit::Stay{};
        }
        m_form.clearMark(lbl_l_bal);
    } else if (page.ballastKindTicked()) {
        m_form.clearMark(lbl_l_bal);
        if (page.liczba_lad == 0)
            m_form.setPageEnabled(Strona3, false);
    } else {
        m_form.setValue(l_bal, Zero);
    }
    if (!page.cargoKindTicked())
        m_form.setValue(l_lad, Zero);
    return Exit::Accept{};
}

Page1Model::Result Page1Model::enterDay()
{
    const report::Page1 page = onPage();
    if (page.calls() == 0) {
        if (ask(yesNo(QStringLiteral("Należy uzupełnić dane o liczbie wejść/wyjść statku - MUSI BYĆ > 0 \r"
                                     "Czy chcesz kontynuować wprowadzanie ?"),
                      Dorventa))
            == Answer::No)
            return Exit::Close{};
        m_form.mark(lbl_liczba);
        // The count with cargo, unless only a kind counted in ballast is ticked.
        return Exit::GoTo{!page.cargoKindTicked() && page.ballastKindTicked() ? l_bal : l_lad};
    }
    m_form.clearMark(lbl_liczba);
    if (page.calls() > 1) {
        // A report of several calls is dated the 1st: it has no day.
        m_form.setValue(dzien, QString());
        return Exit::GoTo{mc};
    }
    if (page.dzien.isEmpty())
        m_form.setValue(dzien, QStringLiteral("01"));
    return Exit::Accept{};
}

Page1Model::Result Page1Model::enterMonth()
{
    // New mode enters the processed month of the processed year, whatever was there.
    if (!isUpdate(m_state.mode)) {
        m_form.setValue(mc, m_env.context.pelmies);
        m_form.setValue(rok, m_env.context.pelrok);
    }
    return Exit::Accept{};
}

Page1Model::Result Page1Model::leaveMonth()
{
    const QString month = text(mc).trimmed();
    const QString &processed = m_env.context.pelmies;
    if (month != processed) {
        // A correction, and an edit of a correcting report, may belong to another month.
        const bool correcting = m_state.mode == Mode::Correction
            || (m_state.mode == Mode::Edit && m_state.stored
                && !m_state.stored->text(u"nr_forkor").trimmed().isEmpty());
        if (correcting)
            return Exit::Accept{};
        ask(dorventa(QStringLiteral("Miesiąc przetwarzania = ") + processed, Buttons::Ok, Icon::Exclamation));
        m_form.setValue(mc, processed);
        return Exit::Accept{};
    }
    const bool update = isUpdate(m_state.mode);
    // February's 29th in the update modes by the current calendar year.
    const int year = update ? m_env.today.year() : m_env.context.pelrok.toInt();
    if (text(dzien).toInt() <= report::daysInMonth(month.toInt(), year))
        return Exit::Accept{};
    ask(plainMessage(QStringLiteral("Proszę poprawić dzień !")));
    if (!update)
        m_form.setValue(dzien, QStringLiteral("01"));
    return Exit::Back{1};
}

void Page1Model::languageChanged()
{
    const Language language = languageOf(m_form.value(slownik).toInt());
    m_state.page1.slownik = language;
    setLists(language);
    m_hooks.languageChosen(language);
}

} // namespace kalvestra::ui::editor
