/*
 * Coordinates a three-page report editor: it declares the form, opens it empty or from a stored
 * report, and closes or restarts it after a save. The pages are built around one form, one state
 * object and one environment, and page 1 calls back into the model through hooks. Pages 2 and 3
 * depend on page 1's check, whose outcome is turned into field values, marks, focus and page
 * changes. open() has to succeed before the editor is used, because it fills the lists and loads
 * the rows that the later steps read. Two flags steer the rest: `blad1` demands a new check of
 * page 1, and `koniec` marks the editor as finished.
 */
#include "ui/nowy_forma/nowy_formamodel.h"

#include "core/report/workrows.h"
#include "store/columns.h"
#include "ui/base/reportrefusals.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/zapis.h"

namespace kalvestra::ui {

using namespace editor;
using fieldflow::Exit::Result;
using report::Direction;
using report::Language;
namespace Exit = fieldflow::Exit;
namespace col = store::col;

namespace {

// The command whose refusal the stored report meets in the mode.
ReportCommand commandOf(Mode mode)
{
    // New and View share the fallback value. openStored() asks only for modes other than View, and
    // save() asks with whatever mode the editor is in.
    switch (mode) {
    case Mode::Edit:
        return ReportCommand::Edit;
    case Mode::Correction:
        return ReportCommand::Correct;
    case Mode::New:
    case Mode::View:
        break;
    }
    return ReportCommand::New;
}

const QString LeaveQuestion = QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?  ");
const QString DepartureQuestion = QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?");
const QString NextQuestion = QStringLiteral("Czy chcesz wprowadzić następny formularz ?");
// Page 2 carries this caption until applySetup() replaces it with one that suits page 1's data;
// nextReport() puts it back.
const QString BothKinds = QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE");

} // namespace

nowy_formaModel::nowy_formaModel(Session &session, Mode mode, const report::ReportLookups &lookups, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_mode(mode)
    , m_env{session.context, lookups, session.prompter, session.clock.today()}
    , m_state(mode)
    , m_ports(m_form, lookups)
    , m_page1(m_form, m_state, m_env,
              Page1Hooks{[this] { nextPage(); }, [this](Direction d) { directionChosen(d); },
                         [this](Language l) { switchLanguage(l); }})
    , m_page2(m_form, m_state, m_env, m_ports,
              [this] {
                  // Page 3 may still be disabled, by open() or by applySetup(), so it is enabled
                  // before it is entered and brought to the front.
                  m_form.setPageEnabled(Strona3, true);
                  m_page3.entered();
                  m_form.bringPage(Strona3);
              })
    , m_page3(m_form, m_state, m_env, m_ports)
    , m_reports(session.db)
{
    declarePages();
    m_page1.declare();
    m_page2.declare();
    m_page3.declare();
    declareButtons();
    // `koniec` is the form's finished state: every field refuses the focus but the exempt ones.
    m_form.setRefresh([this] { m_form.setFinished(m_state.koniec); });
}

void nowy_formaModel::declarePages()
{
    m_form.addPage({.name = Strona1, .caption = QStringLiteral("INFORMACJE WSTĘPNE"), .activate = [this] {
                        return activatePage(Strona1);
                    }});
    m_form.addPage({.name = Strona2, .caption = BothKinds, .activate = [this] { return activatePage(Strona2); }});
    m_form.addPage(
        {.name = Strona3, .caption = QStringLiteral("ŁADUNKI"), .activate = [this] { return activatePage(Strona3); }});
}

void nowy_formaModel::declareButtons()
{
    // Exempt from the finished state, so that finish() can still put the focus here and the user
    // can leave.
    m_form.addField({.name = Zakoncz, .exempt = true, .cancels = true, .clicked = [this] { close(); }});
    m_form.addField({.name = Zapisz,
                     .enabled = m_mode != Mode::View,
                     .guard = [this] { return !m_state.koniec; },
                     .clicked = [this] { save(); }});
}

// Returns false only when openStored() refuses, and that happens before the control verdict in the
// session is touched: a report that could not be opened does not force a new control of the month.
// In the update modes openStored() has already set page 1 up, so the block for a new report is
// skipped.
bool nowy_formaModel::open()
{
    if (isUpdate(m_mode) && !openStored())
        return false;
    // Every report entered, changed or corrected needs the month's control again.
    if (m_mode != Mode::View)
        m_session.context.pel_kontr = ControlVerdict::NotValid;
    if (!isUpdate(m_mode)) {
        const QString &context = m_session.context.pelmies;
        // Month and year are kept as text in the session; toInt() gives 0 for a text that is not a
        // number.
        m_page1.setDays(context.toInt(), m_session.context.pelrok.toInt());
        fillLists(Language::Polish);
        m_state.page1 = report::Page1{};
        m_page1.show();
        m_form.setPageEnabled(Strona2, false);
        m_form.setPageEnabled(Strona3, false);
    }
    m_page1.setHeader();
    m_form.refresh();
    m_form.start();
    // Comes after start(), so that the focus activated() puts on `slownik` is the last one asked
    // for.
    if (isUpdate(m_mode))
        activated();
    return true;
}

// Fills the state and the pages from the report that the session's port and number name. Both
// refusals, not found and deleted, tell the user and return before anything in `m_state` has
// changed.
bool nowy_formaModel::openStored()
{
    const QString &port = m_session.context.pelport;
    const QString &number = m_session.context.pel_nrform;
    const std::optional<store::Report> report = m_reports.find(port, number, true);
    if (!report) {
        m_session.prompter.notify(QStringLiteral("BŁĄD KRYTYCZNY - gdzie jest formularz? ") + port + u' ' + number, 0);
        return false;
    }
    // Deleted on another workstation since the register listed it: the register's own refusal.
    const bool deleted = report->statki.isDeleted() || !report->statki.text(col::statki::usuniety).isEmpty();
    // Either sign of deletion is enough: the record's own mark or a text in `usuniety`. View still
    // opens such a report, and caption() looks at `usuniety` to say so in the title.
    if (deleted && m_mode != Mode::View) {
        m_session.prompter.ask(reportRefusal(commandOf(m_mode), store::ReportChanged::Reason::Deleted, number));
        return false;
    }
    m_state.stored = report->statki;
    m_state.page1 = page1Of(report->statki, m_session.context);
    const QDate date = report->statki.date(col::statki::data_r);
    // The day list follows the report's own date if it is valid, otherwise the month and year of
    // page 1. A `data_r` of 14 March 2021 gives setDays(3, 2021); without a valid date, an `mc` of
    // "03" also gives month 3.
    m_page1.setDays(date.isValid() ? date.month() : m_state.page1.mc.toInt(),
                    date.isValid() ? date.year() : m_state.page1.rok.toInt());
    loadWorkRows(*report);
    fillLists(Language::Polish);
    m_page1.show();
    m_page1.enableKinds();
    m_page2.presetOption();
    return true;
}

// Rebuilds the editor's two work tables from three stored ones: cargo from `przewozy`, and one
// joint passenger table from `pasazero` and `balasty`. Stored rows marked deleted are left out. A
// port the lookups do not know gives an empty entry, so its row is kept with a blank port name and
// country.
void nowy_formaModel::loadWorkRows(const store::Report &report)
{
    const auto live = [](const QList<store::Record> &rows) {
        QList<store::Record> kept;
        for (const store::Record &row : rows) {
            if (!row.isDeleted())
                kept << row;
        }
        return kept;
    };
    const auto portOf = [this](const QString &id) { return m_env.lookups.port(id).value_or(report::PortEntry{}); };

    QList<store::Record> cargo;
    for (const store::Record &row : live(report.przewozy)) {
        const report::PortEntry port = portOf(row.text(col::przewozy::id_kod_por));
        store::Record work = m_state.pom_przewozy.blank();
        work.set(col::pom_przewozy::port, port.port)
            .set(col::pom_przewozy::kraj, port.kraj_pol)
            .set(col::pom_przewozy::towar, m_env.lookups.goodsDescription(row.text(col::przewozy::kod_tow)));
        for (const CargoColumn &column : CargoColumns)
            work.set(column.work, row.value(column.stored));
        cargo << work;
    }
    QList<store::Record> passengers;
    const auto passengerRow = [&](const QString &id, qint64 count, qint64 returning, bool bal, bool balast) {
        const report::PortEntry port = portOf(id);
        store::Record work = m_state.pom_pasazer.blank();
        // `kod_portu` is the first five characters of the port id: "ABCDE12" gives "ABCDE", and a
        // shorter id is taken whole.
        work.set(col::pom_pasazer::nazwa_port, port.port)
            .set(col::pom_pasazer::kraj_p, port.kraj_pol)
            .set(col::pom_pasazer::id_kod_p, id)
            .set(col::pom_pasazer::kod_portu, id.left(5))
            .set(col::pom_pasazer::liczba, count)
            .set(col::pom_pasazer::liczba_4a, returning)
            .set(col::pom_pasazer::bal, bal)
            .set(col::pom_pasazer::balast, balast);
        passengers << work;
    };
    for (const store::Record &row : live(report.pasazero))
        passengerRow(row.text(col::pasazero::id_kod_por), row.integer(col::pasazero::liczba_pas),
                     row.integer(col::pasazero::liczba_4a), row.flag(col::pasazero::bal), false);
    // Ballast rows join the passenger rows with both flags set and no returning passengers: a
    // `liczba` of 3 becomes 3, 0, true, true. `balast` is what tells them apart afterwards, since
    // a row from `pasazero` can carry `bal` too.
    for (const store::Record &row : live(report.balasty))
        passengerRow(row.text(col::balasty::id_kod_por), row.integer(col::balasty::liczba), 0, true, true);
    m_state.pom_przewozy.load(cargo);
    m_state.pom_pasazer.load(passengers);
    // The sums are taken from the work tables, so both must be loaded first.
    m_state.sums = sumsOf(m_state.pom_pasazer, m_state.pom_przewozy);
}

void nowy_formaModel::fillLists(Language language)
{
    m_page1.setLists(language);
    m_ports.setCountries(language);
    m_ports.showAll();
}

// The dictionary option: the lists in the other language, the chosen codes kept, and the
// countries of the rows entered so far rewritten.
void nowy_formaModel::switchLanguage(Language language)
{
    // Page 1's lists follow its own option; the port names have one language.
    m_ports.setCountries(language);
    // In the update modes the flag and carrier country fields keep their values.
    if (!isUpdate(m_mode)) {
        // The lists show nothing chosen; the codes chosen stay in their display fields.
        m_form.setValue(Bandera, QString());
        m_form.setValue(Kraj_przew, QString());
    }
    // An unknown port id gives an empty text, which then replaces the country the row had.
    const auto country = [&](const QString &id) {
        const std::optional<report::PortEntry> port = m_env.lookups.port(id);
        return port ? port->country(language) : QString();
    };
    for (int i = 0; i < m_state.pom_przewozy.size(); ++i) {
        // The row is changed as a copy, so it has to be written back with replace(). Rows marked
        // deleted are rewritten as well.
        store::Record row = m_state.pom_przewozy.at(i);
        row.set(col::pom_przewozy::kraj, country(row.text(col::pom_przewozy::port_id)));
        m_state.pom_przewozy.replace(i, row);
    }
    for (int i = 0; i < m_state.pom_pasazer.size(); ++i) {
        store::Record row = m_state.pom_pasazer.at(i);
        row.set(col::pom_pasazer::kraj_p, country(row.text(col::pom_pasazer::id_kod_p)));
        m_state.pom_pasazer.replace(i, row);
    }
}

void nowy_formaModel::directionChosen(Direction direction)
{
    m_page2.showDirection(direction);
    m_page3.showDirection(direction);
}

// The last step of open() for a stored report: shows the direction, counts and totals of the data
// just loaded. It does nothing for a new report or once the form is closed.
void nowy_formaModel::activated()
{
    if (!isUpdate(m_mode) || m_form.isClosed())
        return;
    m_page1.showDirection();
    m_page2.showChosenCount();
    showTotals();
    m_form.focus(slownik);
}

void nowy_formaModel::showTotals()
{
    m_page2.showSum();
    m_page3.showTotals();
}

// Decides whether a page may be entered: Accept lets it open, GoTo sends the focus to a field,
// Stay refuses without naming one. While `blad1` is set, pages 2 and 3 first need page 1 to pass
// its check; View skips both that check and the pages' own activation.
Result nowy_formaModel::activatePage(const QString &page)
{
    if (page == Strona1) {
        // While the departure that follows an arrival is being entered, option 1 of `kier` stays
        // shut and the captions speak of a departure. This is applied again each time page 1 is
        // activated.
        if (m_state.wychodzi) {
            m_form.setOptionEnabled(kier, 1, false);
            m_form.setOptionEnabled(kier, 2, true);
            m_form.setCaption(lbl_liczba, report::callsCountCaption(Direction::Departure));
            m_form.setCaption(lbl_data, report::callDateCaption(Direction::Departure));
        }
        if (isUpdate(m_mode))
            return Exit::GoTo{slownik};
        return Exit::Accept{};
    }
    if (m_state.blad1 && m_mode != Mode::View) {
        const Kont1Result result = runKont1();
        if (!result.outcome.passed()) {
            // Page 1 comes back to the front.
            if (!result.outcome.focus.isEmpty())
                return Exit::GoTo{result.outcome.focus};
            return Exit::Stay{};
        }
    }
    if (m_mode == Mode::View)
        return Exit::Accept{};
    return page == Strona2 ? m_page2.activated() : m_page3.activated();
}

// Runs page 1's check and carries out its result. The page is synced before the check and shown
// again after it, and the page setup is applied before the outcome, so that the outcome's focus or
// page change comes last.
Kont1Result nowy_formaModel::runKont1()
{
    m_page1.sync();
    // The date was first taken when the model was built; an editor left open past midnight would
    // otherwise be checked against the day before.
    m_env.today = m_session.clock.today();
    Kont1Result result = kont1(m_state, m_env);
    m_page1.show();
    if (result.setup)
        applySetup(*result.setup);
    apply(result.outcome);
    return result;
}

// Fits pages 2 and 3 to page 1's data. Page 3 can be shut here but is not opened here; that is
// left to the callback given to page 2.
void nowy_formaModel::applySetup(const PagesSetup &setup)
{
    m_form.setPageEnabled(Strona2, true);
    m_form.setCaption(Strona2, setup.page2Caption);
    for (int option = 1; option <= 3; ++option)
        m_form.setOptionEnabled(wprowadza, option, setup.options[option - 1]);
    if (setup.disablePage3)
        m_form.setPageEnabled(Strona3, false);
    m_form.setEnabled(liczba_4a, setup.liczba4a);
    m_form.setGrey(lbl_liczba_4a, false);
    m_form.setGrey(lbl_liczba_4a2, false);
}

// Carries an outcome over to the form: values, then marks, then what its kind demands. Closed
// returns at once, so no page or focus is asked of a form that has just been closed.
void nowy_formaModel::apply(const Outcome &outcome)
{
    for (const auto &[name, value] : outcome.values)
        m_form.setValue(name, value);
    for (const auto &[name, marked] : outcome.marks) {
        if (marked)
            m_form.mark(name);
        else
            m_form.clearMark(name);
    }
    switch (outcome.kind) {
    case Outcome::Kind::Closed:
        m_form.close();
        return;
    case Outcome::Kind::GivenUp:
        finish();
        break;
    case Outcome::Kind::Passed:
    case Outcome::Kind::Failed:
        break;
    }
    // The page counts only when no field is named. With page `Strona1` and focus `Nosnosc`, only
    // the focus call is made.
    if (!outcome.page.isEmpty() && outcome.focus.isEmpty())
        bringPage(outcome.page);
    if (!outcome.focus.isEmpty())
        m_form.focus(outcome.focus);
}

void nowy_formaModel::bringPage(const QString &page)
{
    if (m_form.currentPage() != page)
        m_form.bringPage(page);
}

void nowy_formaModel::finish()
{
    // The refresh hook sets the form's finished state from `koniec`, so setFinished(true) without
    // this flag would be undone at the next refresh.
    m_state.koniec = true;
    m_form.setFinished(true);
    m_form.focus(Zakoncz);
}

// Page 1's way forward. A finished editor shows page 2 without a check, and so does a check that
// was given up; after a plain failure the user stays where apply() has put the focus.
void nowy_formaModel::nextPage()
{
    if (m_state.koniec) {
        bringPage(Strona2);
        return;
    }
    const Kont1Result result = runKont1();
    if (result.outcome.passed())
        m_form.showPage(Strona2); // the page's own activation, page 1 being checked now
    else if (result.outcome.kind == Outcome::Kind::GivenUp)
        bringPage(Strona2);
}

void nowy_formaModel::close()
{
    if (m_state.koniec) {
        m_form.close();
        return;
    }
    if (m_session.prompter.ask(yesNo(LeaveQuestion, Dorventa)) == Answer::Yes)
        m_form.close();
    else
        m_form.focus(Zapisz);
}

// Saves through zapisz() and acts on one of three results: refused because the stored report has
// changed, not passed, or saved. Only a passed outcome reaches the switch on the mode.
void nowy_formaModel::save()
{
    if (m_state.koniec)
        return;
    m_page1.sync();
    m_env.today = m_session.clock.today();
    // Declared outside the try block because it is read after it. The handler returns, so past
    // that point it holds a value.
    std::optional<Outcome> saved;
    try {
        saved = zapisz(m_state, m_env, m_reports);
    } catch (const store::ReportChanged &refused) {
        // Another workstation got there first: nothing was written, and the editor stays as it
        // is, for the user to look at what was typed.
        m_page1.show();
        m_session.prompter.ask(reportRefusal(commandOf(m_mode), refused));
        m_form.focus(Zapisz);
        return;
    }
    const Outcome &outcome = *saved;
    m_page1.show();
    if (!outcome.passed()) {
        // A page 1 that passed its check inside the save sets pages 2 and 3 up for its counts.
        if (!m_state.blad1 && outcome.kind == Outcome::Kind::Failed)
            applySetup(pagesSetup(m_state.page1));
        apply(outcome);
        return;
    }
    switch (m_mode) {
    case Mode::New:
        afterNewSave(outcome.number);
        return;
    case Mode::Edit:
        m_session.prompter.ask(dorventa(QStringLiteral("Informacje dla formularza ") + outcome.number
                                            + QStringLiteral(" zostały zapisane. "),
                                        Buttons::Ok, Icon::Exclamation));
        break;
    case Mode::Correction:
        // Two numbers appear here: `pel_nrform` is the report being corrected, `outcome.number`
        // the one that corrects it.
        m_session.prompter.ask(dorventa(QStringLiteral("Korekta dla formularza ") + m_session.context.pel_nrform
                                            + QStringLiteral(" została zapisana. \rNumer formularza korygującego\r")
                                            + outcome.number,
                                        Buttons::Ok, Icon::Information));
        break;
    case Mode::View:
        return;
    }
    // Edit and Correction end here. With the flag set, close() no longer asks about leaving
    // without saving, and save() returns at once.
    m_state.koniec = true;
    m_form.close(true);
}

// Decides what follows a new report that was saved. Only an arrival brings the question about the
// ship's departure; a Yes there skips the question about the next report. At the second question
// only No closes the editor.
void nowy_formaModel::afterNewSave(const QString &number)
{
    Prompter &prompter = m_session.prompter;
    prompter.ask(dorventa(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r") + number));
    if (m_state.page1.kierunek == Direction::Arrival
        && prompter.ask(yesNo(DepartureQuestion, Dorventa)) == Answer::Yes) {
        startDeparture();
        return;
    }
    if (prompter.ask(yesNo(NextQuestion, Dorventa)) == Answer::No) {
        m_state.koniec = true;
        m_form.close(true);
        return;
    }
    nextReport();
}

// Pages 2 and 3 anew for the departure of the ship just reported.
void nowy_formaModel::startDeparture()
{
    // `wychodzi` makes activatePage() offer departure only, and `blad1` makes pages 2 and 3 wait
    // for a new check of page 1. Page 1 is not reset as in nextReport(), but is handed to its own
    // startDeparture().
    m_state.wychodzi = true;
    m_state.blokuj = true;
    m_state.blad1 = true;
    clearWorkRows();
    m_page2.reset();
    m_page3.reset();
    m_ports.showAll();
    m_form.setPageEnabled(Strona2, false);
    m_form.setPageEnabled(Strona3, false);
    m_page1.startDeparture();
}

// The editor empty for the next report.
void nowy_formaModel::nextReport()
{
    // Takes back the flags startDeparture() may have set. `koniec` and the form's finished state
    // are cleared together, since the refresh hook copies one to the other.
    m_state.wychodzi = false;
    m_state.blokuj = false;
    m_state.koniec = false;
    m_state.blad1 = true;
    m_form.setFinished(false);
    clearWorkRows();
    m_form.setCaption(Strona2, BothKinds);
    m_page2.reset();
    m_page3.reset();
    m_ports.showAll();
    // The returning passengers may be entered again once a direction says so.
    m_form.setEnabled(liczba_4a, true);
    m_form.setGrey(lbl_liczba_4a, false);
    m_form.setGrey(lbl_liczba_4a2, false);
    m_form.clearMark(Nosnosc);
    m_form.setPageEnabled(Strona2, false);
    m_form.setPageEnabled(Strona3, false);
    m_page1.reset();
}

// Empties the work tables by marking rows deleted, not by removing them, so code that walks these
// tables has to test isDeleted(). The sums are zeroed directly, and page 3's totals are shown
// again from them.
void nowy_formaModel::clearWorkRows()
{
    for (store::WorkTable *table : {&m_state.pom_pasazer, &m_state.pom_przewozy}) {
        for (int i = 0; i < table->size(); ++i) {
            if (!table->at(i).isDeleted())
                table->markDeleted(i);
        }
    }
    m_state.sums = Sums{};
    m_page3.showTotals();
}

// The window title. For Edit, a number of 17 and a port named GDYNIA, it ends in "nr 17   - edycja
// PORT - GDYNIA".
QString nowy_formaModel::caption() const
{
    if (!isUpdate(m_mode))
        return QStringLiteral("Veldoran: Formularz - nowy    ");
    QString kind;
    switch (m_mode) {
    case Mode::Edit:
        kind = QStringLiteral("- edycja");
        break;
    case Mode::Correction:
        kind = QStringLiteral("- korekta");
        break;
    case Mode::View:
        // `stored` is empty until openStored() has filled it, so it is tested before it is read.
        kind = m_state.stored && !m_state.stored->text(col::statki::usuniety).isEmpty()
            ? QStringLiteral("- USUNIĘTY  przeglądanie")
            : QStringLiteral("- przeglądanie");
        break;
    case Mode::New:
        break;
    }
    return QStringLiteral("Veldoran: Formularz - nr ") + m_session.context.pel_nrform + QStringLiteral("   ") + kind
        + QStringLiteral("       PORT - ") + m_session.context.pelport_naz;
}

} // namespace kalvestra::ui
