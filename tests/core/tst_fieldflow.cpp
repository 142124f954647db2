/*
 * Drives a form model without any real controls and checks where the focus goes, which actions are
 * refused and what the signals report. Many tests use one of two sample forms: SampleForm, whose
 * checks question the user through a scripted prompter, and PagedForm, whose handlers answer with
 * whatever the test has set; the others build a small model on the spot. A test acts either as the
 * user (type, press, leave, enter, click) or as the program (focus, setValue, setEnabled), then
 * reads back the current field, values, marks and signal spies. The handlers return an Exit
 * result, and the model turns it into staying, moving or closing.
 */
#include "core/fieldflow/formmodel.h"
#include "support/lenientnames.h"
#include "support/scriptedprompter.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::fieldflow;

// The data tables of userChoiceOfAPage and inputRules hold these two types in their columns, which
// needs them known to the meta-type system. The macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(kalvestra::fieldflow::Exit::Result)
Q_DECLARE_METATYPE(kalvestra::fieldflow::Input)

namespace {

// Has to stay above the messages: constants of one file are initialised in the order they are
// defined, and each message below is built from this one.
const QString Title = QStringLiteral("DORVENTA");

// The messages serve both sides: SampleForm asks with them, and the tests hand the same constants
// to the scripted prompter as what it should expect.
const Message CodeMessage{QStringLiteral("Numer musi być 7-cyfrowy\nProszę poprawić lub wyczyścić"), Title, Buttons::Ok,
                          Icon::Exclamation, 0};
const Message CountMessage{QStringLiteral("Zaznaczono dwa typy rejsu, więc liczba wejść z ładunkiem powinna być "
                                          "większa niż 1\nCzy chcesz kontynuować ? "),
                           Title, Buttons::YesNo, Icon::Question, 0};
const Message DeadweightMessage{QStringLiteral("Należy uzupełnić dane o nośności statku w tonach"), Title,
                                Buttons::AbortRetryIgnore, Icon::Information, 1};

// A small ship form: a code number of 7 digits or none; a name that takes the focus only once the
// code number is filled and is kept in capitals; a count of calls that must be at least 2 or
// sends the user two fields back; a deadweight whose absence may close the form.
class SampleForm
{
public:
    // The order of the addField calls is the order in which Tab walks the fields, so moving one
    // changes the expected focus in many tests. The handlers capture this, so the form must stay
    // at its address as long as the model can call them.
    explicit SampleForm(Prompter &prompter)
        : m_prompter(prompter)
    {
        m_model.addField({.name = QStringLiteral("Nr_kodowy"), .check = [this] { return checkCode(); }});
        // The guard reads the code number each time it is asked, so filling or clearing Nr_kodowy
        // opens or shuts this field without any further call.
        m_model.addField({.name = QStringLiteral("Nazwa_statku"),
                          .guard = [this] { return !m_model.value(QStringLiteral("Nr_kodowy")).toString().isEmpty(); },
                          .changed = [this] { upperCaseName(); }});
        m_model.addField({.name = QStringLiteral("l_lad"), .check = [this] { return checkCount(); }});
        m_model.addField({.name = QStringLiteral("Nosnosc"), .check = [this] { return checkDeadweight(); }});
        // Just the two fields that a check marks get a label: a mark on a field without one counts
        // as a fault of the window, as labelsAreAddressedByNameAndFollowTheirField shows.
        m_model.addLabel({.name = QStringLiteral("lbl_kod"),
                          .caption = QStringLiteral("Nr kodowy statku"),
                          .buddy = QStringLiteral("Nr_kodowy")});
        m_model.addLabel({.name = QStringLiteral("lbl_nosnosc"),
                          .caption = QStringLiteral("Nośność (DWT)"),
                          .buddy = QStringLiteral("Nosnosc")});
    }

    FormModel &model() { return m_model; }

private:
    // A blank code passes, since the ship may have none; the price is that the name's guard then
    // stays shut. "123456" is marked, asked about and kept, while "1234567" clears the mark left
    // by an earlier refusal and lets the focus go.
    Exit::Result checkCode()
    {
        // Static, so that the pattern is built once and not at each exit from the field. Both
        // anchors are needed: without them "12345678" would match on seven of its digits.
        static const QRegularExpression sevenDigits(QStringLiteral("^\\d{7}$"));
        const QString code = m_model.value(QStringLiteral("Nr_kodowy")).toString();
        if (!code.isEmpty() && !sevenDigits.match(code).hasMatch()) {
            m_model.mark(QStringLiteral("Nr_kodowy"));
            // The answer is dropped because the message offers nothing but Ok; the result is Stay
            // in any case.
            m_prompter.ask(CodeMessage);
            return Exit::Stay{};
        }
        m_model.clearMark(QStringLiteral("Nr_kodowy"));
        return Exit::Accept{};
    }

    // Writes back with setValue(), which does not run the change handler. Going through input()
    // would count as another edit by the user and lead straight back here.
    void upperCaseName()
    {
        m_model.setValue(QStringLiteral("Nazwa_statku"),
                         m_model.value(QStringLiteral("Nazwa_statku")).toString().toUpper());
    }

    // Text that is no number, or no value at all, reads as 0 and so raises the question just as 1
    // does. The count itself is left as typed whatever the answer.
    Exit::Result checkCount()
    {
        if (m_model.value(QStringLiteral("l_lad")).toInt() >= 2)
            return Exit::Accept{};
        // Yes does not accept the count: it sends the focus two fields back, from l_lad over
        // Nazwa_statku to Nr_kodowy. Any other answer keeps the user in the field.
        if (m_prompter.ask(CountMessage) == Answer::Yes)
            return Exit::Back{2};
        return Exit::Stay{};
    }

