/*
 * Drives the register model through its form as a user does: choose a command, select a row, click
 * wykonaj, then check the prompts, the context and the stored rows. init gives each test a fresh
 * session; the test adds its reports first and then calls open, which reads the list. The editor
 * and the printing are reached through two hooks that record their calls in m_opened and
 * m_printed, except in one test whose hook opens the real editor model. Expected prompts are
 * queued before the click that raises them, and cleanup checks that the script was played out.
 */
#include "editorsession.h"
#include "store/reportrepository.h"
#include "store/table.h"
#include "ui/dane_sszua/dane_sszuamodel.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::dane_sszuaModel;

namespace {

// Reports with another value in nip_a stay out of the list, so addReport uses this one unless a
// test overrides it.
const QString Agent = QStringLiteral("123-456-78-90");

// The form of the refusals to edit, correct or print; those to delete use plain.
Message info(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Information);
}

Message plain(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::None);
}

// Offers OK and Cancel, so a script answers it with Answer::Ok or Answer::Cancel.
Message question(const QString &text)
{
    return dorventa(text, Buttons::OkCancel, Icon::Exclamation);
}

} // namespace

// The register: the list of the agent's reports, the search, the commands and their refusals.
class TstDaneSszuaModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnTheAgentsReportsWithNothingSelected();
    void commandOptionChangesOnlyTheCaption();
    void searchBySentArrivals();
    void searchFindingNothingAsksForANumber();
    void monthWithoutDayOrYear();
    void edit_data();
    void edit();
    void correct_data();
    void correct();
    void viewLeavesTheVerdict();
    void deletedReportIsListedForViewing();
    void deletedReportTakesOnlyTheView_data();
    void deletedReportTakesOnlyTheView();
    void deleteOfAPlainReport_data();
    void deleteOfAPlainReport();
    void deleteOfAReportChangedElsewhere_data();
    void deleteOfAReportChangedElsewhere();
    void deleteOfACorrection_data();
    void deleteOfACorrection();
    void printHandsBothFormsToTheOutput();
    void actionWithoutSelectionDoesNothing();

private:
    // A report of the port (Gdynia unless told), the agent's unless told.
    void addReport(const QString &number, const QList<std::pair<QString, QVariant>> &fields = {});
    // Finds the report even after its deletion, which only marks the row. The result is
    // dereferenced unchecked, so the number has to exist in PLGDY.
    Record stored(const QString &number) const;
    // Replaces m_model with a new one and reads the list, so reports meant to be in it have to be
    // added before.
    void open();
    // Selects the list's row of the report.
    void choose(const QString &number);
    // Picks the option as the user would; the enumerator's value is the option's number on the
    // form.
    void command(dane_sszuaModel::Command command);

    // The model works on this session and must be destroyed before it. Declaring it second ensures
    // that, and cleanup resets the two in the same order.
    std::unique_ptr<EditorSession> m_s;
    std::unique_ptr<dane_sszuaModel> m_model;
    QStringList m_opened; // pelwyb + pel_nrform of each opening of the editor
    QList<ui::ReportJob> m_printed;
};

