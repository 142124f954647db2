/*
 * Drives page 1 of the report editor through a form model, with no window, and compares the
 * resulting focus, texts, marks, captions and messages. A test gets an Editor from make(), may
 * change its context, look-ups, state or date, and then calls open(), which declares the page and
 * fills its lists. Messages are queued on the scripted prompter before the step that raises them,
 * and cleanup() asks the prompter afterwards whether the script was used up. setValue() stands for
 * what the program writes, while input(), type() and leave() stand for the user and set the page's
 * checks going.
 */
#include "fakereportlookups.h"
#include "store/schema.h"
#include "support/scriptedprompter.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/page1model.h"

#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using report::Direction;
using report::Language;

namespace {

// One exchange with the user: the message the page must raise and the answer it then gets. A
// Script lists them in the order in which they must come up, and an empty Script means that no
// message may appear.
struct Step
{
    Message message;
    Answer answer;
};
using Script = QList<Step>;

} // namespace

// The data tables keep their columns as variants, so these types are registered with Qt's
// meta-type system. The macro has to stand outside every namespace, which is why the unnamed one
// is closed above and opened again below.
Q_DECLARE_METATYPE(kalvestra::ui::editor::Mode)
Q_DECLARE_METATYPE(kalvestra::report::Direction)
Q_DECLARE_METATYPE(Script)

namespace {

// Ending of the questions in new mode; edit mode ends the same questions with ContinueUpdate. The
// blanks before a question mark and the \r breaks in these texts are part of what is expected.
const QString Continue = QStringLiteral("Czy chcesz kontynuować wprowadzanie (jeśli NIE - wyjście z programu)?");
const QString ContinueUpdate = QStringLiteral("Czy chcesz kontynuować wprowadzanie ?");
// Asked when a count of calls is left at 0, the same for l_lad and l_bal and in new and edit mode.
const QString NoValue = QStringLiteral("Nie podano żadnej wartości !\rCzy chcesz kontynuować ? ");
// Raised from two places: leaving an empty call sign with no code number, and leaving a name that
// the look-ups do not know while the ship has neither.
const QString OneOfTwo = QStringLiteral("Jedna z cech (Nr kodowy lub Sygnał wywoławczy) musi być wypełniona");
// Raised for an empty ship type list: in new mode by Enter on the list, in edit mode on leaving
// it.
const QString ChooseType = QStringLiteral("Typ statku musi zostać wybrany z listy rozwijalnej !\r"
                                          "Proszę wpisać początek szukanej nazwy i odnaleźć ją za pomocą strzałek \r"
                                          "lub posłużyć się myszką w celu rozwinięcia listy ");

// A message with a single button. The tests queue it without naming an answer, as there is nothing
// to choose.
Message exclamation(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Exclamation);
}

// The default button is part of the expected message. The hard deadweight limit passes 1 and the
// hard gross tonnage limit keeps 0, so swapping the two defaults in the page would fail the tests.
Message question(const QString &text, int defaultButton = 0)
{
    return dorventa(text, Buttons::YesNo, Icon::Question, defaultButton);
}

Message retryCancel(const QString &text)
{
    return dorventa(text, Buttons::RetryCancel, Icon::Stop);
}

// The default button is 1 for each message of this kind, unlike question(), where the caller
// chooses it.
Message abortRetryIgnore(const QString &text)
{
    return dorventa(text, Buttons::AbortRetryIgnore, Icon::Information, 1);
}

// Stands in a table's focus column for a form that has been closed, so that one column can hold
// either a field name or the end of the editing. Editor::focus() returns the same text.
QString closed()
{
    return QStringLiteral("(closed)");
}

// The ship the fake look-ups hand out. Its flag code N and its country code NO both show as
// Norwegia but belong to different lists, so mixing up kod_ban4 and kod_ban2 shows in the codes.
// Its figures raise no question at Gdynia: 5000 is under 80000, 3000 under 60000, and 1500 under
// nine tenths of 3000, which is 2700.
const report::ShipParticulars Dar{QStringLiteral("1234567"),
                                  QStringLiteral("SPDP"),
                                  QStringLiteral("DAR POMORZA"),
                                  QStringLiteral("N"),
                                  QStringLiteral("31"),
                                  5000,
                                  3000,
                                  1500,
                                  QStringLiteral("NO")};

// One report editor's form with page 1 declared, as the frame builds it: three pages, the page's
// fields, then "Zapisz" and "Zakończ".
class Editor
{
public:
    // Fills the context and the look-ups but declares no page yet, so that a test can still change
    // the port, the processed month, the current date or the known ships before open().
    explicit Editor(Mode mode)
        : state(mode)
    {
        // The processed month is February 2024, a leap year, so the default day list has 29
        // entries. Tests that need another port or month overwrite these before open().
        context.pelport = QStringLiteral("PLGDY");
        context.pelport_naz = QStringLiteral("Gdynia");
        context.pelrok = QStringLiteral("2024");
        context.pelmies = QStringLiteral("02");
        context.pel_nrform = QStringLiteral("0001224");
        using Choice = fieldflow::Choice;
        // The name is the first column because that is the text choiceText() is expected to give;
        // the key is repeated as the second column.
        const auto row = [](const char *key, const QString &name) {
            return Choice{QString::fromLatin1(key), {name, QString::fromLatin1(key)}};
        };
        // Flags are keyed N and D, while the operator's countries below are keyed NO and DE. PL
        // comes first in each list, and the language tests read the first entry to tell which
        // language is loaded.
        lookups.flagsPl = {row("PL", QStringLiteral("Polska")), row("N", QStringLiteral("Norwegia")),
                           row("D", QStringLiteral("Niemcy"))};
        // The same keys in the same order as in the Polish list, so that a stored flag code can be
        // found again after the lists have changed language.
        lookups.flagsEn = {row("PL", QStringLiteral("Poland")), row("N", QStringLiteral("Norway")),
                           row("D", QStringLiteral("Germany"))};
        // Same names as the flags but other keys, so a flag code looked for in this list, or the
        // other way round, would find nothing for Norway or Germany.
        lookups.countriesPl = {row("PL", QStringLiteral("Polska")), row("NO", QStringLiteral("Norwegia")),
                               row("DE", QStringLiteral("Niemcy"))};
        lookups.countriesEn = {row("PL", QStringLiteral("Poland")), row("NO", QStringLiteral("Norway")),
                               row("DE", QStringLiteral("Germany"))};
        // Three types for three paths: 31 is an ordinary ship, 34 is measured against the barge
        // limits, and 35 is barred from some ports. Type 34 has an empty third column, so the list
        // must cope with a type that has no group.
        lookups.types = {
            {QStringLiteral("31"), {QStringLiteral("Masowiec"), QStringLiteral("31"), QStringLiteral("Towarowe")}},
            {QStringLiteral("34"), {QStringLiteral("Barka"), QStringLiteral("34"), QString()}},
            {QStringLiteral("35"), {QStringLiteral("Prom"), QStringLiteral("35"), QStringLiteral("Pasażerskie")}},
        };
        // The ports are held in one string, parted by a blank. Gdynia, the default port, is among
        // them, so choosing type 35 raises the question there, while PLSWI is not named and lets
        // it pass.
        lookups.forbidden.insert(QStringLiteral("35"), QStringLiteral("PLDAR PLGDY"));
        // The figures go in pairs, usual limit first and hard limit second, for deadweight and
        // then for gross tonnage. Over the usual limit the page warns and can go on; over the hard
        // one the user either returns to the field or closes the form.
        const auto limits
            = [this](const char *code, const QString &name, qint64 dwtU, qint64 dwtK, qint64 gtU, qint64 gtK) {
                  lookups.limits.insert(QString::fromLatin1(code),
                                        report::PortLimits{QString::fromLatin1(code), name, dwtU, dwtK, gtU, gtK});
              };
        // With these figures 80001 t draws the warning and 120001 t the hard question, and for
        // gross tonnage the steps are 60001 and 90001. PLSWI gets no entry at all and serves as
        // the port without limits.
        limits("PLGDY", QStringLiteral("Gdynia"), 80000, 120000, 60000, 90000);
        // Here barges are measured against the port's own figures: 100001 t or 80001 GT in a barge
        // draws the ordinary warning.
        limits("PLGDN", QStringLiteral("Gdańsk"), 100000, 300000, 80000, 200000);
        // The small ports share the same ship limits, so the rows for barges differ by port code
        // alone. At Darłowo a barge may reach 8 000 t and 20 000 GT, well over the 6000 and 5000
        // set here.
        limits("PLDAR", QStringLiteral("Darłowo"), 3000, 6000, 2500, 5000);
        // Its hard gross tonnage limit for barges is 10 000, half that of Darłowo, though the ship
        // limits are equal.
        limits("PLKOL", QStringLiteral("Kołobrzeg"), 3000, 6000, 2500, 5000);
        // Its barge limit of 5 000 GT equals the port's own hard limit. The message still tells
        // them apart, as it speaks of barki and writes the figure with a blank in the thousands.
        limits("PLUST", QStringLiteral("Ustka"), 3000, 6000, 2500, 5000);
        // Has limits for ships but no hard one for barges; a barge of 4001 GT gets the 4 000
        // warning and nothing more.
        limits("PLNEP", QStringLiteral("Nowe Warpno"), 3000, 6000, 2500, 5000);
        // Editing an existing report needs the stored record it came from, keyed by port and form
        // number. In new mode state.stored stays empty, which tests must check before writing to
        // it.
        if (isUpdate(mode)) {
            store::Record statki(*store::schema::find(u"statki"));
            statki.set(u"kod_portu", context.pelport).set(u"nr_form", context.pel_nrform);
            state.stored = statki;
        }
    }