    // Zero, blank and non-numeric text all read as 0 and count as missing. The mark is set before
    // the question, and none of the three answers takes it away; it goes when the field is next
    // left with a number other than 0.
    Exit::Result checkDeadweight()
    {
        if (m_model.value(QStringLiteral("Nosnosc")).toInt() != 0) {
            m_model.clearMark(QStringLiteral("Nosnosc"));
            return Exit::Accept{};
        }
        m_model.mark(QStringLiteral("Nosnosc"));
        switch (m_prompter.ask(DeadweightMessage)) {
        case Answer::Abort:
            return Exit::Close{};
        // The focus may leave, yet the mark stays to show that the deadweight is still missing.
        case Answer::Ignore:
            return Exit::Accept{};
        // Covers Retry and whatever else the prompter might return, so an unforeseen answer keeps
        // the user in the field and does not close the form.
        default:
            return Exit::Stay{};
        }
    }

    // Not owned: the prompter must outlive the form, which is why the tests declare it first.
    Prompter &m_prompter;
    FormModel m_model;
};

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data is no test itself: it
// fills the rows for the test named before the suffix, which then runs once for each row. The
// tests share no state, as each builds its own model.
class TestFieldFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codeNumber_data();
    void codeNumber();
    void correctedCodeClearsItsMark();
    void guardedFieldIsSkippedBothWaysAndRefusesAClick();
    void countSendsTheFocusTwoBack();
    void backCountsOnlyFieldsThatTakeTheFocus();
    void deadweight_data();
    void deadweight();
    void clickRunsTheExitCheckFirst();
    void disabledOrHiddenFieldsNeverTakeTheFocus();
    void changeHandlerRunsOnlyForTheUsersEdits();
    void entryHandlerSendsTheFocusOn();
    void keyHandlerComesBeforeTheKeysMeaning();
    void tabRunsWithinThePageThenTheWindowsButtons();
    void userChoiceOfAPage_data();
    void userChoiceOfAPage();
    void pageStaysWhenTheExitCheckRefuses();
    void programMoveToAFieldOfAnotherPageBringsItForward();
    void disabledPageTakesNoFocus();
    void keyedChoicesSurviveARenamingOfTheirRows();
    void finishedStateRefusesAllButTheExemptFields();
    void refreshFollowsEveryChange();
    void inputRules_data();
    void inputRules();
    void thousands_data();
    void thousands();
    void labelsAreAddressedByNameAndFollowTheirField();
    void buttonsRunTheExitCheckUnlessTheyCancel();
    void closingTellsHowTheWindowEnded();
    void checkThatShutsItsOwnFieldCannotKeepTheFocus();
    void handlersResultMovesTheFocusOnlyWhileHandlersRun();
    void actionThatShutsItsButtonMovesTheFocusOnceDone();
};

void TestFieldFlow::codeNumber_data()
{
    // QFETCH finds a column by its name and type, so both must agree with the test below.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("focusAfterTab");

    // clang-format off
    QTest::newRow("7 digits")         << "1234567"  << false << "Nazwa_statku";
    // The blank code is accepted, but the guard keeps the name shut, so Tab goes past it to the
    // count.
    QTest::newRow("blank: name shut") << ""         << false << "l_lad";
    QTest::newRow("6 digits")         << "123456"   << true  << "Nr_kodowy";
    QTest::newRow("8 digits")         << "12345678" << true  << "Nr_kodowy";
    QTest::newRow("a letter")         << "123456A"  << true  << "Nr_kodowy";
    // Seven characters long and not empty, so neither the exception for a blank code nor a mere
    // check of the length would catch the error.
    QTest::newRow("blanks")           << "       "  << true  << "Nr_kodowy";
    // clang-format on
}

void TestFieldFlow::codeNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, focusAfterTab);

    test::ScriptedPrompter prompter;
    // A message is scripted for the refused rows alone, so that the final look at the prompter
    // covers both kinds: a question that was due and one that was not.
    if (refused)
        prompter.expect(CodeMessage);
    SampleForm form(prompter);
    FormModel &model = form.model();
    model.start();
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));

    model.type(typed);
    // Tab counts as handled even when the check keeps the focus, so the result is true for the
    // refused rows as well.
    QVERIFY(model.press(Qt::Key_Tab));
    QCOMPARE(model.current(), focusAfterTab);
    // A refusal neither clears nor shortens what was typed.
    QCOMPARE(model.value(QStringLiteral("Nr_kodowy")).toString(), typed);
    QCOMPARE(model.isMarked(QStringLiteral("Nr_kodowy")), refused);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestFieldFlow::correctedCodeClearsItsMark()
{
    test::ScriptedPrompter prompter;
    prompter.expect(CodeMessage);
    SampleForm form(prompter);
    FormModel &model = form.model();
    // Each markChanged signal carries the field's name and whether it is now marked; the test
    // compares both below.
    QSignalSpy marks(&model, &FormModel::markChanged);
    QSignalSpy kept(&model, &FormModel::focusKept);
    model.start();

    model.type(QStringLiteral("123"));
    model.press(Qt::Key_Return);
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    QCOMPARE(kept.size(), 1); // refused: the text stays to be typed over
    model.type(QStringLiteral("1234567"));
    model.press(Qt::Key_Return);
    QCOMPARE(kept.size(), 1);

    QCOMPARE(model.current(), QStringLiteral("Nazwa_statku"));
    // One signal for the mark set by "123" and one for its removal by "1234567".
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks.at(0), (QVariantList{QStringLiteral("Nr_kodowy"), true}));
    QCOMPARE(marks.at(1), (QVariantList{QStringLiteral("Nr_kodowy"), false}));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

