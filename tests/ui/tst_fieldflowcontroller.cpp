/*
 * Drives a small window of real widgets with simulated keys and mouse clicks, and checks where the
 * focus lands, what the model holds and how the labels are coloured. ShipForm supplies the model
 * with its checks and guards, a FieldFlowController ties that model to the widgets by name, and a
 * scripted prompter answers the questions the checks ask. Each test gets a fresh set of these from
 * init(), scripts its questions, and only then calls start() to show the window and take the
 * focus. The last test runs a separate program instead, because the fault it provokes may end the
 * whole process.
 */
#include "support/scriptedprompter.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::fieldflow;

namespace {

const QString Title = QStringLiteral("DORVENTA");
// Shared by the form and the tests, so the question a check asks and the one a test expects cannot
// drift apart.
const Message CodeMessage{QStringLiteral("Numer musi być 7-cyfrowy\nProszę poprawić lub wyczyścić"), Title, Buttons::Ok,
                          Icon::Exclamation, 0};
const Message DayMessage{QStringLiteral("Nie podano żadnej wartości !\nCzy chcesz kontynuować ? "), Title,
                         Buttons::YesNo, Icon::Question, 0};
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

// A ship form: the code number (7 digits or none), the name (only once the code number is
// filled; kept in capitals), the direction (one must be chosen), the day (none chosen: continue
// two fields back, or close) and a button.
class ShipForm
{
public:
    // The order of the addField() calls is the order of the form, and Exit::Back{2} in checkDay()
    // counts on it: from "dzien" back over "kier" to "Nazwa_statku". The lambdas capture this, so
    // a form must stay at the address where it was built.
    explicit ShipForm(Prompter &prompter)
        : m_prompter(prompter)
    {
        m_model.addField({.name = QStringLiteral("Nr_kodowy"), .check = [this] { return checkCode(); }});
        // The changed handler writes the capitals back into the same field: typing "nord" leaves
        // "NORD". Text already in capitals comes out of toUpper() the same, so writing it again
        // alters nothing.
        m_model.addField({.name = QStringLiteral("Nazwa_statku"),
                          .guard = [this] { return !text(QStringLiteral("Nr_kodowy")).isEmpty(); },
                          .changed =
                              [this] {
                                  m_model.setValue(QStringLiteral("Nazwa_statku"),
                                                   text(QStringLiteral("Nazwa_statku")).toUpper());
                              }});
        // 0 stands for no direction chosen; the buttons of the group carry the ids 1 and 2, so
        // neither can be mistaken for it.
        m_model.addField({.name = QStringLiteral("kier"), .value = 0, .check = [this] { return checkDirection(); }});
        m_model.addField({.name = QStringLiteral("dzien"),
                          .value = QString(),
                          .choices = {{QStringLiteral("01"), {QStringLiteral("01")}},
                                      {QStringLiteral("02"), {QStringLiteral("02")}},
                                      {QStringLiteral("03"), {QStringLiteral("03")}}},
                          .check = [this] { return checkDay(); }});
        m_model.addField({.name = QStringLiteral("dalej")});
        m_model.addLabel({.name = QStringLiteral("lbl_Nr_kodowy"), .buddy = QStringLiteral("Nr_kodowy")});
        m_model.addLabel({.name = QStringLiteral("lbl_nazwa"), .buddy = QStringLiteral("Nazwa_statku")});
        m_model.addLabel({.name = QStringLiteral("lbl_kier"), .buddy = QStringLiteral("kier")});
    }

    FormModel &model() { return m_model; }

private:
    QString text(const QString &field) const { return m_model.value(field).toString(); }

    // An empty code number passes, since the field may be left blank; the guard of "Nazwa_statku"
    // then keeps the name shut. "123" is marked, asked about and kept, while "1234567" clears any
    // earlier mark.
    Exit::Result checkCode()
    {
        static const QRegularExpression sevenDigits(QStringLiteral("^\\d{7}$"));
        const QString code = text(QStringLiteral("Nr_kodowy"));
        if (!code.isEmpty() && !sevenDigits.match(code).hasMatch()) {
            m_model.mark(QStringLiteral("Nr_kodowy"));
            m_prompter.ask(CodeMessage);
            return Exit::Stay{};
        }
        m_model.clearMark(QStringLiteral("Nr_kodowy"));
        return Exit::Accept{};
    }