    // Builds the page in the state in which the user first sees it. Call it once, after the
    // context and look-ups have been set: the day list, for one, is made here from the processed
    // month and year.
    void open()
    {
        // All three pages exist though page 1 alone gets fields, so that a test can ask whether
        // page 3 is open.
        form.addPage({.name = Strona1, .caption = QStringLiteral("INFORMACJE WSTĘPNE")});
        form.addPage({.name = Strona2, .caption = QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE")});
        form.addPage({.name = Strona3, .caption = QStringLiteral("ŁADUNKI")});
        // The hooks record instead of acting: a count of requests for the next page, and the
        // directions and languages in the order announced. A test can thus see both that page 1
        // told the frame and how many times.
        page = std::make_unique<Page1Model>(form, state, env,
                                            Page1Hooks{[this] { ++nextPages; },
                                                       [this](Direction direction) { directions << direction; },
                                                       [this](Language language) { languages << language; }});
        // The page's fields are declared before the two buttons because the tab order follows the
        // declarations: the walk in the first test ends with dalej, Zapisz and Zakończ.
        page->declare();
        form.addField({.name = Zapisz});
        // Closing through this button makes focus() return closed(), the same result as an answer
        // that ends the editing.
        form.addField({.name = Zakoncz, .exempt = true, .cancels = true, .clicked = [this] { form.close(); }});
        // The lists and the days are filled before show(), so that the values it puts into the
        // fields find their entries. toInt() turns the two-digit month "02" into 2.
        page->setLists(Language::Polish);
        page->setDays(context.pelmies.toInt(), context.pelrok.toInt());
        page->show();
        form.start();
        state.blad1 = false; // so that a test sees who sets it
    }

    // A complete ship, set as the program sets fields: no check runs.
    void fillShip()
    {
        // Each list is set together with its code field, for example Bandera with Kod_bandery, so
        // that neither is left empty. The first entry alone names std::pair; the type of the whole
        // list is deduced from it.
        for (const auto &[name, value] : {std::pair{Nr_kodowy, Dar.nr_statku},
                                          {Sygnal, Dar.nr_wywolaw},
                                          {Nazwa_statku, Dar.nazwa_stat},
                                          {Bandera, Dar.kod_ban4},
                                          {Kod_bandery, Dar.kod_ban4},
                                          {statek_typ, Dar.typ_statku},
                                          {Typ_kod, Dar.typ_statku},
                                          {Nosnosc, QStringLiteral("5000")},
                                          {Poj_brutto, QStringLiteral("3000")},
                                          {Poj_netto, QStringLiteral("1500")},
                                          {Kraj_przew, Dar.kod_ban2},
                                          {Kod_kraju_p, Dar.kod_ban2}})
            form.setValue(name, value);
    }

    // The direction and kinds chosen by the user.
    void call(Direction direction, const QStringList &kinds)
    {
        // The direction goes first because it decides which count a voyage kind opens: balast /
        // ładunek counts in ballast on arrival and with cargo on departure. The option numbers are
        // 1 for arrival and 2 for departure. input() makes the page react, so the hook is called
        // and blad1 may be set.
        form.input(kier, int(direction));
        for (const QString &kind : kinds)
            form.input(kind, true);
    }

    // The focus on a field, the value typed, the field left.
    void enterTypeLeave(const QString &field, const QVariant &value)
    {
        // A failed check here returns from this helper alone, and the test goes on with its own
        // comparisons. Leaving runs the field's exit check, which may move the focus on, keep it,
        // send it elsewhere or close the form; any message it raises must have been queued before.
        QVERIFY2(form.focus(field), qPrintable(field));
        form.type(value);
        form.leave();
    }

    // Asks about closing first, since a closed form has no current field worth comparing.
    QString focus() const { return form.isClosed() ? closed() : form.current(); }

    // The order of the members matters: they are built from top to bottom and destroyed from
    // bottom to top. env is made from the three objects above it, and page, which was given form,
    // state and env, is gone before any of them.
    Context context{QStringLiteral("/tmp/PROG")};
    FakeReportLookups lookups;
    test::ScriptedPrompter prompter;
    EditorState state;
    // The current date is fixed so that no result depends on the day the tests run. Edit mode
    // judges 29 February by this year, so the month test sets its own date.
    EditorEnv env{context, lookups, prompter, QDate(2024, 2, 20)};
    fieldflow::FormModel form;
    std::unique_ptr<Page1Model> page;
    // Written by the hooks passed in open(). Tests clear directions before the step they want to
    // observe.
    int nextPages = 0;
    QList<Direction> directions;
    QList<Language> languages;
};

} // namespace

// Page 1 of the report editor driven as the user drives it: the tab order, every field's exit
// check with its messages, the ship look-up, the tonnage limits, the voyage kinds and counts, the
// date, the captions, the lists and the program's own set-ups.
class TstPage1Model : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void tabRunsThroughThePageSkippingFilledCodesAndTheYear();
    void inputRules_data();
    void inputRules();
    void thousandsShownOnceAccepted_data();
    void thousandsShownOnceAccepted();
    void codeNumber_data();
    void codeNumber();
    void codeLookUpFillsOrEmptiesTheOtherParticulars_data();
    void codeLookUpFillsOrEmptiesTheOtherParticulars();
    void lookUpOnlyForAChangedKey_data();
    void lookUpOnlyForAChangedKey();
    void callSign_data();
    void callSign();
    void codeOrCallSignRequired_data();
    void codeOrCallSignRequired();
    void name_data();
    void name();
    void nameLooksUpAnUnidentifiedShip_data();
    void nameLooksUpAnUnidentifiedShip();
    void flagMustBeChosen();
    void emptyCodeFieldSendsTheFocusBack_data();
    void emptyCodeFieldSendsTheFocusBack();
    void shipTypeListOnEnterAndOnLeaving();
    void shipTypeAtAForbiddenPort_data();
    void shipTypeAtAForbiddenPort();
    void deadweight_data();
    void deadweight();
    void grossTonnage_data();
    void grossTonnage();
    void netTonnage_data();
    void netTonnage();
    void grossTonnageAsksForAnotherCheck_data();
    void grossTonnageAsksForAnotherCheck();
    void operatorCountryMustBeChosen();
    void directionSetsCaptionsAndMustBeChosen();
    void voyageKindTicks_data();
    void voyageKindTicks();
    void countTakesTheFocusOnlyForItsKinds_data();
    void countTakesTheFocusOnlyForItsKinds();
    void tickOrDirectionOpensAShutCount();
    void twoCargoKindsNeedTwoCalls_data();
    void twoCargoKindsNeedTwoCalls();
    void emptyCountAsksToGoOn_data();
    void emptyCountAsksToGoOn();
    void countsZeroWhatNoKindAllows();
    void departureGoesOnToTheBallastCount_data();
    void departureGoesOnToTheBallastCount();
    void dayListOnEntry_data();
    void dayListOnEntry();
    void severalCallsEmptyTheDayAtOnce_data();
    void severalCallsEmptyTheDayAtOnce();
    void dayLists_data();
    void dayLists();
    void monthChecksTheDay_data();
    void monthChecksTheDay();
    void monthOtherThanProcessed_data();
    void monthOtherThanProcessed();
    void header_data();
    void header();
    void languageSwitch_data();
    void languageSwitch();
    void guards_data();
    void guards();
    void nextPageButton();
    void startDeparture_data();
    void startDeparture();
    void resetBlanksThePage();
    void showAndSyncCarryTheBuffer();

private:
    Editor &make(Mode mode = Mode::New);
    static void play(Editor &e, const Script &script);

    std::unique_ptr<Editor> m_e;
};

Editor &TstPage1Model::make(Mode mode)
{
    // Replaces the editor of the same test if there was one, so a reference from an earlier make()
    // must not be used afterwards. Tests with two halves take a new reference for the second.
    m_e = std::make_unique<Editor>(mode);
    return *m_e;
}

void TstPage1Model::play(Editor &e, const Script &script)
{
    // Queues the whole script before the field is left, as the page asks its questions one after
    // another within a single exit.
    for (const Step &step : script)
        e.prompter.expect(step.message, step.answer);
}

// Qt Test calls this slot after each test function and after each row of a data table, so every
// row is judged on its own script.
void TstPage1Model::cleanup()
{
    // A test that stopped before make() leaves no editor, hence the check for null. A message that
    // was queued but not raised counts as a failure just as an unexpected one does.
    if (m_e)
        QVERIFY2(m_e->prompter.done(), qPrintable(m_e->prompter.problems()));
    // The next row starts without an editor and has to make its own, so no value, mark or queued
    // message is carried over.
    m_e.reset();
}

void TstPage1Model::tabRunsThroughThePageSkippingFilledCodesAndTheYear()
{
    Editor &e = make();
    // The code number is a changed key when it is first left, so it is looked up. Without this
    // entry the look-up would find nothing and empty the particulars that fillShip() sets.
    e.lookups.shipsFound.insert(FakeReportLookups::shipKey(report::ShipKey::Code, Dar.nr_statku), Dar);
    e.open();
    // Pages 2 and 3 are declared after page 1: opening must not reach for them.
    QVERIFY(e.directions.isEmpty());
    QVERIFY(e.languages.isEmpty());
    e.fillShip();
    QCOMPARE(e.form.current(), Nr_kodowy);
    QStringList walked{e.form.current()};
    // The three fields the walk cannot do without: a direction, a voyage kind and a count. An
    // unset direction, for instance, would keep the focus on kier.
    const QHash<QString, QVariant> typed{{kier, 1}, {ruch3, true}, {l_lad, QStringLiteral("1")}};
    // The limit of 40 steps ends the loop if some exit check keeps sending the focus back; the
    // comparison below then shows where the walk got stuck.
    while (e.form.current() != Zakoncz && walked.size() < 40) {
        if (typed.contains(e.form.current()))
            e.form.type(typed.value(e.form.current()));
        e.form.leave();
        walked << e.form.current();
    }
    // What is absent matters as much as the order: the three code fields are filled and skipped,
    // ruch4 and l_bal are shut by the tick on ruch3, and the year takes no focus. ruch1 and ruch2
    // are still visited, as ruch3 combines with them.
    const QStringList expected{Nr_kodowy, Sygnal,     Nazwa_statku, Bandera, statek_typ, Nosnosc, Poj_brutto,
                               Poj_netto, Kraj_przew, kier,         ruch1,   ruch2,      ruch3,   l_lad,
                               dzien,     mc,         slownik,      dalej,   Zapisz,     Zakoncz};
    QCOMPARE(walked, expected);
    // No ballast kind: the count in ballast shut on the way; one call: the 1st; the processed month.
    QVERIFY(!e.form.isEnabled(l_bal));
    QVERIFY(!e.form.isEnabled(ruch4));
    // Nothing was typed into these three. The day came from the single call and the month from the
    // processed one, each on entry, and the year is filled although the focus passes it by.
    QCOMPARE(e.form.text(dzien), QStringLiteral("01"));
    QCOMPARE(e.form.text(mc), QStringLiteral("02"));
    QCOMPARE(e.form.text(rok), QStringLiteral("2024"));
    QCOMPARE(e.form.caption(lbl_liczba), QStringLiteral("Liczba wejść ujętych w formularzu"));
}

void TstPage1Model::inputRules_data()
{
    // One row for each field with typing rules. digits keeps digits alone, capitals raises
    // letters, selectAll marks the whole content on entry and thousands groups the digits once the
    // field is accepted.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<bool>("capitals");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<bool>("thousands");

    // clang-format off
    QTest::newRow("code number")  << Nr_kodowy    << 7  << true  << false << true  << false;
    // The width of 9 is also the upper bound of the exit check, which asks for 4 to 9 characters,
    // so typing cannot go past it; the lower bound is left to the check.
    QTest::newRow("call sign")    << Sygnal       << 9  << false << true  << true  << false;
    QTest::newRow("name")         << Nazwa_statku << 35 << false << true  << false << false;
    QTest::newRow("deadweight")   << Nosnosc      << 6  << true  << false << true  << true;
    QTest::newRow("gross")        << Poj_brutto   << 6  << true  << false << true  << true;
    QTest::newRow("net")          << Poj_netto    << 6  << true  << false << true  << true;
    QTest::newRow("with cargo")   << l_lad        << 4  << true  << false << true  << false;
    QTest::newRow("in ballast")   << l_bal        << 4  << true  << false << true  << false;
    // Holds a two-digit month and, unlike the other digit fields, does not select its content on
    // entry.
    QTest::newRow("month")        << mc           << 2  << true  << false << false << false;
    // clang-format on
}

void TstPage1Model::inputRules()
{
    QFETCH(QString, field);
    QFETCH(int, width);
    QFETCH(bool, digits);
    QFETCH(bool, capitals);
    QFETCH(bool, selectAll);
    QFETCH(bool, thousands);

    Editor &e = make();
    e.open();
    // The rules are read back from the declared field, so the page must have been opened first.
    const fieldflow::Input &input = e.form.field(field).input;
    QCOMPARE(input.width, width);
    QCOMPARE(input.digits, digits);
    QCOMPARE(input.capitals, capitals);
    QCOMPARE(input.selectAll, selectAll);
    QCOMPARE(input.thousands, thousands);
    // What the user types is kept by those rules.
    e.form.input(field, QStringLiteral("ab12345678901234567890123456789012345678"));
    // The input is 40 characters long, two letters and 38 digits, more than the widest field
    // takes. A digit field drops the letters and cuts the rest, so the code number keeps 1234567;
    // the name keeps 35 characters beginning with AB.
    const QString kept = e.form.text(field);
    QCOMPARE(kept.size(), width);
    QCOMPARE(kept.startsWith(QStringLiteral("AB")), capitals);
}

void TstPage1Model::thousandsShownOnceAccepted_data()
{
    // 999 and 1000 stand on either side of the point where the blank first appears.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("five digits") << "12500"
                                 << "12 500";
    QTest::newRow("four digits") << "1000"
                                 << "1 000";
    QTest::newRow("six digits") << "100000"
                                << "100 000";
    QTest::newRow("three digits") << "999"
                                  << "999";
}

void TstPage1Model::thousandsShownOnceAccepted()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    Editor &e = make();
    // At Gdynia the row with 100000 would raise the warning for more than 80000, and no message is
    // queued here.
    e.context.pelport = QStringLiteral("PLSWI"); // no limits of its own
    e.open();
    QCOMPARE(e.form.shownText(Nosnosc), QStringLiteral("0"));
    QVERIFY(e.form.focus(Nosnosc));
    e.form.type(typed);
    // Grouping while typing would shift the text under the cursor, so the digits stay as typed
    // until the field is accepted.
    QCOMPARE(e.form.shownText(Nosnosc), typed); // as typed while it is being edited
    e.form.leave();
    QCOMPARE(e.form.current(), Poj_brutto);
    QCOMPARE(e.form.shownText(Nosnosc), shown);
    // The blank belongs to the display alone; the value stays free of it and can still be read as
    // a number.
    QCOMPARE(e.form.text(Nosnosc), typed);
}

void TstPage1Model::codeNumber_data()
{
    // refused means that the message comes and the focus stays. blad1 is compared apart from it,
    // because an accepted field can set it and a refused one can leave it alone.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("blad1");
    QTest::addColumn<QString>("name"); // after leaving: the look-up of new mode fills it

    // clang-format off
    QTest::newRow("6 digits")               << Mode::New  << "123456"  << ""     << true  << false << "";
    // The one row in which the look-up runs with success and brings the name.
    QTest::newRow("7 digits, found")        << Mode::New  << "1234567" << ""     << false << false << "DAR POMORZA";
    // An empty code is let through even with no call sign and merely sets blad1. The demand for
    // one of the two is made on leaving the call sign.
    QTest::newRow("empty, no call sign")    << Mode::New  << ""        << ""     << false << true  << "";
    QTest::newRow("empty, call sign")       << Mode::New  << ""        << "SPAB" << false << false << "";
    // Edit mode sets blad1 on this exit whether the code is refused or not; in new mode a refused
    // code leaves it as it was.
    QTest::newRow("edit: 6 digits")         << Mode::Edit << "123456"  << ""     << true  << true  << "";
    // The ship is known to the look-ups, yet the name stays empty: in edit mode leaving the code
    // does not look it up.
    QTest::newRow("edit: 7 digits, no look-up") << Mode::Edit << "1234567" << "" << false << true  << "";
    // clang-format on
}

