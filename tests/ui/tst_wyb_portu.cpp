/*
 * Drives the processed ports window with real key presses and clicks, then compares what it shows,
 * where the focus stands and what the tables hold. Before each test init builds a fresh session on
 * filled tables, with adam as the user and PLGDY as his port. A test queues the question it
 * expects, acts on the window and reads port_meld back, so the window's picture and the stored
 * rows are checked apart. The question has to be queued before the key or click that raises it,
 * since the answer comes with it. cleanup fails a test whose prompter is not done.
 */
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/wyb_portu/wyb_portu.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

// 128, 0, 64 is 0x80, 0x00, 0x40: the colour of the current port's row, which the model's test
// meets as 0x800040.
const QColor DarkRed(128, 0, 64);
const QColor Black(0, 0, 0);

// Leaves six Polish ports, three of them processed. The mark already stands on PLGDY, the
// session's port, so opening the window has nothing to move. The ports are stored out of code
// order, PLKOL before PLDAR, so that a sorted list can be told from a copied one.
void fill(Database &db)
{
    Transaction t(db);
    createAllTables(db);
    loadCsv(db, QStringLiteral("pl_porty"),
            "kod_portu,nazwa_port\nPLSZZ,Szczecin\nPL881,Porty rzeczne Odry\nPLKOL,Kołobrzeg\nPLGDY,Gdynia\n"
            "PLGDN,Gdańsk\nPLDAR,Darłowo\n");
    loadCsv(db, QStringLiteral("uzyt"), "id,nazwisko,imie,kod_portu\nadam,ADAMSKI,ADAM,PLGDY\n");
    loadCsv(db, QStringLiteral("konfigur"), "rok,mc,kod_portu\n2027,09,PLGDY\n");
    loadCsv(db, QStringLiteral("port_meld"), "kod_portu,wybrany_port\nPLGDN,N\nPLGDY,T\nPLSZZ,N\n");
    t.commit();
}

// Empty when nothing has the focus, so a waiting comparison can call this again and again until
// the focus arrives.
QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// The key goes to whatever has the focus at that moment, so a run of calls follows the focus from
// control to control. Something must have the focus already: the tests wait for the grid first.
void key(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

// The click goes to the viewport, not to the table, because visualRect counts its coordinates from
// the viewport's corner.
void clickRow(QTableView *table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 1)).center());
}

QString cell(const QTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

// The width a cell takes to show its text whole.
int needed(const QTableView *table, int row, int column)
{
    // initFrom takes the palette and the font metrics from the table but not the font itself,
    // which is why the font is set by hand before the delegate measures the text.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    option.font = table->font();
    return table->itemDelegate()->sizeHint(option, table->model()->index(row, column)).width();
}

// Each row as its code, name and colour: "*" dark red, " " black or the list's own text colour,
// "?" anything else.
QStringList rows(const QTableView *table)
{
    const QColor text = table->palette().color(QPalette::Text);
    QStringList shown;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QVariant given = table->model()->index(row, 0).data(Qt::ForegroundRole);
        // A model that gives no foreground leaves the cell to the palette, so the palette's text
        // colour stands in for it.
        const QColor colour = given.isValid() ? given.value<QColor>() : text;
        const QChar mark = colour == DarkRed ? u'*' : colour == Black ? u' ' : u'?';
        // With PLGDY in dark red the row reads "*PLGDY Gdynia", so one comparison covers order,
        // text and colour.
        shown.append(mark + cell(table, row, 0) + u' ' + cell(table, row, 1));
    }
    return shown;
}

// Where the controls stand in the window, hidden ones too.
QList<QRect> places(const QWidget &window)
{
    // The window's own rectangle comes first, so a window that grew to make room would show up as
    // well as a control that moved.
    QList<QRect> geometries{window.geometry()};
    for (const QWidget *control : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        geometries.append(control->geometry());
    return geometries;
}

// Reads the table, not the grid, with rows marked deleted included: a removed port is missing here
// just when its row is really gone.
QStringList processed(Database &db)
{
    QStringList stored;
    for (const Record &row : Table(db, u"port_meld").select(Query().withDeleted()))
        stored.append(row.text(u"kod_portu")
                      + (row.flag(u"wybrany_port") ? QStringLiteral(" T") : QStringLiteral(" N")));
    return stored;
}

} // namespace

