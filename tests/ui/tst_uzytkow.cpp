/*
 * Operates the users window mostly by keys sent to whatever widget has the focus, so the tests
 * check the tab order along with the results. init() fills a database with three users and two
 * agents, opens the window and waits until the grid has the focus; the key sequences count from
 * there. Questions are answered by a scripted prompter: a test states the expected question and
 * its answer before the key that raises it, and cleanup() checks the script. Results are read from
 * the widgets and from the tables.
 */
#include "core/password.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/uzytkow/uzytkow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString Title = QStringLiteral("DORVENTA");
const Message NipQuestion{QStringLiteral("Czy chcesz wprowdzić nr NIP/NIS (nr identyfikacji statystycznej)?\r"
                                         "Jeśli NIE numer NIS zostanie wygenerowany automatycznie.\r"
                                         "UWAGA:\r"
                                         "Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                                         "na każdym z nich MUSI MIEĆ INNY numer NIS - wygenerowany automatycznie! "),
                          Title, Buttons::YesNo, Icon::Question, 0};
const Message HeldNip{QStringLiteral("Taki symbol NIP/NIS posiada użytkownik: JAN KOWALSKI\r"
                                     "Czy chcesz wprowadzić nowy (jeśli NIE zostanie wygenerowany automatycznie)? "),
                      Title, Buttons::YesNo, Icon::Question, 0};

// The users are loaded out of order on purpose of the grid checks: it has to list them as admin,
// jan, zofia. The administrator has no agent row. Both agents share one id_a and differ in nip_a,
// so the number is what tells them apart.
void fill(Database &db)
{
    Transaction t(db);
    createAllTables(db);
    loadCsv(db, QStringLiteral("uzyt"),
            "id,nazwisko,imie,haslo,kod_portu\nzofia,ZAJĄC,ZOFIA,x,PLGDY\nadmin,Administrator,,x,PLGDY\n"
            "jan,KOWALSKI,JAN,x,PLGDY\n");
    loadCsv(db, QStringLiteral("agenci"),
            "id_a,imie_a,nazwisko_a,nip_a\n12345678500000,JAN,KOWALSKI,111-111-11-11\n"
            "12345678500000,ZOFIA,ZAJĄC,555-555-55-55\n");
    t.commit();
}

// Gives an empty name when nothing has the focus, so a comparison fails with a readable message
// and no null pointer is followed.
QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// The target is looked up anew at each call, so a key lands wherever the one before it moved the
// focus. Some widget must have the focus, which init() makes sure of at the start.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void typeText(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace

// The users window driven by the keyboard: browsing, adding a user, the NIP field and deleting.
class TstUzytkow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnTheGridWithTheContactsHidden();
    void addsAUserByKeyboard();
    void aHeldNipHidesTheFieldAndItsLabel();
    void deletesAUserByKeyboard();
    void closes_data();
    void closes();

private:
    QString shown(const char *field) const { return m_window->findChild<QLineEdit *>(field)->text(); }
    bool labelShown(const char *field) const
    {
        // isVisible() is true only if the parents are shown too, so this is meaningful only while
        // the window is open.
        return m_window->findChild<QLabel *>(QStringLiteral("lbl_") + QLatin1String(field))->isVisible();
    }
    int rows() const { return m_grid->model()->rowCount(); }
    int currentRow() const { return m_grid->currentIndex().row(); }
    QString cell(int row, int column) const { return m_grid->model()->index(row, column).data().toString(); }

    // Declared before the window, which is built on the session and has to be destroyed first;
    // cleanup() keeps the same order.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<ui::uzytkow> m_window;
    QTableView *m_grid = nullptr;
};