void TstPage1Model::codeNumber()
{
    QFETCH(Mode, mode);
    QFETCH(QString, code);
    QFETCH(QString, sign);
    QFETCH(bool, refused);
    QFETCH(bool, blad1);
    QFETCH(QString, name);

    Editor &e = make(mode);
    e.lookups.shipsFound.insert(FakeReportLookups::shipKey(report::ShipKey::Code, Dar.nr_statku), Dar);
    e.open();
    // Set by the program, so the call sign's own exit check does not run and the row tests the
    // code number alone.
    e.form.setValue(Sygnal, sign);
    // Marked beforehand to show that an accepted code number clears the mark on the call sign,
    // while a refused one leaves it.
    e.form.mark(Sygnal);
    if (refused)
        e.prompter.expect(exclamation(QStringLiteral("Numer musi być 7-cyfrowy\rProszę poprawić lub wyczyścić")));
    e.enterTypeLeave(Nr_kodowy, code);
    QCOMPARE(e.focus(), refused ? Nr_kodowy : Sygnal);
    QCOMPARE(e.form.isMarked(Sygnal), refused);
    QCOMPARE(e.state.blad1, blad1);
    QCOMPARE(e.form.text(Nazwa_statku), name);
}

void TstPage1Model::codeLookUpFillsOrEmptiesTheOtherParticulars_data()
{
    QTest::addColumn<bool>("found");
    QTest::newRow("found") << true;
    QTest::newRow("found nowhere") << false;
}

// Leaving a new code number replaces the whole ship. If the look-up finds nothing, the old
// particulars must go too, or the new number would be saved with another ship's data.
void TstPage1Model::codeLookUpFillsOrEmptiesTheOtherParticulars()
{
    QFETCH(bool, found);

    Editor &e = make();
    if (found)
        e.lookups.shipsFound.insert(FakeReportLookups::shipKey(report::ShipKey::Code, Dar.nr_statku), Dar);
    e.open();
    // Another ship typed before, some of it marked by an earlier check.
    for (const auto &[name, value] : {std::pair{Sygnal, QStringLiteral("SPXY")},
                                      {Nazwa_statku, QStringLiteral("STARY")},
                                      {Bandera, QStringLiteral("D")},
                                      {Kod_bandery, QStringLiteral("D")},
                                      {statek_typ, QStringLiteral("34")},
                                      {Typ_kod, QStringLiteral("34")},
                                      {Nosnosc, QStringLiteral("700")},
                                      {Poj_brutto, QStringLiteral("800")},
                                      {Poj_netto, QStringLiteral("400")},
                                      {Kraj_przew, QStringLiteral("DE")},
                                      {Kod_kraju_p, QStringLiteral("DE")}})
        e.form.setValue(name, value);
    // Some marks sit on the list's code field rather than the list, since that is where checks
    // such as the one for the flag put them.
    for (const QString &field : {Nazwa_statku, Kod_bandery, Typ_kod, Poj_brutto, Poj_netto, Kod_kraju_p})
        e.form.mark(field);

    e.enterTypeLeave(Nr_kodowy, Dar.nr_statku);

    QCOMPARE(e.form.current(), Sygnal);
    QCOMPARE(e.form.text(Nr_kodowy), Dar.nr_statku);
    // For a ship found nowhere the expected values are those of an empty record: empty texts and
    // zeros, which the tonnage fields show as "0".
    const report::ShipParticulars expected = found ? Dar : report::ShipParticulars{};
    QCOMPARE(e.form.text(Sygnal), expected.nr_wywolaw);
    QCOMPARE(e.form.text(Nazwa_statku), expected.nazwa_stat);
    QCOMPARE(e.form.text(Kod_bandery), expected.kod_ban4);
    // Norwegia is found here under the flag key N and further down under the country key NO, so
    // each list has to be given its own code.
    QCOMPARE(e.form.choiceText(Bandera), found ? QStringLiteral("Norwegia") : QString());
    QCOMPARE(e.form.text(Typ_kod), expected.typ_statku);
    QCOMPARE(e.form.choiceText(statek_typ), found ? QStringLiteral("Masowiec") : QString());
    QCOMPARE(e.form.text(Nosnosc), QString::number(expected.nosnosc));
    QCOMPARE(e.form.text(Poj_brutto), QString::number(expected.poj_brutto));
    QCOMPARE(e.form.text(Poj_netto), QString::number(expected.poj_netto));
    QCOMPARE(e.form.text(Kod_kraju_p), expected.kod_ban2);
    QCOMPARE(e.form.choiceText(Kraj_przew), found ? QStringLiteral("Norwegia") : QString());
    // The marks belonged to the earlier values, so they go even if the new code is found nowhere
    // and the fields end up empty.
    QCOMPARE(e.form.marks(), QStringList());
}

// The page must remember the key it last looked up. Looking up again on each exit would overwrite
// corrections the user has made by hand.
void TstPage1Model::lookUpOnlyForAChangedKey_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("other"); // another value, found nowhere
    QTest::addColumn<bool>("found");

    // A call sign found fills the code number, and then the call sign looks nothing up.
    // clang-format off
    QTest::newRow("code, found")          << Nr_kodowy << Dar.nr_statku  << "7654321" << true;
    QTest::newRow("code, not found")      << Nr_kodowy << Dar.nr_statku  << "7654321" << false;
    QTest::newRow("call sign, not found") << Sygnal    << Dar.nr_wywolaw << "SPZZ"    << false;
    // clang-format on
}

void TstPage1Model::lookUpOnlyForAChangedKey()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, other);
    QFETCH(bool, found);

    Editor &e = make();
    // The same ship is stored under a code or under a call sign, depending on the field the row is
    // about.
    const report::ShipKey key = field == Nr_kodowy ? report::ShipKey::Code : report::ShipKey::CallSign;
    if (found)
        e.lookups.shipsFound.insert(FakeReportLookups::shipKey(key, value), Dar);
    e.open();
    e.enterTypeLeave(field, value);
    // Shows that the first exit did look the ship up: 5000 was found, while 0 is what an
    // unsuccessful look-up leaves.
    QCOMPARE(e.form.text(Nosnosc), found ? QStringLiteral("5000") : QStringLiteral("0"));
    // The user corrects the particulars, then comes back to the field (a click on the page's tab
    // puts the focus there) and leaves it unchanged: what was typed stays.
    e.form.setValue(Nosnosc, QStringLiteral("12000"));
    e.form.setValue(Nazwa_statku, QStringLiteral("NOWY"));
    QVERIFY(e.form.focus(field));
    // Another look-up here would be visible in each row: it would put back 5000 if the ship is
    // known and 0 if not, instead of keeping 12000.
    e.form.leave();
    QCOMPARE(e.form.text(field), value);
    QCOMPARE(e.form.text(Nosnosc), QStringLiteral("12000"));
    QCOMPARE(e.form.text(Nazwa_statku), QStringLiteral("NOWY"));
    // Another value is looked up again: found nowhere, the particulars are emptied.
    e.enterTypeLeave(field, other);
    // The other key was not looked up before, so the corrections made by hand are given up along
    // with the old ship.
    QCOMPARE(e.form.text(Nosnosc), QStringLiteral("0"));
    QCOMPARE(e.form.text(Nazwa_statku), QString());
}

void TstPage1Model::callSign_data()
{
    // A call sign is looked up when there is no code number to identify the ship; the name column
    // shows whether that happened.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("name"); // after leaving

    // clang-format off
    QTest::newRow("3 characters")              << "1234567" << "SPA"       << true  << "";
    // With a code number present the sign is checked for its length and no more, so the name stays
    // empty.
    QTest::newRow("4 characters")              << "1234567" << "SPAB"      << false << "";
    QTest::newRow("9 characters")              << "1234567" << "SPABCDEFG" << false << "";
    QTest::newRow("no code: looked up")        << ""        << "SPDP"      << false << "DAR POMORZA";
    // The length is checked ahead of any look-up: three characters are refused although there is
    // no code number.
    QTest::newRow("no code: 3 characters")     << ""        << "SPD"       << true  << "";
    // clang-format on
}

void TstPage1Model::callSign()
{
    QFETCH(QString, code);
    QFETCH(QString, sign);
    QFETCH(bool, refused);
    QFETCH(QString, name);

    Editor &e = make();
    // All three valid signs are known to the look-ups. An empty name in the rows with a code
    // number therefore means that no look-up was made, not that one failed.
    for (const QString &key : {QStringLiteral("SPAB"), QStringLiteral("SPABCDEFG"), QStringLiteral("SPDP")})
        e.lookups.shipsFound.insert(FakeReportLookups::shipKey(report::ShipKey::CallSign, key), Dar);
    e.open();
    e.form.setValue(Nr_kodowy, code);
    if (refused)
        e.prompter.expect(
            exclamation(QStringLiteral("Sygnał powinien posiadać od 4 do 9 znaków\rProszę poprawić lub wyczyścić")));
    e.enterTypeLeave(Sygnal, sign);
    QCOMPARE(e.focus(), refused ? Sygnal : Nazwa_statku);
    QCOMPARE(e.form.text(Nazwa_statku), name);
    // A refused sign is kept as typed so that the user can correct it.
    QCOMPARE(e.form.text(Sygnal), sign);
}

// Leaving an empty call sign while the code number is empty too. Retry leads to the code number,
// the first of the two fields, and not back to the call sign.
void TstPage1Model::codeOrCallSignRequired_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");

    QTest::newRow("retry") << Mode::New << Answer::Retry << Nr_kodowy;
    QTest::newRow("cancel") << Mode::New << Answer::Cancel << closed();
    QTest::newRow("edit: retry") << Mode::Edit << Answer::Retry << Nr_kodowy;
}

void TstPage1Model::codeOrCallSignRequired()
{
    QFETCH(Mode, mode);
    QFETCH(Answer, answer);
    QFETCH(QString, focus);

    Editor &e = make(mode);
    e.open();
    e.prompter.expect(retryCancel(OneOfTwo), answer);
    e.enterTypeLeave(Sygnal, QString());
    QCOMPARE(e.focus(), focus);
    // Checked for the closed form as well: the mark is set whichever answer is given.
    QVERIFY(e.form.isMarked(Sygnal));
}

void TstPage1Model::name_data()
{
    // New mode wants more than one character once blanks are stripped, edit mode merely a name
    // that is not empty, and each has its own message. The kept column shows what stands in the
    // field afterwards.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("kept");

    // The blank at the end belongs to the text.
    const QString tooShort = QStringLiteral("Nazwa statku MUSI być wprowadzona i dłuższa niż 1 znak. ");
    const QString missing = QStringLiteral("Nazwa statku MUSI być wprowadzona");
    // clang-format off
    QTest::newRow("one character")        << Mode::New  << "A"     << tooShort << Answer::Retry  << Nazwa_statku << "A";
    // Three blanks count as no name, though a plain length check would let them pass. The refused
    // text is left in the field untrimmed.
    QTest::newRow("blank")                << Mode::New  << "   "   << tooShort << Answer::Retry  << Nazwa_statku << "   ";
    QTest::newRow("one character, cancel") << Mode::New << "A"     << tooShort << Answer::Cancel << closed()     << "A";
    // An accepted name loses its outer blanks on leaving, so "  DAR" is kept as "DAR".
    QTest::newRow("leading blanks")       << Mode::New  << "  DAR" << ""       << Answer::Ok     << Bandera      << "DAR";
    // A single character passes here because reports being edited are held to the weaker rule.
    QTest::newRow("edit: one character")  << Mode::Edit << "A"     << ""       << Answer::Ok     << Bandera      << "A";
    QTest::newRow("edit: empty")          << Mode::Edit << ""      << missing  << Answer::Retry  << Nazwa_statku << "";
    // clang-format on
}

void TstPage1Model::name()
{
    QFETCH(Mode, mode);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(Answer, answer);
    QFETCH(QString, focus);
    QFETCH(QString, kept);

    Editor &e = make(mode);
    e.open();
    // With the ship identified by a code, leaving the name makes no look-up and asks for neither
    // number; the test sees the name check alone.
    e.form.setValue(Nr_kodowy, Dar.nr_statku);
    if (!message.isEmpty())
        e.prompter.expect(retryCancel(message), answer);
    e.enterTypeLeave(Nazwa_statku, typed);
    QCOMPARE(e.focus(), focus);
    QCOMPARE(e.form.text(Nazwa_statku), kept);
    QCOMPARE(e.form.isMarked(Nazwa_statku), !message.isEmpty());
}

