/*
 * Drives the windows do_konfig and wpr_a with key presses and mouse clicks against a seeded test
 * database, then checks focus, label colours, stored rows and the working context. Three tests go
 * through runFirstConfiguration, which returns only after its windows are done, so their input is
 * queued beforehand with whenShown; the other tests open wpr_a directly. init gives each test its
 * own TestSession with a fixed clock, and the queued steps and the final checks share it. A
 * message expected from the scripted prompter has to be announced with expect before the input
 * that raises it, and cleanup checks the script at the end.
 */
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/do_konfig/do_konfig.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/messages/qtprompter.h"
#include "ui/wpr_a/wpr_a.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString Title = QStringLiteral("DORVENTA");
// The port code is part of the text, so this constant fits only a run in which PLGDY alone is
// ticked.
const Message OnePort{QStringLiteral("\r  PRZETWARZANYM  PORTEM  BĘDZIE : \r   PLGDY  \r"), Title, Buttons::Ok,
                      Icon::None, 0};
const Message ChooseDefault{QStringLiteral("\r  WYBIERZ  PORT  DOMYŚLNY  , \r"
                                           "PORT  TEN BĘDZIE  PRZTETWARZANY  W  PIERWSZEJ  KOLEJNOŚCI.  \r"),
                            Title, Buttons::Ok, Icon::None, 0};
// The title is in mixed case here, so it is written out instead of using Title.
const Message NisGenerated{
    QStringLiteral("Numer NIS (nr identyfikacji statystycznej) został wygenerowany automatycznie.\rUWAGA:\r"
                   "  Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                   "               na każdym z nich MUSI MIEĆ INNY numer NIS !!! "),
    QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0};
const Message BadRegon{QStringLiteral("BŁĘDNY IDENTYFIKATOR REGON"), Title, Buttons::RetryCancel, Icon::Stop, 0};
const Message EmptyRegon{QStringLiteral("IDENTYFIKATOR REGON MUSI BYĆ WYPEŁNIONY"), Title, Buttons::RetryCancel,
                         Icon::Stop, 0};
const Message LeaveQuestion{QStringLiteral("Czy chcesz zakończyć pracę z aplikacją?"), Title, Buttons::YesNo,
                            Icon::Question, 0};

// Five ports go in, but the grid offers four: PL881 is left out. In the grid the rows are 0 PLDAR,
// 1 PLGDN, 2 PLGDY and 3 PLSZZ, and the arrow keys in the tests count on that order. The port_meld
// row PLKOL is there so that a test can see whether old rows are removed.
void fill(Database &db)
{
    Transaction t(db);
    createAllTables(db);
    loadCsv(db, QStringLiteral("pl_porty"),
            "kod_portu,nazwa_port\nPL881,Porty rzeczne Odry\nPLDAR,Darłowo\nPLGDN,Gdańsk\nPLGDY,Gdynia\n"
            "PLSZZ,Szczecin\n");
    loadCsv(db, QStringLiteral("uzyt"), "id,nazwisko\nadmin,Administrator\n");
    loadCsv(db, QStringLiteral("port_meld"), "kod_portu,wybrany_port\nPLKOL,T\n");
    t.commit();
}

// Looks through the top-level widgets for a visible one that is a Window or derived from it, and
// gives null if there is none. A window that exists but is hidden does not count.
template <typename Window> Window *shown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Gives the object name, so that focus is compared by the field names the form uses. Without a
// focus widget the result is empty, which lets a QTRY_COMPARE go on polling while a window is
// still being activated.
QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// The focus widget is looked up anew on each call, so a series of keys follows the focus from
// field to field, and even into another window. Some widget must have the focus when it is called.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void typeText(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

QString cell(const QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// The tick is held in column 0 as a check state, not as display text, so cell() is no use for it.
bool ticked(const QTableView *grid, int row)
{
    return grid->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// A window without a controller counts as not bound. Otherwise a window that never made its
// controller would pass for having no unbound fields.
bool allBound(const QWidget &window)
{
    const auto *controller = window.findChild<ui::FieldFlowController *>();
    return controller && controller->unbound().isEmpty();
}

// The label must exist in the window under this object name, since the result of the search is
// used directly.
QColor labelColour(const QWidget &window, const QString &label)
{
    return window.findChild<QLabel *>(label)->palette().color(QPalette::WindowText);
}

// Gives one string for each row that select() returns, the port code followed by T for the current
// port or N for another, such as "PLGDN T". Rows marked deleted are not in it; the tests count
// those separately with withDeleted().
QStringList processed(Database &db)
{
    QStringList rows;
    for (const Record &row : Table(db, u"port_meld").select())
        rows.append(row.text(u"kod_portu") + (row.flag(u"wybrany_port") ? QStringLiteral(" T") : QStringLiteral(" N")));
    return rows;
}

} // namespace

// Both windows of the first configuration driven by the keyboard, as the login opens them.
class TstDoKonfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void onePortAndTheAgentConfigureTheInstallation();
    void cofnijAfterADefaultPortEndsTheProgram();
    void escapeEndsTheProgram();
    void retrySelectsTheRegonForRetyping();
    void badRegonTurnsItsLabelRed();
    void clickOnCofnijAsksAtOnce_data();
    void clickOnCofnijAsksAtOnce();

private:
    // Runs the step once the window of the type is shown; the first failure ends every window.
    template <typename Window> void whenShown(std::function<void(Window &)> step);

    std::unique_ptr<TestSession> m_s;
    // Counts the steps that were run. The tests compare it after runFirstConfiguration, because a
    // step whose window was never shown would otherwise leave its checks out without a trace.
    int m_steps = 0;
};

void TstDoKonfig::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstDoKonfig::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 9, 14), QTime(10, 20, 30)));
    fill(m_s->db());
    m_steps = 0;
}