// The code number starts blank, so the guard shuts the name for leave(), back() and enter() alike
// until the program fills the code.
void TestFieldFlow::guardedFieldIsSkippedBothWaysAndRefusesAClick()
{
    test::ScriptedPrompter prompter;
    SampleForm form(prompter);
    FormModel &model = form.model();
    QSignalSpy focus(&model, &FormModel::focusChanged);
    model.start();

    model.leave();
    QCOMPARE(model.current(), QStringLiteral("l_lad"));
    // A count of 5 passes checkCount, so leaving l_lad raises no question that the prompter has
    // not been told of.
    model.type(5);
    model.back();
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    model.leave();
    // The count's check passes, then the name refuses: the focus stays where it was.
    QVERIFY(!model.enter(QStringLiteral("Nazwa_statku")));
    QCOMPARE(model.current(), QStringLiteral("l_lad"));

    // The program's own change opens the guard too: the click refused just before now succeeds.
    model.setValue(QStringLiteral("Nr_kodowy"), QStringLiteral("1234567"));
    QVERIFY(model.enter(QStringLiteral("Nazwa_statku")));
    // One entry for each move, the first made by start(). The refused click adds none, which shows
    // that the focus did not leave and come back.
    const QStringList expected{"Nr_kodowy", "l_lad", "Nr_kodowy", "l_lad", "Nazwa_statku"};
    QStringList seen;
    for (const QVariantList &args : focus)
        seen.append(args.at(0).toString());
    QCOMPARE(seen, expected);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

// The code is filled first so that the name takes the focus and counts as one of the two steps
// back: from l_lad, Nazwa_statku is step one and Nr_kodowy step two.
void TestFieldFlow::countSendsTheFocusTwoBack()
{
    test::ScriptedPrompter prompter;
    // The answers are given in this order: No keeps the focus at the first leave(), Yes sends it
    // back at the second.
    prompter.expect(CountMessage, Answer::No);
    prompter.expect(CountMessage, Answer::Yes);
    SampleForm form(prompter);
    FormModel &model = form.model();
    model.start();
    model.type(QStringLiteral("1234567"));
    model.leave();
    model.type(QStringLiteral("nord"));
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("l_lad"));

    model.type(1);
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("l_lad"));
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    // Being sent back does not undo the entry that caused it.
    QCOMPARE(model.value(QStringLiteral("l_lad")).toInt(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

// Counted back from l_lad, ruch3 is one and ruch1 is two, because the guarded l_bal and the
// disabled ruch4 are passed over. Counting every field would end on l_bal, which cannot take the
// focus.
void TestFieldFlow::backCountsOnlyFieldsThatTakeTheFocus()
{
    FormModel model;
    model.addField({.name = QStringLiteral("ruch1")});
    model.addField({.name = QStringLiteral("ruch4"), .enabled = false});
    model.addField({.name = QStringLiteral("l_bal"), .guard = [] { return false; }});
    model.addField({.name = QStringLiteral("ruch3")});
    model.addField({.name = QStringLiteral("l_lad"), .check = [] { return Exit::Back{2}; }});
    // The program can place the focus directly, even in a model that has not been started.
    QVERIFY(model.focus(QStringLiteral("l_lad")));

    model.leave();
    QCOMPARE(model.current(), QStringLiteral("ruch1"));
}

// The focus is empty for Abort because a closed form has no current field. The mark is expected in
// all three rows, as no answer supplies the missing number.
void TestFieldFlow::deadweight_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("closed");

    // clang-format off
    QTest::newRow("Abort closes")              << Answer::Abort  << ""          << true << true;
    QTest::newRow("Retry stays")               << Answer::Retry  << "Nosnosc"   << true << false;
    // Nosnosc is the last field, so going on from it leads to the first.
    QTest::newRow("Ignore accepts: wraps round") << Answer::Ignore << "Nr_kodowy" << true << false;
    // clang-format on
}

void TestFieldFlow::deadweight()
{
    QFETCH(Answer, answer);
    QFETCH(QString, focus);
    QFETCH(bool, marked);
    QFETCH(bool, closed);

    test::ScriptedPrompter prompter;
    prompter.expect(DeadweightMessage, answer);
    SampleForm form(prompter);
    FormModel &model = form.model();
    QSignalSpy closes(&model, &FormModel::closeRequested);
    model.start();
    // Goes straight to the field under test. It has no value yet, which reads as 0 and brings up
    // the message at the first leave().
    QVERIFY(model.focus(QStringLiteral("Nosnosc")));

    model.leave();
    QCOMPARE(model.current(), focus);
    QCOMPARE(model.isMarked(QStringLiteral("Nosnosc")), marked);
    QCOMPARE(model.isClosed(), closed);
    // Closing is announced once, and an answer that keeps the form open announces nothing.
    QCOMPARE(closes.size(), closed ? 1 : 0);
    if (closed) {
        // A closed form takes no more of the user's actions.
        model.leave();
        QVERIFY(!model.enter(QStringLiteral("Nr_kodowy")));
        QCOMPARE(model.current(), QString());
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

// A click on another field is a way of leaving the current one, so the current field's check
// decides first. With "12" the click fails and the focus stays; with "1234567" the same click
// succeeds and the mark is gone.
void TestFieldFlow::clickRunsTheExitCheckFirst()
{
    test::ScriptedPrompter prompter;
    prompter.expect(CodeMessage);
    SampleForm form(prompter);
    FormModel &model = form.model();
    model.start();

    model.type(QStringLiteral("12"));
    QVERIFY(!model.enter(QStringLiteral("Nosnosc")));
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    model.type(QStringLiteral("1234567"));
    QVERIFY(model.enter(QStringLiteral("Nosnosc")));
    QCOMPARE(model.current(), QStringLiteral("Nosnosc"));
    QVERIFY(!model.isMarked(QStringLiteral("Nr_kodowy")));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestFieldFlow::disabledOrHiddenFieldsNeverTakeTheFocus()
{
    test::ScriptedPrompter prompter; // a click on a disabled field runs no check: no message
    SampleForm form(prompter);
    FormModel &model = form.model();
    model.start();
    model.type(QStringLiteral("1234567"));
    model.setEnabled(QStringLiteral("Nazwa_statku"), false);
    model.setVisible(QStringLiteral("Nosnosc"), false);

    model.leave();
    QCOMPARE(model.current(), QStringLiteral("l_lad"));
    // This text reads as 0, so checkCount would ask if it ran. The prompter expects nothing, so
    // the two clicks below must be refused before the exit check.
    model.type(QStringLiteral("x"));
    QVERIFY(!model.enter(QStringLiteral("Nazwa_statku")));
    QVERIFY(!model.enter(QStringLiteral("Nosnosc")));
    QCOMPARE(model.current(), QStringLiteral("l_lad"));

    // Disabling the field that has the focus sends it on, hidden fields passed over.
    model.setEnabled(QStringLiteral("l_lad"), false);
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    // Enabling alone would not be enough to reach this field: its guard must allow it too, and
    // does because the code is filled.
    model.setEnabled(QStringLiteral("Nazwa_statku"), true);
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("Nazwa_statku"));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestFieldFlow::changeHandlerRunsOnlyForTheUsersEdits()
{
    test::ScriptedPrompter prompter;
    SampleForm form(prompter);
    FormModel &model = form.model();
    QSignalSpy values(&model, &FormModel::valueChanged);

    // The field is edited without having the focus and before any start(); the change handler runs
    // all the same and leaves capitals behind.
    model.input(QStringLiteral("Nazwa_statku"), QStringLiteral("nord star"));
    QCOMPARE(model.value(QStringLiteral("Nazwa_statku")).toString(), QStringLiteral("NORD STAR"));
    model.setValue(QStringLiteral("Nazwa_statku"), QStringLiteral("baltic"));
    QCOMPARE(model.value(QStringLiteral("Nazwa_statku")).toString(), QStringLiteral("baltic"));
    // Three signals: the text as typed, the capitals written by the handler, then "baltic" from
    // the program. A handler run for the last would have added a fourth and changed the value to
    // capitals.
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(1), (QVariantList{QStringLiteral("Nazwa_statku"), QStringLiteral("NORD STAR")}));
}

void TestFieldFlow::entryHandlerSendsTheFocusOn()
{
    FormModel model;
    int enteredDay = 0;
    model.addField({.name = QStringLiteral("l_lad")});
    // The return type has to be written out, since the two branches return different types and the
    // lambda could not deduce one.
    model.addField({.name = QStringLiteral("dzien"), .entered = [&]() -> Exit::Result {
                        ++enteredDay;
                        if (model.value(QStringLiteral("l_lad")).toInt() > 1) {
                            // Clears the day before passing it by, so that no old day is left in a
                            // field the user does not get to see to. With a count of 2 the "15"
                            // goes; with 1 it would stay.
                            model.setValue(QStringLiteral("dzien"), QString());
                            return Exit::GoTo{QStringLiteral("mc")};
                        }
                        return Exit::Accept{};
                    }});
    model.addField({.name = QStringLiteral("mc")});
    model.start();
    model.type(2);
    model.input(QStringLiteral("dzien"), QStringLiteral("15"));

    // Leaving l_lad enters dzien, whose handler at once sends the focus on to mc; a single leave()
    // does both.
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("mc"));
    QCOMPARE(model.value(QStringLiteral("dzien")).toString(), QString());
    model.focus(QStringLiteral("l_lad"));
    model.type(1);
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("dzien"));
    // Entries are counted whether or not the focus stayed: once when sent on to mc, once when
    // accepted.
    QCOMPARE(enteredDay, 2);
}

// A handler that returns true has used up the key, and the model does nothing more with it. On
// false the key keeps its usual meaning, or press() returns false if it has none, as for the
// letter A.
void TestFieldFlow::keyHandlerComesBeforeTheKeysMeaning()
{
    FormModel model;
    QList<int> keys;
    model.addField({.name = QStringLiteral("statek_typ"), .key = [&](int key) {
                        keys.append(key);
                        return key == Qt::Key_Return && model.value(QStringLiteral("statek_typ")).toString().isEmpty();
                    }});
    model.addField({.name = QStringLiteral("Nosnosc")});
    model.start();

    // The field is still empty, so the handler swallows Return and the focus stays. After the text
    // is typed the same key moves on.
    QVERIFY(model.press(Qt::Key_Return));
    QCOMPARE(model.current(), QStringLiteral("statek_typ"));
    QVERIFY(!model.press(Qt::Key_A));
    model.type(QStringLiteral("drobnicowiec"));
    QVERIFY(model.press(Qt::Key_Return));
    QCOMPARE(model.current(), QStringLiteral("Nosnosc"));
    QVERIFY(model.press(Qt::Key_Backtab));
    QCOMPARE(model.current(), QStringLiteral("statek_typ"));
    // Backtab is missing because Nosnosc had the focus when it was pressed: the handler hears the
    // keys of its own field alone. The text given through type() does not pass it either.
    QCOMPARE(keys, (QList<int>{Qt::Key_Return, Qt::Key_A, Qt::Key_Return}));
}

namespace {

const QString P1 = QStringLiteral("strona1");
const QString P2 = QStringLiteral("strona2");
const QString P3 = QStringLiteral("strona3");

// Three pages of two fields each and the window's two buttons below them; page 2 and 3 run
// their activation, which the test sets.
struct PagedForm
{
    // The two buttons belong to no page, so they are reachable from each page and come after its
    // fields in Tab order.
    PagedForm()
    {
        // The page name is captured by value because the loop variable is gone by the time the
        // activation runs.
        for (const QString &page : {P1, P2, P3})
            model.addPage({.name = page, .caption = page, .activate = [this, page] { return activation(page); }});
        // The first element names the pair type, which the bare braces after it then take. All six
        // fields share one check, so checks counts the exits from any of them.
        for (const auto &[name, page] : {std::pair{"a", P1}, {"b", P1}, {"c", P2}, {"d", P2}, {"e", P3}, {"f", P3}})
            model.addField({.name = QString::fromLatin1(name), .page = page, .check = [this] { return checked(); }});
        model.addField({.name = QStringLiteral("zapisz"), .clicked = [this] { ++saves; }});
        // Exempt keeps the button usable in the finished state; cancels lets it be pressed without
        // the exit check and makes it the target of Esc.
        model.addField(
            {.name = QStringLiteral("zakoncz"), .exempt = true, .cancels = true, .clicked = [this] { model.close(); }});
    }

    // Records the page before answering, so a refused activation shows up in activated too. Page 1
    // accepts whatever pageAnswer holds.
    Exit::Result activation(const QString &page)
    {
        activated.append(page);
        return page == P1 ? Exit::Result{Exit::Accept{}} : pageAnswer;
    }
    Exit::Result checked()
    {
        ++checks;
        return checkAnswer;
    }
    // Leaves the current field the given number of times and lists where the focus stood after
    // each step.
    QStringList walk(int tabs)
    {
        QStringList seen;
        for (int i = 0; i < tabs; ++i) {
            model.leave();
            seen.append(model.current());
        }
        return seen;
    }

    FormModel model;
    // Both answers are read when the handler runs, so a test can change them between two steps.
    Exit::Result pageAnswer = Exit::Accept{};
    Exit::Result checkAnswer = Exit::Accept{};
    QStringList activated;
    int checks = 0;
    int saves = 0;
};

} // namespace

// From a, four steps give b, zapisz, zakoncz and a again: the fields of pages 2 and 3 are passed
// over and the round closes. Going back from a wraps the other way, to the last button.
void TestFieldFlow::tabRunsWithinThePageThenTheWindowsButtons()
{
    PagedForm form;
    form.model.start();
    QCOMPARE(form.model.current(), QStringLiteral("a"));
    QCOMPARE(form.model.currentPage(), P1);
    QCOMPARE(form.walk(4), (QStringList{"b", "zapisz", "zakoncz", "a"}));
    form.model.back();
    QCOMPARE(form.model.current(), QStringLiteral("zakoncz"));

    QVERIFY(form.model.showPage(P2));
    QCOMPARE(form.model.current(), QStringLiteral("c"));
    QCOMPARE(form.walk(4), (QStringList{"d", "zapisz", "zakoncz", "c"}));
}

// The activation's result decides both which page is in front and which field has the focus, so
// each row gives the two together.
void TestFieldFlow::userChoiceOfAPage_data()
{
    QTest::addColumn<Exit::Result>("activation");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("focus");

    QTest::newRow("accepted: its first field") << Exit::Result{Exit::Accept{}} << P2 << "c";
    QTest::newRow("refused: nothing moves") << Exit::Result{Exit::Stay{}} << P1 << "b";
    // The target lies on the page already in front, so page 2 does not come forward and showPage()
    // reports failure.
    QTest::newRow("sent back to a field of page 1") << Exit::Result{Exit::GoTo{"a"}} << P1 << "a";
    // The result overrides the usual choice of the page's first field, c.
    QTest::newRow("sent to the second field") << Exit::Result{Exit::GoTo{"d"}} << P2 << "d";
}

void TestFieldFlow::userChoiceOfAPage()
{
    QFETCH(Exit::Result, activation);
    QFETCH(QString, page);
    QFETCH(QString, focus);

    PagedForm form;
    form.pageAnswer = activation;
    QSignalSpy pages(&form.model, &FormModel::pageChanged);
    form.model.start();
    // Moves to b, so that the row where nothing moves can be told apart from one that falls back
    // to the first field.
    form.model.leave();

    QCOMPARE(form.model.showPage(P2), page == P2);
    QCOMPARE(form.model.currentPage(), page);
    QCOMPARE(form.model.current(), focus);
    QCOMPARE(form.activated, QStringList{P2});
    QCOMPARE(form.checks, 2); // the field left by Tab, then the one left for the page
    // The spy is there before start(), so the count also shows that opening on page 1 sends no
    // signal.
    QCOMPARE(pages.size(), page == P2 ? 1 : 0);
}

// The exit check comes before the page's activation: when it refuses, page 3 is not even asked, as
// the empty list shows.
void TestFieldFlow::pageStaysWhenTheExitCheckRefuses()
{
    PagedForm form;
    form.model.start();
    form.checkAnswer = Exit::Stay{};

    QVERIFY(!form.model.showPage(P3));
    QCOMPARE(form.model.currentPage(), P1);
    QCOMPARE(form.model.current(), QStringLiteral("a"));
    QVERIFY(form.activated.isEmpty());
}

void TestFieldFlow::programMoveToAFieldOfAnotherPageBringsItForward()
{
    PagedForm form;
    QSignalSpy pages(&form.model, &FormModel::pageChanged);
    form.model.start();
    // The check itself names a field on another page, so one leave() changes both field and page.
    form.checkAnswer = Exit::GoTo{"e"};
    form.model.leave();
    QCOMPARE(form.model.currentPage(), P3);
    QCOMPARE(form.model.current(), QStringLiteral("e"));

    // The check would still answer with e, but focus() does not ask it and lands on b.
    QVERIFY(form.model.focus(QStringLiteral("b")));
    QCOMPARE(form.model.currentPage(), P1);
    QCOMPARE(pages.size(), 2);
    // The program's own moves run no page activation.
    QVERIFY(form.activated.isEmpty());
}

void TestFieldFlow::disabledPageTakesNoFocus()
{
    PagedForm form;
    form.model.setPageEnabled(P2, false);
    form.model.start();
    QVERIFY(!form.model.showPage(P2));
    QVERIFY(!form.model.focus(QStringLiteral("c")));
    QVERIFY(!form.model.enter(QStringLiteral("d")));
    QCOMPARE(form.model.current(), QStringLiteral("a"));
    // All three attempts were turned down before the exit check of a could run.
    QCOMPARE(form.checks, 0);

    // Disabling the page in front sends the focus to the window's buttons.
    QVERIFY(form.model.showPage(P3));
    // The focus was on e. With page 3 shut, the next field able to take it is the first button,
    // and the page is not changed for another.
    form.model.setPageEnabled(P3, false);
    QCOMPARE(form.model.current(), QStringLiteral("zapisz"));
}

void TestFieldFlow::keyedChoicesSurviveARenamingOfTheirRows()
{
    FormModel model;
    model.addField({.name = QStringLiteral("kod_ban4")});
    QSignalSpy rows(&model, &FormModel::choicesChanged);
    // Each row is a key followed by its columns. The field's value holds the key, and choiceText()
    // looks up the first column of the row with that key.
    model.setChoices(QStringLiteral("kod_ban4"),
                     {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}},
                      {QStringLiteral("DE"), {QStringLiteral("Niemcy"), QStringLiteral("DE")}}});
    QCOMPARE(model.choices(QStringLiteral("kod_ban4")).size(), 2);
    QCOMPARE(model.choiceText(QStringLiteral("kod_ban4")), QString()); // nothing chosen: an empty box

    model.input(QStringLiteral("kod_ban4"), QStringLiteral("DE"));
    QCOMPARE(model.choiceText(QStringLiteral("kod_ban4")), QStringLiteral("Niemcy"));
    // Both the order and the wording change here. A value stored as row number or as text would
    // now point to the wrong row or to none.
    model.setChoices(QStringLiteral("kod_ban4"),
                     {{QStringLiteral("DE"), {QStringLiteral("Germany"), QStringLiteral("DE")}},
                      {QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}}});
    QCOMPARE(model.value(QStringLiteral("kod_ban4")), QVariant(QStringLiteral("DE")));
    QCOMPARE(model.choiceText(QStringLiteral("kod_ban4")), QStringLiteral("Germany"));
    QCOMPARE(rows.size(), 2);

    // Without any rows the key has no text to show, but the value is kept, so rows that arrive
    // later can still match it.
    model.setChoices(QStringLiteral("kod_ban4"), {});
    QCOMPARE(model.value(QStringLiteral("kod_ban4")), QVariant(QStringLiteral("DE")));
    QCOMPARE(model.choiceText(QStringLiteral("kod_ban4")), QString());
}

