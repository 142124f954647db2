#include "core/fieldflow/formmodel.h"
#include "support/scriptedprompter.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::fieldflow;

namespace {

const QString Title = QStringLiteral("DORVENTA");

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
    explicit SampleForm(Prompter &prompter)
        : m_prompter(prompter)
    {
        m_model.addField({.name = QStringLiteral("Nr_kodowy"), .check = [this] { return checkCode(); }});
        m_model.addField({.name = QStringLiteral("Nazwa_statku"),
                          .guard = [this] { return !m_model.value(QStringLiteral("Nr_kodowy")).toString().isEmpty(); },
                          .changed = [this] { upperCaseName(); }});
        m_model.addField({.name = QStringLiteral("l_lad"), .check = [this] { return checkCount(); }});
        m_model.addField({.name = QStringLiteral("Nosnosc"), .check = [this] { return checkDeadweight(); }});
    }

    FormModel &model() { return m_model; }

private:
    Exit::Result checkCode()
    {
        static const QRegularExpression sevenDigits(QStringLiteral("^\\d{7}$"));
        const QString code = m_model.value(QStringLiteral("Nr_kodowy")).toString();
        if (!code.isEmpty() && !sevenDigits.match(code).hasMatch()) {
            m_model.mark(QStringLiteral("Nr_kodowy"));
            m_prompter.ask(CodeMessage);
            return Exit::Stay{};
        }
        m_model.clearMark(QStringLiteral("Nr_kodowy"));
        return Exit::Accept{};
    }

    void upperCaseName()
    {
        m_model.setValue(QStringLiteral("Nazwa_statku"),
                         m_model.value(QStringLiteral("Nazwa_statku")).toString().toUpper());
    }

    Exit::Result checkCount()
    {
        if (m_model.value(QStringLiteral("l_lad")).toInt() >= 2)
            return Exit::Accept{};
        if (m_prompter.ask(CountMessage) == Answer::Yes)
            return Exit::Back{2};
        return Exit::Stay{};
    }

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
        case Answer::Ignore:
            return Exit::Accept{};
        default:
            return Exit::Stay{};
        }
    }

    Prompter &m_prompter;
    FormModel m_model;
};

} // namespace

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
};

void TestFieldFlow::codeNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("focusAfterTab");

    // clang-format off
    QTest::newRow("7 digits")         << "1234567"  << false << "Nazwa_statku";
    QTest::newRow("blank: name shut") << ""         << false << "l_lad";
    QTest::newRow("6 digits")         << "123456"   << true  << "Nr_kodowy";
    QTest::newRow("8 digits")         << "12345678" << true  << "Nr_kodowy";
    QTest::newRow("a letter")         << "123456A"  << true  << "Nr_kodowy";
    QTest::newRow("blanks")           << "       "  << true  << "Nr_kodowy";
    // clang-format on
}