void TstDaneSszuaModel::initTestCase()
{
    if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void TstDaneSszuaModel::init()
{
    // Qt Test runs init before every data row as well, so no row sees what another stored. The
    // test object itself lives on throughout, which is why the two recording lists have to be
    // emptied by hand.
    m_s = std::make_unique<EditorSession>();
    m_opened.clear();
    m_printed.clear();
    // The flag that addReport gives its reports. The list shows the country's name, which it can
    // only get from this dictionary.
    Table flags(m_s->session.db(), u"bandery");
    Record pl(flags.def());
    pl.set(u"kod_ban4", QStringLiteral("PL")).set(u"kraj", QStringLiteral("POLSKA"));
    flags.insert(pl);
}

void TstDaneSszuaModel::cleanup()
{
    m_model.reset();
    // Checked for every test here, so a test body need not ask whether its expected prompts came.
    QVERIFY2(m_s->session.prompter.done(), qPrintable(m_s->session.prompter.problems()));
    m_s.reset();
}

// Writes straight to the tables, past the editor's checks, and so can set up states such as a
// report that carries the deletion mark in usuniety while its row is live.
void TstDaneSszuaModel::addReport(const QString &number, const QList<std::pair<QString, QVariant>> &fields)
{
    Table statki(m_s->session.db(), u"statki");
    Record r(statki.def());
    r.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", number)
        .set(u"rok", QStringLiteral("2026"))
        .set(u"mc", QStringLiteral("12"))
        .set(u"nip_a", Agent)
        .set(u"nr_statku", QStringLiteral("1234567"))
        .set(u"nr_wywolaw", QStringLiteral("SPAB"))
        .set(u"nazwa_stat", QStringLiteral("NORD"))
        .set(u"kod_ban4", QStringLiteral("PL"))
        .set(u"typ_statku", QStringLiteral("10"))
        .set(u"kierunek", QStringLiteral("1"))
        .set(u"data_r", QDate(2026, 12, 3));
    // Applied after the defaults, so a field named by the test replaces the default value.
    for (const auto &[field, value] : fields)
        r.set(field, value);
    statki.insert(r);
    Table pasazero(m_s->session.db(), u"pasazero");
    Record p(pasazero.def());
    // The port is taken from the finished record, so an overridden kod_portu still ties the
    // passenger row to its report. The deletion tests count this row.
    p.set(u"kod_portu", r.text(u"kod_portu")).set(u"nr_form", number).set(u"liczba_pas", 3);
    pasazero.insert(p);
}

Record TstDaneSszuaModel::stored(const QString &number) const
{
    return *Table(m_s->session.db(), u"statki")
                .first(Query()
                           .eq(QStringLiteral("kod_portu"), QStringLiteral("PLGDY"))
                           .eq(QStringLiteral("nr_form"), number)
                           .withDeleted());
}

void TstDaneSszuaModel::open()
{
    m_model = std::make_unique<dane_sszuaModel>(
        m_s->session.session,
        dane_sszuaModel::Hooks{.openEditor =
                                   [this] {
                                       // Read at the moment of the call, when the model must
                                       // already have filled the context: editing 0000126 records
                                       // E0000126.
                                       const Context &c = m_s->session.context;
                                       m_opened << c.pelwyb + c.pel_nrform;
                                   },
                               .print = [this](ui::ReportJob job) { m_printed << job; }});
    m_model->open();
}

void TstDaneSszuaModel::choose(const QString &number)
{
    // Entering the list selects the row under its cursor; setCurrent then moves the selection to
    // the wanted report.
    m_model->form().enter(QStringLiteral("lista"));
    for (int row = 0; row < m_model->list().rowCount(); ++row) {
        if (m_model->list().report(row)->nr_form == number) {
            m_model->list().setCurrent(row);
            // The macros return from this helper only. After a failure here the calling test still
            // runs on, though it is already recorded as failed.
            QCOMPARE(m_model->wybreg(), number);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("report %1 not listed").arg(number)));
}

void TstDaneSszuaModel::command(dane_sszuaModel::Command command)
{
    m_model->form().input(QStringLiteral("polecenie"), int(command));
}

void TstDaneSszuaModel::opensOnTheAgentsReportsWithNothingSelected()
{
    // Five reports go in, out of order, and two are to be listed. 0000226 is marked deleted,
    // 0000326 belongs to another agent and 0000426 to another port, which leaves 0000126 before
    // 0000526.
    addReport(QStringLiteral("0000226"));
    addReport(QStringLiteral("0000126"));
    addReport(QStringLiteral("0000326"), {{QStringLiteral("nip_a"), QStringLiteral("999-999-99-99")}});
    addReport(QStringLiteral("0000426"), {{QStringLiteral("kod_portu"), QStringLiteral("PLSZZ")}});
    ReportRepository(m_s->session.db()).markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000226"));
    addReport(QStringLiteral("0000526"));
    // A command left over from earlier work; opening the register has to put it back to E.
    m_s->session.context.pelwyb = QStringLiteral("P");
    open();

    QCOMPARE(m_s->session.context.pelwyb, QStringLiteral("E"));
    // The text itself starts with a blank, which is what separates it from "Edytuj:" in the
    // caption.
    QCOMPARE(m_model->wybreg(), QStringLiteral(" wybierz nr"));
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Edytuj: wybierz nr"));
    QCOMPARE(m_model->form().current(), QStringLiteral("nr_form"));
    QCOMPARE(m_model->list().rowCount(), 2);
    QCOMPARE(m_model->list().cell(0, 2).toString(), QStringLiteral("0000126"));
    QCOMPARE(m_model->list().cell(1, 2).toString(), QStringLiteral("0000526"));
    // The report stores only the code PL; POLSKA is the kraj of the row that init put into
    // bandery.
    QCOMPARE(m_model->list().cell(0, 5).toString(), QStringLiteral("POLSKA"));
    QCOMPARE(m_model->list().cell(0, 9).toString(), QStringLiteral("NIE"));
    QCOMPARE(m_model->list().cell(0, 13).toString(), QStringLiteral("03.12.2026"));
    // Entering the list selects the report under its cursor.
    m_model->form().enter(QStringLiteral("lista"));
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Edytuj:0000126"));
}

void TstDaneSszuaModel::commandOptionChangesOnlyTheCaption()
{
    addReport(QStringLiteral("0000126"));
    open();
    const QStringList captions{QStringLiteral("Edytuj:"), QStringLiteral("Usuń:"), QStringLiteral("Koryguj:"),
                               QStringLiteral("Przeglądaj:"), QStringLiteral("Drukuj:")};
    // Options count from 1 and the captions from 0, hence option - 1 below.
    for (int option = 1; option <= 5; ++option) {
        m_model->form().input(QStringLiteral("polecenie"), option);
        QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")),
                 captions[option - 1] + QStringLiteral(" wybierz nr"));
    }
    // The loop left option 5 chosen, so selecting a row adds its number to "Drukuj:". Changing the
    // command afterwards keeps the selection.
    choose(QStringLiteral("0000126"));
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Drukuj:0000126"));
    command(dane_sszuaModel::Korekta);
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Koryguj:0000126"));
    // Neither hook may run until wykonaj is clicked.
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_printed.isEmpty());
}

