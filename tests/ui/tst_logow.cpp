/*
 * Drives the login window through real key strokes and mouse clicks, over a test database that is
 * built anew for each test. Key strokes go to whichever widget holds the focus, so the tests also
 * check how Tab, Return and Escape move between the list, the password and the end of the window.
 * Messages the window should show are queued in the session's prompter before the key that causes
 * them. The results are read from the window's two signals, its visibility and the session's
 * context.
 */
#include "core/password.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/logow/logow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using namespace kalvestra::ui;

namespace {

// The whole message is expected, caption and icon included, with \r as the line break inside the
// text. It names Gdynia because both users of the fixture belong to PLGDY.
const Message PortMessage{QStringLiteral("Port meldunkowy - Gdynia\rZmiana przetwarzanego portu dostępna jest w opcji "
                                         "ADMINISTRACJA"),
                          QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0};
const Message WrongPasswordMessage{QStringLiteral("Błędne hasło\rCzy chcesz wprowadzić powtórnie ?"),
                                   QStringLiteral("L O G O W A N I E "), Buttons::YesNo, Icon::Question, 0};

} // namespace

class TestLogow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void typingCompletesTheId_data();
    void typingCompletesTheId();
    void loginWithKeys();
    void wrongPasswordThenEscape();
    void wrongPasswordNoEnds();
    void cancelRunsNoCheck();
    void closeBox();

private:
    QComboBox *loginList() const { return m_window->findChild<QComboBox *>(QStringLiteral("Login")); }
    QLineEdit *password() const { return m_window->findChild<QLineEdit *>(QStringLiteral("Haslo")); }
    // Null while no window of the application is active, which is why init() waits for activation
    // before a test sends keys here.
    QWidget *focused() const { return QApplication::focusWidget(); }

    QString m_secret;
    std::unique_ptr<TestSession> m_s;
    // Declared after the session it is built on, so that it is also destroyed before it if
    // cleanup() has not run.
    std::unique_ptr<logow> m_window;
};

void TestLogow::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so without a database no test reaches
    // init().
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_secret = hashPassword(QStringLiteral("tajne"));
}

void TestLogow::init()
{
    // The clock stands in March 2023, the same month as the configuration row below. A login
    // therefore expects the message with the port alone.
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2023, 3, 20), QTime(9, 0)));
    Database &db = m_s->db();
    {
        // The inner block ends the transaction before the window is made, so the window works on
        // committed tables.
        Transaction t(db);
        createAllTables(db);
        // A hash holds commas: it goes in quotes.
        const QByteArray hash = '"' + m_secret.toLatin1() + '"';
        loadCsv(db, QStringLiteral("uzyt"),
                "id,nazwisko,imie,haslo,kod_portu\nadmin,NOWAK,JAN," + hash + ",PLGDY\nadam,WIŚNIEWSKI,ADAM," + hash
                    + ",PLGDY\n");
        loadCsv(db, QStringLiteral("agenci"), "id_a,imie_a,nazwisko_a,nip_a\n1,JAN,NOWAK,586-000-11-22\n");
        loadCsv(db, QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu\n2023,03,,PLGDY\n");
        loadCsv(db, QStringLiteral("pl_porty"), "kod_portu,nazwa_port,do_wyboru\nPLGDY,Gdynia,1\n");
        t.commit();
    }
    // The callback stands for the first configuration. The konfigur table has a row, so a login
    // here does not depend on its answer.
    m_window = std::make_unique<logow>(m_s->session, [] { return false; });
    m_window->model().setLockRetryInterval(std::chrono::milliseconds(1));
    m_window->show();
    // Without an active window there is no focus widget, and the key clicks of the tests would
    // have no target.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestLogow::cleanup()
{
    // The window goes first because it was built on the session that the next line destroys.
    m_window.reset();
    m_s.reset();
}

void TestLogow::window()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Logowanie się do systemu"));
    QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(m_window->windowFlags() & Qt::WindowCloseButtonHint);
    const QPoint centre = m_window->screen()->availableGeometry().center();
    // A distance of up to 2 pixels is accepted, as the centre of a rectangle is rounded to whole
    // pixels.
    QVERIFY((m_window->frameGeometry().center() - centre).manhattanLength() <= 2);
    QVERIFY(m_window->findChild<FieldFlowController *>()->unbound().isEmpty());
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lbl_Login"))->text(), QStringLiteral("Login"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lbl_Haslo"))->text(), QStringLiteral("Hasło"));
    QCOMPARE(loginList()->accessibleName(), QStringLiteral("Login"));
    QCOMPARE(password()->accessibleName(), QStringLiteral("Hasło"));

    // The users in id order, in three columns: id, surname, first name.
    QComboBox *login = loginList();
    QVERIFY(login);
    QVERIFY(login->hasFocus());
    // No user is chosen in advance, although the list already has the focus and two rows.
    QCOMPARE(login->currentText(), QString());
    const QAbstractItemModel *users = login->model();
    QCOMPARE(users->rowCount(), 2);
    QCOMPARE(users->columnCount(), 3);
    const QStringList first{users->index(0, 0).data().toString(), users->index(0, 1).data().toString(),
                            users->index(0, 2).data().toString()};
    QCOMPARE(first, (QStringList{QStringLiteral("adam"), QStringLiteral("WIŚNIEWSKI"), QStringLiteral("ADAM")}));
    QCOMPARE(users->index(1, 0).data().toString(), QStringLiteral("admin"));
    auto *view = qobject_cast<QTableView *>(login->view());
    QVERIFY(view);
    QCOMPARE(view->columnWidth(0), 80);
    QCOMPARE(view->columnWidth(1), 100);
    QCOMPARE(view->columnWidth(2), 80);

    // The password shows a '*' per character and is selected whole when the field gets the focus.
    QLineEdit *haslo = password();
    haslo->setText(QStringLiteral("tajne"));
    QCOMPARE(haslo->displayText(), QStringLiteral("*****"));
    haslo->setFocus(Qt::OtherFocusReason);
    // The selection may come only after the focus event has been handled, so the comparison is
    // retried until it holds or times out.
    QTRY_COMPARE(haslo->selectedText(), QStringLiteral("tajne"));
    QVERIFY(m_window->findChild<QPushButton *>(QStringLiteral("Anuluj")));
}

