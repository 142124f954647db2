/*
 * Drives the report editor's model through its form, with no window, against a test database and
 * fake look-ups. A test builds its own Fixture, stores a report when the mode needs one, makes an
 * editor in a chosen Mode, opens it and then acts on the form as a user would. Message boxes are
 * scripted: the expected ones are queued on the prompter before the step that raises them, and
 * done() tells afterwards whether they were used up. Results are read from the form, from the
 * editor's state or from the tables. The database starts afresh with each Fixture, so the first
 * report saved is 0000126 and the second 0000226.
 */
#include "arrivalentry.h"
#include "editorsession.h"
#include "fakereportlookups.h"
#include "store/installer.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "testsession.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using kalvestra::ui::nowy_formaModel;

namespace {

// The editor's frame over a database holding one stored report of PLGDY, 0004226, with a
// passenger row, a ballast row of its "balast / balast" twin and a cargo row, and their
// dictionaries in the fake look-ups.
class Fixture : public EditorSession
{
public:
    // The keys equal the ids that storeReport() writes into its rows, so opening a stored report
    // can turn DEHAM0001 into Hamburg and 111 into Zboże. A port carries its country in Polish and
    // in English; the language tests rely on both.
    Fixture()
    {
        // The order is name, port code, Polish country, English country. The work rows show these
        // as nazwa_port, kod_portu and kraj_p, the last one changing with the dictionary language.
        lookups.portsById.insert(
            QStringLiteral("DEHAM0001"),
            {QStringLiteral("Hamburg"), QStringLiteral("DEHAM"), QStringLiteral("Niemcy"), QStringLiteral("Germany")});
        lookups.portsById.insert(QStringLiteral("SESTO0001"),
                                 {QStringLiteral("Sztokholm"), QStringLiteral("SESTO"), QStringLiteral("Szwecja"),
                                  QStringLiteral("Sweden")});
        lookups.goods.insert(QStringLiteral("111"), QStringLiteral("Zboże"));
    }