void TstDaneSszuaModel::searchBySentArrivals()
{
    // Only 0000126 meets all three conditions. Each of the others fails exactly one: 0000226 the
    // direction, 0000326 the sending, 0000426 the call sign.
    addReport(QStringLiteral("0000126"), {{QStringLiteral("wyslany"), QStringLiteral("X")}});
    addReport(QStringLiteral("0000226"),
              {{QStringLiteral("wyslany"), QStringLiteral("X")}, {QStringLiteral("kierunek"), QStringLiteral("2")}});
    addReport(QStringLiteral("0000326"));
    addReport(
        QStringLiteral("0000426"),
        {{QStringLiteral("wyslany"), QStringLiteral("X")}, {QStringLiteral("nr_wywolaw"), QStringLiteral("SPXY")}});
    open();
    // Typed in lower case on purpose: it has to find the stored SPAB.
    m_model->form().input(QStringLiteral("nr_wywolaw"), QStringLiteral("spab"));
    // The option's number is not the stored code: option 2 finds the report whose kierunek is 1
    // and leaves out the one with 2.
    m_model->form().input(QStringLiteral("kierunek"), 2); // "wejście"
    m_model->form().input(QStringLiteral("status"), 3); // "wysłany"
    m_model->form().click(QStringLiteral("Szukaj"));

    QCOMPARE(m_model->list().rowCount(), 1);
    QCOMPARE(m_model->list().report(0)->nr_form, QStringLiteral("0000126"));
    // A search with results moves to the list and selects its first row, so the command can be
    // carried out at once.
    QCOMPARE(m_model->form().current(), QStringLiteral("lista"));
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Edytuj:0000126"));
}

void TstDaneSszuaModel::searchFindingNothingAsksForANumber()
{
    addReport(QStringLiteral("0000126"));
    open();
    command(dane_sszuaModel::Usuwanie);
    m_model->form().enter(QStringLiteral("lista"));
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Usuń:0000126"));
    // No report bears this name. The selection made above has to go with the emptied list, or the
    // click below would still act on 0000126.
    m_model->form().input(QStringLiteral("nazwa_stat"), QStringLiteral("INNY"));
    m_model->form().click(QStringLiteral("Szukaj"));
    QCOMPARE(m_model->list().rowCount(), 0);
    QCOMPARE(m_model->wybreg(), QStringLiteral(" wybierz nr"));
    // Two blanks after the colon here, against one when the register has just been opened; the
    // comparison is exact.
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Usuń:  wybierz nr"));
    m_model->form().click(QStringLiteral("wykonaj")); // nothing selected: nothing happens
    QCOMPARE(stored(QStringLiteral("0000126")).text(u"usuniety"), QString());

    // The typed name matches the stored one whatever blanks follow it.
    m_model->form().input(QStringLiteral("nazwa_stat"), QStringLiteral("NORD  "));
    m_model->form().click(QStringLiteral("Szukaj"));
    QCOMPARE(m_model->list().rowCount(), 1);
}