void TestFieldFlow::finishedStateRefusesAllButTheExemptFields()
{
    PagedForm form;
    form.model.start();
    form.model.setFinished(true);
    // Field a may no longer hold the focus, so it moves to the one exempt field.
    QCOMPARE(form.model.current(), QStringLiteral("zakoncz"));
    QVERIFY(!form.model.enter(QStringLiteral("a")));
    form.model.click(QStringLiteral("zapisz"));
    QCOMPARE(form.saves, 0);
    // No other field is open, so the walk comes round to the same button.
    form.model.leave();
    QCOMPARE(form.model.current(), QStringLiteral("zakoncz"));
    // Looking at the other pages stays possible.
    QVERIFY(form.model.showPage(P2));
    // Page 2 comes forward although none of its fields can take the focus, which therefore stays
    // where it was.
    QCOMPARE(form.model.current(), QStringLiteral("zakoncz"));

    form.model.setFinished(false);
    QVERIFY(form.model.enter(QStringLiteral("d")));
    form.model.click(QStringLiteral("zapisz"));
    QCOMPARE(form.saves, 1);
}

void TestFieldFlow::refreshFollowsEveryChange()
{
    FormModel model;
    model.addField({.name = QStringLiteral("bal_bal")});
    model.addField({.name = QStringLiteral("lad_lad")});
    model.addField({.name = QStringLiteral("liczba")});
    int runs = 0;
    // The voyage kinds shut each other; the count shows how many are chosen.
    model.setRefresh([&] {
        ++runs;
        const bool ballast = model.value(QStringLiteral("bal_bal")).toBool();
        model.setEnabled(QStringLiteral("lad_lad"), !ballast);
        // A shut field must not keep its choice, or the count would show 2 for kinds that exclude
        // each other.
        if (ballast)
            model.setValue(QStringLiteral("lad_lad"), false);
        model.setValue(QStringLiteral("liczba"), int(ballast) + int(model.value(QStringLiteral("lad_lad")).toBool()));
    });
    model.refresh();
    QCOMPARE(model.value(QStringLiteral("liczba")), QVariant(0));
    model.input(QStringLiteral("lad_lad"), true);
    QCOMPARE(model.value(QStringLiteral("liczba")), QVariant(1));
    // Starts the count anew, so that the check at the end covers the next change alone.
    runs = 0;
    model.setValue(QStringLiteral("bal_bal"), true); // the program's change, as a look-up makes it
    QVERIFY(!model.isEnabled(QStringLiteral("lad_lad")));
    QCOMPARE(model.value(QStringLiteral("lad_lad")), QVariant(false));
    QCOMPARE(model.value(QStringLiteral("liczba")), QVariant(1));
    // The first run shuts lad_lad and sets it to false; the count stays 1, as 1 + 0. The second
    // run writes the same again, and since nothing differs there is no third.
    QCOMPARE(runs, 2); // once more for what the refresh changed itself, then it is settled
}