    // A stored report of the port; `date` its call date, `deleted` as the register deletes.
    QString storeReport(const QDate &date, bool deleted = false, const QString &port = QStringLiteral("PLGDY"))
    {
        // The month is derived from the date and padded to two digits, so 3 February gives "02".
        // The year stays "2026" whatever the date, which matters for the 29 February 2024 case:
        // its 29 days cannot come from rok, only from data_r.
        store::Report report;
        report.statki.set(u"kod_portu", port)
            .set(u"rok", QStringLiteral("2026"))
            .set(u"mc", QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')))
            .set(u"nr_statku", QStringLiteral("1234567"))
            .set(u"nazwa_stat", QStringLiteral("DAR POMORZA"))
            .set(u"kod_ban4", QStringLiteral("PL"))
            .set(u"typ_statku", QStringLiteral("10"))
            .set(u"poj_brutto", 1000)
            .set(u"poj_netto", 800)
            .set(u"nosnosc", 1500)
            .set(u"kod_ban2", QStringLiteral("PL"))
            .set(u"kierunek", QStringLiteral("1"))
            .set(u"lad_bal", true)
            .set(u"liczba_lad", 1)
            .set(u"data_r", date);
        // The 12 passengers reappear as liczba in the first row of pom_pasazer and as the first
        // figure of the sums. A change here must be carried over to
        // storedReportFillsTheWorkRowsAndSums().
        store::Record passengers(store::schema::table(u"pasazero"));
        passengers.set(u"id_kod_por", QStringLiteral("DEHAM0001")).set(u"liczba_pas", 12);
        // Ballast calls are stored in a table of their own, yet the editor shows them in the same
        // work table as passengers, told apart by the bal flag. The port differs from the
        // passenger row's so that a mix-up of the two rows would show.
        store::Record ballast(store::schema::table(u"balasty"));
        ballast.set(u"id_kod_por", QStringLiteral("SESTO0001")).set(u"liczba", 2);
        // The three unit counts 3, 1 and 2 differ from one another, so a swap of columns on the
        // way to the work row or the totals line would be noticed.
        store::Record cargo(store::schema::table(u"przewozy"));
        cargo.set(u"id_kod_por", QStringLiteral("DEHAM0001"))
            .set(u"kod_tow", QStringLiteral("111"))
            .set(u"waga_tow", 900)
            .set(u"kod_lad", QStringLiteral("11"))
            .set(u"l_jed_o", 3)
            .set(u"l_jed_pus", 1)
            .set(u"l_jed_wyp", 2);
        report.pasazero << passengers;
        report.balasty << ballast;
        report.przewozy << cargo;
        // The report must be appended first, because append() yields the number that markDeleted()
        // needs. The port passed on is the one written to kod_portu above, so both calls speak of
        // the same report.
        store::ReportRepository reports(session.db());
        const QString number = reports.append(report, QStringLiteral("2026"));
        if (deleted)
            reports.markDeleted(port, number);
        return number;
    }

    // The number reaches the editor through the session context and not as an argument, so it is
    // set before the model is made. An empty number goes with Mode::New. Tests declare the Fixture
    // before the editor, so the editor is destroyed first, while the session and the look-ups
    // still exist.
    std::unique_ptr<nowy_formaModel> editor(Mode mode, const QString &number = {})
    {
        session.context.pel_nrform = number;
        return std::make_unique<nowy_formaModel>(session.session, mode, lookups);
    }
};

// Builds a yes/no box as the editor is expected to raise it. The texts are written out character
// for character, trailing blanks included, as in the "bez zapisu ?  " of closing().
Message question(const QString &text)
{
    return Message{text, Dorventa, Buttons::YesNo, Icon::Question, 0};
}

// Follows the saving of an arrival in New mode. Yes turns the open editor into the departure of
// the same ship; No leads on to NextQuestion.
const Message DepartureQuestion
    = question(QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?"));
// Comes after a saved departure, or after a No to DepartureQuestion. Yes blanks the editor for
// another report, No closes it as accepted.
const Message NextQuestion = question(QStringLiteral("Czy chcesz wprowadzić następny formularz ?"));

// The number is joined on after a carriage return, so it stands on a line of its own in the box.
// Saving in New mode shows this before any question, hence savedAs() is queued first in the tests.
Message savedAs(const QString &number)
{
    return dorventa(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r") + number);
}

// Counts through live() and casts the result to int, so that QCOMPARE gets the same type on both
// sides when the expected value is a plain literal.
int liveRows(const store::WorkTable &table)
{
    return int(table.live().size());
}

} // namespace

// The editor's frame: opening in its modes, the caption, the work rows of a stored report, the
// dictionary language, closing.
class tst_nowy_formamodel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QSKIP inside initTestCase() makes Qt Test skip the whole class, so a machine without a
    // usable database reports a skip and not a row of failures. An empty reason means the database
    // is there.
    void initTestCase()
    {
        if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void missingReportShowsTheCriticalNotice()
    {
        Fixture f;
        // No report is stored in this Fixture, so the number 0000926 cannot be found. The notice
        // names the port and the number, and it is queued before open() because open() itself
        // raises it and then returns false.
        f.session.prompter.expectNotice(QStringLiteral("BŁĄD KRYTYCZNY - gdzie jest formularz? PLGDY 0000926"), 0);
        auto editor = f.editor(Mode::Edit, QStringLiteral("0000926"));
        QVERIFY(!editor->open());
        QVERIFY(f.session.prompter.done());
        // Nothing changed: the month's control stays valid.
        QCOMPARE(f.session.context.pel_kontr, ControlVerdict::Clean);
    }

    // The expected captions hold the fixed number 0000126, which is right because the test stores
    // exactly one report per row. The mode travels as an int, a type QFETCH handles without
    // registration. An edit, for instance, ends up as start, then "- edycja", then the port part;
    // a new report has neither number nor port.
    void captionsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("caption");
        const QString start = QStringLiteral("Veldoran: Formularz - nr 0000126   ");
        const QString port = QStringLiteral("       PORT - Gdynia");
        QTest::newRow("new") << int(Mode::New) << false << QStringLiteral("Veldoran: Formularz - nowy    ");
        QTest::newRow("edit") << int(Mode::Edit) << false << start + QStringLiteral("- edycja") + port;
        QTest::newRow("correction") << int(Mode::Correction) << false << start + QStringLiteral("- korekta") + port;
        QTest::newRow("view") << int(Mode::View) << false << start + QStringLiteral("- przeglądanie") + port;
        QTest::newRow("view of a deleted report")
            << int(Mode::View) << true << start + QStringLiteral("- USUNIĘTY  przeglądanie") + port;
    }

    void captionsByMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, deleted);
        QFETCH(QString, caption);
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3), deleted);
        // The report is stored for New as well, but its number is withheld, so the caption must
        // come from the mode and not from what the database holds.
        auto editor = f.editor(Mode(mode), Mode(mode) == Mode::New ? QString() : number);
        QVERIFY(editor->open());
        QCOMPARE(editor->caption(), caption);
        // Entering, changing or correcting a report makes the month's control invalid; looking does not.
        QCOMPARE(f.session.context.pel_kontr,
                 Mode(mode) == Mode::View ? ControlVerdict::Clean : ControlVerdict::NotValid);
    }

    // Follows one stored report into the editor: the rows gain names from the look-ups, passengers
    // and ballast are merged into one work table, and the totals and their captions are worked out
    // during open(), with no user action.
    void storedReportFillsTheWorkRowsAndSums()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        const EditorState &state = editor->state();
        // One passenger row and one ballast row give two work rows, passengers first. The indexes
        // 0 and 1 used here and in the language test depend on that order.
        QCOMPARE(state.pom_pasazer.size(), 2);
        const store::Record &passengers = state.pom_pasazer.at(0);
        QCOMPARE(passengers.text(u"nazwa_port"), QStringLiteral("Hamburg"));
        QCOMPARE(passengers.text(u"kraj_p"), QStringLiteral("Niemcy"));
        QCOMPARE(passengers.text(u"kod_portu"), QStringLiteral("DEHAM"));
        QCOMPARE(passengers.integer(u"liczba"), 12);
        QVERIFY(!passengers.flag(u"bal"));
        const store::Record &ballast = state.pom_pasazer.at(1);
        QCOMPARE(ballast.text(u"nazwa_port"), QStringLiteral("Sztokholm"));
        QVERIFY(ballast.flag(u"bal"));
        QVERIFY(ballast.flag(u"balast"));
        QCOMPARE(state.pom_przewozy.size(), 1);
        const store::Record &cargo = state.pom_przewozy.at(0);
        QCOMPARE(cargo.text(u"towar"), QStringLiteral("Zboże"));
        QCOMPARE(cargo.text(u"port"), QStringLiteral("Hamburg"));
        QCOMPARE(cargo.integer(u"licz_w"), 2);
        // The first two figures are the 12 passengers and the 2 calls in ballast; the other four,
        // 900, 3, 1 and 2, come from the single cargo row in the order the totals caption repeats
        // them.
        QCOMPARE(state.sums, (Sums{12, 2, 900, 3, 1, 2}));
        QCOMPARE(editor->form().caption(lbl_razem), QStringLiteral("Razem -     900       3     1     2"));
        QCOMPARE(editor->form().caption(lbl_suma), QStringLiteral("Liczba wejść/wyjść razem -      2"));
        // Pages 2 and 3 are there from the start; the focus waits on "polski".
        QVERIFY(editor->form().isPageEnabled(Strona2));
        QVERIFY(editor->form().isPageEnabled(Strona3));
        QCOMPARE(editor->form().current(), slownik);
    }

    // storeReport() writes passenger, ballast and cargo rows before it deletes the report, so the
    // empty work tables show that View leaves them out for a deleted report. The editor still
    // opens, but already in its finished state, with saving shut off.
    void deletedReportIsViewedWithoutRows()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3), true);
        auto editor = f.editor(Mode::View, number);
        QVERIFY(editor->open());
        QCOMPARE(editor->state().pom_pasazer.size(), 0);
        QCOMPARE(editor->state().pom_przewozy.size(), 0);
        QVERIFY(editor->state().koniec);
        QVERIFY(!editor->form().isEnabled(Zapisz));
    }

    // The two changing modes refuse a deleted report with different words, so the text is a
    // column. View is absent because it opens such a report.
    void reportDeletedBeforeTheEditorOpensIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("edit") << int(Mode::Edit) << QStringLiteral("Formularz został usunięty !!! Nie podlega edycji");
        QTest::newRow("correction") << int(Mode::Correction)
                                    << QStringLiteral("Formularz został usunięty !!! Nie można go korygować");
    }

    void reportDeletedBeforeTheEditorOpensIsRefused()
    {
        // Deleted on another workstation after the register listed it.
        QFETCH(int, mode);
        QFETCH(QString, refusal);
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        // The deletion goes through a second connection, as it would from another machine. That
        // connection is a temporary which lives until the end of this statement, long enough for
        // markDeleted() to finish.
        store::ReportRepository(*f.session.database.connect()).markDeleted(QStringLiteral("PLGDY"), number);
        auto editor = f.editor(Mode(mode), number);
        // Queued between making the editor and opening it: the refusal belongs to open(), which
        // looks at the report's state in the database and returns false.
        f.session.prompter.expect(dorventa(refusal, Buttons::Ok, Icon::Information));
        QVERIFY(!editor->open());
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Covers the three short month lengths, 28, 29 and 30. The leap year case has a call date in
    // 2024 while the stored rok is 2026, so it passes only if the list follows the call date
    // itself.
    void dayListOfTheStoredDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("days");
        QTest::newRow("29 February of a leap year") << QDate(2024, 2, 29) << 29;
        QTest::newRow("April") << QDate(2026, 4, 30) << 30;
        QTest::newRow("February of another year") << QDate(2026, 2, 3) << 28;
    }

    void dayListOfTheStoredDate()
    {
        QFETCH(QDate, date);
        QFETCH(int, days);
        Fixture f;
        const QString number = f.storeReport(date);
        auto editor = f.editor(Mode::View, number);
        QVERIFY(editor->open());
        QCOMPARE(editor->form().choices(dzien).size(), days);
        // The day is held as two characters, so 3 February must read "03" and not "3".
        QCOMPARE(editor->form().value(dzien).toString(), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    }

    // A new report has no call date yet, so the number of days has to come from the year and month
    // being processed. February is tried in 2024 with 29 days and in 2026 with 28, so that the
    // year is seen to count and not the month alone.
    void newModeDayListOfTheProcessedMonth_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("February, year ending in 24") << QStringLiteral("2024") << QStringLiteral("02") << 29;
        QTest::newRow("February, year ending in 26") << QStringLiteral("2026") << QStringLiteral("02") << 28;
        QTest::newRow("April") << QStringLiteral("2026") << QStringLiteral("04") << 30;
        QTest::newRow("December") << QStringLiteral("2026") << QStringLiteral("12") << 31;
    }

    void newModeDayListOfTheProcessedMonth()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(int, days);
        Fixture f;
        // Year and month are put into the session context before the editor is made and opened,
        // since the day list is already checked right after open().
        f.session.context.pelrok = year;
        f.session.context.pelmies = month;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        QCOMPARE(editor->form().choices(dzien).size(), days);
        // The length alone would not show where the list ends, so the last key is compared too:
        // for April it must be "30".
        QCOMPARE(editor->form().choices(dzien).last().key.toString(), QString::number(days));
        // Unlike a stored report, which opens with pages 2 and 3 enabled, a new one keeps them
        // shut until page 1 has been filled in.
        QVERIFY(!editor->form().isPageEnabled(Strona2));
        QVERIFY(!editor->form().isPageEnabled(Strona3));
    }

    // Codes are language-free and must survive each switch, while the country names in the work
    // rows are rewritten. Both dictionaries use the same key PL with different names, so a wrong
    // language shows in the text and a lost code shows in the value.
    void languageSwitchKeepsCodesAndRewritesCountries()
    {
        Fixture f;
        f.lookups.flagsPl = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}}};
        f.lookups.flagsEn = {{QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}}};
        f.lookups.countriesPl = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}}};
        f.lookups.countriesEn = {{QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}}};
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        // 2 is English and 1 is Polish. Going there, back and there again catches a code lost on
        // either way, and ending on 2 is why the texts below are expected in English.
        for (int language : {2, 1, 2}) {
            // type() takes no field name and acts on the current field, so the focus has to be
            // brought to slownik in each round.
            form.enter(slownik);
            form.type(language);
            QCOMPARE(form.value(Kod_bandery).toString(), QStringLiteral("PL"));
            QCOMPARE(form.value(Kod_kraju_p).toString(), QStringLiteral("PL"));
        }
        // The update modes show the stored flag in the language chosen.
        QCOMPARE(form.choiceText(Bandera), QStringLiteral("Poland"));
        // These names come from the ports' own English country, Germany for DEHAM0001 and Sweden
        // for SESTO0001. The country dictionaries filled above hold only PL and could not supply
        // them.
        QCOMPARE(editor->state().pom_pasazer.at(0).text(u"kraj_p"), QStringLiteral("Germany"));
        QCOMPARE(editor->state().pom_pasazer.at(1).text(u"kraj_p"), QStringLiteral("Sweden"));
        QCOMPARE(editor->state().pom_przewozy.at(0).text(u"kraj"), QStringLiteral("Germany"));
    }

    void languageSwitchShowsTheCodesHeld()
    {
        Fixture f;
        // Flags and countries use different codes for the same land, D in one and DE in the other.
        // A switch that mixed up the two dictionaries would therefore fail to find its entry.
        f.lookups.flagsPl = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}},
                             {QStringLiteral("D"), {QStringLiteral("Niemcy"), QStringLiteral("D")}}};
        f.lookups.flagsEn = {{QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}},
                             {QStringLiteral("D"), {QStringLiteral("Germany"), QStringLiteral("D")}}};
        f.lookups.countriesPl = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}},
                                 {QStringLiteral("DE"), {QStringLiteral("Niemcy"), QStringLiteral("DE")}}};
        f.lookups.countriesEn = {{QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}},
                                 {QStringLiteral("DE"), {QStringLiteral("Germany"), QStringLiteral("DE")}}};
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        // The stored report flies "PL"; the user chooses another flag and country, then switches.
        form.input(Bandera, QStringLiteral("D"));
        // input() acts as the user's choice from the list, so the code field beside it,
        // Kod_kraju_p here and Kod_bandery for the flag, is expected to follow. The checks after
        // the switch read the code and the list text separately.
        form.input(Kraj_przew, QStringLiteral("DE"));
        form.enter(slownik);
        form.type(2);
        // The lists name what the codes beside them hold, not the stored report's flag and country.
        QCOMPARE(form.text(Kod_bandery), QStringLiteral("D"));
        QCOMPARE(form.choiceText(Bandera), QStringLiteral("Germany"));
        QCOMPARE(form.text(Kod_kraju_p), QStringLiteral("DE"));
        QCOMPARE(form.choiceText(Kraj_przew), QStringLiteral("Germany"));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    void closing()
    {
        Fixture f;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        // The question is raised even though nothing was entered in the new report. After No the
        // form stays open and the focus goes to the save button; after Yes it closes. Each answer
        // is queued just before its own click.
        f.session.prompter.expect(question(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?  ")), Answer::No);
        form.click(Zakoncz);
        QVERIFY(!form.isClosed());
        QCOMPARE(form.current(), Zapisz);
        f.session.prompter.expect(question(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?  ")), Answer::Yes);
        form.click(Zakoncz);
        QVERIFY(form.isClosed());
        QVERIFY(f.session.prompter.done());
    }

    // Saving an arrival in New mode does not end the editor: with Yes the same form is turned into
    // the departure. The test checks the new direction, the reworded captions, the locked ship's
    // particulars and the emptied later pages.
    void savedArrivalStartsTheDeparture()
    {
        Fixture f;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        enterArrival(*editor, f.lookups, QDate(2026, 12, 1));
        // The order of these two expectations is the order of the boxes: the saved number first,
        // then the question about the departure.
        f.session.prompter.expect(savedAs(QStringLiteral("0000126")));
        f.session.prompter.expect(DepartureQuestion, Answer::Yes);
        editor->form().click(Zapisz);
        QVERIFY(f.session.prompter.done());

        fieldflow::FormModel &form = editor->form();
        const EditorState &state = editor->state();
        // wychodzi and blokuj are set for the departure, while koniec must stay false because this
        // second report still has to be saved.
        QVERIFY(state.wychodzi && state.blokuj && !state.koniec);
        QCOMPARE(form.value(kier).toInt(), 2);
        // With kier on 2 for the departure, option 1 is shut, so the user cannot turn the report
        // back into an arrival.
        QVERIFY(!form.isOptionEnabled(kier, 1));
        QCOMPARE(form.caption(lbl_liczba), QStringLiteral("Liczba wyjść ujętych w formularzu"));
        QCOMPARE(form.caption(wprowadza2), QStringLiteral("Wyjścia statku pod balastem "));
        QCOMPARE(form.caption(lbl_Port), QStringLiteral("Port przeznaczenia"));
        // The particulars stay as saved and cannot be changed; pages 2 and 3 are entered anew.
        QCOMPARE(form.text(Nazwa_statku), QStringLiteral("NORD"));
        QVERIFY(!form.field(Nazwa_statku).guard());
        QVERIFY(!form.isPageEnabled(Strona2));
        QVERIFY(!form.isPageEnabled(Strona3));
        QCOMPARE(form.value(wprowadza).toInt(), 0);
        QCOMPARE(liveRows(state.pom_przewozy), 0);
        // Sums{} is all zeros. The totals of the arrival must not leak into the departure, whose
        // rows are entered anew, and the captions below must show the zeros as well.
        QCOMPARE(state.sums, Sums{});
        QCOMPARE(form.caption(lbl_razem), QStringLiteral("Razem -       0       0     0     0"));
        QCOMPARE(form.caption(lbl_suma), QStringLiteral("Liczba wejść/wyjść razem -      0"));
        // "ładunek / balast" counts a departure in ballast: the count with cargo, which no ticked
        // kind counts in now, is shut and empty, and the focus is on the count in ballast.
        QCOMPARE(form.currentPage(), Strona1);
        QCOMPARE(form.current(), l_bal);
        QCOMPARE(form.text(l_lad), QStringLiteral("0"));
        QVERIFY(!form.isEnabled(l_lad));
    }

    // Pairs the kind ticked on the arrival with the count that gets the focus on the departure:
    // ruch2, in ballast, leads to l_bal and ruch3, with cargo, leads to l_lad.
    void departurePageTwoStartsOnTheOptions_data()
    {
        QTest::addColumn<QString>("kind"); // of the arrival
        QTest::addColumn<QString>("count"); // the departure's count the focus goes to

        QTest::newRow("in ballast") << ruch2 << l_bal;
        QTest::newRow("with cargo") << ruch3 << l_lad;
    }

    void departurePageTwoStartsOnTheOptions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, count);

        Fixture f;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        enterArrival(*editor, f.lookups, QDate(2026, 12, 1));
        fieldflow::FormModel &form = editor->form();
        // Sets both kinds explicitly over whatever enterArrival() left, so exactly one of them is
        // ticked. In the cargo row ruch2 becomes false and ruch3 true.
        form.setValue(ruch2, kind == ruch2);
        form.setValue(ruch3, kind == ruch3);
        f.session.prompter.expect(savedAs(QStringLiteral("0000126")));
        f.session.prompter.expect(DepartureQuestion, Answer::Yes);
        form.click(Zapisz);
        QCOMPARE(form.current(), count);
        // The focus is already on the count, as checked above, so the digit goes there without
        // enter(). The field is left before the click so that the entry is complete when the page
        // change looks at it.
        form.type(QStringLiteral("1"));
        form.leave();
        form.click(dalej);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        // The first option, not "Zakończ": Space there chooses, it does not ask to leave.
        QCOMPARE(form.currentPage(), Strona2);
        QCOMPARE(form.current(), wprowadza);
    }

    // Goes through arrival, departure and the next arrival in one editor. The departure rewords
    // captions and column headers, and this makes sure the arrival wording is back afterwards and
    // nothing of the departure sticks.
    void nextArrivalAfterADepartureHasArrivalHeaders()
    {
        Fixture f;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        enterArrival(*editor, f.lookups, QDate(2026, 12, 1));
        fieldflow::FormModel &form = editor->form();
        f.session.prompter.expect(savedAs(QStringLiteral("0000126")));
        f.session.prompter.expect(DepartureQuestion, Answer::Yes);
        form.click(Zapisz);
        form.type(QStringLiteral("1")); // one departure in ballast
        store::Record ballast = editor->state().pom_pasazer.blank();
        // One call in ballast, agreeing with the 1 just typed as the count of departures. The row
        // is taken from blank() and appended straight to the work table, in place of entering it
        // through page 2.
        ballast.set(u"id_kod_p", QStringLiteral("DEHAM0001")).set(u"liczba", 1).set(u"bal", true);
        editor->state().pom_pasazer.append(ballast);
        f.session.prompter.expect(savedAs(QStringLiteral("0000226")));
        f.session.prompter.expect(NextQuestion, Answer::Yes);
        form.click(Zapisz);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        enterArrival(*editor, f.lookups, QDate(2026, 12, 1));
        // Setting 0 first makes the following input of 1 a real change, whatever direction
        // enterArrival() left behind.
        form.setValue(kier, 0);
        form.input(kier, 1); // chosen by the user: the captions follow
        form.click(dalej);
        QCOMPARE(form.currentPage(), Strona2);
        // The header is addressed by position, the fourth column counted from 0. Inserting a
        // column before it means changing this index.
        QCOMPARE(editor->state().pom_pasazer.columns().at(3).header, QStringLiteral("Liczba wejść statku"));
        QCOMPARE(form.caption(wprowadza1), QStringLiteral("Pasażerów kończących podróż w porcie meldunkowym "));
        QCOMPARE(form.caption(lbl_Port), QStringLiteral("Port z którego statek przybył"));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Saves one report, declines the departure and asks for another, then checks that the form,
    // the flags and the language are those of a fresh editor. A second report is then saved to
    // show that the cleared form really works.
    void nextReportStartsBlank()
    {
        Fixture f;
        auto editor = f.editor(Mode::New);
        QVERIFY(editor->open());
        QVERIFY(editor->form().focus(slownik));
        editor->form().type(2); // "angielski"
        enterArrival(*editor, f.lookups, QDate(2026, 12, 1));
        f.session.prompter.expect(savedAs(QStringLiteral("0000126")));
        f.session.prompter.expect(DepartureQuestion, Answer::No);
        f.session.prompter.expect(NextQuestion, Answer::Yes);
        editor->form().click(Zapisz);
        QVERIFY(f.session.prompter.done());

        fieldflow::FormModel &form = editor->form();
        const EditorState &state = editor->state();
        // The three flags are off as in a fresh editor, but blad1 is on: a blank page 1 has not
        // passed its check yet.
        QVERIFY(!state.wychodzi && !state.blokuj && !state.koniec && state.blad1);
        for (const QString &field : {Nr_kodowy, Nazwa_statku, Kod_bandery, Typ_kod, Kod_kraju_p, Bandera, dzien})
            QVERIFY2(form.text(field).isEmpty(), qPrintable(field));
        QCOMPARE(form.value(kier).toInt(), 0);
        QVERIFY(form.isOptionEnabled(kier, 1) && form.isOptionEnabled(kier, 2));
        QVERIFY(!form.value(ruch2).toBool());
        QVERIFY(form.isEnabled(ruch4));
        QVERIFY(!form.isPageEnabled(Strona2));
        QCOMPARE(form.caption(Strona2), QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE"));
        QCOMPARE(liveRows(state.pom_przewozy), 0);
        QCOMPARE(form.current(), slownik);
        // The report was entered with the English dictionary: the next one starts in Polish.
        QCOMPARE(form.value(slownik).toInt(), 1);
        // The language is held twice, in the form's field and in the state of page 1. Both have to
        // return to Polish, or the field would show one language and the look-ups use another.
        QCOMPARE(state.page1.slownik, report::Language::Polish);
        // The next report gets the next number.
        enterArrival(*editor, f.lookups, QDate(2026, 12, 1));
        f.session.prompter.expect(savedAs(QStringLiteral("0000226")));
        f.session.prompter.expect(DepartureQuestion, Answer::No);
        f.session.prompter.expect(NextQuestion, Answer::No);
        form.click(Zapisz);
        QVERIFY(form.isClosed());
        QVERIFY(form.isAccepted());
        // Both saves must have added a report of their own; a count of 1 would mean that the
        // second had overwritten the first.
        QCOMPARE(store::Table(f.session.db(), u"statki").count(), 2);
    }

    // Saving in Edit mode shows one message, asks nothing further and closes the form. The single
    // row left in statki, carrying the new name, shows that the report was rewritten in place and
    // not appended under another number.
    void editSaveRewritesAndCloses()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        editor->form().setValue(Nazwa_statku, QStringLiteral("DAR MŁODZIEŻY"));
        f.session.prompter.expect(dorventa(QStringLiteral("Informacje dla formularza 0000126 zostały zapisane. "),
                                           Buttons::Ok, Icon::Exclamation));
        editor->form().click(Zapisz);
        QVERIFY(f.session.prompter.done());
        QVERIFY(editor->form().isClosed());
        store::Table statki(f.session.db(), u"statki");
        QCOMPARE(statki.count(), 1);
        QCOMPARE(statki.first({})->text(u"nazwa_stat"), QStringLiteral("DAR MŁODZIEŻY"));
        // The report's one call is with cargo: its ballast row has no place left and is gone.
        QCOMPARE(store::Table(f.session.db(), u"pasazero").count(), 1);
        QCOMPARE(store::Table(f.session.db(), u"balasty").count(), 0);
        QCOMPARE(store::Table(f.session.db(), u"przewozy").count(), 1);
    }

    // Three things another workstation may do while the editor is open, each with its own refusal.
    // The last message tells the user to open the report again, since the copy on screen is out of
    // date.
    void editOfAReportChangedElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what another workstation did while the editor was open
        QTest::addColumn<Message>("refusal");
        QTest::newRow("sent") << "sent"
                              << dorventa(QStringLiteral("Formularz został już wysłany.\rW celu wprowadzenia zmian "
                                                         "należy wybrać opcję KOREKTA !!!"),
                                          Buttons::Ok, Icon::Information);
        QTest::newRow("deleted") << "deleted"
                                 << dorventa(QStringLiteral("Formularz został usunięty !!! Nie podlega edycji"),
                                             Buttons::Ok, Icon::Information);
        QTest::newRow("edited") << "edited"
                                << dorventa(QStringLiteral("Formularz nr 0000126 został w międzyczasie zmieniony na "
                                                           "innym stanowisku.\rZmiany nie zostały zapisane; proszę "
                                                           "otworzyć formularz ponownie."),
                                            Buttons::Ok, Icon::Exclamation);
    }

    void editOfAReportChangedElsewhereIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(Message, refusal);
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        editor->form().setValue(Nazwa_statku, QStringLiteral("DAR MŁODZIEŻY"));

        // Kept in a variable because the repository below works on this connection for the rest of
        // the test.
        const auto other = f.session.database.connect();
        store::ReportRepository elsewhere(*other);
        if (meanwhile == QLatin1String("sent")) {
            // The sent mark is written straight into the table by report number, leaving the other
            // fields as they were.
            store::Table(*other, u"statki")
                .setFields(store::Query().eq(QStringLiteral("nr_form"), number),
                           {{QStringLiteral("wyslany"), QStringLiteral("X")}});
        } else if (meanwhile == QLatin1String("deleted")) {
            elsewhere.markDeleted(QStringLiteral("PLGDY"), number);
        } else {
            // A real change of content: nosnosc goes from 1500 to 2500 and the report is
            // rewritten. The editor's later save must not put 1500 back.
            store::Report changed = *elsewhere.find(QStringLiteral("PLGDY"), number);
            changed.statki.set(u"nosnosc", 2500);
            elsewhere.rewrite(changed);
        }
        // Read after the other workstation's change and before the save, so any difference found
        // later can only come from the refused save.
        const store::Report before = *elsewhere.find(QStringLiteral("PLGDY"), number, true);

        f.session.prompter.expect(refusal);
        editor->form().click(Zapisz);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
        // Nothing written, and the editor still open with what the user typed.
        QVERIFY(!editor->form().isClosed());
        QCOMPARE(editor->form().text(Nazwa_statku), QStringLiteral("DAR MŁODZIEŻY"));
        const store::Report after
            = *store::ReportRepository(f.session.db()).find(QStringLiteral("PLGDY"), number, true);
        // In the edited case both sides must hold nosnosc 2500 and the old ship's name. Comparing
        // the version too catches a write that left the values alike but still touched the record.
        QCOMPARE(after.statki.values(), before.statki.values());
        QCOMPARE(after.statki.version(), before.statki.version());
        QCOMPARE(after.pasazero.size(), before.pasazero.size());
        QCOMPARE(after.przewozy.size(), before.przewozy.size());
    }

    // A correction is saved as a new report, 0000226, and leaves 0000126 in place. The link runs
    // both ways: the corrected one counts its corrections in il_kor, and the correcting one names
    // it in nr_forkor.
    void correctionSaveLinksBothReports()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Correction, number);
        QVERIFY(editor->open());
        f.session.prompter.expect(dorventa(QStringLiteral("Korekta dla formularza 0000126 została zapisana. \r"
                                                          "Numer formularza korygującego\r0000226"),
                                           Buttons::Ok, Icon::Information));
        editor->form().click(Zapisz);
        QVERIFY(f.session.prompter.done());
        QVERIFY(editor->form().isClosed());
        store::ReportRepository reports(f.session.db());
        QCOMPARE(reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000126"))->statki.integer(u"il_kor"), 1);
        const std::optional<store::Report> correcting
            = reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000226"));
        QVERIFY(correcting);
        QCOMPARE(correcting->statki.text(u"nr_forkor"), QStringLiteral("0000126"));
        // The correcting report takes over the passenger and the cargo row but no ballast row, the
        // same outcome as saving in Edit mode.
        QCOMPARE(correcting->pasazero.size(), 1);
        QCOMPARE(correcting->balasty.size(), 0);
        QCOMPARE(correcting->przewozy.size(), 1);
        // The corrected report keeps its own rows.
        QCOMPARE(reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000126"))->balasty.size(), 1);
    }

    void laterPagesCheckPageOneFirst()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::Edit, number);
        QVERIFY(editor->open());
        fieldflow::FormModel &form = editor->form();
        // Emptying a single required field is enough to hold the user on page 1. The box offers
        // Retry, which refuses the page change, marks the empty field and puts the focus on
        // Nr_kodowy, not on the field that is missing.
        form.setValue(Nazwa_statku, QString());
        f.session.prompter.expect(dorventa(QStringLiteral("Informacje na stronie 1 nie są kompletne \r"
                                                          "Należy je uzupełnić lub zrezygnować z wprowadzania "),
                                           Buttons::RetryCancel, Icon::Information),
                                  Answer::Retry);
        QVERIFY(!form.showPage(Strona2));
        QCOMPARE(form.currentPage(), Strona1);
        QCOMPARE(form.current(), Nr_kodowy);
        QVERIFY(form.isMarked(Nazwa_statku));
        QVERIFY(editor->state().blad1);
        // Complete again, page 1 passes and the page comes to the front.
        form.setValue(Nazwa_statku, QStringLiteral("DAR POMORZA"));
        // No message is queued for this second attempt: the check runs again, finds page 1
        // complete and clears blad1.
        QVERIFY(form.showPage(Strona2));
        QVERIFY(!editor->state().blad1);
        QVERIFY(f.session.prompter.done());
    }

    void viewModeLooksAtPageTwoWithoutChecks()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::View, number);
        QVERIFY(editor->open());
        // The same gap that stops an edit in laterPagesCheckPageOneFirst(). In View the click on
        // dalej must pass it by, with no message queued.
        editor->form().setValue(Nazwa_statku, QString());
        editor->form().click(dalej);
        QCOMPARE(editor->form().currentPage(), Strona2);
        QVERIFY(f.session.prompter.done());
    }

    void finishedEditorClosesWithoutQuestion()
    {
        Fixture f;
        const QString number = f.storeReport(QDate(2026, 12, 3));
        auto editor = f.editor(Mode::View, number);
        QVERIFY(editor->open());
        // With no question queued, the form has to close on the first click, unlike the new report
        // in closing(). There is nothing to lose in a report that was only looked at.
        editor->form().click(Zakoncz);
        QVERIFY(editor->form().isClosed());
        QVERIFY(f.session.prompter.done());
    }
};

QTEST_GUILESS_MAIN(tst_nowy_formamodel)
#include "tst_nowy_formamodel.moc"