// The processed ports window driven by the keyboard and the mouse.
class TstWybPortu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardChangesTheCurrentPort();
    void mouseAddsAPortAndRemovesAnother();
    void closingGivesTheProcessedPortsBack_data();
    void closingGivesTheProcessedPortsBack();

private:
    std::unique_ptr<TestSession> m_s;
};

// A skip raised here skips every test of the class, so a machine without the database reports the
// reason instead of failures.
void TstWybPortu::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

// The clock stands in September 2027, the year and month of the konfigur row that fill stores.
void TstWybPortu::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 9, 14), QTime(10, 20, 30)));
    fill(m_s->db());
    m_s->context.peluser = QStringLiteral("adam");
    m_s->context.pelport = QStringLiteral("PLGDY");
    m_s->context.pelport_naz = QStringLiteral("Gdynia");
}

void TstWybPortu::cleanup()
{
    // The prompter belongs to the session, so it is asked before the session goes. Nothing is
    // there to ask when no session was made.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

void TstWybPortu::keyboardChangesTheCurrentPort()
{
    ui::wyb_portu window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *grid = window.findChild<QTableView *>(QStringLiteral("port_meld"));
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("nazwa_port"));
    auto *current = window.findChild<QLabel *>(QStringLiteral("aktualny"));
    QVERIFY(window.findChild<ui::FieldFlowController *>()->unbound().isEmpty());
    QCOMPARE(window.windowTitle(), QStringLiteral("KALVESTRA"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lbl_tytul"))->text(), QStringLiteral("PRZETWARZANE  PORTY"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lbl_ustalenie"))->text(),
             QStringLiteral("Ustalenie przetwarzanego portu"));
    // The focus may arrive only after further events are handled, so this comparison is retried
    // instead of made once.
    QTRY_COMPARE(focused(), QStringLiteral("port_meld"));
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kod portu"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("   Nazwa portu"));
    QCOMPARE(rows(grid), (QStringList{" PLGDN Gdańsk", "*PLGDY Gdynia", " PLSZZ Szczecin"}));
    QCOMPARE(current->text(), QStringLiteral("Aktualnie przetwarzany port: Gdynia"));
    QCOMPARE(name->text(), QStringLiteral("Gdańsk"));

    // From the first row, PLGDN, two steps down reach PLSZZ, and the name box follows the grid.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(name->text(), QStringLiteral("Szczecin"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Dodaj"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Usun"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Zmien"));
    // The text is written out whole, with its double spaces and the space after the question mark.
    m_s->prompter.expect(Message{QStringLiteral("ZMIANA  AKTUALNIE PRZETWARZANEGO  PORTU  NA  Szczecin? "),
                                 QStringLiteral("DORVENTA"), Buttons::YesNo, Icon::Question, 0},
                         Answer::Yes);
    key(Qt::Key_Return);

    QCOMPARE(focused(), QStringLiteral("port_meld"));
    // The mark passes from PLGDY to PLSZZ while the rows keep their order and the third row stays
    // current.
    QCOMPARE(rows(grid), (QStringList{" PLGDN Gdańsk", " PLGDY Gdynia", "*PLSZZ Szczecin"}));
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(current->text(), QStringLiteral("Aktualnie przetwarzany port: Szczecin"));
    // A change of port has to reach the mark in port_meld, the konfigur row and the session's
    // context, so each is read separately.
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY N", "PLSZZ T"}));
    QCOMPARE(Table(m_s->db(), u"konfigur").first(Query())->text(u"kod_portu"), QStringLiteral("PLSZZ"));
    QCOMPARE(m_s->context.pelport_naz, QStringLiteral("Szczecin"));
    QCOMPARE(m_s->captions, 1);
}

