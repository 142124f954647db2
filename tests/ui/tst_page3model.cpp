/*
 * Plays a user's steps against the editor's form model and checks where the cursor lands, which
 * fields are marked, cleared or disabled, and which messages come up. Fixture fills look-ups held
 * in memory, and onPage3() brings the editor to the page under test; choose() and enterNumber()
 * then walk the fields in cursor order. A message is scripted with prompter.expect() before the
 * step that raises it, and prompter.done() at the end compares the script with what came up.
 * Changes to the look-ups or the session context are made before onPage3(). One test leaves the
 * form aside and puts its questions to the SQL look-ups, over tables it fills itself.
 */
#include "core/report/cargorules.h"
#include "editorsession.h"
#include "fakereportlookups.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/sqlreportlookups.h"
#include "store/table.h"
#include "testsession.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using kalvestra::ui::nowy_formaModel;

namespace {

using Rules = report::CargoGroupRules;

// The full port id is the key, and its first five characters become the third column: "PLGDY0001"
// gives "PLGDY". The tests meet that short code again in kod_portu3.
fieldflow::Choice portRow(const char *name, const char *id)
{
    const QString portId = QString::fromUtf8(id);
    return {portId, {QString::fromUtf8(name), portId, portId.left(5)}};
}

// Goods show the description first and the code second, so a user searches them by name. The code
// is the key and is what the form holds as the field's value.
fieldflow::Choice goodsRow(const char *code, const char *description)
{
    return {QString::fromUtf8(code), {QString::fromUtf8(description), QString::fromUtf8(code)}};
}

// Groups put the code in the first column, the reverse of goodsRow(), because this list is
// searched by the first digit of the code.
fieldflow::Choice groupRow(const char *code, const char *description)
{
    return {QString::fromUtf8(code), {QString::fromUtf8(code), QString::fromUtf8(description)}};
}

// A list's rows as "key: column | column", to compare.
QStringList shown(const QList<fieldflow::Choice> &rows)
{
    // One line per row lets QCOMPARE print a readable difference. The goods row 161 becomes "161:
    // Kontenery puste | 161", with the key in front of the columns.
    QStringList lines;
    for (const fieldflow::Choice &row : rows)
        lines << row.key.toString() + QStringLiteral(": ") + row.columns.join(QStringLiteral(" | "));
    return lines;
}

Message exclamation(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Exclamation);
}

// Built field by field because the buttons are Yes and No here; the answer the user is to give is
// handed to expect() separately, not stored in the message.
Message question(const QString &text)
{
    return Message{text, Dorventa, Buttons::YesNo, Icon::Question, 0};
}

// These three questions are shared by several tests or stand for a rule of their own. Their
// wording, spacing and \r breaks are part of what is expected, so a change of text in the editor
// has to be made here as well.
const Message CarriesGoods = question(QStringLiteral("Czy jednostka ładunkowa słuzy do przewozu towaru ?"));
const Message WeightMissing = question(QStringLiteral("Należy uzupełnić dane o wadze brutto towaru - MUSI BYĆ "
                                                      "WPISANA\rCzy chcesz kontynuować wprowadzanie ?"));
const Message Duplicate = question(QStringLiteral("Dane dla tego zestawu (port+towar+grupa ładunkowa) już istnieją. "
                                                  "\rCzy chcesz je zmienić ?"));