void TestFieldFlow::inputRules_data()
{
    QTest::addColumn<Input>("rules");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // clang-format off
    QTest::newRow("any text")              << Input{}                                  << "Łódź-Port 2"   << "Łódź-Port 2";
    QTest::newRow("digits")                << Input{.digits = true}                    << "12a 3-4"       << "1234";
    // The blank between the digits stays, while the hyphen and the x go.
    QTest::newRow("digits and blanks")     << Input{.digits = true, .blanks = true}    << "58 62-1x"      << "58 621";
    QTest::newRow("capitals, Polish too")  << Input{.capitals = true}                  << "gdańsk żuraw"  << "GDAŃSK ŻURAW";
    // The full capital form of this letter is two letters, which would make the text longer than
    // what was typed, so it is left as it is.
    QTest::newRow("a capital of two stays")<< Input{.capitals = true}                  << "straße"        << "STRAßE";
    QTest::newRow("width")                 << Input{.width = 7}                        << "12345678"      << "1234567";
    // The Greek letters are dropped, while the euro sign belongs to the code page and stays
    // together with the blanks around it.
    QTest::newRow("outside code page 1250")<< Input{}                                  << "Ελλάς € ok"    << " € ok";
    // Such a character takes two code units in a QString. Both must go, or half a pair would be
    // left in the text.
    QTest::newRow("outside the BMP")       << Input{}                                  << "a\U0001F6A2b"  << "ab";
    QTest::newRow("control characters")    << Input{}                                  << "a\tb\rc"       << "abc";
    // clang-format on
}