// The script is checked while the session still exists, as the prompter belongs to it. If init did
// not get as far as making a session, there is nothing to check.
void TstDoKonfig::cleanup()
{
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

template <typename Window> void TstDoKonfig::whenShown(std::function<void(Window &)> step)
{
    // The timer fires once an event loop runs, which here is the one of the window opened after
    // this call. The step is captured by value because whenShown has returned by then and its
    // parameter is gone.
    QTimer::singleShot(0, this, [this, step] {
        Window *window = shown<Window>();
        if (!window || !QTest::qWaitForWindowActive(window)) {
            QTest::qFail("the window is not shown", __FILE__, __LINE__);
        } else {
            // A failed QVERIFY or QCOMPARE inside the step returns from the step alone, so control
            // still comes back here and the failure has to be looked up below.
            step(*window);
            ++m_steps;
        }
        // After a failure nobody is left to press the keys that would close the windows, and
        // runFirstConfiguration would wait for ever. Rejecting the open dialogs lets it return, so
        // that the test ends as failed instead of hanging.
        if (QTest::currentTestFailed()) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget))
                    dialog->done(QDialog::Rejected);
            }
        }
    });
}

void TstDoKonfig::onePortAndTheAgentConfigureTheInstallation()
{
    whenShown<ui::do_konfig>([this](ui::do_konfig &window) {
        QTRY_COMPARE(focused(), QStringLiteral("twybrana"));
        QVERIFY(allBound(window));
        auto *grid = window.findChild<QTableView *>(QStringLiteral("twybrana"));
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(cell(grid, 0, 1), QStringLiteral("PLDAR"));
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("rok"))->text(), QStringLiteral("2027"));
        // Two steps down from row 0 lead to row 2, PLGDY, and Space ticks it.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Space);
        QVERIFY(ticked(grid, 2));
        QCOMPARE(cell(grid, 2, 1), QStringLiteral("PLGDY"));
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Zatwierdz"));
        m_s->prompter.expect(OnePort);
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("OK"));
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("Zatwierdz"))->isEnabled());

        // Has to be queued before the Return below: that key opens the agent window and does not
        // come back until it is closed. The outer step is therefore counted only after the inner
        // one, and both are counted when the run returns.
        whenShown<ui::wpr_a>([this](ui::wpr_a &agent) {
            QCOMPARE(agent.windowTitle(), QStringLiteral("KALVESTRA - AGENCI"));
            QVERIFY(allBound(agent));
            QTRY_COMPARE(focused(), QStringLiteral("id_a"));
            // A valid nine-digit REGON: the weights 8, 9, 2, 3, 4, 5, 6, 7 give 192 for its first
            // eight digits, and 192 mod 11 is 5, the last digit. On leaving the field five zeros
            // are appended, which makes the 14 digits compared below.
            typeText(QStringLiteral("123456785"));
            key(Qt::Key_Tab);
            QCOMPARE(agent.findChild<QLineEdit *>(QStringLiteral("id_a"))->text(), QStringLiteral("12345678500000"));
            QCOMPARE(focused(), QStringLiteral("imie_a"));
            typeText(QStringLiteral("jan"));
            key(Qt::Key_Tab);
            typeText(QStringLiteral("kowalski"));
            key(Qt::Key_Tab);
            QCOMPARE(focused(), QStringLiteral("telefon"));
            typeText(QStringLiteral("58123"));
            // Two tabs, because one more field lies between the telephone and the e-mail; it stays
            // empty.
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);
            QCOMPARE(focused(), QStringLiteral("email"));
            typeText(QStringLiteral("biuro@agent.pl"));
            QCOMPARE(agent.findChild<QLineEdit *>(QStringLiteral("email"))->text(), QStringLiteral("BIURO@AGENT.PL"));
            key(Qt::Key_Tab);
            QCOMPARE(focused(), QStringLiteral("Zapisz"));
            m_s->prompter.expect(NisGenerated);
            key(Qt::Key_Return);
        });
        key(Qt::Key_Return);
    });

    QVERIFY(ui::runFirstConfiguration(m_s->session, nullptr));
    // Both steps must have run, the one for the ports and the one nested in it for the agent.
    QCOMPARE(m_steps, 2);
    const Record configuration = *Table(m_s->db(), u"konfigur").first(Query());
    QCOMPARE(configuration.text(u"rok"), QStringLiteral("2027"));
    // The month is 01 although the fixed clock stands in September: the year comes from the date,
    // the month does not.
    QCOMPARE(configuration.text(u"mc"), QStringLiteral("01"));
    QCOMPARE(configuration.text(u"kod_portu"), QStringLiteral("PLGDY"));
    QCOMPARE(processed(m_s->db()), QStringList{"PLGDY T"});
    const Record agent = *Table(m_s->db(), u"agenci").first(Query());
    QCOMPARE(agent.text(u"id_a"), QStringLiteral("12345678500000"));
    QCOMPARE(agent.text(u"nazwisko_a"), QStringLiteral("KOWALSKI"));
    QCOMPARE(agent.text(u"telefon"), QStringLiteral("58123"));
    const Record user = *Table(m_s->db(), u"uzyt").first(Query());
    // The seeded user had the surname Administrator and no first name. Saving the agent has put
    // the agent's name and the chosen port into that row.
    QCOMPARE(user.text(u"imie") + u' ' + user.text(u"nazwisko"), QStringLiteral("JAN KOWALSKI"));
    QCOMPARE(user.text(u"kod_portu"), QStringLiteral("PLGDY"));
    QCOMPARE(m_s->context.pelport, QStringLiteral("PLGDY"));
    QCOMPARE(m_s->context.pelport_naz, QStringLiteral("Gdynia"));
    QCOMPARE(m_s->context.pel_agent, QStringLiteral("JAN KOWALSKI"));
    QCOMPARE(m_s->context.pel_nipag, agent.text(u"nip_a"));
    QCOMPARE(m_s->captions, 1);
}

