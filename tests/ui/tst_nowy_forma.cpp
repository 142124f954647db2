#include "store/installer.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_forma.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::ui::editor;

namespace {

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
    void storedReportOpensInItsMode();

private:
    ui::nowy_formaModel &model() { return m_window->model(); }
    QString focused() const;
    void tab();
    void expectFocus(const QString &field);
    void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    void tabTo(const QString &field);

    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<ui::nowy_forma> m_window;
};

void tst_nowy_forma::initTestCase()
{
    if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void tst_nowy_forma::init()
{
    m_s = std::make_unique<TestSession>(Now);
    store::Database &db = m_s->db();
    {
        store::Transaction t(db);
        store::createAllTables(db);
        using store::loadCsv;
        loadCsv(db, QStringLiteral("bandery"), "kod_ban4,kraj,country\nPL,Polska,Poland\nD,Niemcy,Germany\n");
        loadCsv(db, QStringLiteral("kraje"), "kod_ban2,kraj_pol,kraj_ang\nPL,Polska,Poland\nDE,Niemcy,Germany\n");
        loadCsv(db, QStringLiteral("typystat"), "typ_statku,opis,zakazane,kategoria\n10,Drobnicowiec,,\n");
        loadCsv(db, QStringLiteral("porty"),
                "port,id_kod_por,kod_portu,kraj_pol,kraj_ang\nHamburg,DEHAM0001,DEHAM,Niemcy,Germany\n");
        loadCsv(db, QStringLiteral("pl_porty"),
                "kod_portu,nazwa_port,do_wyboru,dwt_u,dwt_k,gt_u,gt_k\nPLGDY,Gdynia,1,90000,120000,90000,120000\n");
        loadCsv(db, QStringLiteral("agenci"), "id_a,imie_a,nazwisko_a,nip_a\nAG1,JAN,NOWAK,123-456-78-90\n");
        t.commit();
    }
    // The ship's earlier call, reported at another port in November.
    store::Report earlier;
    earlier.statki.set(u"kod_portu", QStringLiteral("PLGDN"))
        .set(u"mc", QStringLiteral("11"))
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
        .set(u"data_r", QDate(2026, 11, 5));
    store::ReportRepository(db).append(earlier, QStringLiteral("2026"));

    Context &c = m_s->context;
    c.pelport = QStringLiteral("PLGDY");
    c.pelport_naz = QStringLiteral("Gdynia");
    c.pelrok = QStringLiteral("2026");
    c.pelmies = QStringLiteral("12");
    c.pel_nipag = QStringLiteral("123-456-78-90");
    m_window = std::make_unique<ui::nowy_forma>(m_s->session);
    QVERIFY(m_window->isOpen());
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_nowy_forma::cleanup()
{
    m_window.reset();
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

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
    }
    return {};
}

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

void tst_nowy_forma::tabTo(const QString &field)
{
    for (int i = 0; i < 30 && focused() != field; ++i)
        tab();
    expectFocus(field);
}

void tst_nowy_forma::everyNameIsBound()
{
    const auto *controller = m_window->findChild<ui::FieldFlowController *>();
    QVERIFY(controller);
    QVERIFY2(controller->unbound().isEmpty(), qPrintable(controller->unbound().join(u' ')));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Veldoran: Formularz - nowy    "));
    const auto *tabs = m_window->findChild<QTabWidget *>();
    QCOMPARE(tabs->tabText(0), QStringLiteral("INFORMACJE WSTĘPNE"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("ŁADUNKI"));
    QVERIFY(!tabs->isTabEnabled(1));
    QVERIFY(!tabs->isTabEnabled(2));
    QCOMPARE(m_window->findChild<QLabel *>(lbl_naglowek)->text(), QStringLiteral("Port:  Gdynia"));
}

void tst_nowy_forma::arrivalThenDepartureByKeyboard()
{
    test::ScriptedPrompter &prompter = m_s->prompter;
    expectFocus(Nr_kodowy);
    type(QStringLiteral("9074729"));
    tab();
    // The particulars come from the ship's earlier report.
    expectFocus(Sygnal);
    QCOMPARE(model().form().text(Nazwa_statku), QStringLiteral("NORD ŻURAW"));
    QCOMPARE(model().form().text(Kod_bandery), QStringLiteral("PL"));
    QCOMPARE(model().form().text(Typ_kod), QStringLiteral("10"));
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
    cargo.set(u"port", QStringLiteral("Hamburg"))
        .set(u"port_id", QStringLiteral("DEHAM0001"))
        .set(u"kod_portu", QStringLiteral("DEHAM"))
        .set(u"kod_tow", QStringLiteral("111"))
        .set(u"waga_tow", 500)
        .set(u"kod_lad", QStringLiteral("11"));
    model().state().pom_przewozy.append(cargo);

    tabTo(Zapisz);
    prompter.expect(plain(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r0000126")));
    prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?")),
                    Answer::Yes);
    key(Qt::Key_Space);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));

    // The departure of the same ship: its particulars stay, "ładunek / balast" now counts in ballast.
    QCOMPARE(model().form().value(kier).toInt(), 2);
    QVERIFY(!model().form().isOptionEnabled(kier, 1));
    QCOMPARE(model().form().caption(lbl_liczba), QStringLiteral("Liczba wyjść ujętych w formularzu"));
    QCOMPARE(model().form().caption(lbl_data), QStringLiteral("Data wyjścia statku"));
    expectFocus(l_bal);
    type(QStringLiteral("1"));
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
    QVERIFY(!m_window->isVisible());

    store::ReportRepository reports(m_s->db());
    const std::optional<store::Report> arrival = reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000126"));
    QVERIFY(arrival);
    QCOMPARE(arrival->statki.text(u"kierunek"), QStringLiteral("1"));
    QCOMPARE(arrival->statki.date(u"data_r"), QDate(2026, 12, 1));
    QCOMPARE(arrival->statki.text(u"nazwa_stat"), QStringLiteral("NORD ŻURAW"));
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
    QCOMPARE(departure->statki.integer(u"liczba_lad"), 0);
    QCOMPARE(departure->przewozy.size(), 0);
    QCOMPARE(departure->pasazero.size(), 1);
    QVERIFY(departure->pasazero.first().flag(u"bal"));
    QCOMPARE(departure->pasazero.first().text(u"id_kod_por"), QStringLiteral("DEHAM0001"));
}

void tst_nowy_forma::storedReportOpensInItsMode()
{
    m_window.reset();
    Context &c = m_s->context;
    c.pelwyb = QStringLiteral("P");
    c.pel_nrform = QStringLiteral("0000926");
    m_s->prompter.expectNotice(QStringLiteral("BŁĄD KRYTYCZNY - gdzie jest formularz? PLGDY 0000926"), 0);
    {
        ui::form_aktu missing(m_s->session);
        QVERIFY(!missing.isOpen());
        QCOMPARE(missing.exec(), int(QDialog::Rejected));
    }
    QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));

    // The earlier report of PLGDN, looked at as its port's agent would.
    c.pelport = QStringLiteral("PLGDN");
    c.pelport_naz = QStringLiteral("Gdańsk");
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

QTEST_MAIN(tst_nowy_forma)
#include "tst_nowy_forma.moc"