// The editor over the processed month of Gdynia, with ports of Poland and Germany, a few goods
// and cargo groups in the look-ups, the groups known at every reporting port and taking any goods.
class Fixture : public EditorSession
{
public:
    Fixture()
    {
        // The order and the countries matter. Gdynia comes first because a new report selects the
        // first entry of the port list, and Germany has Hamburg alone so that choosing the country
        // can settle the port. A second German port here would break
        // countryWithOnePortChoosesIt().
        lookups.portList = {portRow("Gdynia", "PLGDY0001"), portRow("Gdańsk", "PLGDN0001"),
                            portRow("Police", "PLPLC0001"), portRow("Hamburg", "DEHAM0001")};
        lookups.portCountriesPl = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}},
                                   {QStringLiteral("DE"), {QStringLiteral("Niemcy"), QStringLiteral("DE")}}};
        lookups.goodsRows = {goodsRow("016", "Węgiel"), goodsRow("111", "Maszyny rolnicze"), goodsRow("151", "Meble"),
                             goodsRow("161", "Kontenery puste")};
        lookups.groupRows = {groupRow("21", "Ładunki masowe ciekłe"), groupRow("32", "Kontenery 40 stóp"),
                             groupRow("59", "Przyczepy"), groupRow("91", "Drobnica")};
        // "ALL" lets the group take any goods, the empty second list refuses none, the two zeros
        // are the unit weights and true says the group is known at the reporting port. With this
        // neutral rule a test meets no goods or occurrence question unless it sets one up, the
        // question for an arrival at Police excepted.
        for (const char *group : {"21", "32", "59", "91"})
            lookups.groupRules.insert(QString::fromUtf8(group), Rules{QStringLiteral("ALL"), {}, 0, 0, true});
    }

    // An arrival report of one call with cargo, stored for the update modes.
    QString storeReport()
    {
        // The stored direction is "1", an arrival, whatever direction the caller of onPage3()
        // wants; that one is set on the form after the report has been opened.
        store::Report report;
        report.statki.set(u"kod_portu", QStringLiteral("PLGDY"))
            .set(u"rok", QStringLiteral("2026"))
            .set(u"mc", QStringLiteral("12"))
            .set(u"nr_statku", QStringLiteral("1234567"))
            .set(u"nazwa_stat", QStringLiteral("NORD"))
            .set(u"kod_ban4", QStringLiteral("PL"))
            .set(u"typ_statku", QStringLiteral("10"))
            .set(u"nosnosc", 1500)
            .set(u"kod_ban2", QStringLiteral("PL"))
            .set(u"kierunek", QStringLiteral("1"))
            .set(u"lad_bal", true)
            .set(u"liczba_lad", 1)
            .set(u"data_r", QDate(2026, 12, 3));
        // The year passed to append() matches rok in the record. The returned value identifies the
        // report, and onPage3() puts it into the session context for the editor to open.
        return store::ReportRepository(session.db()).append(report, QStringLiteral("2026"));
    }

    // The editor with page 1 of an arrival (or departure) of one call with cargo passed and
    // option 3 of page 2 chosen: page 3 in front with the focus on its first field.
    std::unique_ptr<nowy_formaModel> onPage3(Mode mode = Mode::New, int direction = 1)
    {
        // A new report starts with an empty number, while the other modes need a stored one. It is
        // put into the context before the model is built and opened, so open() finds the report it
        // has to load.
        session.context.pel_nrform = mode == Mode::New ? QString() : storeReport();
        auto editor = std::make_unique<nowy_formaModel>(session.session, mode, lookups);
        // A failed open gives the caller a null pointer, which is why the tests check
        // QVERIFY(editor) before they touch the form.
        if (!editor->open())
            return nullptr;
        fieldflow::FormModel &form = editor->form();
        // The values page 1 would have supplied are set straight on the form, without walking its
        // fields: the direction, one call with cargo and the error flag cleared. showDirection()
        // then tells page 3 about the direction explicitly.
        form.setValue(kier, direction);
        form.setValue(l_lad, QStringLiteral("1"));
        editor->state().blad1 = false;
        editor->page3().showDirection(direction == 2 ? report::Direction::Departure : report::Direction::Arrival);
        form.setPageEnabled(Strona2, true);
        // The option has to be 3 before page 3 is brought up. With option 1 the page refuses to
        // open, as pageRefusedWithoutTheCargoOption() shows.
        form.setValue(wprowadza, 3);
        // What option 3 of page 2 does.
        form.setPageEnabled(Strona3, true);
        editor->page3().entered();
        form.bringPage(Strona3);
        return editor;
    }
};

// The user's way through the page: the port chosen and left, the goods chosen and left, the
// group chosen; the group is left by the caller, its questions scripted first.
void choose(fieldflow::FormModel &form, const QString &portId, const QString &goods, const QString &group)
{
    // A failing QVERIFY or QCOMPARE in a helper returns from the helper alone. The calling test is
    // recorded as failed but runs on, so later failures in the same test may just follow from this
    // one.
    QVERIFY(form.enter(Port3));
    form.type(portId);
    form.leave();
    // Reaching the goods list proves the port was accepted. Callers therefore pass a port other
    // than the reporting one; a refused port would leave the cursor in Port3 and stop the helper
    // here.
    QCOMPARE(form.current(), Towar);
    form.type(goods);
    form.leave();
    QCOMPARE(form.current(), kod_lad);
    // The group is typed but not left, because leaving it runs the group checks. The caller
    // scripts the expected messages first and then calls form.leave().
    form.type(group);
}

// Types a number into the current field and leaves it.
void enterNumber(fieldflow::FormModel &form, const QString &field, const QString &value)
{
    // The field is not entered by the helper but expected to be current already. A chain of
    // enterNumber() calls thus checks the cursor order too, for example from waga_tow to liczba_o
    // to liczba_p.
    QCOMPARE(form.current(), field);
    form.type(value);
    form.leave();
}

} // namespace