void TstDoKonfig::cofnijAfterADefaultPortEndsTheProgram()
{
    whenShown<ui::do_konfig>([this](ui::do_konfig &window) {
        QTRY_COMPARE(focused(), QStringLiteral("twybrana"));
        // Ticks the rows 0, 1 and 3, that is PLDAR, PLGDN and PLSZZ. With more than one port
        // ticked the window asks for a default instead of naming the port.
        key(Qt::Key_Space);
        key(Qt::Key_Down);
        key(Qt::Key_Space);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Space);
        key(Qt::Key_Tab);
        m_s->prompter.expect(ChooseDefault);
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("kod_portu"));
        auto *defaultPort = window.findChild<QComboBox *>(QStringLiteral("kod_portu"));
        // The last of the ticked ports is preselected, so one Up moves the default to PLGDN.
        // Leaving the field stores the choice, as the T in the rows read below shows.
        QCOMPARE(defaultPort->currentText(), QStringLiteral("PLSZZ"));
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("twybrana"))->isEnabled());
        key(Qt::Key_Up);
        QCOMPARE(defaultPort->currentText(), QStringLiteral("PLGDN"));
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("OK"));
        QCOMPARE(processed(m_s->db()), (QStringList{"PLDAR N", "PLGDN T", "PLSZZ N"}));

        whenShown<ui::wpr_a>([this](ui::wpr_a &) {
            QTRY_COMPARE(focused(), QStringLiteral("id_a"));
            // The configuration is already stored while the agent window is open. This makes the
            // empty tables at the end meaningful: the rows were there and leaving the program
            // removed them.
            QCOMPARE(Table(m_s->db(), u"konfigur").first(Query())->text(u"kod_portu"), QStringLiteral("PLGDN"));
            // Cancel gives up the correction: the focus may leave the empty REGON, but goes
            // straight to Zapisz, past the other fields of the agent.
            m_s->prompter.expect(EmptyRegon, Answer::Cancel);
            key(Qt::Key_Tab);
            QCOMPARE(focused(), QStringLiteral("Zapisz"));
            key(Qt::Key_Tab);
            QCOMPARE(focused(), QStringLiteral("Cofnij"));
            m_s->prompter.expect(LeaveQuestion, Answer::No);
            key(Qt::Key_Return);
            QCOMPARE(focused(), QStringLiteral("Cofnij"));
            m_s->prompter.expect(LeaveQuestion, Answer::Yes);
            key(Qt::Key_Return);
        });
        key(Qt::Key_Return);
    });

    QVERIFY(!ui::runFirstConfiguration(m_s->session, nullptr));
    QCOMPARE(m_steps, 2);
    // Counting with withDeleted() shows that the rows are really gone and not just marked deleted.
    // That includes the seeded PLKOL.
    QCOMPARE(Table(m_s->db(), u"konfigur").count(Query().withDeleted()), 0);
    QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 0);
    QCOMPARE(Table(m_s->db(), u"agenci").count(Query().withDeleted()), 0);
}

