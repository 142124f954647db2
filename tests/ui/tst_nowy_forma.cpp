/*
 * Drives the report editor with key presses and a few clicks, then compares the form model, the
 * visible widgets and the reports saved in the database. For each test, init() makes a new session
 * with small look-up tables and an earlier report of one ship, and opens the window on it. Keys go
 * to whichever widget has the focus, so the tests confirm the focus before they type. Prompts are
 * scripted: the expected texts and answers are queued before the key or click that raises them,
 * and cleanup() checks that none is left over. Some tests put cargo or ballast rows straight into
 * the editor's state instead of typing them on the later pages.
 */
#include "store/installer.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_forma.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::ui::editor;

namespace {

// A fixed time, so that nothing depends on the day the tests are run.
const QDateTime Now(QDate(2026, 12, 22), QTime(10, 0));

Message plain(const QString &text)
{
    return dorventa(text);
}

Message question(const QString &text)
{
    return Message{text, Dorventa, Buttons::YesNo, Icon::Question, 0};
}

} // namespace

// The report editor's window driven by keyboard alone, through its real widgets and the real
// look-ups: an arrival of a ship found by its code number, saved, its departure entered at
// once and saved; both reports stand in the tables with their numbers, dates and rows.
class tst_nowy_forma : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyNameIsBound();
    void arrivalThenDepartureByKeyboard();
    void returnToTheCodeKeepsASixDigitCorrection();
    void departurePageTwoStartsOnTheFirstOpenOption();
    void secondCallAfterTheDayIsDatedTheFirst();
    void storedReportOpensInItsMode();
    void departureWithPassengersBallastAndCargo();
    void aSmallWindowKeepsTheKeyboardInView();

private:
    // Valid only while m_window is set. Two tests reset it and then use a window of their own.
    ui::nowy_formaModel &model() { return m_window->model(); }
    QString focused() const;
    void tab();
    void expectFocus(const QString &field);
    // Needs a focused widget; init() waits for the active window so that there is one.
    void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // Typed into a list after the list's search of the previous letters has ended.
    void search(const QString &text)
    {
        // Letters typed within keyboardInputInterval() are added to the running search of a list:
        // "Sz" soon after "Ni" would look for "NiSz". The 50 ms more make sure that the interval
        // is over.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        type(text);
    }
    void key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    void tabTo(const QString &field);
    // An arrival of the ship NORD ŻURAW reported by a port: `calls` with cargo ("ładunek /
    // ładunek"), or none.
    void storeArrival(const QString &port, const QDate &date, int calls);

    // Declared before m_window, which is built on its session. Members are destroyed in reverse
    // order, so the window goes first.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<ui::nowy_forma> m_window;
};