// With both code number and call sign empty, the name is the last chance to identify the ship. If
// that fails, the page asks for one of the two.
void TstPage1Model::nameLooksUpAnUnidentifiedShip_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");

    QTest::newRow("found") << true << Answer::Ok << Bandera;
    // The focus goes back to the start of the page and not to the name, because it is the code
    // number or the call sign that is lacking.
    QTest::newRow("not found, retry") << false << Answer::Retry << Nr_kodowy;
    QTest::newRow("not found, cancel") << false << Answer::Cancel << closed();
}

void TstPage1Model::nameLooksUpAnUnidentifiedShip()
{
    QFETCH(bool, found);
    QFETCH(Answer, answer);
    QFETCH(QString, focus);

    Editor &e = make();
    if (found)
        e.lookups.shipsFound.insert(FakeReportLookups::shipKey(report::ShipKey::Name, Dar.nazwa_stat), Dar);
    e.open();
    if (!found)
        e.prompter.expect(retryCancel(OneOfTwo), answer);
    // The typed name has a blank at each end and the stored key has none, so it has to be trimmed
    // before the look-up.
    e.enterTypeLeave(Nazwa_statku, QStringLiteral(" DAR POMORZA "));
    QCOMPARE(e.focus(), focus);
    if (found) {
        // A ship found by name also fills the two identifying fields, so the demand for one of
        // them is met.
        QCOMPARE(e.form.text(Nr_kodowy), Dar.nr_statku);
        QCOMPARE(e.form.text(Sygnal), Dar.nr_wywolaw);
        QCOMPARE(e.form.text(Kod_kraju_p), Dar.kod_ban2);
    }
}

void TstPage1Model::flagMustBeChosen()
{
    Editor &e = make();
    e.open();
    e.prompter.expect(exclamation(QStringLiteral("Bandera musi zostać wybrana z listy rozwijalnej  ")));
    QVERIFY(e.form.focus(Bandera));
    e.form.leave();
    QCOMPARE(e.form.current(), Bandera);
    // The mark goes to the code field beside the list and not to the list itself.
    QVERIFY(e.form.isMarked(Kod_bandery));

    // Typing into a list chooses by key. The page copies the key to the code field at once and
    // clears the mark, before the list is left.
    e.form.type(QStringLiteral("N"));
    QCOMPARE(e.form.text(Kod_bandery), QStringLiteral("N"));
    QCOMPARE(e.form.choiceText(Bandera), QStringLiteral("Norwegia"));
    QVERIFY(!e.form.isMarked(Kod_bandery));
    e.form.leave();
    QCOMPARE(e.form.current(), statek_typ); // the filled flag code is skipped
}

// A code field is reached by tabbing only while it is empty, and leaving it empty leads to the
// list that fills it.
void TstPage1Model::emptyCodeFieldSendsTheFocusBack_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("focus");

    QTest::newRow("flag code") << Mode::New << Kod_bandery << Bandera;
    // The exception: in edit mode an empty flag code lets the focus go on to the ship type. The
    // codes for type and country send it back in edit mode as in new mode.
    QTest::newRow("edit: flag code") << Mode::Edit << Kod_bandery << statek_typ;
    QTest::newRow("type code") << Mode::New << Typ_kod << statek_typ;
    QTest::newRow("edit: type code") << Mode::Edit << Typ_kod << statek_typ;
    QTest::newRow("country code") << Mode::New << Kod_kraju_p << Kraj_przew;
    QTest::newRow("edit: country code") << Mode::Edit << Kod_kraju_p << Kraj_przew;
}

void TstPage1Model::emptyCodeFieldSendsTheFocusBack()
{
    QFETCH(Mode, mode);
    QFETCH(QString, code);
    QFETCH(QString, focus);

    Editor &e = make(mode);
    e.open();
    QVERIFY(e.form.focus(code));
    e.form.leave();
    QCOMPARE(e.form.current(), focus);
    // Filled, it takes the focus no more.
    e.form.setValue(code, QStringLiteral("PL"));
    // PL is no ship type, and still Typ_kod refuses the focus: it matters that the field is
    // filled, not with what.
    QVERIFY(!e.form.focus(code));
}

void TstPage1Model::shipTypeListOnEnterAndOnLeaving()
{
    Editor &e = make();
    e.open();
    QVERIFY(e.form.focus(statek_typ));
    // New mode: Enter on the empty list explains it and goes nowhere; Tab goes on, marked.
    e.prompter.expect(exclamation(ChooseType));
    // Enter explains the empty list and keeps the focus, unlike leaving it by Tab in the next
    // step.
    QVERIFY(e.form.press(Qt::Key_Return));
    QCOMPARE(e.form.current(), statek_typ);
    // No message is queued for this exit, so in new mode it has to pass in silence. The focus
    // lands on the type code because that is still empty.
    e.form.leave();
    QCOMPARE(e.form.current(), Typ_kod);
    QVERIFY(e.form.isMarked(Typ_kod));
    e.form.leave(); // the empty type code sends the focus back
    QCOMPARE(e.form.current(), statek_typ);
    e.form.type(QStringLiteral("31"));
    QCOMPARE(e.form.text(Typ_kod), QStringLiteral("31"));
    QVERIFY(!e.form.isMarked(Typ_kod));
    // The type code is filled by now and is skipped, so Enter leads from the list straight to the
    // deadweight.
    QVERIFY(e.form.press(Qt::Key_Return)); // a chosen list: Enter goes on
    QCOMPARE(e.form.current(), Nosnosc);

    // The update modes explain the empty list on leaving it, by Enter as by Tab.
    Editor &u = make(Mode::Edit);
    // The first editor is gone from here on; this half uses the new reference.
    u.open();
    QVERIFY(u.form.focus(statek_typ));
    u.prompter.expect(exclamation(ChooseType));
    // Qt tells Enter on the number pad (Key_Enter) from Return on the main keys (Key_Return). The
    // first half presses one and this half the other, as the page has to treat them alike.
    QVERIFY(u.form.press(Qt::Key_Enter));
    QCOMPARE(u.form.current(), Typ_kod);
    QVERIFY(u.form.isMarked(Typ_kod));
}

// Type 35 is barred from Gdynia but may be kept after a question: Yes goes on, No returns to the
// list.
void TstPage1Model::shipTypeAtAForbiddenPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");

    QTest::newRow("yes") << "PLGDY" << Answer::Yes << Nosnosc;
    QTest::newRow("no") << "PLGDY" << Answer::No << statek_typ;
    // No question is queued at this port, so the answer in this row is not used.
    QTest::newRow("another port") << "PLSWI" << Answer::Ok << Nosnosc;
}

void TstPage1Model::shipTypeAtAForbiddenPort()
{
    QFETCH(QString, port);
    QFETCH(Answer, answer);
    QFETCH(QString, focus);

    Editor &e = make();
    e.context.pelport = port;
    e.open();
    if (port == QStringLiteral("PLGDY"))
        e.prompter.expect(question(QStringLiteral("Czy został wybrany prawidłowy typ statku?")), answer);
    e.enterTypeLeave(statek_typ, QStringLiteral("35"));
    QCOMPARE(e.form.current(), focus);
    // The code follows the choice whatever the answer; No moves the focus back but does not clear
    // the type.
    QCOMPARE(e.form.text(Typ_kod), QStringLiteral("35"));
}

void TstPage1Model::deadweight_data()
{
    // marked is compared in the rows that leave the form open. The figures lie at a limit and one
    // above it, because a value equal to a limit still passes that limit.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("marked");

    const Message empty = abortRetryIgnore(QStringLiteral("Należy uzupełnić dane o nośności statku w tonach"));
    // A barge limit is written with a blank, "8 000", while a port's own limit is padded with
    // blanks on the left to six characters, as in "  6000". The tables spell out both forms.
    const auto hard = [](const QString &port, const QString &ships, const QString &limit) {
        return question(QStringLiteral("Do portu meldunkowego %1 nie mogą zawijać %2\ro nośności powyżej %3\r")
                                .arg(port, ships, limit)
                            + Continue,
                        1);
    };
    // The usual limit is a warning: Ignore goes on, Retry stays and Abort closes the form.
    const auto usual = [](const QString &port, const QString &limit) {
        return abortRetryIgnore(
            QStringLiteral("Do portu meldunkowego %1 raczej nie wchodzą statki\ro nośności powyżej %2")
                .arg(port, limit));
    };
    const QString gdynia = QStringLiteral("Gdynia");
    const QString statki = QStringLiteral("statki");

    // clang-format off
    QTest::newRow("empty, retry")    << "PLGDY" << "31" << "0" << Script{{empty, Answer::Retry}}  << Nosnosc  << true;
    // A zero counts as an empty field. The user may leave it so with Ignore, but the field stays
    // marked.
    QTest::newRow("empty, ignore")   << "PLGDY" << "31" << "0" << Script{{empty, Answer::Ignore}} << Poj_brutto << true;
    QTest::newRow("empty, abort")    << "PLGDY" << "31" << "0" << Script{{empty, Answer::Abort}}  << closed() << true;
    // 120000 is not above the hard limit of 120000 but is above the usual one of 80000, so the
    // warning comes and not the hard question.
    QTest::newRow("at the hard limit") << "PLGDY" << "31" << "120000"
                                     << Script{{usual(gdynia, " 80000"), Answer::Ignore}} << Poj_brutto << true;
    QTest::newRow("hard, yes")       << "PLGDY" << "31" << "120001"
                                     << Script{{hard(gdynia, statki, "120000"), Answer::Yes}} << Nosnosc << true;
    QTest::newRow("hard, no")        << "PLGDY" << "31" << "120001"
                                     << Script{{hard(gdynia, statki, "120000"), Answer::No}} << closed() << false;
    // 80000 equals the usual limit, so nothing is asked and nothing marked.
    QTest::newRow("at the usual limit") << "PLGDY" << "31" << "80000" << Script{} << Poj_brutto << false;
    // One tonne more brings the warning. Ignore lets the focus go on, yet the mark remains as a
    // reminder.
    QTest::newRow("usual, ignore")   << "PLGDY" << "31" << "80001"
                                     << Script{{usual(gdynia, " 80000"), Answer::Ignore}} << Poj_brutto << true;
    QTest::newRow("usual, retry")    << "PLGDY" << "31" << "80001"
                                     << Script{{usual(gdynia, " 80000"), Answer::Retry}} << Nosnosc << true;
    QTest::newRow("usual, abort")    << "PLGDY" << "31" << "80001"
                                     << Script{{usual(gdynia, " 80000"), Answer::Abort}} << closed() << true;
    QTest::newRow("ship over the port's own") << "PLDAR" << "31" << "6001"
                                     << Script{{hard("Darłowo", statki, "  6000"), Answer::Yes}} << Nosnosc << true;
    // Over the port's own 3000 and 6000, and still silent: for a barge at this port 8 000 t takes
    // the place of both.
    QTest::newRow("barge at 8 000")  << "PLDAR" << "34" << "8000" << Script{} << Poj_brutto << false;
    QTest::newRow("barge over 8 000") << "PLDAR" << "34" << "8001"
                                     << Script{{hard("Darłowo", "barki", "8 000"), Answer::Yes}} << Nosnosc << true;
    // At a major port a barge gets no limit of its own. It is measured against the port's 100000,
    // and the message speaks of statki as for any ship.
    QTest::newRow("barge at a major port") << "PLGDN" << "34" << "100001"
                                     << Script{{usual("Gdańsk", "100000"), Answer::Ignore}} << Poj_brutto << true;
    // The largest number the six-digit field can hold; with no limits for the port it raises no
    // message.
    QTest::newRow("port without limits") << "PLSWI" << "31" << "999999" << Script{} << Poj_brutto << false;
    // clang-format on
}

void TstPage1Model::deadweight()
{
    QFETCH(QString, port);
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(Script, script);
    QFETCH(QString, focus);
    QFETCH(bool, marked);

    Editor &e = make();
    e.context.pelport = port;
    e.open();
    // The type decides which limits apply, so it is in place before the tonnage is left. Both
    // fields are set, as the program would leave them.
    e.form.setValue(Typ_kod, type);
    e.form.setValue(statek_typ, type);
    play(e, script);
    e.enterTypeLeave(Nosnosc, typed);
    QCOMPARE(e.focus(), focus);
    // A row that closes the form is judged by focus() alone; its value in the marked column is not
    // compared.
    if (!e.form.isClosed())
        QCOMPARE(e.form.isMarked(Nosnosc), marked);
}

