/*
 * Drives the listow window with real clicks and key presses over a database made anew for each
 * test. init() builds the session and tables, add() stores report rows, and show() opens the
 * window over them, so rows go in before show(). Messages are scripted on the session's prompter
 * before the click that raises them, and cleanup() fails a test whose script was not played to its
 * end.
 */
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/listow/listow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::listow;

namespace {

// Goes both into the session's pel_nipag and into nip_a of the rows from add(), so the two agree.
const QString Agent = QStringLiteral("111-111-11-11");

} // namespace

// The month listing on screen: its caption, options and list, the order by a clicked option, the
// printout through the report output dialog and the way out.
class TstListow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void showsTheMonthByShipName();
    void datesOrderByClick();
    void printGoesToTheOutputDialog();
    void emptyMonthPrintsNothing();
    void leaving_data();
    void leaving();

private:
    // The default month is the session's own, 04; a row given another month must stay out of the
    // list.
    void add(const QString &number, const QString &ship, const QDate &date,
             const QString &month = QStringLiteral("04"));
    void show();
    QStringList shipNames() const;
    // Gives null unless both the object name and the type match, so renaming a widget in the
    // window has to be followed here.
    template <typename T> T *child(const QString &name) const { return m_window->findChild<T *>(name); }

    // Declared before the window, which is built over this session and so has to be destroyed
    // first.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<listow> m_window;
};

void TstListow::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstListow::init()
{
    // The clock stands in May while the context below says April, so a caption naming April can
    // only have its month from the context.
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 14), QTime(10, 0, 0)));
    {
        Transaction t(m_s->db());
        createAllTables(m_s->db());
        t.commit();
    }
    m_s->context.pelport = QStringLiteral("PLGDY");
    m_s->context.pelrok = QStringLiteral("2027");
    m_s->context.pelmies = QStringLiteral("04");
    m_s->context.pel_nipag = Agent;
}

void TstListow::cleanup()
{
    // The window goes before its session. A failed check returns at once and leaves m_s set; the
    // next init() then replaces it.
    m_window.reset();
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

void TstListow::add(const QString &number, const QString &ship, const QDate &date, const QString &month)
{
    Table statki(m_s->db(), u"statki");
    Record row(statki.def());
    row.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", number)
        .set(u"rok", QStringLiteral("2027"))
        .set(u"mc", month)
        .set(u"nip_a", Agent)
        .set(u"nazwa_stat", ship)
        .set(u"nr_statku", QStringLiteral("1234567"))
        .set(u"kod_ban4", QStringLiteral("PL"))
        .set(u"data_r", date)
        .set(u"kierunek", QStringLiteral("1"));
    statki.insert(row);
}

void TstListow::show()
{
    m_window = std::make_unique<listow>(m_s->session);
    m_window->show();
    // An active window is needed for QApplication::focusWidget(), which leaving() sends the Esc
    // key to.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QStringList TstListow::shipNames() const
{
    const QAbstractItemModel *rows = child<QTableView>(QStringLiteral("zesta"))->model();
    QStringList names;
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, 0).data().toString();
    return names;
}

// ZEFIR is stored first, with the lower number and the earlier date, so only an order by name puts
// ALBATROS on top.
void TstListow::showsTheMonthByShipName()
{
    add(QStringLiteral("0000127"), QStringLiteral("ZEFIR"), QDate(2027, 4, 2));
    add(QStringLiteral("0000227"), QStringLiteral("ALBATROS"), QDate(2027, 4, 9));
    show();
    QVERIFY(m_window->findChild<ui::FieldFlowController *>()->unbound().isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Listowanie zgłoszeń wejścia/ wyjścia - kwiecień 2027"));
    // A caption without any button of the frame: the window ends by its own "Wyjście".
    QCOMPARE(m_window->windowHandle()->flags()
                 & (Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint
                    | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint),
             Qt::WindowTitleHint);
    QCOMPARE(child<QLabel>(QStringLiteral("lbl_sortuj"))->text(), QStringLiteral("Sortuj według:"));
    QStringList options;
    for (int option = 1; option <= 5; ++option) {
        auto *button = child<QRadioButton>(QStringLiteral("sortuj") + QString::number(option));
        options << button->text();
        QVERIFY(!button->isChecked());
    }
    QCOMPARE(options,
             (QStringList{QStringLiteral("nazwy statku"), QStringLiteral("numeru kodowego"), QStringLiteral("bandery"),
                          QStringLiteral("daty"), QStringLiteral("kierunku  (wejście / wyjście)")}));
    const QAbstractItemModel *rows = child<QTableView>(QStringLiteral("zesta"))->model();
    QStringList headers;
    for (int column = 0; column < rows->columnCount(); ++column)
        headers << rows->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{QStringLiteral("Nazwa statku"), QStringLiteral("Nr kodowy"), QStringLiteral("Bandera"),
                          QStringLiteral("Data"), QStringLiteral("Kierunek: 1-wejście 2-wyjście")}));
    QCOMPARE(shipNames(), (QStringList{QStringLiteral("ALBATROS"), QStringLiteral("ZEFIR")}));
    QCOMPARE(rows->index(0, 3).data().toString(), QStringLiteral("09.04.2027"));
}