void TstDoKonfig::escapeEndsTheProgram()
{
    whenShown<ui::do_konfig>([](ui::do_konfig &) {
        QTRY_COMPARE(focused(), QStringLiteral("twybrana"));
        // A port is ticked but not confirmed, and no message is announced to the prompter: Escape
        // is expected to close the window without a question.
        key(Qt::Key_Space);
        key(Qt::Key_Escape);
    });

    QVERIFY(!ui::runFirstConfiguration(m_s->session, nullptr));
    QCOMPARE(m_steps, 1);
    QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 0);
    QCOMPARE(Table(m_s->db(), u"konfigur").count(), 0);
}

void TstDoKonfig::retrySelectsTheRegonForRetyping()
{
    // The real message box: the field gets the focus back from it, its whole text selected.
    ui::QtPrompter boxes;
    // The same context, database, locks and clock as the test session, with only the prompter
    // exchanged for the one that shows real boxes. The window refers to this session, so it is
    // declared last and goes first.
    ui::Session session{m_s->context, m_s->session.installation, m_s->db(), m_s->locks, boxes, m_s->clock, [] {}};
    ui::wpr_a window(session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *regon = window.findChild<QLineEdit *>(QStringLiteral("id_a"));
    QTRY_COMPARE(focused(), QStringLiteral("id_a"));
    typeText(QStringLiteral("111111111"));
    QString asked;
    // Must be queued before the Tab, which does not return while the message box is open. The
    // timer then fires in the box's own event loop, notes the title and text, and answers it.
    QTimer::singleShot(0, this, [&asked] {
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        asked = box->windowTitle() + u'|' + box->text();
        QTest::keyClick(box, Qt::Key_Return); // Retry, the default button
    });

    key(Qt::Key_Tab);
    QCOMPARE(asked, QStringLiteral("DORVENTA|BŁĘDNY IDENTYFIKATOR REGON"));
    QTRY_COMPARE(focused(), QStringLiteral("id_a"));
    // The zeros were appended before the check, so 111111111 comes back as 14 digits. The
    // selection covers all of them, and the next typing replaces the number instead of adding to
    // it.
    QTRY_COMPARE(regon->selectedText(), QStringLiteral("11111111100000"));
    typeText(QStringLiteral("123456785"));
    QCOMPARE(regon->text(), QStringLiteral("123456785"));
    key(Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("imie_a"));
    QCOMPARE(regon->text(), QStringLiteral("12345678500000"));
}

void TstDoKonfig::badRegonTurnsItsLabelRed()
{
    ui::wpr_a window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(allBound(window));
    auto *regon = window.findChild<QLineEdit *>(QStringLiteral("id_a"));
    QTRY_COMPARE(focused(), QStringLiteral("id_a"));
    QCOMPARE(labelColour(window, QStringLiteral("lbl_id_a")), QColor(0, 0, 0));
    // Not a valid REGON: the weighted sum of its first eight digits is 44, and 44 mod 11 is 0,
    // while the last digit is 1.
    typeText(QStringLiteral("111111111"));
    m_s->prompter.expect(BadRegon, Answer::Cancel);

    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Zapisz"));
    QCOMPARE(labelColour(window, QStringLiteral("lbl_id_a")), QColor(255, 0, 0));
    // The mark belongs to one field: the label next to it keeps its colour.
    QCOMPARE(labelColour(window, QStringLiteral("lbl_imie_a")), QColor(0, 0, 0));

    // Back by a click: the whole REGON selected, so that typing replaces it.
    QTest::mouseClick(regon, Qt::LeftButton);
    QCOMPARE(focused(), QStringLiteral("id_a"));
    QTRY_COMPARE(regon->selectedText(), QStringLiteral("11111111100000"));
    typeText(QStringLiteral("123456785"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("imie_a"));
    QCOMPARE(regon->text(), QStringLiteral("12345678500000"));
    QCOMPARE(labelColour(window, QStringLiteral("lbl_id_a")), QColor(0, 0, 0));
}

void TstDoKonfig::clickOnCofnijAsksAtOnce_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("No") << Answer::No;
    QTest::newRow("Yes") << Answer::Yes;
}

void TstDoKonfig::clickOnCofnijAsksAtOnce()
{
    // Run once for each row of the data function, each time with a new session and window, as init
    // runs before each row.
    QFETCH(Answer, answer);
    ui::wpr_a window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(focused(), QStringLiteral("id_a"));
    // The REGON is empty: the question comes first, not the REGON's message.
    m_s->prompter.expect(LeaveQuestion, answer);

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Cofnij")), Qt::LeftButton);
    // Checked here as well as in cleanup, so that a wrong or missing question is reported before
    // the focus and table checks that depend on its answer.
    QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    if (answer == Answer::No) {
        QVERIFY(window.isVisible());
        QCOMPARE(focused(), QStringLiteral("id_a"));
        QCOMPARE(labelColour(window, QStringLiteral("lbl_id_a")), QColor(0, 0, 0));
        // After No nothing has been touched: the one row is PLKOL from fill. After Yes it must be
        // gone altogether, deleted rows included.
        QCOMPARE(Table(m_s->db(), u"port_meld").count(), 1);
    } else {
        QVERIFY(!window.isVisible());
        // Closing only hides the window, which lives on the stack, so its result can still be
        // read.
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 0);
    }
}

// The windows need a full QApplication, which this macro makes. The class with Q_OBJECT is defined
// in this source file, so its moc output is included after it.
QTEST_MAIN(TstDoKonfig)
#include "tst_do_konfig.moc"