void TestFieldFlow::inputRules()
{
    QFETCH(Input, rules);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    FormModel model;
    QSignalSpy values(&model, &FormModel::valueChanged);
    model.addField({.name = QStringLiteral("pole"), .value = QString(), .input = rules});
    model.input(QStringLiteral("pole"), typed);
    QCOMPARE(model.text(QStringLiteral("pole")), kept);
    // One signal for each input, sent after the rules have been applied, so a listener does not
    // see the raw text first.
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first().at(1).toString(), kept); // the control is told what the field kept
}

void TestFieldFlow::thousands_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("0")       << "0"       << "0";
    QTest::newRow("999")     << "999"     << "999";
    QTest::newRow("1000")    << "1000"    << "1 000";
    QTest::newRow("12500")   << "12500"   << "12 500";
    QTest::newRow("1234567") << "1234567" << "1 234 567";
    // The sign is no part of the grouping: the digits 1500 are split as usual and the minus stays
    // in front.
    QTest::newRow("minus")   << "-1500"   << "-1 500";
    QTest::newRow("empty")   << ""        << "";
    // Text that is not a whole number is shown unchanged. It can get in here because setValue()
    // does not apply the field's digit rule; input() would have kept "12".
    QTest::newRow("no digits")<< "12a"    << "12a";
    // clang-format on
}