// Page 3 of the report editor: its port, goods and group lists and the number fields, with the
// messages and marks of their checks, over the real editor frame.
class tst_page3model : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip in initTestCase() skips the whole class, so a machine without a test database reports
    // the reason once instead of a failure for each test.
    void initTestCase()
    {
        if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // The message names the page by the direction of the call, unloading for an arrival and
    // loading for a departure, so both wordings are covered. The double space in the text belongs
    // to it.
    void pageRefusedWithoutTheCargoOption_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("text");
        QTest::newRow("arrival") << 1 << QStringLiteral("Proszę wybrać opcję: \rWyładunek  ładunków - rejestracja ...");
        QTest::newRow("departure") << 2
                                   << QStringLiteral("Proszę wybrać opcję: \rZaładunek  ładunków - rejestracja ...");
    }

    // The editor starts with page 3 already open, goes back to page 2 and changes the option
    // there. The refusal therefore depends on the current option and not on whether the page was
    // enabled earlier.
    void pageRefusedWithoutTheCargoOption()
    {
        QFETCH(int, direction);
        QFETCH(QString, text);
        Fixture f;
        auto editor = f.onPage3(Mode::New, direction);
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // bringPage() puts the page in front, while showPage() below is the request that can be
        // turned down and reports this by returning false.
        form.bringPage(Strona2);
        form.setValue(wprowadza, 1);
        f.session.prompter.expect(exclamation(text));
        QVERIFY(!form.showPage(Strona3));
        QCOMPARE(form.currentPage(), Strona2);
        // A refusal also puts the cursor on the option that has to be changed.
        QCOMPARE(form.current(), wprowadza);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The same check speaks of the loading port for an arrival and of the expected unloading port
    // for a departure, since the port on this page is the other end of the voyage.
    void reportingPortRefusedOtherPolishPortAccepted_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("text");
        QTest::newRow("arrival") << 1
                                 << QStringLiteral(
                                        "Port załadunku ładunków: Gdynia musi być inny niż port meldunkowy ");
        QTest::newRow("departure") << 2
                                   << QStringLiteral("Przewidywany port wyładunku ładunków: Gdynia musi być inny niż "
                                                     "port meldunkowy ");
    }

    // Takes one entry through refusal and correction. The session reports from Gdynia, so
    // PLGDY0001 is turned down, while Gdańsk, another port of the same country, passes: the
    // comparison is of ports, not of countries.
    void reportingPortRefusedOtherPolishPortAccepted()
    {
        QFETCH(int, direction);
        QFETCH(QString, text);
        Fixture f;
        auto editor = f.onPage3(Mode::New, direction);
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QVERIFY(form.enter(Port3));
        form.type(QStringLiteral("PLGDY0001"));
        f.session.prompter.expect(exclamation(text));
        form.leave();
        // The refused choice is wiped together with the id and the short code derived from it, so
        // that no part of the wrong port stays behind. The cursor stays in the list with the field
        // marked.
        QCOMPARE(form.current(), Port3);
        QVERIFY(form.isMarked(Port3));
        QCOMPARE(form.text(Port3), QString());
        QCOMPARE(form.text(port_id3), QString());
        QCOMPARE(form.text(kod_portu3), QString());

        // No enter() is needed, as the refusal has left the cursor in Port3. A good choice must
        // also take the mark away again.
        form.type(QStringLiteral("PLGDN0001"));
        form.leave();
        QVERIFY(!form.isMarked(Port3));
        // choiceText() gives the name column of the chosen row. The id and the code come from the
        // same row: "PLGDN0001" and its first five characters "PLGDN".
        QCOMPARE(form.choiceText(Port3), QStringLiteral("Gdańsk"));
        QCOMPARE(form.text(port_id3), QStringLiteral("PLGDN0001"));
        QCOMPARE(form.text(kod_portu3), QStringLiteral("PLGDN"));
        // The port id is filled: the cursor passes it by.
        QCOMPARE(form.current(), Towar);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The warning comes on entering the port list, not on leaving it, and does not block: enter()
    // still succeeds and the list is ready for use.
    void portListWarnsOfNoCallWithCargo()
    {
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // onPage3() has set one call with cargo, so the count is put back to 0 after the page is
        // open; the port list reads it at the moment it is entered.
        form.setValue(l_lad, QStringLiteral("0"));
        f.session.prompter.expect(
            exclamation(QStringLiteral("Nie zaznaczono rejsu z ładunkiem - informacje nie zostaną zapisane. ")));
        QVERIFY(form.enter(Port3));
        // New mode: the list's first entry is selected.
        QCOMPARE(form.text(Port3), QStringLiteral("PLGDY0001"));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Leaving the country with "DE" finds Hamburg as its one port, fills the port with its id and
    // code, and moves the cursor past Port3 straight to the goods.
    void countryWithOnePortChoosesIt()
    {
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QCOMPARE(form.current(), kraj3);
        form.type(QStringLiteral("DE"));
        form.leave();
        QCOMPARE(form.current(), Towar);
        QCOMPARE(form.choiceText(Port3), QStringLiteral("Hamburg"));
        QCOMPARE(form.text(port_id3), QStringLiteral("DEHAM0001"));
        QCOMPARE(form.text(kod_portu3), QStringLiteral("DEHAM"));
    }

    // Both lists ask the user to pick an entry, but the hints differ: goods are found by the start
    // of the name, groups by the first digit of the code. This follows the column order of
    // goodsRow() and groupRow().
    void listsExplainThemselvesOnEnter_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("goods") << Towar
                               << QStringLiteral("Towar musi zostać wybrany z listy rozwijalnej !\rProszę wpisać "
                                                 "początek szukanej nazwy i odnaleźć ją za pomocą strzałek \rlub "
                                                 "posłużyć się myszką w celu rozwinięcia listy ");
        QTest::newRow("group") << kod_lad
                               << QStringLiteral("Grupa ładunkowa musi zostać wybrana z listy rozwijalnej !\rProszę "
                                                 "wpisać pierwszą cyfrę kodu i odnaleźć ją za pomocą strzałek \rlub "
                                                 "posłużyć się myszką w celu rozwinięcia listy ");
    }

    void listsExplainThemselvesOnEnter()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // The field has the focus but nothing is chosen in it. Return then brings the explanation
        // instead of moving on, and the cursor does not leave the list.
        QVERIFY(form.focus(field));
        f.session.prompter.expect(exclamation(text));
        QVERIFY(form.press(Qt::Key_Return));
        QCOMPARE(form.current(), field);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Leaving the goods list without a choice must not let the user through to the group. The
    // message comes up, and the list is marked and stays current.
    void goodsCodeReachedEmptySendsBackToTheList()
    {
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QVERIFY(form.enter(Port3));
        form.type(QStringLiteral("PLGDN0001"));
        form.leave();
        QCOMPARE(form.current(), Towar);
        f.session.prompter.expect(exclamation(QStringLiteral("Towar należy wybrać z listy rozwijalnej ")));
        form.leave();
        QCOMPARE(form.current(), Towar);
        QVERIFY(form.isMarked(Towar));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // A digit jumps to a group whose code starts with it: 5 gives "59". Then 3 gives "32", which
    // stands above 59 in the list, so the search is not limited to the entries below the current
    // one.
    void digitMovesToTheFirstGroupOfIt()
    {
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        QVERIFY(form.focus(kod_lad));
        QVERIFY(form.press(Qt::Key_5));
        QCOMPARE(form.text(kod_lad), QStringLiteral("59"));
        QVERIFY(form.press(Qt::Key_3));
        QCOMPARE(form.text(kod_lad), QStringLiteral("32"));
    }

    // Group 32 with all units empty accepts goods 161, empty containers, and refuses others such
    // as 151.
    void allEmptyUnitsOfGroup32_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty containers") << QStringLiteral("161") << false;
        QTest::newRow("other goods") << QStringLiteral("151") << true;
    }

    // With 10 units in total and 10 empty ones nothing is loaded, so liczba_w becomes 0. Goods 161
    // go on to the Dopisz3 button; goods 151 raise the message and send the user back to the goods
    // list.
    void allEmptyUnitsOfGroup32()
    {
        QFETCH(QString, goods);
        QFETCH(bool, refused);
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("PLGDN0001"), goods, QStringLiteral("32"));
        form.leave();
        enterNumber(form, waga_tow, QStringLiteral("0"));
        enterNumber(form, liczba_o, QStringLiteral("10"));
        // The message has to be scripted before liczba_p is left, since that is the step that
        // compares the two counts.
        if (refused) {
            f.session.prompter.expect(exclamation(
                QStringLiteral("Jeżeli liczba jednostek ładunkowych ogółem jest równa liczbie jednostek pustych to \r"
                               "grupa towarowa dla tej grupy ładunkowej musi być = 161 (kontenery i nadwozia "
                               "wymienne, puste) ")));
        }
        enterNumber(form, liczba_p, QStringLiteral("10"));
        QCOMPARE(form.current(), refused ? Towar : Dopisz3);
        // The numbers stay as typed even after the refusal, because the goods have to be corrected
        // and not the counts.
        QCOMPARE(form.text(liczba_p), QStringLiteral("10"));
        QCOMPARE(form.text(liczba_w), QStringLiteral("0"));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The test types 3 empty units out of 10 in both rows. Without a weight the entry is
    // overruled: 10 empty and 0 loaded. With a weight of 150 the 3 stands and the rest is loaded,
    // 10 - 3 = 7.
    void someUnitsEmpty_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("no weight: every unit empty")
            << QStringLiteral("0") << QStringLiteral("10") << QStringLiteral("0");
        QTest::newRow("a weight: the rest loaded")
            << QStringLiteral("150") << QStringLiteral("3") << QStringLiteral("7");
    }

    void someUnitsEmpty()
    {
        QFETCH(QString, weight);
        QFETCH(QString, empty);
        QFETCH(QString, loaded);
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // Goods 161 are needed for the row without weight: it ends with all units empty, and other
        // goods would raise the message of allEmptyUnitsOfGroup32().
        choose(form, QStringLiteral("PLGDN0001"), QStringLiteral("161"), QStringLiteral("32"));
        form.leave();
        enterNumber(form, waga_tow, weight);
        enterNumber(form, liczba_o, QStringLiteral("10"));
        enterNumber(form, liczba_p, QStringLiteral("3"));
        QCOMPARE(form.text(liczba_o), QStringLiteral("10"));
        QCOMPARE(form.text(liczba_p), empty);
        QCOMPARE(form.text(liczba_w), loaded);
        QCOMPARE(form.current(), Dopisz3);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // 5 empty units out of 4 are impossible, and the cursor goes back to the total, not to the
    // count just typed. Equal counts are accepted, as 10 of 10 in allEmptyUnitsOfGroup32() shows,
    // although the text speaks of a smaller number.
    void emptyAboveTotalGoesBackToTheTotal()
    {
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("PLGDN0001"), QStringLiteral("161"), QStringLiteral("32"));
        form.leave();
        enterNumber(form, waga_tow, QStringLiteral("0"));
        enterNumber(form, liczba_o, QStringLiteral("4"));
        f.session.prompter.expect(exclamation(
            QStringLiteral("Liczba jednostek pustych powinna być mniejsza od liczby jednostek ładunkowych ogółem")));
        enterNumber(form, liczba_p, QStringLiteral("5"));
        QCOMPARE(form.current(), liczba_o);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Units that carry no goods, such as a trailer shipped as cargo itself, allow a short list of
    // goods codes. 111 is on the list the message gives; 016, coal, is not.
    void unitsCarryingNoGoodsOfGroup59_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("refused");
        QTest::newRow("agricultural machines") << QStringLiteral("111") << false;
        QTest::newRow("coal") << QStringLiteral("016") << true;
    }

    // Leaving group 59 asks whether the unit carries goods. After No the weight and the empty and
    // loaded counts are set to 0 and disabled, and after that the goods are checked against the
    // allowed codes.
    void unitsCarryingNoGoodsOfGroup59()
    {
        QFETCH(QString, goods);
        QFETCH(bool, refused);
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("DEHAM0001"), goods, QStringLiteral("59"));
        // A weight is put in beforehand so that the test sees it reset to 0 and not just left
        // empty.
        form.setValue(waga_tow, QStringLiteral("40"));
        f.session.prompter.expect(CarriesGoods, Answer::No);
        if (refused) {
            // Scripted second because it follows the answer No. The order of the expect() calls is
            // the order in which the user meets the messages.
            f.session.prompter.expect(exclamation(
                QStringLiteral("Jeżeli jednostka ładunkowa nie służy do przewozu towarów, \rto grupa towarowa musi "
                               "być następująca: \r111 - maszyny rolnicze i leśne,  LUB \r121 - produkty przemysłu "
                               "samochodowego,  LUB \r122 - pozostały sprzęt transportowy,  LUB \r173 - pojazdy do "
                               "naprawy ")));
        }
        form.leave();
        // This holds for the refused goods as well: the fields are already zeroed and disabled
        // when the user is sent back to the goods list.
        for (const QString &field : {waga_tow, liczba_p, liczba_w}) {
            QCOMPARE(form.text(field), QStringLiteral("0"));
            QVERIFY(!form.isEnabled(field));
        }
        // The weight is passed by: the units in total come next.
        QCOMPARE(form.current(), refused ? Towar : liczba_o);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The disabled fields must not outlive the group that caused it. After No for group 59, going
    // back and choosing 32 enables the weight and both counts again, and the cursor lands in the
    // weight.
    void nextGroupEnablesTheFieldsAgain()
    {
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("DEHAM0001"), QStringLiteral("111"), QStringLiteral("59"));
        f.session.prompter.expect(CarriesGoods, Answer::No);
        form.leave();
        // The cursor is in liczba_o here, since the disabled weight was passed by, so the 4 is the
        // total. The user then goes back to the group without finishing the row.
        form.type(QStringLiteral("4"));
        QVERIFY(form.enter(kod_lad));
        form.type(QStringLiteral("32"));
        form.leave();
        QCOMPARE(form.current(), waga_tow);
        for (const QString &field : {waga_tow, liczba_p, liczba_w})
            QVERIFY(form.isEnabled(field));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Two rules meet here. An arrival at Police asks even when the group is known there, while a
    // departure with a known group does not. Gdynia asks when the group is new there, with a text
    // about unloading or loading depending on the direction.
    void occurrenceAtTheReportingPort_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("atPort");
        QTest::addColumn<QString>("asked"); // empty: no question
        const QString unloaded = QStringLiteral("Czy na pewno ta grupa ładunkowa została wyładowana \rw porcie "
                                                "meldunkowym ?");
        const QString loaded = QStringLiteral("Czy na pewno ta grupa ładunkowa została załadowana \rw porcie "
                                              "meldunkowym ?");
        QTest::newRow("Police, arrival, known there") << QStringLiteral("PLPLC") << 1 << true << unloaded;
        QTest::newRow("Police, departure, known there") << QStringLiteral("PLPLC") << 2 << true << QString();
        QTest::newRow("Gdynia, arrival, known there") << QStringLiteral("PLGDY") << 1 << true << QString();
        QTest::newRow("Gdynia, arrival, new there") << QStringLiteral("PLGDY") << 1 << false << unloaded;
        QTest::newRow("Gdynia, departure, new there") << QStringLiteral("PLGDY") << 2 << false << loaded;
    }

    void occurrenceAtTheReportingPort()
    {
        QFETCH(QString, port);
        QFETCH(int, direction);
        QFETCH(bool, atPort);
        QFETCH(QString, asked);
        Fixture f;
        // The reporting port and the occurrence are set before the editor is opened. The key joins
        // group and port, for example "21:PLGDY".
        f.session.context.pelport = port;
        f.lookups.groupsAtPort.insert(QStringLiteral("21:") + port, atPort);
        auto editor = f.onPage3(Mode::New, direction);
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // Hamburg differs from both reporting ports of the table, so the port check raises no
        // message of its own before the group is reached.
        choose(form, QStringLiteral("DEHAM0001"), QStringLiteral("111"), QStringLiteral("21"));
        if (!asked.isEmpty()) {
            // No keeps the user in the list; Yes goes on.
            f.session.prompter.expect(question(asked), Answer::No);
            form.leave();
            QCOMPARE(form.current(), kod_lad);
            f.session.prompter.expect(question(asked), Answer::Yes);
        }
        // With a question, this is the second attempt: No has kept the cursor in kod_lad, the same
        // question comes again, and Yes lets the user on to the weight. Without one, it is the
        // first and only attempt.
        form.leave();
        QCOMPARE(form.current(), waga_tow);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The goods lists are three-digit codes run together: "151161" holds 151 and 161, so 161
    // passes and 111 does not. In the refusing list "016111" the code 111 is found and therefore
    // turned down. A broken rule shows an exclamation in new mode and a stop sign in edit mode;
    // group 21 asks instead.
    void goodsNotAllowedInTheGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("towTak");
        QTest::addColumn<QString>("towNie");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("questioned");
        QTest::addColumn<int>("icon");
        QTest::newRow("listed goods") << QStringLiteral("32") << QStringLiteral("151161") << QString()
                                      << QStringLiteral("161") << int(Mode::New) << false << int(Icon::None);
        QTest::newRow("goods not listed") << QStringLiteral("32") << QStringLiteral("151161") << QString()
                                          << QStringLiteral("111") << int(Mode::New) << false << int(Icon::Exclamation);
        QTest::newRow("goods not listed, edit") << QStringLiteral("32") << QStringLiteral("151161") << QString()
                                                << QStringLiteral("111") << int(Mode::Edit) << false << int(Icon::Stop);
        QTest::newRow("goods refused") << QStringLiteral("91") << QString() << QStringLiteral("016111")
                                       << QStringLiteral("111") << int(Mode::New) << false << int(Icon::Exclamation);
        QTest::newRow("21 not listed: asked") << QStringLiteral("21") << QStringLiteral("151") << QString()
                                              << QStringLiteral("111") << int(Mode::New) << true << int(Icon::None);
    }

    void goodsNotAllowedInTheGroup()
    {
        QFETCH(QString, group);
        QFETCH(QString, towTak);
        QFETCH(QString, towNie);
        QFETCH(QString, goods);
        QFETCH(int, mode);
        QFETCH(bool, questioned);
        QFETCH(int, icon);
        Fixture f;
        // Replaces the "ALL" rule the fixture gave this group. The last value stays true, so the
        // occurrence question does not mix with the goods check.
        f.lookups.groupRules.insert(group, Rules{towTak, towNie, 0, 0, true});
        auto editor = f.onPage3(Mode(mode));
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("DEHAM0001"), goods, group);
        if (questioned) {
            f.session.prompter.expect(
                question(QStringLiteral("Czy grupa ładunkowa została wybrana prawidłowo dla podanego towaru ?")),
                Answer::No);
        } else if (Icon(icon) != Icon::None) {
            f.session.prompter.expect(
                dorventa(QStringLiteral("Wybrano złą grupę ładunkową dla podanego towaru"), Buttons::Ok, Icon(icon)));
        }
        form.leave();
        // A question answered with No counts as broken just like the plain message: the group is
        // marked, and the cursor goes to the goods, because either of the two may be the wrong
        // one.
        const bool broken = questioned || Icon(icon) != Icon::None;
        QCOMPARE(form.isMarked(kod_lad), broken);
        QCOMPARE(form.current(), broken ? Towar : waga_tow);
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // Yes takes the existing row back into the entry fields; No drops the new entry and leaves the
    // row alone.
    void duplicateAtTheGroupList_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("Yes: the row's values to change") << true;
        QTest::newRow("No: the entry cleared") << false;
    }

    // A row for Hamburg, goods 161 and group 32 is already in the grid when the same three are
    // chosen again. The duplicate is found on leaving the group, before any number has been typed.
    void duplicateAtTheGroupList()
    {
        QFETCH(bool, change);
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        EditorState &state = editor->state();
        // blank() gives a record with the columns of this table, and the values are those of a
        // finished row: 12 units, 2 empty and 10 loaded.
        store::Record row = state.pom_przewozy.blank();
        row.set(u"port", QStringLiteral("Hamburg"))
            .set(u"port_id", QStringLiteral("DEHAM0001"))
            .set(u"towar", QStringLiteral("Kontenery puste"))
            .set(u"kod_tow", QStringLiteral("161"))
            .set(u"kod_lad", QStringLiteral("32"))
            .set(u"waga_tow", 300)
            .set(u"licz_o", 12)
            .set(u"licz_p", 2)
            .set(u"licz_w", 10);
        state.pom_przewozy.append(row);
        // The row was appended directly, not through the editor, so the totals are set by hand.
        // They hold this row plus others: 1300 = 300 + 1000 by weight and 20 = 12 + 8 units.
        state.sums = Sums{0, 0, 1300, 20, 2, 18};
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("DEHAM0001"), QStringLiteral("161"), QStringLiteral("32"));
        f.session.prompter.expect(Duplicate, change ? Answer::Yes : Answer::No);
        form.leave();
        if (change) {
            QCOMPARE(form.current(), waga_tow);
            QCOMPARE(form.text(waga_tow), QStringLiteral("300"));
            QCOMPARE(form.text(liczba_o), QStringLiteral("12"));
            QCOMPARE(form.text(liczba_p), QStringLiteral("2"));
            QCOMPARE(form.text(liczba_w), QStringLiteral("10"));
            // The old row is marked deleted and keeps its place at index 0. Its share leaves the
            // totals at once: 1300 - 300 = 1000, 20 - 12 = 8, 2 - 2 = 0 and 18 - 10 = 8.
            QVERIFY(state.pom_przewozy.at(0).isDeleted());
            QCOMPARE(state.sums, (Sums{0, 0, 1000, 8, 0, 8}));
            // The totals line pads the numbers on the left to 8, 8, 6 and 6 characters, so the
            // spaces are part of what is compared.
            QCOMPARE(form.caption(lbl_razem), QStringLiteral("Razem -    1000       8     0     8"));
        } else {
            // After No the user starts again at the port, with the goods and group emptied.
            // Neither the row nor the totals may change.
            QCOMPARE(form.current(), Port3);
            for (const QString &field : {Towar, kod_tow, kod_lad})
                QCOMPARE(form.text(field), QString());
            QVERIFY(!state.pom_przewozy.at(0).isDeleted());
            QCOMPARE(state.sums, (Sums{0, 0, 1300, 20, 2, 18}));
        }
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The answer No depends on the mode: a new report stays open with the cursor on the Zakończ
    // button, while edit and correction close the form.
    void weightMissingOnAWeightOnlyGroup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes stays") << int(Mode::New) << int(Answer::Yes);
        QTest::newRow("No, new mode: to Zakończ") << int(Mode::New) << int(Answer::No);
        QTest::newRow("No, edit: closed") << int(Mode::Edit) << int(Answer::No);
        QTest::newRow("No, correction: closed") << int(Mode::Correction) << int(Answer::No);
    }

    // Group 91 is recorded by weight alone, so a weight of 0 would leave the row without any
    // quantity. Yes means going on with the entry, which keeps the user in the marked weight
    // field.
    void weightMissingOnAWeightOnlyGroup()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        Fixture f;
        auto editor = f.onPage3(Mode(mode));
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("DEHAM0001"), QStringLiteral("111"), QStringLiteral("91"));
        form.leave();
        f.session.prompter.expect(WeightMissing, Answer(answer));
        enterNumber(form, waga_tow, QStringLiteral("0"));
        if (Answer(answer) == Answer::Yes) {
            QCOMPARE(form.current(), waga_tow);
            QVERIFY(form.isMarked(waga_tow));
        } else if (Mode(mode) == Mode::New) {
            QCOMPARE(form.current(), Zakoncz);
            QVERIFY(!form.isClosed());
        } else {
            QVERIFY(form.isClosed());
        }
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // For group 91 a valid weight finishes the numbers: the cursor goes from the weight straight
    // to Dopisz3.
    void weightOnlyGroupPassesTheUnitsBy()
    {
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("DEHAM0001"), QStringLiteral("111"), QStringLiteral("91"));
        form.leave();
        // A leftover count of 5 shows that the units are reset to 0 and not merely skipped, so
        // that a value from an earlier group cannot reach the row.
        form.setValue(liczba_o, QStringLiteral("5"));
        enterNumber(form, waga_tow, QStringLiteral("1200"));
        QCOMPARE(form.current(), Dopisz3);
        QCOMPARE(form.text(liczba_o), QStringLiteral("0"));
        // shownText() gives the number as displayed, with the thousands set apart: 1200 is shown
        // as "1 200".
        QCOMPARE(form.shownText(waga_tow), QStringLiteral("1 200"));
    }

    // No closes the form here even for a new report, unlike the missing weight, where a new report
    // stays open on Zakończ.
    void unitsMissing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes stays") << int(Answer::Yes);
        QTest::newRow("No closes") << int(Answer::No);
    }

    // Group 32 accepts a weight of 0, as empty units have none, but not 0 units. So the weight
    // passes without a message and the question comes on leaving the total.
    void unitsMissing()
    {
        QFETCH(int, answer);
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        choose(form, QStringLiteral("DEHAM0001"), QStringLiteral("161"), QStringLiteral("32"));
        form.leave();
        enterNumber(form, waga_tow, QStringLiteral("0"));
        f.session.prompter.expect(question(QStringLiteral("Należy uzupełnić dane o liczbie jednostek ładunkowych - "
                                                          "MUSI BYĆ WPISANA\rCzy chcesz kontynuować wprowadzanie ?")),
                                  Answer(answer));
        enterNumber(form, liczba_o, QStringLiteral("0"));
        if (Answer(answer) == Answer::Yes) {
            QCOMPARE(form.current(), liczba_o);
            QVERIFY(form.isMarked(liczba_o));
        } else {
            QVERIFY(form.isClosed());
        }
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The goods are asked for first: in the first row both goods and group are missing, and just
    // the goods message is expected. The group message comes once a goods code is there.
    void weightEntryNeedsGoodsAndGroup_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("back");
        QTest::newRow("no goods") << QString() << QStringLiteral("Proszę wybrać grupę towarową.  ") << Towar;
        QTest::newRow("no group") << QStringLiteral("111") << QStringLiteral("Proszę wybrać grupę ładunkową  ")
                                  << kod_lad;
    }

    // Jumping straight to the weight is refused: focus() returns false and the cursor goes to the
    // marked list that still needs a choice.
    void weightEntryNeedsGoodsAndGroup()
    {
        QFETCH(QString, goods);
        QFETCH(QString, text);
        QFETCH(QString, back);
        Fixture f;
        auto editor = f.onPage3();
        QVERIFY(editor);
        fieldflow::FormModel &form = editor->form();
        // The code is set directly on kod_tow, past the goods list, so that no check of the list
        // runs before the jump.
        form.setValue(kod_tow, goods);
        f.session.prompter.expect(dorventa(text, Buttons::Ok, Icon::Information));
        QVERIFY(!form.focus(waga_tow));
        QCOMPARE(form.current(), back);
        QVERIFY(form.isMarked(back));
        QVERIFY2(f.session.prompter.done(), qPrintable(f.session.prompter.problems()));
    }

    // The headers of the two modes differ in their spaces alone, such as "Waga   brutto" against "
    // Waga  brutto". The strings are compared exactly, so the spaces must not be tidied up here.
    void gridHeadersByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("headers");
        const QStringList first{QStringLiteral("Port"), QStringLiteral("Kraj"), QStringLiteral("Kod MCA"),
                                QStringLiteral("Nazwa towaru")};
        const QStringList last{QStringLiteral("Jednostki ogółem"), QStringLiteral("Jednostki puste"),
                               QStringLiteral("Jednostki z ładunkiem")};
        QTest::newRow("new") << int(Mode::New)
                             << first
                + QStringList{QStringLiteral("Kod    towaru"), QStringLiteral("Waga   brutto"),
                              QStringLiteral("Kod    grupy")}
                + last;
        QTest::newRow("edit") << int(Mode::Edit)
                              << first
                + QStringList{QStringLiteral("Kod   towaru"), QStringLiteral(" Waga  brutto"),
                              QStringLiteral(" Kod  grupy")}
                + last;
    }

    void gridHeadersByMode()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, headers);
        Fixture f;
        auto editor = f.onPage3(Mode(mode));
        QVERIFY(editor);
        QStringList shown;
        for (const fieldflow::GridColumn &column : editor->state().pom_przewozy.columns())
            shown << column.header;
        QCOMPARE(shown, headers);
        // "Edycja wiersza" is there in the update modes only.
        QCOMPARE(editor->form().isVisible(Edycja3), Mode(mode) != Mode::New);
    }

    // Checks the SQL look-ups behind the page: the order of the lists, how a group's rule is built
    // from its row, and what comes back for a port, group or ship type that is not there. The
    // fixture lends its database; no editor is opened.
    void pageQuestionsAnsweredFromTheTables()
    {
        Fixture f;
        store::Database &db = f.session.db();
        store::Table towary(db, u"towary");
        // The goods are inserted out of order, 161, 016, 111, so that the sorted list below proves
        // an ordering by code and not by insertion.
        for (const auto &[code, description] :
             {std::pair{"161", "Kontenery puste"}, std::pair{"016", "Węgiel"}, std::pair{"111", "Maszyny"}}) {
            store::Record row(towary.def());
            row.set(u"kod_tow", QString::fromUtf8(code)).set(u"opis", QString::fromUtf8(description));
            towary.insert(row);
        }
        store::Table grupylad(db, u"grupylad");
        store::Record bulk(grupylad.def());
        // Group 91 has just the refused goods and the port column pl011 set. The fields left out
        // must come back as an empty list, zero weights and false for Gdynia.
        bulk.set(u"kod_lad", QStringLiteral("91"))
            .set(u"opis", QStringLiteral("Drobnica"))
            .set(u"tow_nie", QStringLiteral("016"))
            .set(u"pl011", true);
        grupylad.insert(bulk);
        store::Record containers(grupylad.def());
        containers.set(u"kod_lad", QStringLiteral("32"))
            .set(u"opis", QStringLiteral("Kontenery"))
            .set(u"tow_tak", QStringLiteral("161151"))
            .set(u"waga_jed_k", 30.5)
            .set(u"waga_jed_u", 25)
            .set(u"plgdy", true);
        grupylad.insert(containers);
        store::Table typystat(db, u"typystat");
        store::Record type(typystat.def());
        type.set(u"typ_statku", QStringLiteral("10")).set(u"kategoria", QStringLiteral("1359"));
        typystat.insert(type);

        // The SQL look-ups under test, not the fixture's fake ones of the same name, which are
        // reached as f.lookups.
        const store::SqlReportLookups lookups(db);
        QCOMPARE(shown(lookups.goodsList()),
                 (QStringList{QStringLiteral("016: Węgiel | 016"), QStringLiteral("111: Maszyny | 111"),
                              QStringLiteral("161: Kontenery puste | 161")}));
        // The groups as the dictionary holds them, not by code.
        QCOMPARE(shown(lookups.cargoGroupList()),
                 (QStringList{QStringLiteral("91: 91 | Drobnica"), QStringLiteral("32: 32 | Kontenery")}));
        // The rule takes its fields in the order tow_tak, tow_nie, waga_jed_k, waga_jed_u and the
        // port's own column. PLGDY reads plgdy, which is true for group 32.
        QVERIFY(lookups.cargoGroup(QStringLiteral("32"), QStringLiteral("PLGDY"))
                == (Rules{QStringLiteral("161151"), QString(), 30.5, 25, true}));
        QVERIFY(lookups.cargoGroup(QStringLiteral("91"), QStringLiteral("PLGDY"))
                == (Rules{QString(), QStringLiteral("016"), 0, 0, false}));
        // PLFBK answers through the column PL011.
        QVERIFY(lookups.cargoGroup(QStringLiteral("91"), QStringLiteral("PLFBK"))->atPort);
        // A port unknown to the table still gives the group's rule, with atPort false. An unknown
        // group such as 55 gives no rule at all, so callers have to test the result before they
        // read it.
        QVERIFY(!lookups.cargoGroup(QStringLiteral("91"), QStringLiteral("DEHAM"))->atPort);
        QVERIFY(!lookups.cargoGroup(QStringLiteral("55"), QStringLiteral("PLGDY")));
        QCOMPARE(lookups.shipCategory(QStringLiteral("10")), QStringLiteral("1359"));
        // A ship type without a row gives an empty category and no error.
        QCOMPARE(lookups.shipCategory(QStringLiteral("20")), QString());
    }

    // A viewed report can be looked through on page 3, but its rows cannot be changed: adding,
    // deleting and editing a row are all disabled. onPage3() stores a report first, as it does for
    // all modes but New.
    void viewModeDisablesTheRowButtons()
    {
        Fixture f;
        auto editor = f.onPage3(Mode::View);
        QVERIFY(editor);
        for (const QString &button : {Dopisz3, Usun3, Edycja3})
            QVERIFY(!editor->form().isEnabled(button));
    }
};

// The guiless main starts a QCoreApplication, so these tests run without a display; the form model
// needs no widgets. The moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_page3model)
#include "tst_page3model.moc"