void TstDaneSszuaModel::monthWithoutDayOrYear()
{
    // December 2026, November 2026 and December 2025. Each search below has to find exactly one of
    // them, so a condition that was ignored would show as a second row.
    addReport(QStringLiteral("0000126"));
    addReport(QStringLiteral("0000226"), {{QStringLiteral("data_r"), QDate(2026, 11, 30)}});
    addReport(QStringLiteral("0000125"),
              {{QStringLiteral("data_r"), QDate(2025, 12, 3)}, {QStringLiteral("rok"), QStringLiteral("2025")}});
    open();
    m_model->form().input(QStringLiteral("mc"), QStringLiteral("12"));
    m_model->form().click(QStringLiteral("Szukaj"));
    // No year typed: the processed year's December.
    QCOMPARE(m_model->list().rowCount(), 1);
    QCOMPARE(m_model->list().report(0)->nr_form, QStringLiteral("0000126"));

    // The month typed before is still in the form, so this asks for December 2025.
    m_model->form().input(QStringLiteral("rok"), QStringLiteral("2025"));
    m_model->form().click(QStringLiteral("Szukaj"));
    QCOMPARE(m_model->list().rowCount(), 1);
    QCOMPARE(m_model->list().report(0)->nr_form, QStringLiteral("0000125"));

    // Emptying the year brings back the processed one, and the search becomes 30 November 2026.
    m_model->form().input(QStringLiteral("rok"), QString());
    m_model->form().input(QStringLiteral("mc"), QStringLiteral("11"));
    m_model->form().input(QStringLiteral("dz"), QStringLiteral("30"));
    m_model->form().click(QStringLiteral("Szukaj"));
    QCOMPARE(m_model->list().rowCount(), 1);
    QCOMPARE(m_model->list().report(0)->nr_form, QStringLiteral("0000226"));
}

void TstDaneSszuaModel::edit_data()
{
    QTest::addColumn<QString>("wyslany");
    QTest::addColumn<QString>("usuniety");
    QTest::addColumn<QString>("refusal"); // empty: the editor opens
    QTest::newRow("live, not sent") << QString() << QString() << QString();
    QTest::newRow("sent") << "X" << QString()
                          << "Formularz został już wysłany.\rW celu wprowadzenia zmian należy wybrać opcję KOREKTA !!!";
    // The mark stands in the field while the row itself is not deleted, so the report is still in
    // the opening list and can be chosen.
    QTest::newRow("deleted by an older program") << QString() << "*"
                                                 << "Formularz został usunięty !!! Nie podlega edycji";
}

void TstDaneSszuaModel::edit()
{
    QFETCH(QString, wyslany);
    QFETCH(QString, usuniety);
    QFETCH(QString, refusal);
    addReport(QStringLiteral("0000126"),
              {{QStringLiteral("wyslany"), wyslany}, {QStringLiteral("usuniety"), usuniety}});
    open();
    choose(QStringLiteral("0000126"));
    if (!refusal.isEmpty())
        m_s->session.prompter.expect(info(refusal));
    m_model->form().click(QStringLiteral("wykonaj"));
    if (refusal.isEmpty()) {
        // The single entry shows that the editor opened once, with the command E and the chosen
        // number.
        QCOMPARE(m_opened, QStringList{QStringLiteral("E0000126")});
        // Opening a report for changes voids the verdict of the last control; the refused cases
        // below keep it.
        QCOMPARE(m_s->session.context.pel_kontr, ControlVerdict::NotValid);
        // Back from the editor: the list read again and in use.
        QCOMPARE(m_model->form().current(), QStringLiteral("lista"));
    } else {
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_s->session.context.pel_kontr, ControlVerdict::Clean);
    }
}