    // toInt() also gives 0 for a value that is no number, so that counts as no choice too. Nothing
    // is asked here; the mark on the label is the only sign.
    Exit::Result checkDirection()
    {
        if (m_model.value(QStringLiteral("kier")).toInt() == 0) {
            m_model.mark(QStringLiteral("kier"));
            return Exit::Stay{};
        }
        m_model.clearMark(QStringLiteral("kier"));
        return Exit::Accept{};
    }

    // A chosen day passes without a question. Otherwise Yes goes back two fields, and any other
    // answer closes the form.
    Exit::Result checkDay()
    {
        if (!text(QStringLiteral("dzien")).isEmpty())
            return Exit::Accept{};
        if (m_prompter.ask(DayMessage) == Answer::Yes)
            return Exit::Back{2};
        return Exit::Close{};
    }

    // Held by reference, so the prompter must outlive the form; cleanup() resets them in that
    // order.
    Prompter &m_prompter;
    FormModel m_model;
};

// What the window of strict_names did with its fault of a name.
struct Faulty
{
    bool ended = false; // ended by the fault, not by returning
    QString out;
    QString err;
};

// Runs strict_names, which must lie beside the test program, with the fault as its argument. A
// program that cannot start or does not finish in 30 seconds counts as ended, with a text in err
// that no row looks for, so both the strict and the lenient checks fail on it.
Faulty runFaulty(const QString &fault, bool strict)
{
    // Starts from the environment of the test run, so the variable has to be removed for the
    // lenient case: it may already be set there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (strict)
        environment.insert(QStringLiteral("KALVESTRA_STRICT_NAMES"), QStringLiteral("1"));
    else
        environment.remove(QStringLiteral("KALVESTRA_STRICT_NAMES"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/strict_names"), {fault});
    if (!process.waitForFinished(30000))
        return {true, QString(), QStringLiteral("(did not finish)")};
    // The exit code means something only after a normal exit, so a crash is tested for first.
    return {process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestFieldFlowController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tabAndShiftTabFollowTheFormsOrder();
    void clickRunsTheExitCheckFirst();
    void guardedFieldRefusesTheClick();
    void enterGoesOnAndClicksAButton();
    void controlsFollowTheModel();
    void dayCheckSendsBackOrClosesTheWindow_data();
    void dayCheckSendsBackOrClosesTheWindow();
    void faultOfANameEndsTheTestAndNotTheProgram_data();
    void faultOfANameEndsTheTestAndNotTheProgram();

private:
    void start();
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Reads the text colour from the label's palette, where the tests look for Red after a mark
    // and Black once it is cleared.
    static QColor colour(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

    std::unique_ptr<test::ScriptedPrompter> m_prompter;
    std::unique_ptr<ShipForm> m_form;
    std::unique_ptr<QWidget> m_window;
    // This pointer and those below are owned by m_window as their parent; they dangle after
    // cleanup() until init() sets them anew.
    QLineEdit *m_code = nullptr;
    QLabel *m_codeLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameLabel = nullptr;
    QRadioButton *m_arrival = nullptr;
    QRadioButton *m_departure = nullptr;
    QLabel *m_directionLabel = nullptr;
    QComboBox *m_day = nullptr;
    QPushButton *m_next = nullptr;
};

// Qt Test calls this before each test function and each data row. The window is not shown here, so
// a test can still script the prompter or attach a spy before start().
void TestFieldFlowController::init()
{
    m_prompter = std::make_unique<test::ScriptedPrompter>();
    m_form = std::make_unique<ShipForm>(*m_prompter);
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    // Made in the reverse of the form's order, so that Qt's own focus chain would go wrong.
    m_next = new QPushButton(QStringLiteral("Następna strona"), m_window.get());
    m_next->setObjectName(QStringLiteral("dalej"));
    m_day = new QComboBox(m_window.get());
    m_day->setObjectName(QStringLiteral("dzien"));
    m_directionLabel = new QLabel(QStringLiteral("Kierunek"), m_window.get());
    m_directionLabel->setObjectName(QStringLiteral("lbl_kier"));
    m_arrival = new QRadioButton(QStringLiteral("wejście"), m_window.get());
    m_departure = new QRadioButton(QStringLiteral("wyjście"), m_window.get());
    // A button group is no widget, yet it bears the field's name: the two buttons together stand
    // for "kier", and the id of the checked one is its value.
    auto *direction = new QButtonGroup(m_window.get());
    direction->setObjectName(QStringLiteral("kier"));
    direction->addButton(m_arrival, 1);
    direction->addButton(m_departure, 2);
    m_name = new QLineEdit(m_window.get());
    m_name->setObjectName(QStringLiteral("Nazwa_statku"));
    m_nameLabel = new QLabel(QStringLiteral("Nazwa statku"), m_window.get());
    m_nameLabel->setObjectName(QStringLiteral("lbl_nazwa"));
    m_code = new QLineEdit(m_window.get());
    m_code->setObjectName(QStringLiteral("Nr_kodowy"));
    m_codeLabel = new QLabel(QStringLiteral("Nr kodowy statku "), m_window.get());
    m_codeLabel->setObjectName(QStringLiteral("lbl_Nr_kodowy"));
    for (QWidget *widget : std::initializer_list<QWidget *>{m_next, m_day, m_directionLabel, m_arrival, m_departure,
                                                            m_nameLabel, m_name, m_codeLabel, m_code})
        layout->addWidget(widget);
    auto *controller = new ui::FieldFlowController(m_window.get(), m_form->model());
    // Fails with the list of names if a field or label of the form found no control, which a
    // mistyped object name above would cause.
    QVERIFY2(controller->unbound().isEmpty(), qPrintable(controller->unbound().join(u' ')));
}

// The window goes before the form whose model it is bound to, and the form before the prompter it
// refers to. The prompter is checked last, so questions asked while the others are torn down still
// count.
void TestFieldFlowController::cleanup()
{
    m_window.reset();
    m_form.reset();
    QVERIFY2(m_prompter->done(), qPrintable(m_prompter->problems()));
    m_prompter.reset();
}

void TestFieldFlowController::start()
{
    m_form->model().start();
    m_window->show();
    // Without an active window there is no focus widget, and key() would have nothing to send to.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), m_code);
}

// Sends to whatever holds the focus at that moment, so the tests steer the keys by where the focus
// has come to rest.
void TestFieldFlowController::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void TestFieldFlowController::tabAndShiftTabFollowTheFormsOrder()
{
    start();
    QTest::keyClicks(m_code, QStringLiteral("1234567"));
    key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), m_name);
    QTest::keyClicks(m_name, QStringLiteral("nord"));
    QCOMPARE(m_name->text(), QStringLiteral("NORD"));
    QCOMPARE(m_form->model().value(QStringLiteral("Nazwa_statku")).toString(), QStringLiteral("NORD"));

    key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), m_arrival);
    key(Qt::Key_Tab); // no direction chosen: the check keeps the focus and marks the label
    QTRY_COMPARE(QApplication::focusWidget(), m_arrival);
    QTRY_COMPARE(colour(m_directionLabel), Red);
    // The click is aimed near the left edge because the layout may stretch the button, and its
    // centre could then lie outside the part that reacts to a click.
    QTest::mouseClick(m_departure, Qt::LeftButton, {}, QPoint(5, m_departure->height() / 2));
    QCOMPARE(m_form->model().value(QStringLiteral("kier")).toInt(), 2);
    key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), m_day);
    QTRY_COMPARE(colour(m_directionLabel), Black);

    // With a day set checkDay() has nothing to ask; this test scripts no question.
    m_form->model().setValue(QStringLiteral("dzien"), QStringLiteral("02"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // Going back into the group lands on its checked button, not on the first one.
    QTRY_COMPARE(QApplication::focusWidget(), m_departure);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), m_name);
}