void TestFieldFlow::thousands()
{
    QFETCH(QString, digits);
    QFETCH(QString, shown);

    FormModel model;
    model.addField({.name = QStringLiteral("waga"), .input = {.digits = true, .thousands = true}});
    // Gives leave() somewhere to go, so that waga really loses the focus and shows its groups
    // again.
    model.addField({.name = QStringLiteral("dalej")});
    model.setValue(QStringLiteral("waga"), digits);
    QCOMPARE(model.shownText(QStringLiteral("waga")), shown);
    model.start();
    QCOMPARE(model.shownText(QStringLiteral("waga")), digits); // plain while it is edited
    model.leave();
    QCOMPARE(model.shownText(QStringLiteral("waga")), shown);
    // The grouping is display alone: the stored text stays free of separators through the whole
    // round.
    QCOMPARE(model.text(QStringLiteral("waga")), digits);
}

void TestFieldFlow::labelsAreAddressedByNameAndFollowTheirField()
{
    FormModel model;
    model.addField({.name = QStringLiteral("liczba_4a")});
    model.addField({.name = QStringLiteral("dzien")});
    model.addLabel({.name = QStringLiteral("lbl_4a"),
                    .caption = QStringLiteral("Liczba pasażerów"),
                    .buddy = QStringLiteral("liczba_4a")});
    // A label without a buddy follows no field, so it is marked, renamed and greyed by its own
    // name.
    model.addLabel({.name = QStringLiteral("lbl_razem"), .caption = QStringLiteral("Razem -")});
    QSignalSpy visible(&model, &FormModel::visibleChanged);
    QSignalSpy captions(&model, &FormModel::captionChanged);

    model.mark(QStringLiteral("liczba_4a"));
    QVERIFY(model.isMarked(QStringLiteral("liczba_4a")));
    QCOMPARE(model.labelsOf(QStringLiteral("liczba_4a")), QStringList{QStringLiteral("lbl_4a")});
    model.mark(QStringLiteral("lbl_razem"));
    QCOMPARE(model.marks().size(), 2);

    model.setVisible(QStringLiteral("liczba_4a"), false);
    QVERIFY(!model.isVisible(QStringLiteral("lbl_4a")));
    // Hiding the field sends two signals, its own first and then that of its label.
    QCOMPARE(visible.size(), 2);
    QCOMPARE(visible.at(1), (QVariantList{QStringLiteral("lbl_4a"), false}));

    model.setCaption(QStringLiteral("lbl_razem"), QStringLiteral("Razem - 12"));
    QCOMPARE(captions.size(), 1);
    // A button's caption may follow the window's state too.
    model.setCaption(QStringLiteral("dzien"), QStringLiteral("Edytuj: wybierz nr"));
    QCOMPARE(model.caption(QStringLiteral("dzien")), QStringLiteral("Edytuj: wybierz nr"));
    QCOMPARE(captions.size(), 2);
    model.setGrey(QStringLiteral("lbl_razem"), true);
    QVERIFY(model.isGrey(QStringLiteral("lbl_razem")));

    // A name that means nothing, or a mark no label could show, is a fault of the window.
    const test::LenientNames inUse;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, model.mark(QStringLiteral("lbl_nieznany")));
    // The name is known, but no label has dzien as its buddy, so the mark would have nowhere to
    // appear.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, model.mark(QStringLiteral("dzien")));
    // Fields and labels share one set of names, so a label may not take the name of a field.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             model.addLabel({.name = QStringLiteral("dzien"), .caption = QStringLiteral("x")}));
}