void TstDaneSszuaModel::correct_data()
{
    QTest::addColumn<QString>("wyslany");
    QTest::addColumn<QString>("usuniety");
    QTest::addColumn<int>("il_kor");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("sent, not corrected") << "X" << QString() << 0 << QString();
    QTest::newRow("not sent") << QString() << QString() << 0
                              << "Formularz nie został jeszcze wysłany.\rW celu wprowadzenia zmian wystarczy wybrać "
                                 "opcję EDYCJA !!!";
    // Sent and deleted at once: the refusal has to name the deletion, so that check comes before
    // the one for being sent.
    QTest::newRow("deleted") << "X"
                             << "*" << 0 << "Formularz został usunięty !!! Nie można go korygować";
    // The correcting report's number is not stored in 0000126. It has to be found through the
    // report whose nr_forkor points back to it.
    QTest::newRow("corrected") << "X" << QString() << 1
                               << "Formularz posiada już korektę.\rNumer formularza korygującego - 0000426 !!!";
}

void TstDaneSszuaModel::correct()
{
    QFETCH(QString, wyslany);
    QFETCH(QString, usuniety);
    QFETCH(int, il_kor);
    QFETCH(QString, refusal);
    addReport(QStringLiteral("0000126"),
              {{QStringLiteral("wyslany"), wyslany},
               {QStringLiteral("usuniety"), usuniety},
               {QStringLiteral("il_kor"), il_kor}});
    // The report that the refusal quotes; without it there would be no number to show.
    if (il_kor > 0)
        addReport(QStringLiteral("0000426"), {{QStringLiteral("nr_forkor"), QStringLiteral("0000126")}});
    open();
    command(dane_sszuaModel::Korekta);
    choose(QStringLiteral("0000126"));
    if (!refusal.isEmpty())
        m_s->session.prompter.expect(info(refusal));
    m_model->form().click(QStringLiteral("wykonaj"));
    // The editor is handed the number of the report being corrected, not one for the correction to
    // come.
    QCOMPARE(m_opened, refusal.isEmpty() ? QStringList{QStringLiteral("K0000126")} : QStringList());
    QCOMPARE(m_s->session.context.pel_kontr, refusal.isEmpty() ? ControlVerdict::NotValid : ControlVerdict::Clean);
}

void TstDaneSszuaModel::viewLeavesTheVerdict()
{
    // The mark that bars editing and correcting must not bar viewing.
    addReport(QStringLiteral("0000126"), {{QStringLiteral("usuniety"), QStringLiteral("*")}});
    open();
    command(dane_sszuaModel::Przegladanie);
    choose(QStringLiteral("0000126"));
    m_model->form().click(QStringLiteral("wykonaj"));
    QCOMPARE(m_opened, QStringList{QStringLiteral("P0000126")});
    QCOMPARE(m_s->session.context.pel_kontr, ControlVerdict::Clean);
}

void TstDaneSszuaModel::deletedReportIsListedForViewing()
{
    addReport(QStringLiteral("0000126"));
    addReport(QStringLiteral("0000226"));
    // Marks the row itself, unlike a bare "*" in usuniety, and so takes the report out of the
    // opening list.
    ReportRepository(m_s->session.db()).markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000226"));
    open();
    QCOMPARE(m_model->list().rowCount(), 1);
    m_model->form().input(QStringLiteral("status"), 4); // "usunięte"
    m_model->form().click(QStringLiteral("Szukaj"));
    // The status shows the deleted reports alone: the live 0000126 is not among them.
    QCOMPARE(m_model->list().rowCount(), 1);
    QCOMPARE(m_model->list().cell(0, 0).toString(), QStringLiteral("*"));
    QCOMPARE(m_model->list().cell(0, 2).toString(), QStringLiteral("0000226"));

    // The editor the register opens shows the report deleted, for viewing only.
    QString caption;
    // This hook refers to the local caption, so it may run only while the test does. cleanup
    // destroys the model right afterwards.
    m_model = std::make_unique<dane_sszuaModel>(
        m_s->session.session,
        dane_sszuaModel::Hooks{.openEditor =
                                   [this, &caption] {
                                       // The editor gets no number as an argument. It finds the
                                       // report through the session's context, which the register
                                       // has to set before it calls the hook.
                                       ui::nowy_formaModel editor(m_s->session.session, ui::editor::Mode::View,
                                                                  m_s->lookups);
                                       // Returns from the hook only. Should the editor not open,
                                       // caption stays empty and the comparison after the click
                                       // fails.
                                       QVERIFY(editor.open());
                                       caption = editor.caption();
                                   },
                               .print = [](ui::ReportJob) {}});
    m_model->open();
    // A new model starts with the opening list, so the deleted reports have to be searched for
    // again.
    m_model->form().input(QStringLiteral("status"), 4);
    m_model->form().click(QStringLiteral("Szukaj"));
    command(dane_sszuaModel::Przegladanie);
    choose(QStringLiteral("0000226"));
    QCOMPARE(m_model->form().caption(QStringLiteral("wykonaj")), QStringLiteral("Przeglądaj:0000226"));
    m_model->form().click(QStringLiteral("wykonaj"));
    QCOMPARE(caption,
             QStringLiteral("Veldoran: Formularz - nr 0000226   - USUNIĘTY  przeglądanie       PORT - Gdynia"));
    QCOMPARE(m_s->session.context.pelwyb, QStringLiteral("P"));
    QCOMPARE(m_s->session.context.pel_kontr, ControlVerdict::Clean);
    QVERIFY(stored(QStringLiteral("0000226")).isDeleted());
}