void TestFieldFlowController::clickRunsTheExitCheckFirst()
{
    m_prompter->expect(CodeMessage);
    start();
    QTest::keyClicks(m_code, QStringLiteral("123"));
    QTest::mouseClick(m_day, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), m_code);
    QTRY_COMPARE(colour(m_codeLabel), Red);
    // Checked before the second click, so the one question is known to come from "123" and the
    // next exit to ask nothing.
    QVERIFY(m_prompter->done());

    // The digits are added to the "123" still in the field, giving "1234567", which passes.
    QTest::keyClicks(m_code, QStringLiteral("4567"));
    QTest::mouseClick(m_name, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), m_name);
    QTRY_COMPARE(colour(m_codeLabel), Black);
}

void TestFieldFlowController::guardedFieldRefusesTheClick()
{
    start();
    key(Qt::Key_Tab); // an empty code number shuts the name
    QTRY_COMPARE(QApplication::focusWidget(), m_arrival);
    // Choosing a direction satisfies checkDirection(), so only the guard of the name can be what
    // refuses the next click.
    QTest::mouseClick(m_arrival, Qt::LeftButton, {}, QPoint(5, m_arrival->height() / 2));
    QTest::mouseClick(m_name, Qt::LeftButton);
    // Had the click moved the focus, this letter would end up in the name, which is checked to be
    // empty below.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QTRY_COMPARE(QApplication::focusWidget(), m_arrival);
    QCOMPARE(m_name->text(), QString());
    QCOMPARE(m_form->model().current(), QStringLiteral("kier"));
    QCOMPARE(m_form->model().value(QStringLiteral("kier")).toInt(), 1);
}

