/*
 * Drives the real dialog widget with synthetic clicks and keys and checks what a user would
 * notice: focus, captions, enabled state, the dialog result and the bytes of the written file.
 * Before each test, init() builds a session over a database with one agent row and puts a one-line
 * layout "dane" into the kat_glow folder. show() then opens the dialog on that layout and waits
 * for the focus, which the key helper depends on. cleanup() drops the dialog before the session it
 * was built on and settles the messages the test told the prompter to expect.
 */
#include "fakereportoutput.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::ReportJob;
using ui::wyb_rap;

namespace {

// Gives an empty string while no widget has the focus, so QTRY_COMPARE can poll it during a focus
// change instead of meeting a null pointer.
QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// The key goes to whatever has the focus, not to a named widget, so a focus in the wrong place
// changes the outcome. Call it only once a widget has the focus; show() waits for that.
void key(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

// The report output dialog on screen, driven by mouse and keyboard.
class TstWyb_rap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void missingLayoutIsNeverShown();
    void toAFileByKeyboard();
    void escapeCancels();

private:
    void show();
    template <typename T> T *child(const QString &name) const { return m_dialog->findChild<T *>(name); }

    std::unique_ptr<TestSession> m_s;
    FakeReportOutput m_output;
    std::unique_ptr<wyb_rap> m_dialog;
};

void TstWyb_rap::initTestCase()
{
    // QSKIP in initTestCase() skips the whole class, with the reason in the log.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstWyb_rap::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 14), QTime(10, 0, 0)));
    {
        Transaction t(m_s->db());
        createAllTables(m_s->db());
        loadCsv(m_s->db(), QStringLiteral("agenci"),
                "id_a,imie_a,nazwisko_a,telefon,fax,email,nip_a\n92345678900000,JAN,KOWALSKI,,,J@B.PL,111-111-11-11\n");
        t.commit();
    }
    m_s->context.pelport = QStringLiteral("PLGDY");
    // Equals nip_a of the row loaded above, so the layout's {agenci.nazwisko_a} finds that agent.
    m_s->context.pel_nipag = QStringLiteral("111-111-11-11");
    QVERIFY(QDir().mkpath(m_s->context.kat_glow));
    // The job names the layout just "dane"; folder and ".kvr" make up the rest. The local QFile
    // closes when init() returns, so the text is on disk before a dialog reads it.
    QFile layout(m_s->context.kat_glow + QStringLiteral("/dane.kvr"));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    layout.write("text\n|{pelport} {agenci.nazwisko_a}\nend\n");
}

void TstWyb_rap::cleanup()
{
    // Goes first because the check below can leave the function early. The next init() may then
    // replace the session without a dialog still standing on it.
    m_dialog.reset();
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

void TstWyb_rap::show()
{
    m_dialog = std::make_unique<wyb_rap>(m_s->session, ReportJob{{QStringLiteral("dane")}, {}}, m_output);
    // Asked before show(): the constructor has already read the layouts and decided whether the
    // dialog can open.
    QVERIFY(m_dialog->isOpen());
    m_dialog->show();
    // A window that is not yet active has no focus widget, so the focus can be checked only after
    // this.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTRY_COMPARE(focused(), QStringLiteral("wyjscie1"));
}

void TstWyb_rap::missingLayoutIsNeverShown()
{
    // Queued before the dialog is built, since opening, and with it the refusal, happens in the
    // constructor.
    m_s->prompter.expect(
        plainMessage(QStringLiteral("Raport 'brak' nie istnieje.\r\rMusisz podać właściwą nazwę raportu")));
    m_dialog = std::make_unique<wyb_rap>(m_s->session, ReportJob{{QStringLiteral("brak")}, {}}, m_output);
    QVERIFY(!m_dialog->isOpen());
    // exec() has to come back by itself here; nothing in the test would close a dialog that waited
    // for input.
    QCOMPARE(m_dialog->exec(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->isVisible());
}

void TstWyb_rap::toAFileByKeyboard()
{
    show();
    QVERIFY(m_dialog->findChild<ui::FieldFlowController *>()->unbound().isEmpty());
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Wydruk raportu"));
    QCOMPARE(child<QLabel>(QStringLiteral("lbl_wyjscie"))->text(), QStringLiteral("Wyjście raportu"));
    QCOMPARE(child<QRadioButton>(QStringLiteral("wyjscie1"))->text(), QStringLiteral("Podgląd raportu"));
    QVERIFY(child<QRadioButton>(QStringLiteral("wyjscie1"))->isChecked());
    QCOMPARE(child<QRadioButton>(QStringLiteral("wyjscie3"))->text(), QStringLiteral("Do pliku"));
    QCOMPARE(child<QLabel>(QStringLiteral("lbl_nazwa_pliku"))->text(), QStringLiteral("Nazwa pliku"));
    QCOMPARE(child<QComboBox>(QStringLiteral("rodzaj"))->currentText(), QStringLiteral("tekst (UTF-8)"));
    auto *name = child<QLineEdit>(QStringLiteral("nazwa_pliku"));
    QVERIFY(!name->isEnabled());
    QVERIFY(!child<QPushButton>(QStringLiteral("wybierz"))->isEnabled());
    QVERIFY(!child<QComboBox>(QStringLiteral("rodzaj"))->isEnabled());

    QTest::mouseClick(child<QRadioButton>(QStringLiteral("wyjscie3")), Qt::LeftButton);
    QTRY_VERIFY(name->isEnabled());
    QVERIFY(child<QPushButton>(QStringLiteral("wybierz"))->isEnabled());
    QVERIFY(child<QComboBox>(QStringLiteral("rodzaj"))->isEnabled());

    // Enter presses "Wykonaj": without a name the dialog stays, the focus in the box.
    m_s->prompter.expect(plainMessage(QStringLiteral("Musisz podać nazwę pliku.")));
    // The focus is still on the radio button just clicked, so this also shows that Enter works
    // outside the name box.
    key(Qt::Key_Return);
    QTRY_COMPARE(focused(), QStringLiteral("nazwa_pliku"));
    QVERIFY(m_dialog->isVisible());

    const QString path = m_s->database.folder() + QStringLiteral("/raport.txt");
    QTest::keyClicks(name, QDir::toNativeSeparators(path));
    key(Qt::Key_Return);
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The layout line "|{pelport} {agenci.nazwisko_a}" gives the port, a blank, the surname and CR
    // LF. The file is read without Text mode, so the CR is compared too.
    QCOMPARE(written.readAll(), QByteArray("PLGDY KOWALSKI\r\n"));
}

void TstWyb_rap::escapeCancels()
{
    show();
    key(Qt::Key_Escape);
    QTRY_VERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    // Preview is the output chosen at the start, so an Escape taken for "Wykonaj" would leave a
    // text here.
    QVERIFY(m_output.previewed.isEmpty());
}

QTEST_MAIN(TstWyb_rap)
#include "tst_wyb_rap.moc"