void TstPage1Model::grossTonnage_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("marked");

    const QString missing
        = QStringLiteral("Należy uzupełnić dane o pojemności brutto (GT) statku - MUSI BYĆ WPISANA\r");
    // A general question, apart from the port's limits. It comes before them and is asked even at
    // a port that has none.
    const Message over100000
        = question(QStringLiteral("Czy na pewno statek ma pojemność brutto (GT) \r powyżej 100 000 "));
    // Unlike the matching deadweight question, this one keeps the first button as the default.
    const auto hard = [](const QString &port, const QString &ships, const QString &limit) {
        return question(QStringLiteral("Do portu meldunkowego %1 nie mogą zawijać %2\ro pojemności brutto powyżej %3\r")
                            .arg(port, ships, limit)
                        + Continue);
    };
    const auto usual = [](const QString &port, const QString &limit) {
        return abortRetryIgnore(
            QStringLiteral("Do portu meldunkowego %1 raczej nie wchodzą statki\ro pojemności brutto powyżej %2")
                .arg(port, limit));
    };
    const QString darlowo = QStringLiteral("Darłowo");
    const QString barki = QStringLiteral("barki");

    // clang-format off
    QTest::newRow("empty, yes")       << Mode::New  << "PLGDY" << "31" << "0"
                                      << Script{{question(missing + Continue), Answer::Yes}} << Poj_brutto << true;
    // The gross tonnage cannot be left empty: Yes returns to the field and No closes the form,
    // with no answer that goes on. The deadweight, by contrast, may be ignored.
    QTest::newRow("empty, no")        << Mode::New  << "PLGDY" << "31" << "0"
                                      << Script{{question(missing + Continue), Answer::No}} << closed() << false;
    // Same message, but edit mode closes it with its own wording of the final question.
    QTest::newRow("edit: empty")      << Mode::Edit << "PLGDY" << "31" << "0"
                                      << Script{{question(missing + ContinueUpdate), Answer::Yes}} << Poj_brutto << true;
    // No means that the figure was a slip, so the focus stays on the field, and it is not marked.
    QTest::newRow("over 100 000, no") << Mode::New  << "PLSWI" << "31" << "100001"
                                      << Script{{over100000, Answer::No}} << Poj_brutto << false;
    // A confirmed figure goes on to the net tonnage but keeps its mark.
    QTest::newRow("over 100 000, yes") << Mode::New << "PLSWI" << "31" << "100001"
                                      << Script{{over100000, Answer::Yes}} << Poj_netto << true;
    // 100001 passes both thresholds, so two questions come in this order: over 100 000, then over
    // Gdynia's 90000. After the first Yes the second one sends the focus back, so confirming the
    // size does not lift the port's limit.
    QTest::newRow("over 100 000 and the hard limit") << Mode::New << "PLGDY" << "31" << "100001"
                                      << Script{{over100000, Answer::Yes},
                                                {hard("Gdynia", "statki", " 90000"), Answer::Yes}} << Poj_brutto << true;
    // 90001 is under 100 000, so the general question does not come up before the port's.
    QTest::newRow("hard, no")         << Mode::New  << "PLGDY" << "31" << "90001"
                                      << Script{{hard("Gdynia", "statki", " 90000"), Answer::No}} << closed() << false;
    QTest::newRow("usual, ignore")    << Mode::New  << "PLGDY" << "31" << "60001"
                                      << Script{{usual("Gdynia", " 60000"), Answer::Ignore}} << Poj_netto << true;
    QTest::newRow("at the usual limit") << Mode::New << "PLGDY" << "31" << "60000" << Script{} << Poj_netto << false;
    // 20000 equals the hard barge limit at Darłowo and passes it, but lies above 4 000, where
    // barges are warned. The warning quotes 4 000, not the port's usual 2500.
    QTest::newRow("barge at 20 000 warned for 4 000") << Mode::New << "PLDAR" << "34" << "20000"
                                      << Script{{usual(darlowo, "4 000"), Answer::Ignore}} << Poj_netto << true;
    // Over the hard limit the question about it comes instead of the warning; one message is
    // queued, not two.
    QTest::newRow("barge over 20 000") << Mode::New << "PLDAR" << "34" << "20001"
                                      << Script{{hard(darlowo, barki, "20 000"), Answer::Yes}} << Poj_brutto << true;
    QTest::newRow("barge of 15 000, retry") << Mode::New << "PLDAR" << "34" << "15000"
                                      << Script{{usual(darlowo, "4 000"), Answer::Retry}} << Poj_brutto << true;
    QTest::newRow("barge of 15 000, abort") << Mode::New << "PLDAR" << "34" << "15000"
                                      << Script{{usual(darlowo, "4 000"), Answer::Abort}} << closed() << true;
    // Equal to the barge warning limit and so silent, though it is above the 2500 at which other
    // ships are warned here.
    QTest::newRow("barge of 4 000")   << Mode::New  << "PLDAR" << "34" << "4000" << Script{} << Poj_netto << false;
    // The same type at a port with the same ship limits, refused from 10001 on: the hard barge
    // limit depends on the port.
    QTest::newRow("barge over 10 000") << Mode::New << "PLKOL" << "34" << "10001"
                                      << Script{{hard("Kołobrzeg", barki, "10 000"), Answer::No}} << closed() << false;
    QTest::newRow("barge over 5 000") << Mode::New  << "PLUST" << "34" << "5001"
                                      << Script{{hard("Ustka", barki, "5 000"), Answer::Yes}} << Poj_brutto << true;
    // As with the deadweight, a barge at a major port falls back on the port's own figure, padded
    // to six characters.
    QTest::newRow("barge at a major port") << Mode::New << "PLGDN" << "34" << "80001"
                                      << Script{{usual("Gdańsk", " 80000"), Answer::Ignore}} << Poj_netto << true;
    // The warning at 4 000 holds here as well, and the port's own usual limit of 2500 is not the
    // one quoted.
    QTest::newRow("barge at a port without a barge limit") << Mode::New << "PLNEP" << "34" << "4001"
                                      << Script{{usual("Nowe Warpno", "4 000"), Answer::Ignore}} << Poj_netto << true;
    // With no limits for the port neither the barge warning nor a hard limit applies, and the
    // general question is all that remains.
    QTest::newRow("barge at a port without limits") << Mode::New << "PLSWI" << "34" << "900000"
                                      << Script{{over100000, Answer::Yes}} << Poj_netto << true;
    // clang-format on
}

void TstPage1Model::grossTonnage()
{
    QFETCH(Mode, mode);
    QFETCH(QString, port);
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(Script, script);
    QFETCH(QString, focus);
    QFETCH(bool, marked);

    Editor &e = make(mode);
    e.context.pelport = port;
    e.open();
    e.form.setValue(Typ_kod, type);
    e.form.setValue(statek_typ, type);
    play(e, script);
    e.enterTypeLeave(Poj_brutto, typed);
    QCOMPARE(e.focus(), focus);
    if (!e.form.isClosed())
        QCOMPARE(e.form.isMarked(Poj_brutto), marked);
}

void TstPage1Model::netTonnage_data()
{
    // The net tonnage is compared with the gross one, which each row therefore supplies. A net of
    // exactly nine tenths still passes.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("marked");

    const QString missing = QStringLiteral("Należy uzupełnić dane o pojemności netto (NT) statku - MUSI BYĆ WPISANA\r");
    const QString tenth = QStringLiteral("Należy sprawdzić dane o pojemności brutto (GT) i netto (NT) statku\r"
                                         "NT musi być mniejsza od GT przynajmniej o 10%\r");
    const Message over50000
        = question(QStringLiteral("Czy na pewno statek ma pojemność netto (NT) \r powyżej 50 000 "));

    // clang-format off
    QTest::newRow("nine tenths")      << Mode::New  << "1000" << "900" << Script{} << Kraj_przew << false;
    // Nine tenths of 1000 is 900, so 901 is too much. Yes leads to the gross tonnage, as either
    // figure may be the wrong one, while the mark stays on the net.
    QTest::newRow("above, yes")       << Mode::New  << "1000" << "901"
                                      << Script{{question(tenth + Continue), Answer::Yes}} << Poj_brutto << true;
    QTest::newRow("above, no")        << Mode::New  << "1000" << "901"
                                      << Script{{question(tenth + Continue), Answer::No}} << closed() << true;
    QTest::newRow("edit: above")      << Mode::Edit << "1000" << "901"
                                      << Script{{question(tenth + ContinueUpdate), Answer::Yes}} << Poj_brutto << true;
    // An empty net tonnage returns to its own field, unlike the nine-tenths question, which
    // returns to the gross.
    QTest::newRow("empty, yes")       << Mode::New  << "1000" << "0"
                                      << Script{{question(missing + Continue), Answer::Yes}} << Poj_netto << true;
    QTest::newRow("edit: empty, no")  << Mode::Edit << "1000" << "0"
                                      << Script{{question(missing + ContinueUpdate), Answer::No}} << closed() << false;
    // The gross of 200000 allows a net of up to 180000, so the nine-tenths rule stays quiet and
    // the question over 50 000 is seen alone.
    QTest::newRow("over 50 000, yes") << Mode::New  << "200000" << "50001"
                                      << Script{{over50000, Answer::Yes}} << Kraj_przew << true;
    // No keeps the focus and also leaves a mark, whereas No to the similar gross tonnage question
    // leaves none.
    QTest::newRow("over 50 000, no")  << Mode::New  << "200000" << "50001"
                                      << Script{{over50000, Answer::No}} << Poj_netto << true;
    // clang-format on
}

void TstPage1Model::netTonnage()
{
    QFETCH(Mode, mode);
    QFETCH(QString, gross);
    QFETCH(QString, typed);
    QFETCH(Script, script);
    QFETCH(QString, focus);
    QFETCH(bool, marked);

    Editor &e = make(mode);
    e.open();
    // Set by the program, so the gross tonnage's own checks do not run; 200000 would otherwise
    // raise two questions at this port.
    e.form.setValue(Poj_brutto, gross);
    play(e, script);
    e.enterTypeLeave(Poj_netto, typed);
    QCOMPARE(e.focus(), focus);
    if (!e.form.isClosed())
        QCOMPARE(e.form.isMarked(Poj_netto), marked);
}

// Changing the gross tonnage can break the nine-tenths rule for a net tonnage already accepted.
// Leaving the gross raises no message about it but sets blad1.
void TstPage1Model::grossTonnageAsksForAnotherCheck_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("net");
    QTest::addColumn<bool>("blad1");

    QTest::newRow("nine tenths") << Mode::New << "900" << false;
    // 901 is above nine tenths of the new gross of 1000. The user is told on leaving the net
    // tonnage, which comes next.
    QTest::newRow("above nine tenths") << Mode::New << "901" << true;
    // 900 is within the rule, and blad1 is set all the same: in edit mode each exit from this
    // field sets it.
    QTest::newRow("edit: every exit") << Mode::Edit << "900" << true;
}

void TstPage1Model::grossTonnageAsksForAnotherCheck()
{
    QFETCH(Mode, mode);
    QFETCH(QString, net);
    QFETCH(bool, blad1);

    Editor &e = make(mode);
    e.context.pelport = QStringLiteral("PLSWI");
    e.open();
    e.form.setValue(Poj_netto, net);
    e.enterTypeLeave(Poj_brutto, QStringLiteral("1000"));
    QCOMPARE(e.form.current(), Poj_netto);
    QCOMPARE(e.state.blad1, blad1);
}

void TstPage1Model::operatorCountryMustBeChosen()
{
    Editor &e = make();
    e.open();
    e.prompter.expect(
        exclamation(QStringLiteral("Należy uzupełnić dane o kraju przynależności\rprzewoźnika/operatora statku")));
    QVERIFY(e.form.focus(Kraj_przew));
    e.form.leave();
    QCOMPARE(e.form.current(), Kraj_przew);
    // Here the mark goes to the list itself, while the flag's check marks the code field.
    QVERIFY(e.form.isMarked(Kraj_przew));
    // The code field is marked as well, to show that a choice clears both marks.
    e.form.mark(Kod_kraju_p);

    e.form.type(QStringLiteral("NO"));
    QCOMPARE(e.form.text(Kod_kraju_p), QStringLiteral("NO"));
    QCOMPARE(e.form.choiceText(Kraj_przew), QStringLiteral("Norwegia"));
    QCOMPARE(e.form.marks(), QStringList());
    e.form.leave();
    QCOMPARE(e.form.current(), kier);
}