void tst_nowy_forma::initTestCase()
{
    // A skip in initTestCase() skips all the tests of the class, so a machine without the test
    // database reports a reason and not a row of failures.
    if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void tst_nowy_forma::init()
{
    m_s = std::make_unique<TestSession>(Now);
    store::Database &db = m_s->db();
    {
        // Tables and rows go in as one transaction. The block ends it before storeArrival() writes
        // through the same database.
        store::Transaction t(db);
        store::createAllTables(db);
        using store::loadCsv;
        // The two country tables use codes of their own: Germany is D here and DE in the next one.
        loadCsv(db, QStringLiteral("bandery"), "kod_ban4,kraj,country\nPL,Polska,Poland\nD,Niemcy,Germany\n");
        loadCsv(db, QStringLiteral("kraje"), "kod_ban2,kraj_pol,kraj_ang\nPL,Polska,Poland\nDE,Niemcy,Germany\n");
        loadCsv(db, QStringLiteral("typystat"), "typ_statku,opis,zakazane,kategoria\n10,Drobnicowiec,,135\n");
        // One port for each country, so choosing the country on page 2 or 3 settles the port as
        // well.
        loadCsv(db, QStringLiteral("porty"),
                "port,id_kod_por,kod_portu,kraj_pol,kraj_ang\nHamburg,DEHAM0001,DEHAM,Niemcy,Germany\n"
                "Oslo,NOOSL0001,NOOSL,Norwegia,Norway\nSztokholm,SESTO0001,SESTO,Szwecja,Sweden\n");
        loadCsv(db, QStringLiteral("towary"), "kod_tow,opis\n011,Zboże\n111,Maszyny rolnicze\n");
        // The codes begin with 1, 3 and 5, so one typed digit finds a group. Their kinds differ on
        // purpose: the first takes a weight only, the containers also take units and empty ones,
        // the cars take a number only.
        loadCsv(db, QStringLiteral("grupylad"),
                "kod_lad,opis,tow_tak,tow_nie,waga_jed_k,waga_jed_u,plgdy\n11,Masowe ciekłe,ALL,,0,0,T\n"
                "32,Kontenery 40',ALL,,30,25,T\n52,Samochody osobowe,ALL,,0,0,T\n");
        loadCsv(db, QStringLiteral("grupypas"), "typ_statku,plgdy\n10,1000\n");
        // The pairs are 90000 and 120000. A deadweight of 119999 lies between them and brings up a
        // warning that can be ignored, which returnToTheCodeKeepsASixDigitCorrection() relies on.
        loadCsv(db, QStringLiteral("pl_porty"),
                "kod_portu,nazwa_port,do_wyboru,dwt_u,dwt_k,gt_u,gt_k\nPLGDY,Gdynia,1,90000,120000,90000,120000\n");
        // The same tax number is put into the context below; that is how the saved report comes to
        // carry AG1.
        loadCsv(db, QStringLiteral("agenci"), "id_a,imie_a,nazwisko_a,nip_a\nAG1,JAN,NOWAK,123-456-78-90\n");
        t.commit();
    }
    // The ship's earlier call, reported at another port in November.
    storeArrival(QStringLiteral("PLGDN"), QDate(2026, 11, 5), 0);

    Context &c = m_s->context;
    // The context is filled before the window is built, since the window takes its port, month and
    // agent from the session.
    c.pelport = QStringLiteral("PLGDY");
    c.pelport_naz = QStringLiteral("Gdynia");
    c.pelrok = QStringLiteral("2026");
    c.pelmies = QStringLiteral("12");
    c.pel_nipag = QStringLiteral("123-456-78-90");
    m_window = std::make_unique<ui::nowy_forma>(m_s->session);
    QVERIFY(m_window->isOpen());
    m_window->show();
    m_window->activateWindow();
    // Until the window is active, QApplication::focusWidget() may be null and the key presses
    // would have no target.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_nowy_forma::cleanup()
{
    // The window works on the session, so it must be gone before m_s is reset.
    m_window.reset();
    // An expected prompt that never came fails the test here, even if the test itself did not ask.
    // m_s is null when init() was never run.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

// Goes from the focused widget up through its parents until a name is known: a field of the form
// gives its own name, the button kier2 gives the group kier. Returns an empty string when nothing
// on the way up matches.
QString tst_nowy_forma::focused() const
{
    // A combo box's own line edit or a grid's viewport stand for their field; an option button
    // for its group.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        if (m_window->model().form().hasField(name))
            return name;
        if (name == QStringLiteral("kier1") || name == QStringLiteral("kier2"))
            return kier;
        if (name == QStringLiteral("slownik1") || name == QStringLiteral("slownik2"))
            return slownik;
        if (name == wprowadza1 || name == wprowadza2 || name == wprowadza3)
            return wprowadza;
    }
    return {};
}

// Compares the field that the model holds as current with the widget that really has the focus, as
// either could move without the other. Pending events run first, so that a queued move has taken
// place. A mismatch leaves only this helper; the test goes on, marked as failed.
void tst_nowy_forma::expectFocus(const QString &field)
{
    QApplication::processEvents();
    QCOMPARE(model().form().current(), field);
    QCOMPARE(focused(), field);
}

void tst_nowy_forma::tab()
{
    key(Qt::Key_Tab);
    QApplication::processEvents();
}

// Presses no key if the field already has the focus. The limit of 30 ends the walk when the field
// cannot be reached, and expectFocus() then reports where it stopped.
void tst_nowy_forma::tabTo(const QString &field)
{
    for (int i = 0; i < 30 && focused() != field; ++i)
        tab();
    expectFocus(field);
}

// Writes the report through the repository, without the editor. The month is padded to two digits,
// so March would be "03". With no calls the cargo flag stays off and the count is 0.
void tst_nowy_forma::storeArrival(const QString &port, const QDate &date, int calls)
{
    store::Report arrival;
    arrival.statki.set(u"kod_portu", port)
        .set(u"mc", QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')))
        .set(u"nr_statku", QStringLiteral("9074729"))
        .set(u"nr_wywolaw", QStringLiteral("SPAB"))
        .set(u"nazwa_stat", QStringLiteral("NORD ŻURAW"))
        .set(u"kod_ban4", QStringLiteral("PL"))
        .set(u"typ_statku", QStringLiteral("10"))
        .set(u"nosnosc", 1500)
        .set(u"poj_brutto", 1000)
        .set(u"poj_netto", 800)
        .set(u"kod_ban2", QStringLiteral("PL"))
        .set(u"kierunek", QStringLiteral("1"))
        .set(u"lad_lad", calls > 0)
        .set(u"liczba_lad", calls)
        .set(u"data_r", date);
    // The year is fixed, so the date has to be in 2026. Numbers run separately for each port: the
    // PLGDN report of init() and the first report of PLGDY are both 0000126, and the next one of
    // PLGDY is 0000226.
    store::ReportRepository(m_s->db()).append(arrival, QStringLiteral("2026"));
}

void tst_nowy_forma::everyNameIsBound()
{
    const auto *controller = m_window->findChild<ui::FieldFlowController *>();
    QVERIFY(controller);
    // The names in unbound() are joined into the failure text, so a failed run shows which ones
    // have no widget.
    QVERIFY2(controller->unbound().isEmpty(), qPrintable(controller->unbound().join(u' ')));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Veldoran: Formularz - nowy    "));
    const auto *tabs = m_window->findChild<QTabWidget *>();
    QCOMPARE(tabs->tabText(0), QStringLiteral("INFORMACJE WSTĘPNE"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("ŁADUNKI"));
    // On an empty form the two later pages cannot be opened yet.
    QVERIFY(!tabs->isTabEnabled(1));
    QVERIFY(!tabs->isTabEnabled(2));
    QCOMPARE(m_window->findChild<QLabel *>(lbl_naglowek)->text(), QStringLiteral("Port:  Gdynia"));
}

void tst_nowy_forma::arrivalThenDepartureByKeyboard()
{
    test::ScriptedPrompter &prompter = m_s->prompter;
    expectFocus(Nr_kodowy);
    type(QStringLiteral("9074729"));
    // Leaving the code number is what starts the look-up of the ship.
    tab();
    // The particulars come from the ship's earlier report.
    expectFocus(Sygnal);
    QCOMPARE(model().form().text(Nazwa_statku), QStringLiteral("NORD ŻURAW"));
    QCOMPARE(model().form().text(Kod_bandery), QStringLiteral("PL"));
    QCOMPARE(model().form().text(Typ_kod), QStringLiteral("10"));
    // The widget groups the thousands for show; the report stored by init() holds the plain number
    // 1500.
    QCOMPARE(m_window->findChild<QLineEdit *>(Nosnosc)->text(), QStringLiteral("1 500"));
    QCOMPARE(model().form().text(Kod_kraju_p), QStringLiteral("PL"));

    tabTo(kier);
    key(Qt::Key_Space); // "wejście"
    QCOMPARE(model().form().value(kier).toInt(), 1);
    QCOMPARE(model().form().caption(lbl_liczba), QStringLiteral("Liczba wejść ujętych w formularzu"));
    tab();
    expectFocus(ruch1);
    tab();
    expectFocus(ruch2);
    key(Qt::Key_Space); // "ładunek / balast"
    // Choosing "ładunek / balast" closes the fourth option, so the two cannot be combined.
    QVERIFY(!model().form().isEnabled(ruch4));
    tabTo(l_lad);
    type(QStringLiteral("1"));
    tab();
    // No kind in ballast for an arrival: the count in ballast is passed over; the day proposed.
    expectFocus(dzien);
    QCOMPARE(model().form().text(dzien), QStringLiteral("01"));
    tab();
    expectFocus(mc);
    QCOMPARE(model().form().text(mc), QStringLiteral("12"));
    QCOMPARE(model().form().text(rok), QStringLiteral("2026"));

    // Page 3 is not built yet: its rows are put in as its "Dopisz" would.
    store::Record cargo = model().state().pom_przewozy.blank();
    // Group 11 takes a weight only, so the row has no unit counts.
    cargo.set(u"port", QStringLiteral("Hamburg"))
        .set(u"port_id", QStringLiteral("DEHAM0001"))
        .set(u"kod_portu", QStringLiteral("DEHAM"))
        .set(u"kod_tow", QStringLiteral("111"))
        .set(u"waga_tow", 500)
        .set(u"kod_lad", QStringLiteral("11"));
    model().state().pom_przewozy.append(cargo);

    tabTo(Zapisz);
    // Both prompts are queued before the key press, because saving asks them one after the other
    // while the press is still being handled. The notice needs no answer; the Yes to the question
    // turns the form to the departure.
    prompter.expect(plain(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r0000126")));
    prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?")),
                    Answer::Yes);
    key(Qt::Key_Space);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));

    // The departure of the same ship: its particulars stay, "ładunek / balast" now counts in ballast.
    QCOMPARE(model().form().value(kier).toInt(), 2);
    // The arrival has been saved, so the direction cannot be turned back to it.
    QVERIFY(!model().form().isOptionEnabled(kier, 1));
    QCOMPARE(model().form().caption(lbl_liczba), QStringLiteral("Liczba wyjść ujętych w formularzu"));
    QCOMPARE(model().form().caption(lbl_data), QStringLiteral("Data wyjścia statku"));
    // A ship that came with cargo and goes in ballast has only its calls in ballast to count, so
    // the focus starts there and passes over the count with cargo.
    expectFocus(l_bal);
    type(QStringLiteral("1"));
    // One call in ballast, which matches the 1 just typed as the count on page 1.
    store::Record ballast = model().state().pom_pasazer.blank();
    ballast.set(u"nazwa_port", QStringLiteral("Hamburg"))
        .set(u"id_kod_p", QStringLiteral("DEHAM0001"))
        .set(u"kod_portu", QStringLiteral("DEHAM"))
        .set(u"liczba", 1)
        .set(u"bal", true);
    model().state().pom_pasazer.append(ballast);
    tabTo(Zapisz);
    prompter.expect(plain(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r0000226")));
    prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić następny formularz ?")), Answer::No);
    key(Qt::Key_Space);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
    // The No to the next form closes the window.
    QVERIFY(!m_window->isVisible());

    store::ReportRepository reports(m_s->db());
    const std::optional<store::Report> arrival = reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000126"));
    QVERIFY(arrival);
    QCOMPARE(arrival->statki.text(u"kierunek"), QStringLiteral("1"));
    // Made from the proposed day 01 with the month and year of the context, not from the session's
    // current day, the 22nd.
    QCOMPARE(arrival->statki.date(u"data_r"), QDate(2026, 12, 1));
    QCOMPARE(arrival->statki.text(u"nazwa_stat"), QStringLiteral("NORD ŻURAW"));
    // Found through the tax number in the context, which has one match in the agents table.
    QCOMPARE(arrival->statki.text(u"id_a"), QStringLiteral("AG1"));
    QCOMPARE(arrival->statki.integer(u"liczba_lad"), 1);
    QCOMPARE(arrival->przewozy.size(), 1);
    QCOMPARE(arrival->przewozy.first().integer(u"waga_tow"), 500);
    QCOMPARE(arrival->pasazero.size(), 0);
    const std::optional<store::Report> departure = reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000226"));
    QVERIFY(departure);
    QCOMPARE(departure->statki.text(u"kierunek"), QStringLiteral("2"));
    QCOMPARE(departure->statki.date(u"data_r"), QDate(2026, 12, 1));
    QCOMPARE(departure->statki.integer(u"liczba_bal"), 1);
    // The arrival's count and cargo row must not be carried over into the departure, although the
    // ship's particulars are.
    QCOMPARE(departure->statki.integer(u"liczba_lad"), 0);
    QCOMPARE(departure->przewozy.size(), 0);
    QCOMPARE(departure->pasazero.size(), 1);
    QVERIFY(departure->pasazero.first().flag(u"bal"));
    // The port's identifier is id_kod_p in the editor's row and id_kod_por in the stored one.
    QCOMPARE(departure->pasazero.first().text(u"id_kod_por"), QStringLiteral("DEHAM0001"));
}

void tst_nowy_forma::returnToTheCodeKeepsASixDigitCorrection()
{
    test::ScriptedPrompter &prompter = m_s->prompter;
    // Queues one warning, so it is called just before each Tab that leaves the deadweight. Ignore
    // keeps the typed number and lets the focus move on.
    const auto usualLimit = [&prompter] {
        prompter.expect(dorventa(QStringLiteral("Do portu meldunkowego Gdynia raczej nie wchodzą statki\r"
                                                "o nośności powyżej  90000"),
                                 Buttons::AbortRetryIgnore, Icon::Information, 1),
                        Answer::Ignore);
    };
    auto *deadweight = m_window->findChild<QLineEdit *>(Nosnosc);
    expectFocus(Nr_kodowy);
    type(QStringLiteral("9074729"));
    tab();
    QCOMPARE(deadweight->text(), QStringLiteral("1 500"));
    // The deadweight found corrected to six digits: shown whole once left.
    tabTo(Nosnosc);
    // Tab selects the field's whole text, so the typing replaces the 1500 that was looked up and
    // is not added to it.
    type(QStringLiteral("119999"));
    // 119999 is above the usual 90000 but still below 120000, so the warning can be ignored.
    usualLimit();
    tab();
    expectFocus(Poj_brutto);
    QCOMPARE(deadweight->text(), QStringLiteral("119 999"));
    // Back to the code number by a click and on by Tab, unchanged: no look-up undoes the correction.
    QTest::mouseClick(m_window->findChild<QLineEdit *>(Nr_kodowy), Qt::LeftButton);
    expectFocus(Nr_kodowy);
    tab();
    expectFocus(Sygnal);
    // A second look-up would have brought back 1 500 from the ship's earlier report.
    QCOMPARE(deadweight->text(), QStringLiteral("119 999"));
    // Into the deadweight and out again: the whole number stays.
    tabTo(Nosnosc);
    // With the focus in it the field shows the bare digits; the space returns when it is left.
    QCOMPARE(deadweight->text(), QStringLiteral("119999"));
    // The warning comes again on leaving, although the number was not changed.
    usualLimit();
    tab();
    expectFocus(Poj_brutto);
    QCOMPARE(deadweight->text(), QStringLiteral("119 999"));
    // The form holds the number itself, whatever way the widget shows it.
    QCOMPARE(model().form().number(Nosnosc), 119999);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void tst_nowy_forma::departurePageTwoStartsOnTheFirstOpenOption()
{
    test::ScriptedPrompter &prompter = m_s->prompter;
    expectFocus(Nr_kodowy);
    type(QStringLiteral("9074729"));
    tabTo(kier);
    key(Qt::Key_Space); // "wejście"
    tabTo(ruch2);
    key(Qt::Key_Space); // "ładunek / balast": the departure goes in ballast
    tabTo(l_lad);
    type(QStringLiteral("1"));
    store::Record cargo = model().state().pom_przewozy.blank();
    cargo.set(u"port_id", QStringLiteral("DEHAM0001"))
        .set(u"kod_portu", QStringLiteral("DEHAM"))
        .set(u"kod_tow", QStringLiteral("111"))
        .set(u"waga_tow", 500)
        .set(u"kod_lad", QStringLiteral("11"));
    // Put straight into the state, so that the test need not pass through page 3 before it comes
    // to the departure.
    model().state().pom_przewozy.append(cargo);
    tabTo(Zapisz);
    prompter.expect(plain(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r0000126")));
    prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?")),
                    Answer::Yes);
    key(Qt::Key_Space);
    expectFocus(l_bal);
    type(QStringLiteral("1"));
    tabTo(dalej);
    key(Qt::Key_Space);
    // No call with cargo: only "Wyjścia statku pod balastem " can be chosen, and it has the focus.
    QCOMPARE(model().form().currentPage(), Strona2);
    expectFocus(wprowadza);
    // expectFocus() sees only the option group, so the button is checked by its own name: the
    // second one, as the first and third are closed without a call with cargo.
    QCOMPARE(QApplication::focusWidget()->objectName(), wprowadza2);
    // The departure's option captions, also as a screen reader names the buttons.
    for (const auto &[name, caption] :
         {std::pair{wprowadza1, QStringLiteral("Pasażerów rozpoczynających podróż w porcie meldunkowym")},
          {wprowadza2, QStringLiteral("Wyjścia statku pod balastem")},
          {wprowadza3, QStringLiteral("Załadunku ładunków - rejestracja na następnej stronie")}}) {
        const auto *option = m_window->findChild<QAbstractButton *>(name);
        // The visible text may have spaces around it, so it is trimmed. The accessible name is
        // compared as it is and must have none.
        QCOMPARE(option->text().trimmed(), caption);
        QCOMPARE(option->accessibleName(), caption);
    }
    // Moving the focus onto the button did not have to choose it; Space does.
    key(Qt::Key_Space);
    QCOMPARE(model().form().value(wprowadza).toInt(), 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void tst_nowy_forma::secondCallAfterTheDayIsDatedTheFirst()
{
    test::ScriptedPrompter &prompter = m_s->prompter;
    expectFocus(Nr_kodowy);
    type(QStringLiteral("9074729"));
    tabTo(kier);
    key(Qt::Key_Space); // "wejście"
    tabTo(ruch3);
    key(Qt::Key_Space); // "ładunek / ładunek"
    tabTo(l_lad);
    type(QStringLiteral("1"));
    tab();
    expectFocus(dzien);
    search(QStringLiteral("24"));
    QCOMPARE(model().form().text(dzien), QStringLiteral("24"));
    tab();
    expectFocus(mc);
    // Back into the count with cargo, two calls typed, and saved from there by a click.
    key(Qt::Key_Backtab);
    expectFocus(dzien);
    key(Qt::Key_Backtab);
    expectFocus(l_lad);
    // The field was entered by Shift+Tab, which selects its text, so the 2 replaces the 1. The day
    // is cleared as soon as the digit is typed, before the field is left.
    type(QStringLiteral("2"));
    QCOMPARE(model().form().text(dzien), QString());
    store::Record cargo = model().state().pom_przewozy.blank();
    cargo.set(u"port_id", QStringLiteral("DEHAM0001"))
        .set(u"kod_portu", QStringLiteral("DEHAM"))
        .set(u"kod_tow", QStringLiteral("111"))
        .set(u"waga_tow", 500)
        .set(u"kod_lad", QStringLiteral("11"));
    model().state().pom_przewozy.append(cargo);
    // Three prompts in this order: the notice, the question about the departure and, since that is
    // answered No, the one about the next form.
    prompter.expect(plain(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r0000126")));
    prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?")),
                    Answer::No);
    prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić następny formularz ?")), Answer::No);
    // The click comes while the focus is still in the count, so saving must take in the number
    // just typed there.
    QTest::mouseClick(m_window->findChild<QWidget *>(Zapisz), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
    const std::optional<store::Report> saved
        = store::ReportRepository(m_s->db()).find(QStringLiteral("PLGDY"), QStringLiteral("0000126"));
    QVERIFY(saved);
    QCOMPARE(saved->statki.integer(u"liczba_lad"), 2);
    // With two calls the report stands for the month, so the chosen day 24 gives way to the 1st.
    QCOMPARE(saved->statki.date(u"data_r"), QDate(2026, 12, 1));
}

void tst_nowy_forma::storedReportOpensInItsMode()
{
    // The window of init() is closed first, as this test opens its own on the same session.
    m_window.reset();
    Context &c = m_s->context;
    // "P" opens a stored report for looking only, as the title below shows; the last test opens
    // one for an edit with "E".
    c.pelwyb = QStringLiteral("P");
    // No report of PLGDY has been stored here, so this number cannot be found.
    c.pel_nrform = QStringLiteral("0000926");
    m_s->prompter.expectNotice(QStringLiteral("BŁĄD KRYTYCZNY - gdzie jest formularz? PLGDY 0000926"), 0);
    {
        ui::form_aktu missing(m_s->session);
        QVERIFY(!missing.isOpen());
        // exec() on a window that did not open returns at once; an event loop here would leave the
        // test hanging.
        QCOMPARE(missing.exec(), int(QDialog::Rejected));
    }
    QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));

    // The earlier report of PLGDN, looked at as its port's agent would.
    c.pelport = QStringLiteral("PLGDN");
    c.pelport_naz = QStringLiteral("Gdańsk");
    // The report that init() stored for PLGDN, the first of that port in 2026.
    c.pel_nrform = QStringLiteral("0000126");
    ui::form_aktu window(m_s->session);
    QVERIFY(window.isOpen());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(),
             QStringLiteral("Veldoran: Formularz - nr 0000126   - przeglądanie       PORT - Gdańsk"));
    QCOMPARE(window.findChild<QLineEdit *>(Nazwa_statku)->text(), QStringLiteral("NORD ŻURAW"));
    QCOMPARE(window.findChild<QLabel *>(lbl_naglowek)->text(), QStringLiteral("Numer formularza"));
    QVERIFY(!window.findChild<QWidget *>(Zapisz)->isEnabled());
    // Looking only: Esc closes at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void tst_nowy_forma::departureWithPassengersBallastAndCargo()
{
    test::ScriptedPrompter &prompter = m_s->prompter;
    // The ship came in this month twice: its two departures balance them.
    storeArrival(QStringLiteral("PLGDY"), QDate(2026, 12, 1), 2);

    // Page 1: a departure "balast / ładunek" and "ładunek / balast", one call each way.
    expectFocus(Nr_kodowy);
    type(QStringLiteral("9074729"));
    tabTo(kier);
    key(Qt::Key_Right);
    // The arrow key may move only the focus or choose the option too. Space is pressed only where
    // it is not chosen yet, and the comparison after it holds in both cases.
    if (model().form().value(kier).toInt() != 2)
        key(Qt::Key_Space);
    QCOMPARE(model().form().value(kier).toInt(), 2);
    // The two options are chosen together: the first gives the one call with cargo, the second the
    // one in ballast.
    tabTo(ruch1);
    key(Qt::Key_Space);
    tab();
    expectFocus(ruch2);
    key(Qt::Key_Space);
    tabTo(l_lad);
    type(QStringLiteral("1"));
    tab();
    expectFocus(l_bal);
    type(QStringLiteral("1"));
    tab();
    // Two calls: no day, the 1st of the month.
    expectFocus(mc);
    tabTo(dalej);
    key(Qt::Key_Space);
    QCOMPARE(model().form().currentPage(), Strona2);
    QCOMPARE(model().form().caption(Strona2), QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE"));

    // Page 2: passengers starting their journey at two ports, one call in ballast to a third.
    const auto passengers = [&](const QString &country, const QString &count) {
        tabTo(kraj);
        search(country);
        tab(); // the country's one port is chosen, on to the count
        expectFocus(ilosc);
        type(count);
        tabTo(Dopisz);
        key(Qt::Key_Space);
    };
    expectFocus(wprowadza);
    key(Qt::Key_Space);
    QCOMPARE(model().form().value(wprowadza).toInt(), 1);
    passengers(QStringLiteral("Ni"), QStringLiteral("30"));
    passengers(QStringLiteral("Sz"), QStringLiteral("20"));
    tabTo(wprowadza);
    key(Qt::Key_Down);
    if (model().form().value(wprowadza).toInt() != 2)
        key(Qt::Key_Space);
    QCOMPARE(model().form().value(wprowadza).toInt(), 2);
    // The same steps under option 2: the row now means one call in ballast to Oslo, not one
    // passenger.
    passengers(QStringLiteral("No"), QStringLiteral("1"));
    // 30 and 20 passengers make 50; the ballast call is summed apart from them.
    QCOMPARE(model().state().sums.sumapas, 50);
    QCOMPARE(model().state().sums.sumabal, 1);

    // Option 3 hands over to page 3: a weight-only group, containers with empty units, cars.
    tabTo(wprowadza);
    key(Qt::Key_Down);
    if (model().form().value(wprowadza).toInt() != 3)
        key(Qt::Key_Space);
    // Choosing the third option turns the page by itself, without a press of the button for the
    // next page.
    QCOMPARE(model().form().currentPage(), Strona3);
    tabTo(kraj3);
    search(QStringLiteral("Ni"));
    tab();
    expectFocus(Towar);
    // Enters one cargo row on page 3. The amounts are typed in Tab order, which passes over the
    // fields that the group does not use, so the length of the list has to fit the group: one
    // weight for 11, then weight, units and empty units for 32, and a number only for 52.
    const auto cargo = [&](const QString &goods, const QString &group, const QStringList &amounts) {
        tabTo(Towar);
        search(goods);
        tabTo(kod_lad);
        search(group);
        tab();
        for (const QString &amount : amounts) {
            type(amount);
            tab();
        }
        tabTo(Dopisz3);
        key(Qt::Key_Space);
    };
    cargo(QStringLiteral("Z"), QStringLiteral("1"), {QStringLiteral("500")});
    cargo(QStringLiteral("M"), QStringLiteral("3"), {QStringLiteral("150"), QStringLiteral("10"), QStringLiteral("3")});
    cargo(QStringLiteral("M"), QStringLiteral("5"), {QStringLiteral("4")});
    // 50 passengers and 1 call in ballast, weight 500 + 150 = 650, units 10 + 4 = 14, of them 3
    // empty, and 10 - 3 = 7 full containers. The cars add to the units but not to the full ones.
    QCOMPARE(model().state().sums, (Sums{50, 1, 650, 14, 3, 7}));
    QCOMPARE(model().form().caption(lbl_razem), QStringLiteral("Razem -     650      14     3     7"));

    tabTo(Zapisz);
    prompter.expect(plain(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r0000226")));
    // After a departure there is no question about a departure, only the one about the next form.
    prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić następny formularz ?")), Answer::No);
    key(Qt::Key_Space);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
    QVERIFY(!m_window->isVisible());

    // Opened again for an edit: the same rows and totals.
    m_window.reset();
    // Set before form_aktu is built, which finds the report by this mode, the number and the port
    // still in the context.
    m_s->context.pelwyb = QStringLiteral("E");
    m_s->context.pel_nrform = QStringLiteral("0000226");
    ui::form_aktu edit(m_s->session);
    QVERIFY(edit.isOpen());
    const EditorState &state = edit.model().state();
    QCOMPARE(state.sums, (Sums{50, 1, 650, 14, 3, 7}));
    QCOMPARE(edit.model().form().caption(lbl_razem), QStringLiteral("Razem -     650      14     3     7"));
    QStringList people;
    for (const store::Record &row : state.pom_pasazer.live())
        people << QStringLiteral("%1 %2 %3")
                      .arg(row.text(u"nazwa_port"))
                      .arg(row.integer(u"liczba"))
                      .arg(row.flag(u"bal") ? QStringLiteral("balast") : QStringLiteral("pasażerowie"));
    // The rows come back in the order they were entered, and the ballast call is told from the
    // passengers by its flag alone.
    QCOMPARE(people,
             (QStringList{QStringLiteral("Hamburg 30 pasażerowie"), QStringLiteral("Sztokholm 20 pasażerowie"),
                          QStringLiteral("Oslo 1 balast")}));
    QStringList goods;
    for (const store::Record &row : state.pom_przewozy.live())
        goods << QStringLiteral("%1 %2 %3 %4/%5/%6")
                     .arg(row.text(u"kod_tow"), row.text(u"kod_lad"))
                     .arg(row.integer(u"waga_tow"))
                     .arg(row.integer(u"licz_o"))
                     .arg(row.integer(u"licz_p"))
                     .arg(row.integer(u"licz_w"));
    // The last three numbers are licz_o, licz_p and licz_w. For the containers 10 and 3 were typed
    // and the 7 was worked out; the cars have a number but no weight.
    QCOMPARE(goods,
             (QStringList{QStringLiteral("011 11 500 0/0/0"), QStringLiteral("111 32 150 10/3/7"),
                          QStringLiteral("111 52 0 4/0/0")}));
}

// A window smaller than page 1 scrolls the page, never its buttons: each field the keyboard
// moves to comes into view, and "Zakończ" and "Zapisz formularz" stay whole below the page.
void tst_nowy_forma::aSmallWindowKeepsTheKeyboardInView()
{
    m_window->resize(520, 300);
    auto *page = m_window->findChild<QScrollArea *>(Strona1);
    QVERIFY(page);
    // The layout takes up the new size only after some events, so the test waits until the page is
    // taller than its view. Without a scroll range the checks below would prove nothing.
    QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
    // The field's place is taken relative to the viewport and so changes with the scrolling. It
    // must be inside whole, not just touch the edge.
    const auto inView = [&] {
        const QWidget *field = QApplication::focusWidget();
        const QRect shown(field->mapTo(page->viewport(), QPoint(0, 0)), field->size());
        return page->viewport()->rect().contains(shown);
    };
    // Measured against the window and not the page, because the buttons must stay put while the
    // page scrolls.
    const auto buttonsWhole = [&] {
        for (const QString &name : {Zakoncz, Zapisz}) {
            const auto *button = m_window->findChild<QPushButton *>(name);
            if (!m_window->rect().contains(QRect(button->mapTo(m_window.get(), QPoint(0, 0)), button->size())))
                return false;
        }
        return true;
    };

    expectFocus(Nr_kodowy);
    QVERIFY(inView());
    type(QStringLiteral("9074729"));
    tabTo(kier);
    QVERIFY(inView());
    key(Qt::Key_Space); // "wejście"
    tabTo(ruch3);
    key(Qt::Key_Space); // "ładunek / ładunek"
    tabTo(l_lad);
    QVERIFY(inView());
    type(QStringLiteral("1"));
    tab();
    expectFocus(dzien);
    QVERIFY(inView());
    // The page has really moved: the day was brought into view by scrolling.
    QVERIFY(page->verticalScrollBar()->value() > 0);
    QVERIFY(buttonsWhole());
    // Back to the top of the page by the keyboard: the page follows.
    for (int i = 0; i < 30 && focused() != Nr_kodowy; ++i)
        key(Qt::Key_Backtab);
    // Also catches the case where the 30 steps back were not enough to reach the top.
    expectFocus(Nr_kodowy);
    QVERIFY(inView());
    QVERIFY(buttonsWhole());
}

// Real widgets need a full QApplication, unlike the mailer's tests.
QTEST_MAIN(tst_nowy_forma)
#include "tst_nowy_forma.moc"