void TestFieldFlowController::enterGoesOnAndClicksAButton()
{
    QSignalSpy clicks(m_next, &QPushButton::clicked);
    start();
    QTest::keyClicks(m_code, QStringLiteral("7654321"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), m_name);
    // Jumps from the name past "kier" and "dzien", both still without a choice. Their checks would
    // stop the move or ask a question, so reaching the button shows that fields jumped over are
    // not checked.
    QTest::mouseClick(m_next, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), m_next);
    // The click that moved the focus must also press the button, and just once.
    QCOMPARE(clicks.size(), 1);

    key(Qt::Key_Enter);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(QApplication::focusWidget(), m_next);
}

void TestFieldFlowController::controlsFollowTheModel()
{
    FormModel &model = m_form->model();
    start();
    model.setValue(QStringLiteral("Nr_kodowy"), QStringLiteral("7654321"));
    QCOMPARE(m_code->text(), QStringLiteral("7654321"));
    model.setValue(QStringLiteral("kier"), 2);
    QVERIFY(m_departure->isChecked());
    // An exclusive group does not let its checked button be unchecked by a plain
    // setChecked(false), so going back to 0 is a case of its own.
    model.setValue(QStringLiteral("kier"), 0);
    QVERIFY(!m_arrival->isChecked() && !m_departure->isChecked());
    QCOMPARE(m_day->currentIndex(), -1);
    model.setValue(QStringLiteral("dzien"), QStringLiteral("03"));
    QCOMPARE(m_day->currentText(), QStringLiteral("03"));

    model.mark(QStringLiteral("Nazwa_statku"));
    QTRY_COMPARE(colour(m_nameLabel), Red);
    model.setEnabled(QStringLiteral("kier"), false);
    QVERIFY(!m_arrival->isEnabled() && !m_departure->isEnabled());
    model.setVisible(QStringLiteral("dzien"), false);
    QVERIFY(m_day->isHidden());

    // The disabled direction and the hidden day are passed over.
    key(Qt::Key_Tab);
    // The code number set above keeps the name open, so Tab stops there first.
    QTRY_COMPARE(QApplication::focusWidget(), m_name);
    key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), m_next);
    // Disabling the control with the focus sends the focus on, round to the first field.
    model.setEnabled(QStringLiteral("dalej"), false);
    QTRY_COMPARE(QApplication::focusWidget(), m_code);
    QVERIFY(!m_next->isEnabled());
}