void TstPage1Model::directionSetsCaptionsAndMustBeChosen()
{
    Editor &e = make();
    e.open();
    QVERIFY(e.form.focus(kier));
    // No message is queued: a missing direction is shown by the marked label and by the focus
    // staying where it is.
    e.form.leave();
    QCOMPARE(e.form.current(), kier);
    QVERIFY(e.form.isMarked(lbl_kier));

    // The choice takes effect at once, before the field is left: both captions change and the
    // frame is told, since other pages depend on the direction.
    e.form.type(2);
    QCOMPARE(e.form.caption(lbl_liczba), QStringLiteral("Liczba wyjść ujętych w formularzu"));
    QCOMPARE(e.form.caption(lbl_data), QStringLiteral("Data wyjścia statku"));
    QCOMPARE(e.directions, QList<Direction>{Direction::Departure});
    QVERIFY(e.state.blad1);
    e.form.type(1);
    QCOMPARE(e.form.caption(lbl_liczba), QStringLiteral("Liczba wejść ujętych w formularzu"));
    QCOMPARE(e.form.caption(lbl_data), QStringLiteral("Data wejścia statku"));
    // The parentheses keep the comma inside the list from being read by the macro as the start of
    // another argument.
    QCOMPARE(e.directions, (QList<Direction>{Direction::Departure, Direction::Arrival}));
    e.form.leave();
    QCOMPARE(e.form.current(), ruch1);
    QVERIFY(!e.form.isMarked(lbl_kier));
}

// Balast / balast excludes every other kind, and the other three can be combined with each other.
// An option shut by a tick opens again when the last tick that shut it is gone.
void TstPage1Model::voyageKindTicks_data()
{
    QTest::addColumn<QStringList>("ticks"); // "+3" ticks ruch3, "-3" unticks it
    QTest::addColumn<QString>("enabled"); // ruch1 ruch2 ruch3 ruch4 l_lad l_bal, 1 enabled

    // clang-format off
    QTest::newRow("balast / balast")            << QStringList{"+4"}                  << "000101";
    // Taking the tick back opens all six fields again, the count with cargo included.
    QTest::newRow("balast / balast, unticked")  << QStringList{"+4", "-4"}            << "111111";
    // l_bal is still enabled here although this kind counts nothing in ballast. It is shut later,
    // when the focus tries to enter it.
    QTest::newRow("ładunek / ładunek")          << QStringList{"+3"}                  << "111011";
    // ruch1 is still ticked, so ruch4 has to stay shut.
    QTest::newRow("one of two unticked")        << QStringList{"+3", "+1", "-3"}      << "111011";
    QTest::newRow("both unticked")              << QStringList{"+3", "+1", "-3", "-1"} << "111111";
    QTest::newRow("ładunek / balast, unticked") << QStringList{"+2", "-2"}            << "111111";
    // clang-format on
}

void TstPage1Model::voyageKindTicks()
{
    QFETCH(QStringList, ticks);
    QFETCH(QString, enabled);

    Editor &e = make();
    e.open();
    e.call(Direction::Arrival, {});
    // Choosing the direction has set blad1 already; it is cleared so that the ticks have to set it
    // themselves.
    e.state.blad1 = false;
    e.form.mark(lbl_ruch);
    // The sign says whether to tick and the digit is added to "ruch" to name the field, so "-3"
    // unticks ruch3. Each step goes in as the user's input and in the order given.
    for (const QString &tick : ticks)
        e.form.input(QStringLiteral("ruch") + tick.mid(1), tick.startsWith(u'+'));
    QString shown;
    for (const QString &field : {ruch1, ruch2, ruch3, ruch4, l_lad, l_bal})
        shown += e.form.isEnabled(field) ? u'1' : u'0';
    QCOMPARE(shown, enabled);
    QVERIFY(e.state.blad1);
    QVERIFY(!e.form.isMarked(lbl_ruch)); // a tick clears it
}

// A kind names what the ship carries in and then out, so the direction picks the half that counts.
// Balast / ładunek is a call in ballast on arrival and one with cargo on departure.
void TstPage1Model::countTakesTheFocusOnlyForItsKinds_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cargo"); // l_lad takes the focus; else l_bal does

    // clang-format off
    QTest::newRow("arrival, balast / ładunek")   << Direction::Arrival   << ruch1 << false;
    QTest::newRow("arrival, ładunek / balast")   << Direction::Arrival   << ruch2 << true;
    QTest::newRow("departure, balast / ładunek") << Direction::Departure << ruch1 << true;
    QTest::newRow("departure, ładunek / balast") << Direction::Departure << ruch2 << false;
    QTest::newRow("ładunek / ładunek")           << Direction::Departure << ruch3 << true;
    QTest::newRow("balast / balast")             << Direction::Arrival   << ruch4 << false;
    // clang-format on
}

void TstPage1Model::countTakesTheFocusOnlyForItsKinds()
{
    QFETCH(Direction, direction);
    QFETCH(QString, kind);
    QFETCH(bool, cargo);

    Editor &e = make();
    e.open();
    // Both counts hold a number first, to show that the one refused is set to 0 and the one taken
    // keeps its own.
    e.form.setValue(l_lad, QStringLiteral("3"));
    e.form.setValue(l_bal, QStringLiteral("4"));
    e.call(direction, {kind});
    const QString taking = cargo ? l_lad : l_bal;
    const QString shut = cargo ? l_bal : l_lad;
    // The attempt to enter comes before the check for being shut, because a tick on ładunek /
    // ładunek, for example, leaves the other count enabled until then.
    QVERIFY(!e.form.focus(shut));
    QVERIFY(!e.form.isEnabled(shut));
    QCOMPARE(e.form.text(shut), QStringLiteral("0"));
    QVERIFY(e.form.focus(taking));
    QCOMPARE(e.form.text(taking), cargo ? QStringLiteral("3") : QStringLiteral("4"));
}

// A count that was shut when it refused the focus must open again once a new tick or another
// direction allows it, or the user could not reach it.
void TstPage1Model::tickOrDirectionOpensAShutCount()
{
    Editor &e = make();
    e.open();
    e.call(Direction::Arrival, {ruch1});
    QVERIFY(!e.form.focus(l_lad)); // balast / ładunek counts in ballast on arrival
    // Ładunek / ładunek has cargo in both directions, so adding it makes room for a count with
    // cargo next to the one in ballast.
    e.form.input(ruch3, true);
    QVERIFY(e.form.isEnabled(l_lad));
    QVERIFY(e.form.focus(l_lad));

    Editor &d = make();
    d.open();
    d.call(Direction::Arrival, {ruch2});
    QVERIFY(!d.form.focus(l_bal));
    // No tick changes here; the other direction alone turns the same kind from a call with cargo
    // into one in ballast.
    d.form.input(kier, int(Direction::Departure)); // ładunek / balast counts in ballast on departure
    QVERIFY(d.form.isEnabled(l_bal));
    QVERIFY(d.form.focus(l_bal));
}

// Two kinds that both count with cargo need at least one call each, so a count of 1 cannot be
// right. Which kinds these are depends on the direction: ruch2 and ruch3 on arrival, ruch1 and
// ruch3 on departure.
void TstPage1Model::twoCargoKindsNeedTwoCalls_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("count");
    QTest::addColumn<Answer>("answer"); // Ok: no question
    QTest::addColumn<QString>("focus");

    // clang-format off
    QTest::newRow("arrival, one call, yes")   << Direction::Arrival   << QStringList{ruch2, ruch3} << "1" << Answer::Yes << ruch2;
    QTest::newRow("arrival, one call, no")    << Direction::Arrival   << QStringList{ruch2, ruch3} << "1" << Answer::No  << closed();
    // Yes leads to ruch2 here as well, though the two kinds ticked are ruch1 and ruch3.
    QTest::newRow("departure, one call, yes") << Direction::Departure << QStringList{ruch1, ruch3} << "1" << Answer::Yes << ruch2;
    // Neither kind counts in ballast, so that count is passed over, and with two calls there is no
    // single day to give, so the focus goes on to the month.
    QTest::newRow("arrival, two calls")       << Direction::Arrival   << QStringList{ruch2, ruch3} << "2" << Answer::Ok  << mc;
    // On arrival ruch1 counts in ballast, which leaves one kind with cargo; one call is enough and
    // the ballast count is next.
    QTest::newRow("one cargo kind")           << Direction::Arrival   << QStringList{ruch1, ruch3} << "1" << Answer::Ok  << l_bal;
    // clang-format on
}

void TstPage1Model::twoCargoKindsNeedTwoCalls()
{
    QFETCH(Direction, direction);
    QFETCH(QStringList, kinds);
    QFETCH(QString, count);
    QFETCH(Answer, answer);
    QFETCH(QString, focus);

    Editor &e = make();
    e.open();
    e.call(direction, kinds);
    if (answer != Answer::Ok) {
        const QString word = direction == Direction::Arrival ? QStringLiteral("wejść") : QStringLiteral("wyjść");
        e.prompter.expect(
            question(QStringLiteral("Zaznaczono dwa typy rejsu, więc liczba ") + word
                     + QStringLiteral(" z ładunkiem powinna być większa niż 1\rCzy chcesz kontynuować ? ")),
            answer);
    }
    e.enterTypeLeave(l_lad, count);
    QCOMPARE(e.focus(), focus);
    // No closes the form and sets koniec too; the other answers must leave it unset.
    QCOMPARE(e.state.koniec, answer == Answer::No);
}

void TstPage1Model::emptyCountAsksToGoOn_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");

    // clang-format off
    QTest::newRow("with cargo, yes")       << Mode::New  << l_lad << lbl_l_lad << Answer::Yes << l_lad;
    QTest::newRow("with cargo, no")        << Mode::New  << l_lad << lbl_l_lad << Answer::No  << closed();
    QTest::newRow("edit: with cargo, yes") << Mode::Edit << l_lad << lbl_l_lad << Answer::Yes << l_lad;
    QTest::newRow("in ballast, yes")       << Mode::New  << l_bal << lbl_l_bal << Answer::Yes << l_bal;
    QTest::newRow("edit: in ballast, no")  << Mode::Edit << l_bal << lbl_l_bal << Answer::No  << closed();
    // clang-format on
}

void TstPage1Model::emptyCountAsksToGoOn()
{
    QFETCH(Mode, mode);
    QFETCH(QString, count);
    QFETCH(QString, label);
    QFETCH(Answer, answer);
    QFETCH(QString, focus);

    Editor &e = make(mode);
    e.open();
    // On arrival this pair allows both counts, so each of them can take the focus in its rows.
    e.call(Direction::Arrival, {ruch1, ruch3});
    // The common label is marked first to show that entering either count clears it, while the
    // exit marks the label of the count concerned.
    e.form.mark(lbl_liczba);
    e.prompter.expect(question(NoValue), answer);
    e.enterTypeLeave(count, QStringLiteral("0"));
    QCOMPARE(e.focus(), focus);
    QCOMPARE(e.state.koniec, answer == Answer::No);
    if (!e.form.isClosed()) {
        QVERIFY(e.form.isMarked(label));
        QVERIFY(!e.form.isMarked(lbl_liczba)); // entering a count clears the counts label
    }
}

void TstPage1Model::countsZeroWhatNoKindAllows()
{
    // A count in ballast typed, then the ballast kind unticked: leaving the count with cargo
    // empties the other count.
    Editor &e = make();
    e.open();
    e.call(Direction::Arrival, {ruch1, ruch3});
    // Put there while the ballast kind is still ticked; the next step removes the reason for it.
    e.form.setValue(l_bal, QStringLiteral("2"));
    e.form.input(ruch1, false);
    e.form.mark(lbl_l_lad);
    e.enterTypeLeave(l_lad, QStringLiteral("1"));
    // Without this the report would carry two calls in ballast that no ticked kind accounts for.
    // It also lets the total be 1, which is why the focus stops at the day below.
    QCOMPARE(e.form.text(l_bal), QStringLiteral("0"));
    QVERIFY(!e.form.isMarked(lbl_l_lad));
    QCOMPARE(e.form.current(), dzien);

    // A count in ballast with no count with cargo: page 3 has nothing to take.
    Editor &b = make();
    b.open();
    b.call(Direction::Arrival, {ruch1});
    b.form.setValue(l_lad, QStringLiteral("5")); // from before, when a cargo kind was ticked
    b.form.mark(lbl_l_bal);
    b.enterTypeLeave(l_bal, QStringLiteral("2"));
    QCOMPARE(b.form.text(l_lad), QStringLiteral("0"));
    QVERIFY(!b.form.isMarked(lbl_l_bal));
    // The exit that turns the 5 into 0 still leaves page 3 open. The next exit finds no calls with
    // cargo and shuts it.
    QVERIFY(b.form.isPageEnabled(Strona3));
    b.enterTypeLeave(l_bal, QStringLiteral("2"));
    QVERIFY(!b.form.isPageEnabled(Strona3));
}

// On departure, entering the day from the count with cargo leads first to the ballast count if a
// ticked kind has one. On arrival the click reaches the day list.
void TstPage1Model::departureGoesOnToTheBallastCount_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("ballastKind");
    QTest::addColumn<QString>("focus");

    QTest::newRow("departure, ładunek / balast") << Direction::Departure << ruch2 << l_bal;
    QTest::newRow("arrival, balast / ładunek") << Direction::Arrival << ruch1 << dzien;
}