void TestLogow::typingCompletesTheId_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("the first in id order") << "ad"   << "adam";
    QTest::newRow("the one it begins")     << "adm"  << "admin";
    QTest::newRow("letter case counts")    << "ADM"  << "ADM";
    QTest::newRow("no such id")            << "zb"   << "zb";
    // clang-format on
}

void TestLogow::typingCompletesTheId()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    QTest::keyClicks(focused(), typed);
    // The text shown is what was typed plus the completion. For "ad" it is "adam", and the
    // selected part checked below is "am"; for "zb" nothing is completed and the selection is
    // empty.
    QCOMPARE(loginList()->currentText(), shown);
    // The completed part is selected: the next letter types over it.
    QCOMPARE(loginList()->lineEdit()->selectedText(), shown.mid(typed.size()));
}

void TestLogow::loginWithKeys()
{
    // Both signals are watched, as a login must send exactly one of them.
    QSignalSpy in(m_window.get(), &logow::loggedIn);
    QSignalSpy closed(m_window.get(), &logow::closedWithoutLogin);

    QTest::keyClicks(focused(), QStringLiteral("adm"));
    // The list completes the first id, in id order, that begins with the text typed.
    QCOMPARE(loginList()->currentText(), QStringLiteral("admin"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QVERIFY(password()->hasFocus());
    // Leaving the list takes the completed id.
    QCOMPARE(m_window->model().form().text(QStringLiteral("Login")), QStringLiteral("admin"));
    QTest::keyClicks(focused(), QStringLiteral("tajne"));
    // Queued before Return is pressed, because the login runs and shows its message while that key
    // click is still being handled.
    m_s->prompter.expect(PortMessage);
    QTest::keyClick(focused(), Qt::Key_Return);

    QCOMPARE(in.count(), 1);
    QCOMPARE(closed.count(), 0);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_s->captions, 1);
    QCOMPARE(m_s->context.peluser, QStringLiteral("admin"));
    // The name comes from the agenci row, and the login gets this far because admin has the same
    // first name and surname.
    QCOMPARE(m_s->context.pel_agent, QStringLiteral("JAN NOWAK"));
    QVERIFY(m_window->model().userLock()->isLocked());
    // The window is only hidden after a login, so the password must not stay in its field.
    QCOMPARE(password()->text(), QString());
}

void TestLogow::wrongPasswordThenEscape()
{
    QSignalSpy in(m_window.get(), &logow::loggedIn);
    QSignalSpy closed(m_window.get(), &logow::closedWithoutLogin);

    QTest::keyClicks(focused(), QStringLiteral("admin"));
    // Return leaves the list just as Tab does in the other tests, and it leads to the password
    // without starting a login.
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(password()->hasFocus());
    QTest::keyClicks(focused(), QStringLiteral("zle"));
    m_s->prompter.expect(WrongPasswordMessage, Answer::Yes);
    // Leaving the password by Tab starts the check, as Return does. The answer Yes keeps the
    // window open with an empty password field.
    QTest::keyClick(focused(), Qt::Key_Tab);

    QVERIFY(password()->hasFocus());
    QCOMPARE(password()->text(), QString());
    QVERIFY(m_window->isVisible());

    // The password is empty and no further message is queued: Escape ends the window without
    // another check.
    QTest::keyClick(focused(), Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(in.count(), 0);
    QVERIFY(!m_window->isVisible());
}

void TestLogow::wrongPasswordNoEnds()
{
    QSignalSpy in(m_window.get(), &logow::loggedIn);
    QSignalSpy closed(m_window.get(), &logow::closedWithoutLogin);

    QTest::keyClicks(focused(), QStringLiteral("adam"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), QStringLiteral("zle"));
    // With the answer No, one wrong password is enough to end the login.
    m_s->prompter.expect(WrongPasswordMessage, Answer::No);
    QTest::keyClick(focused(), Qt::Key_Return);

    QCOMPARE(closed.count(), 1);
    QCOMPARE(in.count(), 0);
    QVERIFY(!m_window->isVisible());
}

void TestLogow::cancelRunsNoCheck()
{
    QSignalSpy closed(m_window.get(), &logow::closedWithoutLogin);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QVERIFY(password()->hasFocus());
    // A wrong password on purpose: a check run on the way out would ask the question about it.
    QTest::keyClicks(focused(), QStringLiteral("zle"));

    // No message: leaving by "Anuluj" is no attempt to log in.
    QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("Anuluj")), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_s->context.peluser, QString());
}

void TestLogow::closeBox()
{
    QSignalSpy closed(m_window.get(), &logow::closedWithoutLogin);
    // close() returns true only if the window accepts the close event, so the login does not hold
    // the window open.
    QVERIFY(m_window->close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_window->isVisible());
}

// Widgets need a full QApplication, which this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestLogow)
#include "tst_logow.moc"