void TestFieldFlowController::dayCheckSendsBackOrClosesTheWindow_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closed");

    QTest::newRow("Yes: two fields back") << Answer::Yes << false;
    QTest::newRow("No: the window closes") << Answer::No << true;
}

void TestFieldFlowController::dayCheckSendsBackOrClosesTheWindow()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closed);

    // The answer is scripted before start(); cleanup() then checks that the script was used up in
    // both rows.
    m_prompter->expect(DayMessage, answer);
    start();
    // A valid code number opens the name and a direction of 1 passes its check, so the three Tabs
    // go to the name, the direction and the day.
    m_form->model().setValue(QStringLiteral("Nr_kodowy"), QStringLiteral("7654321"));
    m_form->model().setValue(QStringLiteral("kier"), 1);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), m_day);
    key(Qt::Key_Tab);
    if (closed) {
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(m_form->model().isClosed());
    } else {
        // Two back from the fourth field is the second, the name, so the direction is passed over.
        QTRY_COMPARE(QApplication::focusWidget(), m_name);
        QVERIFY(m_window->isVisible());
    }
}

// "told" is a text sought in the error output, "inUse" the whole standard output of a lenient run.
// After "unbound: " nothing follows where all names found a control, and the last row lacks that
// line, as its form has no window.
void TestFieldFlowController::faultOfANameEndsTheTestAndNotTheProgram_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("inUse");

    const QString unknown = QStringLiteral("no such field, label or page: Nazwa_statku");
    // clang-format off
    QTest::newRow("a field, a label and a page of no control") << QStringLiteral("unbound")
        << QStringLiteral("field flow of okno_statku: no control named Sygnal, lbl_Nr_kodowy, Strona2")
        << QStringLiteral("unbound: Sygnal lbl_Nr_kodowy Strona2\n");
    QTest::newRow("a value of a field never declared") << QStringLiteral("unknown")
        << QStringLiteral("field flow of okno_statku: ") + unknown
        << QStringLiteral("unbound: \nrefused: ") + unknown + u'\n';
    QTest::newRow("the mark of a label never declared") << QStringLiteral("unknown-mark")
        << QStringLiteral("field flow of okno_statku: no field or label named lbl_Sygnal")
        << QStringLiteral("unbound: \nmarked: no\n");
    QTest::newRow("a form bound to no window") << QStringLiteral("unknown-unbound")
        << QStringLiteral("field flow of the form of Nr_kodowy: ") + unknown
        << QStringLiteral("refused: ") + unknown + u'\n';
    // clang-format on
}

// Runs each fault twice. The strict run must end, tell of the fault and not get as far as the
// lenient output; the lenient run must end normally with just that output.
void TestFieldFlowController::faultOfANameEndsTheTestAndNotTheProgram()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    QFETCH(QString, inUse);

    const Faulty strict = runFaulty(fault, true);
    QVERIFY2(strict.ended, qPrintable(strict.out));
    QVERIFY2(strict.err.contains(told), qPrintable(strict.err));
    QVERIFY2(!strict.out.contains(inUse), qPrintable(strict.out)); // ended where the fault was met

    // In use the window goes on: unbound names are warned of, an unknown one refused by a throw.
    const Faulty lenient = runFaulty(fault, false);
    QVERIFY2(!lenient.ended, qPrintable(lenient.err));
    QCOMPARE(lenient.out, inUse);
    // Holds both ways: the "unbound" row must warn in the error output, and the other rows must
    // not have their text there.
    QCOMPARE(lenient.err.contains(told), fault == u"unbound");
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file, and it must come after that class.
QTEST_MAIN(TestFieldFlowController)
#include "tst_fieldflowcontroller.moc"