void TestFieldFlow::buttonsRunTheExitCheckUnlessTheyCancel()
{
    PagedForm form;
    form.model.start();
    form.checkAnswer = Exit::Stay{};
    form.model.click(QStringLiteral("zapisz"));
    // The action did not run, because the check of a, which had the focus, refused to let it go.
    QCOMPARE(form.saves, 0);
    QCOMPARE(form.checks, 1);
    QCOMPARE(form.model.current(), QStringLiteral("a"));

    form.checkAnswer = Exit::Accept{};
    form.model.click(QStringLiteral("zapisz"));
    QCOMPARE(form.saves, 1);
    QCOMPARE(form.model.current(), QStringLiteral("zapisz"));

    form.model.focus(QStringLiteral("b"));
    form.checkAnswer = Exit::Stay{};
    QVERIFY(form.model.press(Qt::Key_Escape)); // Esc presses the cancelling button, unchecked
    // Still the two checks from the clicks on zapisz: neither the program's move to b nor Esc
    // asked for one, although the answer set would have refused.
    QCOMPARE(form.checks, 2);
    QVERIFY(form.model.isClosed());
}

// A window can end as accepted, through close(true), or not, through a check that returns Close.
// The signal carries the same flag that isAccepted() returns.
void TestFieldFlow::closingTellsHowTheWindowEnded()
{
    FormModel model;
    model.addField({.name = QStringLiteral("ok"), .clicked = [&] { model.close(true); }});
    model.addField({.name = QStringLiteral("x"), .check = [] { return Exit::Close{}; }});
    QSignalSpy closes(&model, &FormModel::closeRequested);
    model.start();
    QVERIFY(!model.press(Qt::Key_Escape)); // no cancelling button: the window's own Esc
    model.click(QStringLiteral("ok"));
    QVERIFY(model.isClosed());
    QVERIFY(model.isAccepted());
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes.first().first(), QVariant(true));
    // The form is closed already, so the button does nothing and no second signal follows.
    model.click(QStringLiteral("ok"));
    QCOMPARE(closes.size(), 1);

    FormModel checked;
    checked.addField({.name = QStringLiteral("x"), .check = [] { return Exit::Close{}; }});
    checked.start();
    checked.leave();
    QVERIFY(checked.isClosed());
    QVERIFY(!checked.isAccepted());
}

// Stay would leave the focus on a field that can no longer hold it. The model therefore goes on to
// the next open field in spite of the result.
void TestFieldFlow::checkThatShutsItsOwnFieldCannotKeepTheFocus()
{
    FormModel model;
    model.addField({.name = QStringLiteral("kod_tow"), .check = [&] {
                        model.setEnabled(QStringLiteral("kod_tow"), false);
                        return Exit::Result{Exit::Stay{}};
                    }});
    model.addField({.name = QStringLiteral("waga_tow")});
    model.start();
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("waga_tow"));
}

void TestFieldFlow::handlersResultMovesTheFocusOnlyWhileHandlersRun()
{
    FormModel model;
    QStringList focusDuringCheck;
    model.addField({.name = QStringLiteral("l_lad"), .check = [&] {
                        // Hiding the current field normally moves the focus at once, which here
                        // would mean l_bal. While a handler runs the move waits, so that the GoTo
                        // decides and l_bal is not entered on the way.
                        model.setVisible(QStringLiteral("l_lad"), false);
                        focusDuringCheck.append(model.current()); // not moved yet: the result decides
                        return Exit::Result{Exit::GoTo{QStringLiteral("dzien")}};
                    }});
    model.addField({.name = QStringLiteral("l_bal")});
    model.addField({.name = QStringLiteral("dzien")});
    model.start();
    model.leave();
    QCOMPARE(focusDuringCheck, QStringList{QStringLiteral("l_lad")});
    QCOMPARE(model.current(), QStringLiteral("dzien"));

    // Outside every handler, shutting the current field moves the focus on at once.
    model.setEnabled(QStringLiteral("dzien"), false);
    QCOMPARE(model.current(), QStringLiteral("l_bal"));
}

// The action shuts its own button and the one after it. Only when it has returned does the focus
// move, over the disabled Usun to Zakoncz; moving at the first setEnabled() would have put it on
// Usun, still open at that moment.
void TestFieldFlow::actionThatShutsItsButtonMovesTheFocusOnceDone()
{
    FormModel model;
    QStringList focusDuringAction;
    model.addField({.name = QStringLiteral("id")});
    model.addField({.name = QStringLiteral("NowaPozycja"), .clicked = [&] {
                        model.setEnabled(QStringLiteral("NowaPozycja"), false);
                        model.setEnabled(QStringLiteral("Usun"), false);
                        focusDuringAction.append(model.current()); // a question would be asked here
                    }});
    model.addField({.name = QStringLiteral("Usun")});
    model.addField({.name = QStringLiteral("Zakoncz")});
    model.start();
    model.click(QStringLiteral("NowaPozycja"));
    QCOMPARE(focusDuringAction, QStringList{QStringLiteral("NowaPozycja")});
    QCOMPARE(model.current(), QStringLiteral("Zakoncz"));
}

// Runs under a core application without a display, which is enough because no widgets are used.
// The include that follows is needed as well: the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestFieldFlow)
#include "tst_fieldflow.moc"