void TstDaneSszuaModel::deletedReportTakesOnlyTheView_data()
{
    // One row for every command but Przegladanie, each with its own wording.
    QTest::addColumn<int>("command");
    QTest::addColumn<Message>("refusal");
    QTest::newRow("Edycja") << int(dane_sszuaModel::Edycja)
                            << info(QStringLiteral("Formularz został usunięty !!! Nie podlega edycji"));
    QTest::newRow("Usuwanie") << int(dane_sszuaModel::Usuwanie)
                              << plain(QStringLiteral("Formularz: 0000226 już wcześniej został SKASOWANY"));
    QTest::newRow("Korekta") << int(dane_sszuaModel::Korekta)
                             << info(QStringLiteral("Formularz został usunięty !!! Nie można go korygować"));
    QTest::newRow("Drukowanie") << int(dane_sszuaModel::Drukowanie)
                                << info(QStringLiteral("Formularz został usunięty !!! Można go tylko przeglądać"));
}

void TstDaneSszuaModel::deletedReportTakesOnlyTheView()
{
    QFETCH(int, command);
    QFETCH(Message, refusal);
    // Sent as well, so that Korekta has no other ground for refusing. Edycja and Usuwanie do have
    // one, and must still name the deletion first.
    addReport(QStringLiteral("0000226"), {{QStringLiteral("wyslany"), QStringLiteral("X")}});
    // The field is written while the row is still live, since a query has to ask for deleted rows
    // with withDeleted.
    Table(m_s->session.db(), u"statki")
        .setFields(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000226")),
                   {{QStringLiteral("usuniety"), QStringLiteral("*")}});
    Table(m_s->session.db(), u"statki").markDeleted(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000226")));
    open();
    m_model->form().input(QStringLiteral("status"), 4);
    m_model->form().click(QStringLiteral("Szukaj"));
    // this-> is needed because the fetched int named command hides the method.
    this->command(dane_sszuaModel::Command(command));
    choose(QStringLiteral("0000226"));
    m_s->session.prompter.expect(refusal);
    m_model->form().click(QStringLiteral("wykonaj"));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_printed.isEmpty());
    QCOMPARE(m_s->session.context.pel_kontr, ControlVerdict::Clean);
    QVERIFY(stored(QStringLiteral("0000226")).isDeleted());
}

void TstDaneSszuaModel::deleteOfAPlainReport_data()
{
    QTest::addColumn<QString>("wyslany");
    QTest::addColumn<QString>("usuniety");
    // -1 stands for no question at all. Those rows take the refusal branches below, so the value
    // is never turned into an Answer.
    QTest::addColumn<int>("answer"); // to the question, where it comes
    QTest::addColumn<bool>("deleted");
    QTest::newRow("confirmed") << QString() << QString() << int(Answer::Ok) << true;
    QTest::newRow("cancelled") << QString() << QString() << int(Answer::Cancel) << false;
    QTest::newRow("sent") << "X" << QString() << -1 << false;
    QTest::newRow("deleted before") << QString() << "*" << -1 << false;
}