void TstPage1Model::departureGoesOnToTheBallastCount()
{
    QFETCH(Direction, direction);
    QFETCH(QString, ballastKind);
    QFETCH(QString, focus);

    Editor &e = make();
    e.open();
    e.call(direction, {ballastKind, ruch3});
    QVERIFY(e.form.focus(l_lad));
    e.form.type(QStringLiteral("1"));
    // The ballast count is still 0 in both rows and would be missed by a click that skips over it.
    e.form.enter(dzien); // a click on the day list
    QCOMPARE(e.form.current(), focus);
}

void TstPage1Model::dayListOnEntry_data()
{
    // What counts is the sum of both counts: 1 keeps a single day, 2 has none, and 0 means that
    // the counts are missing.
    QTest::addColumn<QString>("cargo");
    QTest::addColumn<QString>("ballast");
    QTest::addColumn<QString>("day");
    QTest::addColumn<Answer>("answer"); // Ok: no question
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("focus");

    // clang-format off
    QTest::newRow("one call, no day")  << "1" << "0" << ""   << Answer::Ok  << "01" << dzien;
    // A day already chosen is kept; the default "01" is put in when the day is empty.
    QTest::newRow("one call, a day")   << "0" << "1" << "15" << Answer::Ok  << "15" << dzien;
    // One call with cargo and one in ballast make two, so the 15 is emptied and the focus passes
    // on to the month.
    QTest::newRow("two calls")         << "1" << "1" << "15" << Answer::Ok  << ""   << mc;
    // Yes leads to the count with cargo, where the missing number can be typed.
    QTest::newRow("no calls, yes")     << "0" << "0" << ""   << Answer::Yes << ""   << l_lad;
    QTest::newRow("no calls, no")      << "0" << "0" << ""   << Answer::No  << ""   << closed();
    // clang-format on
}

void TstPage1Model::dayListOnEntry()
{
    QFETCH(QString, cargo);
    QFETCH(QString, ballast);
    QFETCH(QString, day);
    QFETCH(Answer, answer);
    QFETCH(QString, shown);
    QFETCH(QString, focus);

    Editor &e = make();
    e.open();
    e.call(Direction::Arrival, {ruch1, ruch3});
    e.form.setValue(l_lad, cargo);
    e.form.setValue(l_bal, ballast);
    e.form.setValue(dzien, day);
    if (answer == Answer::Ok) {
        // Marked beforehand in the rows with calls, so that the check below shows the mark being
        // cleared and not merely absent.
        e.form.mark(lbl_liczba);
    } else {
        e.prompter.expect(question(QStringLiteral("Należy uzupełnić dane o liczbie wejść/wyjść statku - MUSI BYĆ > 0 \r"
                                                  "Czy chcesz kontynuować wprowadzanie ?")),
                          answer);
    }
    e.form.enter(dzien);
    QCOMPARE(e.focus(), focus);
    QCOMPARE(e.form.text(dzien), shown);
    // Marked for the missing calls, and cleared again as the count is entered.
    QVERIFY(!e.form.isMarked(lbl_liczba));
    if (focus == mc)
        QCOMPARE(e.form.text(mc), QStringLiteral("02")); // the month entered: the processed one
}

void TstPage1Model::severalCallsEmptyTheDayAtOnce_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("day");

    // clang-format off
    QTest::newRow("one call with cargo")     << l_lad << "1" << "24";
    QTest::newRow("two calls with cargo")    << l_lad << "2" << "";
    // The count typed is just 1, but with the one call with cargo the total becomes 2. The page
    // has to add up both fields, not look at the one being edited.
    QTest::newRow("one call in ballast too") << l_bal << "1" << "";
    QTest::newRow("no call in ballast")      << l_bal << "0" << "24";
    // clang-format on
}

void TstPage1Model::severalCallsEmptyTheDayAtOnce()
{
    QFETCH(QString, count);
    QFETCH(QString, typed);
    QFETCH(QString, day);

    // Day 24 chosen for one call with cargo; then the user goes back into a count and types: a
    // save from there must not find the day still chosen.
    Editor &e = make();
    e.open();
    e.call(Direction::Arrival, {ruch1, ruch3});
    e.form.setValue(l_lad, QStringLiteral("1"));
    e.form.setValue(dzien, QStringLiteral("24"));
    QVERIFY(e.form.focus(count));
    e.form.type(typed);
    // The count has not been left, so the day was emptied by the typing itself and not by an exit
    // check.
    QCOMPARE(e.form.current(), count);
    QCOMPARE(e.form.text(dzien), day);
}

void TstPage1Model::dayLists_data()
{
    // The February rows cover the leap year rule: 2024 is divisible by 4, 2023 is not, and 2000
    // keeps its 29 days because it is divisible by 400.
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("last");

    QTest::newRow("February of 2024") << 2 << 2024 << "29";
    QTest::newRow("February of 2023") << 2 << 2023 << "28";
    QTest::newRow("February of 2000") << 2 << 2000 << "29";
    QTest::newRow("April") << 4 << 2024 << "30";
    QTest::newRow("November") << 11 << 2023 << "30";
    QTest::newRow("December") << 12 << 2023 << "31";
}

void TstPage1Model::dayLists()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, last);

    Editor &e = make();
    e.open();
    // Replaces the list of 29 days that open() made for February 2024.
    e.page->setDays(month, year);
    const QList<fieldflow::Choice> &days = e.form.choices(dzien);
    QCOMPARE(days.size(), last.toInt());
    // The keys are two-digit texts, the form in which the day is stored, so "1" would find no
    // entry.
    QCOMPARE(days.first().key.toString(), QStringLiteral("01"));
    QCOMPARE(days.first().columns, QStringList{QStringLiteral("01")});
    QCOMPARE(days.last().key.toString(), last);
}

// New mode tells a leap year by the processed year, edit mode by the current one. A day that does
// not exist is set to 01 in new mode and left as it is in edit mode; both send the focus back to
// it.
void TstPage1Model::monthChecksTheDay_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("processedYear");
    QTest::addColumn<int>("thisYear");
    QTest::addColumn<QString>("month"); // the processed month
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("dayAfter"); // empty: the day passes

    // clang-format off
    QTest::newRow("29 February, leap processed year")     << Mode::New  << "2024" << 2025 << "02" << "29" << "";
    // The current year 2024 is a leap year, but new mode looks at the processed 2023, which has 28
    // days in February, so 29 becomes 01.
    QTest::newRow("29 February, processed year not leap") << Mode::New  << "2023" << 2024 << "02" << "29" << "01";
    // The processed 2024 would allow the day; edit mode goes by 2025 and refuses it, leaving 29 to
    // be corrected.
    QTest::newRow("edit: 29 February, this year not leap") << Mode::Edit << "2024" << 2025 << "02" << "29" << "29";
    QTest::newRow("edit: 29 February, this year leap")    << Mode::Edit << "2023" << 2024 << "02" << "29" << "";
    QTest::newRow("edit: 30 February")                    << Mode::Edit << "2024" << 2024 << "02" << "30" << "30";
    QTest::newRow("28 February")                          << Mode::New  << "2023" << 2023 << "02" << "28" << "";
    QTest::newRow("31 April")                             << Mode::New  << "2024" << 2024 << "04" << "31" << "01";
    QTest::newRow("30 April")                             << Mode::New  << "2024" << 2024 << "04" << "30" << "";
    QTest::newRow("edit: 31 November")                    << Mode::Edit << "2024" << 2024 << "11" << "31" << "31";
    QTest::newRow("31 December")                          << Mode::New  << "2024" << 2024 << "12" << "31" << "";
    // The calendar's century rule, as the dispatch's month end has it.
    QTest::newRow("29 February 2100")                     << Mode::New  << "2100" << 2100 << "02" << "29" << "01";
    // clang-format on
}

void TstPage1Model::monthChecksTheDay()
{
    QFETCH(Mode, mode);
    QFETCH(QString, processedYear);
    QFETCH(int, thisYear);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, dayAfter);

    Editor &e = make(mode);
    // Year, month and date have to be in place before open(), which builds the day list from the
    // first two.
    e.context.pelrok = processedYear;
    e.context.pelmies = month;
    e.env.today = QDate(thisYear, 3, 1);
    e.open();
    e.call(Direction::Arrival, {ruch3});
    e.form.setValue(l_lad, QStringLiteral("1"));
    // Set by the program, as the list may hold no such day: for April it ends at 30 while the row
    // needs 31.
    e.form.setValue(dzien, day);
    if (!dayAfter.isEmpty())
        e.prompter.expect(plainMessage(QStringLiteral("Proszę poprawić dzień !")));
    // The month typed is the processed one, so the message about another month does not get in the
    // way.
    e.enterTypeLeave(mc, month);
    QCOMPARE(e.form.current(), dayAfter.isEmpty() ? slownik : dzien);
    QCOMPARE(e.form.text(dzien), dayAfter.isEmpty() ? day : dayAfter);
}

// A month other than the processed one is allowed for a correction, either in correction mode or
// when the stored report itself corrects another one, which its filled nr_forkor shows.
void TstPage1Model::monthOtherThanProcessed_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("corrected"); // nr_forkor of the stored report
    QTest::addColumn<bool>("accepted");

    QTest::newRow("new") << Mode::New << "" << false;
    QTest::newRow("edit") << Mode::Edit << "" << false;
    QTest::newRow("edit of a correcting report") << Mode::Edit << "0000324" << true;
    QTest::newRow("correction") << Mode::Correction << "" << true;
}

void TstPage1Model::monthOtherThanProcessed()
{
    QFETCH(Mode, mode);
    QFETCH(QString, corrected);
    QFETCH(bool, accepted);

    Editor &e = make(mode);
    // In new mode there is no stored record to write to.
    if (e.state.stored)
        e.state.stored->set(u"nr_forkor", corrected);
    e.open();
    if (!accepted)
        e.prompter.expect(exclamation(QStringLiteral("Miesiąc przetwarzania = 02")));
    e.enterTypeLeave(mc, QStringLiteral("03"));
    // A refused month does not hold the focus. The processed month is put back and the focus goes
    // on, so there is nothing left to correct.
    QCOMPARE(e.form.current(), slownik);
    QCOMPARE(e.form.text(mc), accepted ? QStringLiteral("03") : QStringLiteral("02"));
}

// A new report has no number to show, so its header gives the port and the month; the other modes
// give a caption and the form number.
void TstPage1Model::header_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("second");

    QTest::newRow("new") << Mode::New << "Port:  Gdynia"
                         << "miesiąc - luty";
    QTest::newRow("edit") << Mode::Edit << "Numer formularza"
                          << "0001224";
    QTest::newRow("view") << Mode::View << "Numer formularza"
                          << "0001224";
    QTest::newRow("correction") << Mode::Correction << "Formularz korygowany"
                                << "0001224";
}

void TstPage1Model::header()
{
    QFETCH(Mode, mode);
    QFETCH(QString, heading);
    QFETCH(QString, second);

    Editor &e = make(mode);
    // The blanks at the end stand for a name from a fixed-width column; the heading is expected
    // without them.
    e.context.pelport_naz = QStringLiteral("Gdynia   ");
    e.open();
    e.page->setHeader();
    QCOMPARE(e.form.caption(lbl_naglowek), heading);
    QCOMPARE(e.form.caption(lbl_miesiac), second);
}

// Swapping the lists drops the chosen entries while the code fields keep theirs. Where isUpdate()
// holds, the page chooses the entries again by code; elsewhere the lists stay blank.
void TstPage1Model::languageSwitch_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("new") << Mode::New;
    QTest::newRow("edit") << Mode::Edit;
    QTest::newRow("view") << Mode::View;
}