void TestFieldFlow::codeNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, focusAfterTab);

    test::ScriptedPrompter prompter;
    if (refused)
        prompter.expect(CodeMessage);
    SampleForm form(prompter);
    FormModel &model = form.model();
    model.start();
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));

    model.type(typed);
    QVERIFY(model.press(Qt::Key_Tab));
    QCOMPARE(model.current(), focusAfterTab);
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
    QSignalSpy marks(&model, &FormModel::markChanged);
    model.start();

    model.type(QStringLiteral("123"));
    model.press(Qt::Key_Return);
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    model.type(QStringLiteral("1234567"));
    model.press(Qt::Key_Return);

    QCOMPARE(model.current(), QStringLiteral("Nazwa_statku"));
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks.at(0), (QVariantList{QStringLiteral("Nr_kodowy"), true}));
    QCOMPARE(marks.at(1), (QVariantList{QStringLiteral("Nr_kodowy"), false}));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestFieldFlow::guardedFieldIsSkippedBothWaysAndRefusesAClick()
{
    test::ScriptedPrompter prompter;
    SampleForm form(prompter);
    FormModel &model = form.model();
    QSignalSpy focus(&model, &FormModel::focusChanged);
    model.start();

    model.leave();
    QCOMPARE(model.current(), QStringLiteral("l_lad"));
    model.type(5);
    model.back();
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    model.leave();
    // The count's check passes, then the name refuses: the focus stays where it was.
    QVERIFY(!model.enter(QStringLiteral("Nazwa_statku")));
    QCOMPARE(model.current(), QStringLiteral("l_lad"));

    model.setValue(QStringLiteral("Nr_kodowy"), QStringLiteral("1234567"));
    QVERIFY(model.enter(QStringLiteral("Nazwa_statku")));
    const QStringList expected{"Nr_kodowy", "l_lad", "Nr_kodowy", "l_lad", "Nazwa_statku"};
    QStringList seen;
    for (const QVariantList &args : focus)
        seen.append(args.at(0).toString());
    QCOMPARE(seen, expected);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestFieldFlow::countSendsTheFocusTwoBack()
{
    test::ScriptedPrompter prompter;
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
    QCOMPARE(model.value(QStringLiteral("l_lad")).toInt(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestFieldFlow::backCountsOnlyFieldsThatTakeTheFocus()
{
    FormModel model;
    model.addField({.name = QStringLiteral("ruch1")});
    model.addField({.name = QStringLiteral("ruch4"), .enabled = false});
    model.addField({.name = QStringLiteral("l_bal"), .guard = [] { return false; }});
    model.addField({.name = QStringLiteral("ruch3")});
    model.addField({.name = QStringLiteral("l_lad"), .check = [] { return Exit::Back{2}; }});
    QVERIFY(model.focus(QStringLiteral("l_lad")));

    model.leave();
    QCOMPARE(model.current(), QStringLiteral("ruch1"));
}

void TestFieldFlow::deadweight_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("closed");

    // clang-format off
    QTest::newRow("Abort closes")              << Answer::Abort  << ""          << true << true;
    QTest::newRow("Retry stays")               << Answer::Retry  << "Nosnosc"   << true << false;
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
    QVERIFY(model.focus(QStringLiteral("Nosnosc")));

    model.leave();
    QCOMPARE(model.current(), focus);
    QCOMPARE(model.isMarked(QStringLiteral("Nosnosc")), marked);
    QCOMPARE(model.isClosed(), closed);
    QCOMPARE(closes.size(), closed ? 1 : 0);
    if (closed) {
        // A closed form takes no more of the user's actions.
        model.leave();
        QVERIFY(!model.enter(QStringLiteral("Nr_kodowy")));
        QCOMPARE(model.current(), QString());
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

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
    model.type(QStringLiteral("x"));
    QVERIFY(!model.enter(QStringLiteral("Nazwa_statku")));
    QVERIFY(!model.enter(QStringLiteral("Nosnosc")));
    QCOMPARE(model.current(), QStringLiteral("l_lad"));

    // Disabling the field that has the focus sends it on, hidden fields passed over.
    model.setEnabled(QStringLiteral("l_lad"), false);
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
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

    model.input(QStringLiteral("Nazwa_statku"), QStringLiteral("nord star"));
    QCOMPARE(model.value(QStringLiteral("Nazwa_statku")).toString(), QStringLiteral("NORD STAR"));
    model.setValue(QStringLiteral("Nazwa_statku"), QStringLiteral("baltic"));
    QCOMPARE(model.value(QStringLiteral("Nazwa_statku")).toString(), QStringLiteral("baltic"));
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(1), (QVariantList{QStringLiteral("Nazwa_statku"), QStringLiteral("NORD STAR")}));
}

void TestFieldFlow::entryHandlerSendsTheFocusOn()
{
    FormModel model;
    int enteredDay = 0;
    model.addField({.name = QStringLiteral("l_lad")});
    model.addField({.name = QStringLiteral("dzien"), .entered = [&]() -> Exit::Result {
                        ++enteredDay;
                        if (model.value(QStringLiteral("l_lad")).toInt() > 1) {
                            model.setValue(QStringLiteral("dzien"), QString());
                            return Exit::GoTo{QStringLiteral("mc")};
                        }
                        return Exit::Accept{};
                    }});
    model.addField({.name = QStringLiteral("mc")});
    model.start();
    model.type(2);
    model.input(QStringLiteral("dzien"), QStringLiteral("15"));

    model.leave();
    QCOMPARE(model.current(), QStringLiteral("mc"));
    QCOMPARE(model.value(QStringLiteral("dzien")).toString(), QString());
    model.focus(QStringLiteral("l_lad"));
    model.type(1);
    model.leave();
    QCOMPARE(model.current(), QStringLiteral("dzien"));
    QCOMPARE(enteredDay, 2);
}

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

    QVERIFY(model.press(Qt::Key_Return));
    QCOMPARE(model.current(), QStringLiteral("statek_typ"));
    QVERIFY(!model.press(Qt::Key_A));
    model.type(QStringLiteral("drobnicowiec"));
    QVERIFY(model.press(Qt::Key_Return));
    QCOMPARE(model.current(), QStringLiteral("Nosnosc"));
    QVERIFY(model.press(Qt::Key_Backtab));
    QCOMPARE(model.current(), QStringLiteral("statek_typ"));
    QCOMPARE(keys, (QList<int>{Qt::Key_Return, Qt::Key_A, Qt::Key_Return}));
}

QTEST_GUILESS_MAIN(TestFieldFlow)
#include "tst_fieldflow.moc"