void TstWybPortu::mouseAddsAPortAndRemovesAnother()
{
    ui::wyb_portu window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *grid = window.findChild<QTableView *>(QStringLiteral("port_meld"));
    auto *list = window.findChild<QTableView *>(QStringLiteral("lista"));
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("nazwa_port"));
    auto *remove = window.findChild<QPushButton *>(QStringLiteral("Usun"));
    auto *accept = window.findChild<QPushButton *>(QStringLiteral("Akceptacja"));
    QVERIFY(!list->isVisible());
    QVERIFY(!accept->isVisible());
    QTRY_COMPARE(focused(), QStringLiteral("port_meld"));
    // The name box is shown only: a click leaves the focus in the grid.
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(focused(), QStringLiteral("port_meld"));
    // Taken while the list and its accept button are still hidden, to compare with once they show
    // and again once they are gone.
    const QList<QRect> browsing = places(window);

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Dodaj")), Qt::LeftButton);
    QVERIFY(list->isVisible());
    QVERIFY(accept->isVisible());
    QVERIFY(!remove->isVisible());
    // The list shows in the room kept for it: nothing else in the window moves.
    QCOMPARE(places(window), browsing);
    QCOMPARE(focused(), QStringLiteral("lista"));
    // Of six ports three are processed and PL881 is not offered, which leaves two, here in code
    // order.
    QCOMPARE(rows(list), (QStringList{" PLDAR Darłowo", " PLKOL Kołobrzeg"}));
    QCOMPARE(list->currentIndex().row(), 0);
    // Two columns, a port code and a name, neither cut.
    QCOMPARE(list->model()->columnCount(), 2);
    QVERIFY(list->horizontalHeader()->isHidden());
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column)
            QVERIFY(list->columnWidth(column) >= needed(list, row, column));
    }

    clickRow(list, 1);
    m_s->prompter.expect(
        Message{QStringLiteral("Czy chcesz dopisać PLKOL"), QStringLiteral(" "), Buttons::YesNo, Icon::Question, 0},
        Answer::Yes);
    QTest::mouseClick(accept, Qt::LeftButton);
    // The new port goes last, after PLSZZ, although its code sorts earlier; the click on row 3
    // below relies on that.
    QCOMPARE(rows(grid), (QStringList{" PLGDN Gdańsk", "*PLGDY Gdynia", " PLSZZ Szczecin", " PLKOL Kołobrzeg"}));
    QVERIFY(!list->isVisible());
    QVERIFY(remove->isVisible());
    QCOMPARE(focused(), QStringLiteral("port_meld"));

    QCOMPARE(places(window), browsing);

    // PLKOL is neither the current port nor any user's, so one question is all that stands before
    // its removal.
    clickRow(grid, 3);
    QCOMPARE(name->text(), QStringLiteral("Kołobrzeg"));
    m_s->prompter.expect(Message{QStringLiteral("\r    Czy chcesz usunąć port Kołobrzeg   \r"
                                                "   z listy przetwarzanych portów?\r"),
                                 QStringLiteral("KORYGOWANIE LISTY PRZETWARZANYCH PORTÓW"), Buttons::YesNo,
                                 Icon::Question, 0},
                         Answer::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    // A removal that succeeds closes the window by itself, as accepted.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"}));
}

// tabs counts the steps from the grid to the control that closes: Dodaj 1, Usun 2, Zmien 3,
// Wyjscie 4. Esc works from the grid, so it needs none, and ends as rejected.
void TstWybPortu::closingGivesTheProcessedPortsBack_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("closingOn");
    QTest::addColumn<int>("closingKey");
    QTest::addColumn<int>("result");

    QTest::newRow("Wyjście") << 4 << "Wyjscie" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc") << 0 << "port_meld" << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TstWybPortu::closingGivesTheProcessedPortsBack()
{
    QFETCH(int, tabs);
    QFETCH(QString, closingOn);
    QFETCH(int, closingKey);
    QFETCH(int, result);
    // A second lock service on the same folder plays another workstation.
    const LockService other(m_s->database.folder(), m_s->database.settings());
    ui::wyb_portu window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(focused(), QStringLiteral("port_meld"));
    QVERIFY(!other.lockGroup(TableGroup::PortMeld, LockMode::Exclusive));

    for (int i = 0; i < tabs; ++i)
        key(Qt::Key_Tab);
    QCOMPARE(focused(), closingOn);
    key(Qt::Key(closingKey));
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), result);
    // The window object still exists here, so it is the closing that released the ports, not the
    // destructor.
    QVERIFY(other.lockGroup(TableGroup::PortMeld, LockMode::Exclusive));
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"}));
}

// The tests show real widgets, so they need the full QApplication that this main creates.
QTEST_MAIN(TstWybPortu)
#include "tst_wyb_portu.moc"