void TstUzytkow::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstUzytkow::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 9, 14), QTime(10, 20, 30)));
    fill(m_s->db());
    QVERIFY(QDir().mkpath(m_s->session.installation.dataFolder()));
    // The installation's password is set here; a user added later is expected to start with it,
    // which the adding test verifies against the stored hash.
    m_s->session.installation.writeSettings(m_s->database.settings(), hashPassword(QStringLiteral("poczatek1")));
    m_s->context.peluser = QStringLiteral("jan");
    m_s->context.pelport = QStringLiteral("PLGDY");
    m_window = std::make_unique<ui::uzytkow>(m_s->session);
    m_grid = m_window->findChild<QTableView *>(QStringLiteral("uzyt"));
    m_window->show();
    // Keyboard focus needs an active window, so the tests may send keys only after both waits.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_COMPARE(focused(), QStringLiteral("uzyt"));
}

void TstUzytkow::cleanup()
{
    // Asked before the session is reset, since the prompter lives in it.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_window.reset();
    m_s.reset();
}

void TstUzytkow::opensOnTheGridWithTheContactsHidden()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("KALVESTRA"));
    QVERIFY(m_window->findChild<ui::FieldFlowController *>()->unbound().isEmpty());
    QCOMPARE(rows(), 3);
    QCOMPARE(m_grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Imię"));
    QCOMPARE(cell(0, 0), QStringLiteral("admin"));
    QCOMPARE(shown("id"), QStringLiteral("admin"));
    QVERIFY(!m_window->findChild<QLineEdit *>("id")->isEnabled());
    for (const char *field : {"telefon", "fax", "email", "nip"}) {
        QVERIFY2(!m_window->findChild<QLineEdit *>(field)->isVisible(), field);
        QVERIFY2(!labelShown(field), field);
    }
    QVERIFY(labelShown("nazwisko"));

    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(currentRow(), 2);
    QCOMPARE(shown("id") + u' ' + shown("nazwisko") + u' ' + shown("imie"), QStringLiteral("zofia ZAJĄC ZOFIA"));
    // Tab has to leave the grid for the first button and not walk on to the next cell.
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("NowaPozycja"));
}

void TstUzytkow::addsAUserByKeyboard()
{
    key(Qt::Key_Tab);
    // Scripted before Return, because the question is raised and answered while that key is
    // handled.
    m_s->prompter.expect(NipQuestion, Answer::No);
    key(Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("id"));
    QVERIFY(labelShown("email"));
    // Answering No opens the contact fields but leaves the NIP field hidden, so entry begins at
    // id.
    QVERIFY(!labelShown("nip"));
    QVERIFY(!m_window->findChild<QWidget *>("NowaPozycja")->isEnabled());
    QCOMPARE(shown("nazwisko"), QString());
    typeText("anna");
    key(Qt::Key_Tab);
    typeText("maj");
    key(Qt::Key_Tab);
    typeText("anna");
    QCOMPARE(shown("imie"), QStringLiteral("ANNA"));
    key(Qt::Key_Tab);
    typeText("58 123");
    key(Qt::Key_Tab);
    // The second Tab passes the fax field and leaves it empty.
    key(Qt::Key_Tab);
    typeText("anna@maj.pl");
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Akceptacja"));
    key(Qt::Key_Return);

    QCOMPARE(focused(), QStringLiteral("uzyt"));
    QCOMPARE(rows(), 4);
    // The grid is ordered by id: admin, anna, jan, zofia. The new user therefore lands in row 1
    // and becomes the current one; by surname it would be row 2.
    QCOMPARE(currentRow(), 1);
    QCOMPARE(cell(1, 1), QStringLiteral("MAJ"));
    QVERIFY(!labelShown("email"));
    QVERIFY(m_window->findChild<QWidget *>("NowaPozycja")->isEnabled());
    // Saving writes to two tables: the contact data goes to agenci and the login to uzyt. The
    // address was typed in small letters and is stored in capitals, while the id keeps its small
    // letters.
    const Record agent = *Table(m_s->db(), u"agenci").first(Query().eq(QStringLiteral("nazwisko_a"), "MAJ"));
    QCOMPARE(agent.text(u"telefon"), QStringLiteral("58 123"));
    QCOMPARE(agent.text(u"email"), QStringLiteral("ANNA@MAJ.PL"));
    const Record user = *Table(m_s->db(), u"uzyt").first(Query().eq(QStringLiteral("id"), "anna"));
    QVERIFY(verifyPassword(QStringLiteral("poczatek1"), user.text(u"haslo")));
}