// By date ZEFIR (2 April) precedes ALBATROS (9 April), the reverse of the opening order by name,
// so the list shows whether the click on the option or the one on the button sorted it.
void TstListow::datesOrderByClick()
{
    add(QStringLiteral("0000127"), QStringLiteral("ZEFIR"), QDate(2027, 4, 2));
    add(QStringLiteral("0000227"), QStringLiteral("ALBATROS"), QDate(2027, 4, 9));
    show();
    QTest::mouseClick(child<QRadioButton>(QStringLiteral("sortuj4")), Qt::LeftButton);
    // The order changes only with "Wykonaj".
    QCOMPARE(shipNames(), (QStringList{QStringLiteral("ALBATROS"), QStringLiteral("ZEFIR")}));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("Wykonaj")), Qt::LeftButton);
    // Polled, so the new order may also arrive after the click has returned.
    QTRY_COMPARE(shipNames(), (QStringList{QStringLiteral("ZEFIR"), QStringLiteral("ALBATROS")}));
}

void TstListow::printGoesToTheOutputDialog()
{
    add(QStringLiteral("0000127"), QStringLiteral("ZEFIR"), QDate(2027, 4, 2));
    show();
    // The layout is not installed here: the output dialog says so and is never shown.
    m_s->prompter.expect(
        plainMessage(QStringLiteral("Raport 'zestawik' nie istnieje.\r\rMusisz podać właściwą nazwę raportu")));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("Wydrukuj")), Qt::LeftButton);
    QVERIFY(m_window->isVisible());
}

void TstListow::emptyMonthPrintsNothing()
{
    // The table is not empty, but its one row is of May while the session processes April: the
    // list has no rows and the printout ends in the message alone.
    add(QStringLiteral("0000127"), QStringLiteral("ZEFIR"), QDate(2027, 5, 2), QStringLiteral("05"));
    show();
    QVERIFY(shipNames().isEmpty());
    m_s->prompter.expect(dorventa(QStringLiteral("Brak danych do listowania "), Buttons::Ok, Icon::Exclamation));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("Wydrukuj")), Qt::LeftButton);
    QVERIFY(m_window->isVisible());
}

void TstListow::leaving_data()
{
    QTest::addColumn<QString>("way");

    QTest::newRow("Wyjście") << QStringLiteral("button");
    QTest::newRow("Esc") << QStringLiteral("Esc");
    // What the desktop makes of Alt+F4: a request to close the window.
    QTest::newRow("Alt+F4") << QStringLiteral("close");
}

void TstListow::leaving()
{
    QFETCH(QString, way);

    show();
    // The values of "way" are matched here; one that is neither "Esc" nor "close" falls through to
    // the button.
    if (way == u"Esc")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (way == u"close")
        QVERIFY(!m_window->close()); // refused as such: "Wyjście" closes it
    else
        QTest::mouseClick(child<QPushButton>(QStringLiteral("Wyjscie")), Qt::LeftButton);
    // Holds for all three ways: even after close() has returned false the window must vanish, with
    // the same result as by the button. It is polled because the window may be hidden later than
    // the call returns.
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
}

QTEST_MAIN(TstListow)
#include "tst_listow.moc"