void TstPage1Model::languageSwitch()
{
    QFETCH(Mode, mode);

    Editor &e = make(mode);
    e.open();
    // Hands the form whatever finished state the mode begins with, as the dictionary must stay
    // usable for reports that can no longer be changed.
    e.form.setFinished(e.state.koniec);
    // The codes go in through the buffer and show(), the way a stored report reaches the fields.
    e.state.page1.kod_ban4 = QStringLiteral("N");
    e.state.page1.kod_ban2 = QStringLiteral("DE");
    e.page->show();
    QCOMPARE(e.form.choiceText(Bandera), QStringLiteral("Norwegia"));

    QVERIFY(e.form.focus(slownik));
    e.form.type(2);
    QCOMPARE(e.languages, QList<Language>{Language::English});
    QCOMPARE(e.state.page1.slownik, Language::English);
    // The first entry is PL in both languages, so its name shows which list is loaded.
    QCOMPARE(e.form.choices(Bandera).first().columns.first(), QStringLiteral("Poland"));
    QCOMPARE(e.form.text(Kod_bandery), QStringLiteral("N"));
    QCOMPARE(e.form.text(Kod_kraju_p), QStringLiteral("DE"));
    const bool update = isUpdate(mode);
    // Found by the unchanged code N in the new list; the test then switches back to see that the
    // way to Polish works alike.
    QCOMPARE(e.form.choiceText(Bandera), update ? QStringLiteral("Norway") : QString());
    QCOMPARE(e.form.choiceText(Kraj_przew), update ? QStringLiteral("Germany") : QString());

    e.form.type(1);
    QCOMPARE(e.form.choiceText(Bandera), update ? QStringLiteral("Norwegia") : QString());
    QCOMPARE(e.form.text(Kod_bandery), QStringLiteral("N"));
    QCOMPARE(e.languages, (QList<Language>{Language::English, Language::Polish}));
}

// Each row asks whether one field takes the focus in one state of the editor. The state is given
// as text, and an empty one leaves the editor as it opened.
void TstPage1Model::guards_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("state"); // "blokuj": the departure follow-up; "koniec": finished
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("takes");

    // clang-format off
    for (const QString &field : {Nr_kodowy, Sygnal, Nazwa_statku, Bandera, statek_typ, Nosnosc, Poj_brutto, Poj_netto,
                                 Kraj_przew, kier, ruch1, slownik})
        QTest::addRow("follow-up: %s", qPrintable(field)) << Mode::New << "blokuj" << field << false;
    // After an arrival has been saved, the departure of the same ship follows: the counts, the
    // date and the way to the next page stay open, and the ship's data does not.
    for (const QString &field : {l_lad, dzien, mc, dalej})
        QTest::addRow("follow-up: %s", qPrintable(field)) << Mode::New << "blokuj" << field << true;
    // A finished report can be neither changed nor saved, so Zapisz refuses the focus along with
    // the fields.
    for (const QString &field : {Nr_kodowy, Nosnosc, l_lad, dzien, mc, Zapisz})
        QTest::addRow("finished: %s", qPrintable(field)) << Mode::Edit << "koniec" << field << false;
    QTest::newRow("finished: dalej")              << Mode::Edit << "koniec" << dalej   << true;
    // The dictionary changes what is displayed and not the report, so edit mode leaves it open,
    // while new mode shuts it as the next row shows.
    QTest::newRow("finished: slownik")            << Mode::Edit << "koniec" << slownik << true;
    QTest::newRow("new, finished: slownik")       << Mode::New  << "koniec" << slownik << false;
    QTest::newRow("year")                         << Mode::New  << ""       << rok     << false;
    // clang-format on
}

void TstPage1Model::guards()
{
    QFETCH(Mode, mode);
    QFETCH(QString, state);
    QFETCH(QString, field);
    QFETCH(bool, takes);

    Editor &e = make(mode);
    e.open();
    // An arrival with one call with cargo opens l_lad and gives the day list a reason to take the
    // focus, so that a refusal can come from the state under test alone.
    e.call(Direction::Arrival, {ruch3});
    e.form.setValue(l_lad, QStringLiteral("1"));
    // The focus is parked outside the page, so no field's exit check runs when the tested field is
    // asked for.
    QVERIFY(e.form.focus(Zakoncz));
    if (state == QStringLiteral("blokuj")) {
        // Both flags are set, as startDeparture() would leave them.
        e.state.blokuj = true;
        e.state.wychodzi = true;
    } else if (state == QStringLiteral("koniec")) {
        e.state.koniec = true;
        // The form keeps a finished flag of its own beside the one in the state, and the two have
        // to agree.
        e.form.setFinished(true);
    }
    QCOMPARE(e.form.focus(field), takes);
}

void TstPage1Model::nextPageButton()
{
    Editor &e = make(Mode::View);
    e.open();
    // Leafing through must work on a finished report, where the fields refuse the focus.
    e.form.setFinished(true);
    e.form.click(dalej);
    QCOMPARE(e.nextPages, 1);
}

void TstPage1Model::startDeparture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("focus");

    QTest::newRow("ładunek / ładunek") << ruch3 << l_lad;
    // The arrival was with cargo, but on departure this kind counts in ballast, so the focus
    // belongs on the other count.
    QTest::newRow("ładunek / balast: out in ballast") << ruch2 << l_bal;
}

void TstPage1Model::startDeparture()
{
    QFETCH(QString, kind);
    QFETCH(QString, focus);

    Editor &e = make();
    e.open();
    e.fillShip();
    e.call(Direction::Arrival, {kind});
    e.form.setValue(l_lad, QStringLiteral("1"));
    e.form.setValue(dzien, QStringLiteral("12"));
    e.form.setValue(mc, QStringLiteral("02"));
    // Copies the fields to the buffer first, so that form and buffer agree when the follow-up
    // begins.
    e.page->sync();
    // blad1 and, below, the list of directions are emptied so that what is found afterwards comes
    // from startDeparture().
    e.state.blad1 = false;
    // Moves the focus off the page's fields, so that landing on a count afterwards is the work of
    // startDeparture().
    QVERIFY(e.form.focus(Zapisz));
    e.directions.clear();

    e.page->startDeparture();

    QVERIFY(e.state.wychodzi);
    QVERIFY(e.state.blokuj);
    QVERIFY(e.state.blad1);
    QCOMPARE(e.form.value(kier).toInt(), 2);
    // Arrival is shut as an option, so the user cannot turn the follow-up back into the report
    // just saved.
    QVERIFY(!e.form.isOptionEnabled(kier, 1));
    QVERIFY(e.form.isOptionEnabled(kier, 2));
    QCOMPARE(e.form.caption(lbl_liczba), QStringLiteral("Liczba wyjść ujętych w formularzu"));
    QCOMPARE(e.form.caption(lbl_data), QStringLiteral("Data wyjścia statku"));
    QCOMPARE(e.directions, QList<Direction>{Direction::Departure});
    QCOMPARE(e.form.currentPage(), Strona1);
    QCOMPARE(e.form.current(), focus);
    QCOMPARE(e.form.text(dzien), QStringLiteral("12"));
    QCOMPARE(e.form.text(Nazwa_statku), Dar.nazwa_stat);
    QVERIFY(!e.form.focus(Nazwa_statku)); // the ship stays as saved
}

// Brings the page into as many unusual states as possible, with a kind that shuts others, a locked
// direction, English lists, marks and the follow-up flag, and expects reset() to undo each of
// them.
void TstPage1Model::resetBlanksThePage()
{
    Editor &e = make();
    e.open();
    e.fillShip();
    // Balast / balast shuts the three other kinds and the count with cargo, so finding all six
    // enabled below proves that they were opened again.
    e.call(Direction::Arrival, {ruch4});
    e.form.setValue(l_bal, QStringLiteral("2"));
    e.form.setValue(mc, QStringLiteral("02"));
    e.form.input(slownik, 2);
    e.page->sync();
    // Leaves the arrival option shut and wychodzi set, two things reset() has to take back.
    e.page->startDeparture();
    for (const QString &name : {Nosnosc, Sygnal, lbl_kier, lbl_liczba, lbl_ruch, lbl_data})
        e.form.mark(name);
    e.state.blokuj = true;
    e.directions.clear();

    e.state.koniec = false;
    e.page->reset();

    for (const QString &field : {Nr_kodowy, Sygnal, Nazwa_statku, Bandera, Kod_bandery, statek_typ, Typ_kod, Kraj_przew,
                                 Kod_kraju_p, dzien, mc, rok})
        QCOMPARE(e.form.text(field), QString());
    // Number fields are blank at 0, not at an empty text.
    for (const QString &field : {Nosnosc, Poj_brutto, Poj_netto, l_lad, l_bal})
        QCOMPARE(e.form.text(field), QStringLiteral("0"));
    QCOMPARE(e.form.value(kier).toInt(), 0);
    QVERIFY(e.form.isOptionEnabled(kier, 1));
    QVERIFY(e.form.isOptionEnabled(kier, 2));
    for (const QString &field : {ruch1, ruch2, ruch3, ruch4, l_lad, l_bal}) {
        QVERIFY2(e.form.isEnabled(field), qPrintable(field));
        if (field.startsWith(QStringLiteral("ruch")))
            QCOMPARE(e.form.value(field).toBool(), false);
    }
    QCOMPARE(e.form.marks(), QStringList());
    QCOMPARE(e.form.caption(lbl_liczba), QStringLiteral("Liczba wejść ujętych w formularzu"));
    QCOMPARE(e.form.caption(lbl_data), QStringLiteral("Data wejścia statku"));
    QVERIFY(e.directions.isEmpty()); // pages 2 and 3 are the frame's to reset
    QVERIFY(!e.state.blokuj);
    QVERIFY(!e.state.wychodzi);
    QCOMPARE(e.state.page1.nazwa_stat, QString());
    // The dictionary back to "polski", the lists of every page with it.
    QCOMPARE(e.state.page1.slownik, Language::Polish);
    QCOMPARE(e.form.value(slownik).toInt(), 1);
    // The direction is put back without telling the frame, but the language goes through the hook,
    // because the lists of the other pages change with it.
    QCOMPARE(e.languages, (QList<Language>{Language::English, Language::Polish}));
    QCOMPARE(e.form.choices(Bandera).first().columns.first(), QStringLiteral("Polska"));
    QCOMPARE(e.form.choices(Kraj_przew).first().columns.first(), QStringLiteral("Polska"));
    // The focus ends on the dictionary, so whoever resets the page has to place it where the next
    // report begins.
    QCOMPARE(e.form.current(), slownik);
    // The code number would refuse the focus if the follow-up were still in force.
    QVERIFY(e.form.focus(Nr_kodowy));
}

// show() writes state.page1 into the fields and sync() reads the fields back into it, so a round
// trip has to give the same page.
void TstPage1Model::showAndSyncCarryTheBuffer()
{
    Editor &e = make(Mode::Edit);
    e.open();
    report::Page1 page;
    page.nr_statku = Dar.nr_statku;
    page.nr_wywolaw = Dar.nr_wywolaw;
    page.nazwa_stat = Dar.nazwa_stat;
    page.kod_ban4 = QStringLiteral("D");
    page.typ_statku = QStringLiteral("34");
    page.nosnosc = 7000;
    page.poj_brutto = 2000;
    page.poj_netto = 1000;
    page.kod_ban2 = QStringLiteral("NO");
    page.kierunek = Direction::Departure;
    // This flag is the tick on ruch1, and bal_bal below is the one on ruch4.
    page.bal_lad = true;
    page.bal_bal = false;
    page.liczba_lad = 1;
    page.dzien = QStringLiteral("15");
    page.mc = QStringLiteral("02");
    page.rok = QStringLiteral("2024");
    e.state.page1 = page;
    e.page->show();
    QCOMPARE(e.form.choiceText(Bandera), QStringLiteral("Niemcy"));
    QCOMPARE(e.form.choiceText(statek_typ), QStringLiteral("Barka"));
    QCOMPARE(e.form.choiceText(Kraj_przew), QStringLiteral("Norwegia"));
    QCOMPARE(e.form.shownText(Nosnosc), QStringLiteral("7 000"));
    QCOMPARE(e.form.value(kier).toInt(), 2);
    QCOMPARE(e.form.value(ruch1).toBool(), true);

    // The two blanks at the end must be gone from the buffer after sync(), which is why the
    // expected name is set again without them.
    e.form.setValue(Nazwa_statku, QStringLiteral("DAR MLODZIEZY  "));
    // Emptied first, so that equality below can come from the fields alone and not from values
    // left over.
    e.state.page1 = report::Page1{};
    e.page->sync();
    page.nazwa_stat = QStringLiteral("DAR MLODZIEZY");
    QCOMPARE(e.state.page1, page);

    // The stored ticks decide what can be ticked and counted.
    e.page->enableKinds();
    QVERIFY(!e.form.isEnabled(ruch4));
    QVERIFY(e.form.isEnabled(ruch2));
    // The buffer is changed without show(), so the ticks in the form still say the opposite:
    // enableKinds() has to go by the buffer.
    e.state.page1.bal_lad = false;
    e.state.page1.bal_bal = true;
    e.page->enableKinds();
    QVERIFY(e.form.isEnabled(ruch4));
    QVERIFY(!e.form.isEnabled(ruch1));
    // With balast / balast stored there can be no call with cargo, so that count is shut at once,
    // without the focus having to try it.
    QVERIFY(!e.form.isEnabled(l_lad));
    QVERIFY(e.form.isEnabled(l_bal));
}

// Runs the tests with a core application and no GUI, which is enough as the form is a model
// without widgets. The include after it is needed because a class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TstPage1Model)
#include "tst_page1model.moc"
