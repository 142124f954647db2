/*
 * Drives the month window with real key and mouse events and checks what reaches the screen, the
 * konfigur table and the session context. Before each test, init() builds a session dated 14 May
 * 2027, stores month 04 and waits until the month field has the focus. The tests then send keys to
 * whichever widget is focused, so each step relies on where the previous one left the focus.
 * Expected messages are queued before the key that raises them, and cleanup() fails a test whose
 * script was not played out.
 */
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/okresy/okresy.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString Title = QStringLiteral(" DORVENTA ");
const Message FixMonth{QStringLiteral("P O P R A W  M I  E S I Ą C"), QStringLiteral(" VELDORAN"), Buttons::Ok,
                       Icon::None, 0};
const Message LaterRefused{QStringLiteral("\rNIE  MOŻNA ZMIENIĆ MIESIĄCA  NA  WIĘKSZY  NIŻ  BIEŻĄCY\r"), Title,
                           Buttons::Ok, Icon::None, 0};
const Message Unchanged{QStringLiteral("\r     OKRESU  NIE  ZMIENIONO!     \r"), Title, Buttons::Ok, Icon::None, 0};
// The month is fixed at 05 because the one confirmed change here types 5.
const Message ChangeToMay{QStringLiteral("\r        CHCESZ ZMIENIĆ OKRES NA  05 ?         \r\r"
                                         "        CZY POTWIERDZASZ WYBÓR?     \r"),
                          Title, Buttons::YesNo, Icon::None, 0};

// Without a focused widget the name is empty, so a comparison fails with a readable value instead
// of dereferencing null.
QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// The target is looked up on every call, so a key follows the focus moved by the one before it.
// Some widget must have the focus.
void key(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

void typeText(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace

// The processing month window driven by the keyboard: April processed, today in May.
class TstOkresy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fiveInMayIsStored();
    void thirteenKeepsTheFocusAndJuneIsRefused();
    void monthTakesTwoDigitsOnly();
    void cancellingLeavesTheMonth_data();
    void cancellingLeavesTheMonth();

private:
    // Reads the row from the database on each call, so a change made only in the context doesn't
    // pass. It needs the row loaded by init().
    QString storedMonth() { return Table(m_s->db(), u"konfigur").first(Query())->text(u"mc"); }

    // Declared before the window, so that it is destroyed after the window built on its session.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<ui::okresy> m_window;
};

void TstOkresy::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so no test runs without a database.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstOkresy::init()
{
    // The day decides which months are allowed: 05 is accepted and 06 is refused.
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 14), QTime(11, 0, 0)));
    Transaction t(m_s->db());
    createAllTables(m_s->db());
    loadCsv(m_s->db(), QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu,do_wyboru\n2027,04,,PLGDY,1\n");
    t.commit();
    // The context repeats the year and month of the stored row, so both start from the same
    // period.
    m_s->context.pelrok = QStringLiteral("2027");
    m_s->context.pelmies = QStringLiteral("04");

    m_window = std::make_unique<ui::okresy>(m_s->session);
    m_window->show();
    // Key events go to the focused widget, so the window must be active before a test types.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(focused(), QStringLiteral("mc"));
    // The month is selected, so that typing replaces it.
    QTRY_COMPARE(m_window->findChild<QLineEdit *>(QStringLiteral("mc"))->selectedText(), QStringLiteral("04"));
}

void TstOkresy::cleanup()
{
    // The window goes before the session it was built on, and the prompter is questioned while the
    // session still exists.
    m_window.reset();
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

void TstOkresy::fiveInMayIsStored()
{
    QVERIFY(m_window->findChild<ui::FieldFlowController *>()->unbound().isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("KALVESTRA"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lbl_tytul"))->text(), QStringLiteral("Zmiana  miesiąca"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lbl_rok"))->text(), QStringLiteral("Rok :"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lbl_mc"))->text(), QStringLiteral("Miesiąc:"));
    auto *year = m_window->findChild<QLineEdit *>(QStringLiteral("rok"));
    QCOMPARE(year->text(), QStringLiteral("2027"));
    QVERIFY(!year->isEnabled());

    // The 5 replaces the selected 04, and leaving the field pads it to 05.
    typeText(QStringLiteral("5"));
    key(Qt::Key_Tab);
    QCOMPARE(m_window->findChild<QLineEdit *>(QStringLiteral("mc"))->text(), QStringLiteral("05"));
    QCOMPARE(focused(), QStringLiteral("OK"));
    // The answer must be queued first: the key click returns only after the question has been
    // asked and answered.
    m_s->prompter.expect(ChangeToMay, Answer::Yes);
    key(Qt::Key_Return);

    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
    QCOMPARE(storedMonth(), QStringLiteral("05"));
    QCOMPARE(m_s->context.pelmies, QStringLiteral("05"));
    QCOMPARE(m_s->captions, 1);
}

void TstOkresy::thirteenKeepsTheFocusAndJuneIsRefused()
{
    auto *month = m_window->findChild<QLineEdit *>(QStringLiteral("mc"));
    typeText(QStringLiteral("13"));
    m_s->prompter.expect(FixMonth);
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("mc"));
    QCOMPARE(month->text(), QStringLiteral("13"));

    // Two Backspaces empty the field, which takes no third digit.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    typeText(QStringLiteral("00"));
    m_s->prompter.expect(FixMonth);
    // Return leaves the field as Tab does and runs the same check; 00 fails it at the lower end.
    key(Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("mc"));

    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    // June is a valid month, so the field lets it go as 06. It is refused only at OK, being later
    // than May.
    typeText(QStringLiteral("6"));
    key(Qt::Key_Return);
    QCOMPARE(month->text(), QStringLiteral("06"));
    QCOMPARE(focused(), QStringLiteral("OK"));
    m_s->prompter.expect(LaterRefused);
    m_s->prompter.expect(Unchanged);
    key(Qt::Key_Return);

    QVERIFY(m_window->isVisible());
    QCOMPARE(storedMonth(), QStringLiteral("04"));
    QCOMPARE(m_s->context.pelmies, QStringLiteral("04"));
    QCOMPARE(m_s->captions, 0);
}

void TstOkresy::monthTakesTwoDigitsOnly()
{
    // The 1 is taken, the letter dropped, the 2 taken and the 3 finds no room. A full field
    // doesn't move the focus on.
    typeText(QStringLiteral("1a23"));
    QCOMPARE(m_window->findChild<QLineEdit *>(QStringLiteral("mc"))->text(), QStringLiteral("12"));
    QCOMPARE(focused(), QStringLiteral("mc"));
}

void TstOkresy::cancellingLeavesTheMonth_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("clicked"); // "Anuluj" clicked, else Esc

    QTest::newRow("Esc") << "3" << false;
    // No check of the month comes first: 13 is not refused.
    QTest::newRow("Esc after 13") << "13" << false;
    QTest::newRow("Anuluj clicked after 13") << "13" << true;
}

void TstOkresy::cancellingLeavesTheMonth()
{
    QFETCH(QString, typed);
    QFETCH(bool, clicked);
    // No message is queued, since cancelling asks nothing.
    typeText(typed);
    if (clicked)
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("Anuluj")), Qt::LeftButton);
    else
        key(Qt::Key_Escape);

    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Rejected));
    QCOMPARE(storedMonth(), QStringLiteral("04"));
    QCOMPARE(m_s->context.pelmies, QStringLiteral("04"));
    QCOMPARE(m_s->captions, 0);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TstOkresy)
#include "tst_okresy.moc"