void TstUzytkow::aHeldNipHidesTheFieldAndItsLabel()
{
    key(Qt::Key_Tab);
    m_s->prompter.expect(NipQuestion, Answer::Yes);
    key(Qt::Key_Return);
    QCOMPARE(focused(), QStringLiteral("nip"));
    QVERIFY(labelShown("nip"));
    typeText("111-111-11-11");
    // The field drops the dashes, yet the number must still be recognised as the one stored with
    // dashes in agenci when Tab leaves the field.
    QCOMPARE(shown("nip"), QStringLiteral("1111111111"));
    m_s->prompter.expect(HeldNip, Answer::No);
    key(Qt::Key_Tab);

    QCOMPARE(focused(), QStringLiteral("id"));
    QVERIFY(!m_window->findChild<QLineEdit *>("nip")->isVisible());
    QVERIFY(!labelShown("nip"));
    // No to the second question hides the field and also empties it, so the refused number is not
    // carried into the new user.
    QCOMPARE(shown("nip"), QString());
}

void TstUzytkow::deletesAUserByKeyboard()
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Usun"));
    m_s->prompter.expect(Message{QStringLiteral("Czy chcesz usunąć użytkownika: ZAJĄC ZOFIA"),
                                 QStringLiteral("U W A G A !"), Buttons::OkCancel, Icon::Exclamation, 0},
                         Answer::Ok);
    key(Qt::Key_Return);

    QCOMPARE(focused(), QStringLiteral("uzyt"));
    QCOMPARE(rows(), 2);
    // The deleted user was in the last row, 2, so the selection moves up to the new last row, 1.
    QCOMPARE(currentRow(), 1);
    QCOMPARE(shown("id"), QStringLiteral("jan"));
    QCOMPARE(Table(m_s->db(), u"uzyt").count(), 2);
    QCOMPARE(Table(m_s->db(), u"agenci").count(), 1);
    // The agent row is only marked as deleted: count() above no longer includes it, and
    // withDeleted() is needed to find it.
    QVERIFY(Table(m_s->db(), u"agenci")
                .first(Query().withDeleted().eq(QStringLiteral("nip_a"), "555-555-55-55"))
                ->isDeleted());
}

void TstUzytkow::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("adding"); // from the e-mail field with an address that fails its check

    QTest::newRow("Zakończ clicked") << "click" << false;
    QTest::newRow("Zakończ clicked while adding") << "click" << true;
    QTest::newRow("Esc in the grid") << "esc" << false;
    QTest::newRow("Esc while adding") << "esc" << true;
    QTest::newRow("the close box") << "close" << false;
}

void TstUzytkow::closes()
{
    QFETCH(QString, how);
    QFETCH(bool, adding);

    if (adding) {
        key(Qt::Key_Tab);
        m_s->prompter.expect(NipQuestion, Answer::No);
        key(Qt::Key_Return);
        // Five steps lead from id over nazwisko, imie, telefon and fax to email.
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("email"));
        // This is no valid address, and leaving the window must work without the field's check
        // holding the user back.
        typeText("abc");
    }
    if (how == u"click")
        QTest::mouseClick(m_window->findChild<QWidget *>("Zakoncz"), Qt::LeftButton);
    else if (how == u"esc")
        key(Qt::Key_Escape);
    else
        m_window->close();

    // Waits, as the window may close only after further events have been processed.
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Rejected));
    // Still the three users from fill(), so a half-entered one is not stored on the way out.
    QCOMPARE(Table(m_s->db(), u"uzyt").count(), 3);
}

QTEST_MAIN(TstUzytkow)
#include "tst_uzytkow.moc"
