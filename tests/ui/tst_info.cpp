/*
 * Builds the info window on a session whose context holds known values and compares what its
 * labels show, where they stand and how they are read out. The test gets its TestSession from
 * init, which fills the context before the window is constructed; cleanup checks the prompter's
 * script and then drops the session. Labels are looked up by object name, so a label renamed in
 * the window has to be renamed here too.
 */
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/info/info.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace kalvestra;

// The information window: its six lines with the agent, his number and the program folder.
class TstInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowShowsTheLines();

private:
    std::unique_ptr<TestSession> m_s;
};

void TstInfo::initTestCase()
{
    // A skip here makes Qt Test pass over the class's test functions instead of failing them.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstInfo::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 14), QTime(11, 0, 0)));
    m_s->context.kat_glow = QStringLiteral("/srv/kalvestra/PROG");
    m_s->context.pel_agent = QStringLiteral("JAN KOWALSKI");
    m_s->context.pel_nipag = QStringLiteral("123-456-78-90");
}

void TstInfo::cleanup()
{
    // m_s is null when init did not get as far as building the session.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

void TstInfo::windowShowsTheLines()
{
    ui::info window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Info"));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinMaxButtonsHint));
    // A label that is not found gives a text with its name, so the comparison fails and tells
    // which one is missing instead of following a null pointer.
    const auto text = [&window](const QString &name) {
        const QLabel *label = window.findChild<QLabel *>(name);
        return label ? label->text() : QStringLiteral("no label %1").arg(name);
    };
    QCOMPARE(text(QStringLiteral("lbl_wersja")), QStringLiteral("KALVESTRA ver 1.10"));
    QVERIFY(text(QStringLiteral("lbl_autorzy")).startsWith(QStringLiteral("Autorzy systemu: ")));
    QCOMPARE(text(QStringLiteral("lbl_uzytkownik")), QStringLiteral("Użytkownik systemu:"));
    QCOMPARE(text(QStringLiteral("lbl_agent")), QStringLiteral("Imię i nazwisko "));
    QCOMPARE(text(QStringLiteral("lbl_nip")), QStringLiteral("NIP / NIS (nr identyfikcji statystycznej)        "));
    QCOMPARE(text(QStringLiteral("agent")), QStringLiteral("-  JAN KOWALSKI"));
    QCOMPARE(text(QStringLiteral("nip")), QStringLiteral("-  123-456-78-90"));
    QCOMPARE(text(QStringLiteral("lbl_sciezka")), QStringLiteral("Ścieżka dostępu do aplikacji :"));
    QCOMPARE(text(QStringLiteral("sciezka")), QDir::toNativeSeparators(QStringLiteral("/srv/kalvestra/PROG")));
    // From top to bottom, the values beside their texts.
    int top = -1;
    // top starts at -1, so a first label at y 0 still passes.
    for (const char *name : {"lbl_wersja", "lbl_autorzy", "lbl_uzytkownik", "lbl_agent", "lbl_nip", "lbl_sciezka"}) {
        const QLabel *label = window.findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY2(label->y() > top, name);
        top = label->y();
    }
    // The object names pair up: "nip" stands beside "lbl_nip".
    for (const char *name : {"agent", "nip", "sciezka"}) {
        const QLabel *value = window.findChild<QLabel *>(QString::fromLatin1(name));
        const QLabel *label = window.findChild<QLabel *>(QStringLiteral("lbl_") + QString::fromLatin1(name));
        QVERIFY2(value->geometry().center().y() == label->geometry().center().y(), name);
        QVERIFY2(value->x() > label->x(), name);
        // Read out under the text beside it.
        QCOMPARE(label->buddy(), value);
        // "-  JAN KOWALSKI" is read out as "JAN KOWALSKI", and the caption of "nip" is described
        // without its trailing blanks.
        QCOMPARE(value->accessibleName(), value->text().remove(QStringLiteral("-  ")));
        QCOMPARE(value->accessibleDescription(), label->text().simplified());
    }
    // Only the close box or Esc closes it.
    QVERIFY(window.findChildren<QAbstractButton *>().isEmpty());
}

QTEST_MAIN(TstInfo)
#include "tst_info.moc"