void TstDaneSszuaModel::deleteOfAPlainReport()
{
    QFETCH(QString, wyslany);
    QFETCH(QString, usuniety);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    addReport(QStringLiteral("0000126"),
              {{QStringLiteral("wyslany"), wyslany}, {QStringLiteral("usuniety"), usuniety}});
    // A second report, so that the list has a row to show once the first is gone.
    addReport(QStringLiteral("0000226"));
    open();
    command(dane_sszuaModel::Usuwanie);
    choose(QStringLiteral("0000126"));
    // The deletion mark is looked at before the sending, the same precedence the register keeps.
    if (usuniety == QLatin1String("*"))
        m_s->session.prompter.expect(plain(QStringLiteral("Formularz: 0000126 już wcześniej został SKASOWANY")));
    else if (wyslany == QLatin1String("X"))
        m_s->session.prompter.expect(plain(QStringLiteral("Nie można usunąć formularza: 0000126 został JUŻ WYSŁANY")));
    else
        m_s->session.prompter.expect(question(QStringLiteral("Czy chcesz usunąć formularz: 0000126")), Answer(answer));
    m_model->form().click(QStringLiteral("wykonaj"));

    const Record row = stored(QStringLiteral("0000126"));
    QCOMPARE(row.isDeleted(), deleted);
    // The passenger row goes with its report: none is counted after a deletion, and the one from
    // addReport after a refusal or a cancel.
    QCOMPARE(
        Table(m_s->session.db(), u"pasazero").count(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000126"))),
        deleted ? 0 : 1);
    // Only a confirmed deletion voids the verdict; the cancelled and the refused cases leave it.
    QCOMPARE(m_s->session.context.pel_kontr,
             answer == int(Answer::Ok) ? ControlVerdict::NotValid : ControlVerdict::Clean);
    if (deleted) {
        // The report is gone from the list; the list is in use again.
        QCOMPARE(m_model->list().rowCount(), 1);
        QCOMPARE(m_model->list().report(0)->nr_form, QStringLiteral("0000226"));
        QCOMPARE(m_model->form().current(), QStringLiteral("lista"));
    }
}

void TstDaneSszuaModel::deleteOfAReportChangedElsewhere_data()
{
    // Holds the name of the field, which also picks the branch taken in the callback below.
    QTest::addColumn<QString>("meanwhile"); // what another workstation did after the list was read
    QTest::addColumn<QString>("refusal");
    QTest::newRow("sent") << "wyslany" << QStringLiteral("Nie można usunąć formularza: 0000126 został JUŻ WYSŁANY");
    QTest::newRow("deleted") << "usuniety" << QStringLiteral("Formularz: 0000126 już wcześniej został SKASOWANY");
}

void TstDaneSszuaModel::deleteOfAReportChangedElsewhere()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, refusal);
    addReport(QStringLiteral("0000126"));
    open();
    command(dane_sszuaModel::Usuwanie);
    choose(QStringLiteral("0000126"));
    // A second connection to the same database plays the other workstation.
    const auto other = m_s->session.database.connect();
    // While the user reads the question, the other workstation sends or deletes the report.
    std::optional<Record> before;
    // Handed over with the question and run during the click, after the register has read the
    // report as live and unsent. before is taken straight after the foreign change, so it holds
    // that change and nothing later.
    const auto elsewhere = [&] {
        if (meanwhile == QLatin1String("wyslany"))
            Table(*other, u"statki")
                .setFields(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000126")),
                           {{QStringLiteral("wyslany"), QStringLiteral("X")}});
        else
            ReportRepository(*other).markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000126"));
        before = stored(QStringLiteral("0000126"));
    };
    m_s->session.prompter.expect(question(QStringLiteral("Czy chcesz usunąć formularz: 0000126")), Answer::Ok,
                                 elsewhere);
    // Despite the OK a refusal follows: the report has to be checked against the database again
    // after the answer, since the state read before the question is out of date.
    m_s->session.prompter.expect(plain(refusal));
    m_model->form().click(QStringLiteral("wykonaj"));

    // Nothing changed here, so the verdict stands; the list shows the report as it is now.
    QVERIFY(before);
    // Equal values and an equal version show that the register wrote nothing to the row after the
    // other workstation did.
    QCOMPARE(stored(QStringLiteral("0000126")).values(), before->values());
    QCOMPARE(stored(QStringLiteral("0000126")).version(), before->version());
    // Sending leaves the passenger row alone, while ReportRepository::markDeleted takes it along
    // with the report, so 1 and 0 are the other workstation's doing.
    QCOMPARE(
        Table(m_s->session.db(), u"pasazero").count(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000126"))),
        meanwhile == QLatin1String("wyslany") ? 1 : 0);
    QCOMPARE(m_s->session.context.pel_kontr, ControlVerdict::Clean);
    QCOMPARE(m_model->form().current(), QStringLiteral("lista"));
}

