/*
 * Drives the password change window through key presses and checks what the user sees and what the
 * table uzyt then holds. init() builds a session with the user jan, names him in the context and
 * shows the window; the tests then type into whatever widget has the focus, so a wrong focus step
 * makes them fail. Messages are announced to the session's prompter before the key that raises
 * them, and cleanup() asks the prompter whether they came. The tests share m_hash, the hash of the
 * old password, which must still stand in the table after a refusal.
 */
#include "core/password.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/zmhasla/zmhasla.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString Old = QStringLiteral("kapitan1");
const QString Title = QStringLiteral("P E R L O X");

// Gives the object name of the focused widget, or an empty string when there is none, so that a
// lost focus shows as a failed comparison instead of a null access.
QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// Goes to the focused widget and not to a named one, so the tests follow the user's own path. It
// needs a focus to exist, for which init() waits until the window is active.
void key(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

void typeText(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace

// The password change window driven by the keyboard.
class TstZmhasla : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void passwordFields_data();
    void passwordFields();
    void sevenCharactersRefusedThenEightInsideBlanksStored();
    void wrongCurrentPasswordStartsAgain();

private:
    QLineEdit *edit(const QString &name) const { return m_window->findChild<QLineEdit *>(name); }
    QString storedHash() const;

    QString m_hash;
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<ui::zmhasla> m_window;
};

void TstZmhasla::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so a machine without the database reports no
    // failures.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_hash = hashPassword(Old);
}

void TstZmhasla::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 4), QTime(12, 0)));
    Database &db = m_s->db();
    Transaction t(db);
    createAllTables(db);
    // The hash goes in quotes because it holds commas, which would otherwise split it over several
    // columns.
    loadCsv(db, QStringLiteral("uzyt"), "id,nazwisko,imie,haslo\njan,KOWALSKI,JAN,\"" + m_hash.toLatin1() + "\"\n");
    t.commit();
    m_s->context.peluser = QStringLiteral("jan");
    m_window = std::make_unique<ui::zmhasla>(m_s->session);
    m_window->show();
    // Without an active window QApplication::focusWidget() is null and the key helpers have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TstZmhasla::cleanup()
{
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    // The window was built over the session, so it must go before m_s.
    m_window.reset();
    m_s.reset();
}

QString TstZmhasla::storedHash() const
{
    return Table(m_s->db(), u"uzyt").first(Query().eq(QStringLiteral("id"), QStringLiteral("jan")))->text(u"haslo");
}

void TstZmhasla::passwordFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");

    // clang-format off
    QTest::newRow("current") << "dotychczasowe" << "Dotychczasowe hasło:";
    QTest::newRow("new")     << "nowe"          << "Nowe hasło:";
    QTest::newRow("repeat")  << "powtorzone"    << "Powtórzenie nowego hasła:";
    // clang-format on
}

void TstZmhasla::passwordFields()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);

    QVERIFY(m_window->findChild<ui::FieldFlowController *>()->unbound().isEmpty());
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lbl_") + name)->text(), caption);
    QCOMPARE(edit(name)->accessibleName(), caption);
    QCOMPARE(edit(name)->maxLength(), 20);
    QCOMPARE(edit(name)->echoMode(), QLineEdit::Password);
}

void TstZmhasla::sevenCharactersRefusedThenEightInsideBlanksStored()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Zmiana hasła"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("lbl_uzytkownik"))->text(),
             QStringLiteral("Użytkownik: jan"));
    // The first focus may arrive through the event loop, so this comparison is retried; the later
    // ones follow a key press directly.
    QTRY_COMPARE(focused(), QStringLiteral("dotychczasowe"));
    QVERIFY(!edit(QStringLiteral("nowe"))->isEnabled());
    QVERIFY(!edit(QStringLiteral("powtorzone"))->isEnabled());
    typeText(Old);
    QCOMPARE(edit(QStringLiteral("dotychczasowe"))->displayText(), QStringLiteral("********"));
    key(Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("nowe"));
    QVERIFY(!edit(QStringLiteral("dotychczasowe"))->isEnabled());
    typeText(QStringLiteral("abcdefg"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("powtorzone"));
    QVERIFY(!edit(QStringLiteral("nowe"))->isEnabled());
    typeText(QStringLiteral("abcdefg"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Akceptacja"));
    m_s->prompter.expect(
        {QStringLiteral("\rHasło musi mieć co najmniej 8 znaków !\r"), Title, Buttons::Ok, Icon::Exclamation, 0});
    key(Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("nowe"));
    QCOMPARE(edit(QStringLiteral("nowe"))->text(), QString());
    QVERIFY(!edit(QStringLiteral("powtorzone"))->isEnabled());
    // Comparing the stored text itself shows that nothing was written, not merely that the old
    // password still fits.
    QCOMPARE(storedHash(), m_hash);

    typeText(QStringLiteral("  abcdefgh  "));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("powtorzone"));
    // The refusal emptied only the new password: the old repeat is typed over.
    QCOMPARE(edit(QStringLiteral("powtorzone"))->text(), QStringLiteral("abcdefg"));
    // Ctrl+A selects the old repeat, so that the typing replaces it. Appended to it, the field
    // would hold "abcdefg  abcdefgh  " and the two passwords would differ.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("  abcdefgh  "));
    key(Qt::Key_Tab);
    m_s->prompter.expect({QStringLiteral("\r  HASŁO  ZOSTAŁO  ZMIENIONE.  \r"), QStringLiteral("DORVENTA"), Buttons::Ok,
                          Icon::Information, 0});
    key(Qt::Key_Return);
    const QString hash = storedHash();
    QVERIFY(verifyPassword(QStringLiteral("abcdefgh"), hash));
    QVERIFY(!verifyPassword(Old, hash));
    QVERIFY(!edit(QStringLiteral("powtorzone"))->isEnabled());
    QVERIFY(m_window->isVisible());

    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Zamknij"));
    key(Qt::Key_Return);
    QVERIFY(!m_window->isVisible());
}

// The new password is long enough and repeated exactly, so the current one, wrong in its last
// character, is left as the reason to refuse. It is judged on "Akceptacja" and not when its field
// is left: the typing goes on through the other two fields first.
void TstZmhasla::wrongCurrentPasswordStartsAgain()
{
    QTRY_COMPARE(focused(), QStringLiteral("dotychczasowe"));
    typeText(QStringLiteral("kapitan2"));
    key(Qt::Key_Tab);
    typeText(QStringLiteral("abcdefgh"));
    key(Qt::Key_Tab);
    typeText(QStringLiteral("abcdefgh"));
    key(Qt::Key_Tab);
    m_s->prompter.expect({QStringLiteral("Błędne dotychczasowe hasło "), Title, Buttons::Ok, Icon::Exclamation, 0});
    key(Qt::Key_Return);

    QCOMPARE(focused(), QStringLiteral("dotychczasowe"));
    for (const QString &name : {QStringLiteral("dotychczasowe"), QStringLiteral("nowe"), QStringLiteral("powtorzone")})
        QCOMPARE(edit(name)->text(), QString());
    QVERIFY(edit(QStringLiteral("dotychczasowe"))->isEnabled());
    QVERIFY(!edit(QStringLiteral("nowe"))->isEnabled());
    QVERIFY(!edit(QStringLiteral("powtorzone"))->isEnabled());
    QCOMPARE(storedHash(), m_hash);
}

// Widgets need a QApplication, which QTEST_MAIN makes. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstZmhasla)
#include "tst_zmhasla.moc"