void TstDaneSszuaModel::deleteOfACorrection_data()
{
    QTest::addColumn<int>("second"); // the answer to "is a correction"
    QTest::newRow("both confirmed") << int(Answer::Ok);
    QTest::newRow("second cancelled") << int(Answer::Cancel);
}

void TstDaneSszuaModel::deleteOfACorrection()
{
    QFETCH(int, second);
    // The original is sent and counts one correction in il_kor; 0000226 is that correction and
    // points back through nr_forkor.
    addReport(QStringLiteral("0000126"),
              {{QStringLiteral("wyslany"), QStringLiteral("X")}, {QStringLiteral("il_kor"), 1}});
    addReport(QStringLiteral("0000226"), {{QStringLiteral("nr_forkor"), QStringLiteral("0000126")}});
    open();
    command(dane_sszuaModel::Usuwanie);
    choose(QStringLiteral("0000226"));
    // No answer is given here, and the default has to be a confirmation, as the second question is
    // only reached after one.
    m_s->session.prompter.expect(question(QStringLiteral("Czy chcesz usunąć formularz: 0000226")));
    m_s->session.prompter.expect(
        question(
            QStringLiteral("Formularz 0000226 jest korektą dla formularza 0000126\rczy chcesz go jednak skasować?")),
        Answer(second));
    m_model->form().click(QStringLiteral("wykonaj"));

    const bool deleted = second == int(Answer::Ok);
    QCOMPARE(stored(QStringLiteral("0000226")).isDeleted(), deleted);
    // Deleting the correction takes the original's count from 1 back to 0. A cancel at the second
    // question must leave both reports untouched, even though the first was confirmed.
    QCOMPARE(stored(QStringLiteral("0000126")).integer(u"il_kor"), deleted ? 0 : 1);

    if (deleted) {
        // Correctable again.
        command(dane_sszuaModel::Korekta);
        choose(QStringLiteral("0000126"));
        // With il_kor still at 1 this click would be refused with the number of the correcting
        // report, and the editor would not open.
        m_model->form().click(QStringLiteral("wykonaj"));
        QCOMPARE(m_opened, QStringList{QStringLiteral("K0000126")});
    }
}

void TstDaneSszuaModel::printHandsBothFormsToTheOutput()
{
    addReport(QStringLiteral("0000126"));
    open();
    command(dane_sszuaModel::Drukowanie);
    choose(QStringLiteral("0000126"));
    // Emptied after the selection, so that finding the number there again proves the print command
    // itself fills it in.
    m_s->session.context.pel_nrform.clear();
    m_model->form().click(QStringLiteral("wykonaj"));
    QCOMPARE(m_printed.size(), 1);
    // Both layouts travel in one job, in the order they are printed, and share its data.
    QCOMPARE(m_printed[0].layouts, (QStringList{QStringLiteral("formularz_s1"), QStringLiteral("formularz_s2_0")}));
    QCOMPARE(m_printed[0].data.value(QStringLiteral("pnr_form"))->toString(), QStringLiteral("0000126"));
    QCOMPARE(m_s->session.context.pel_nrform, QStringLiteral("0000126"));
    QCOMPARE(m_s->session.context.pel_kontr, ControlVerdict::Clean);
}

void TstDaneSszuaModel::actionWithoutSelectionDoesNothing()
{
    addReport(QStringLiteral("0000126"));
    open();
    // Deletion is the command that would do harm here. No prompt is queued, because neither a
    // question nor a refusal is due without a selected report.
    command(dane_sszuaModel::Usuwanie);
    m_model->form().click(QStringLiteral("wykonaj"));
    QVERIFY(!stored(QStringLiteral("0000126")).isDeleted());
    QVERIFY(m_opened.isEmpty());
}

QTEST_GUILESS_MAIN(TstDaneSszuaModel)
#include "tst_dane_sszuamodel.moc"
