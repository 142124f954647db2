#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/wyb_portu/wyb_portu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QColor DarkRed(128, 0, 64);
const QColor Black(0, 0, 0);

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

QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

void key(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

void clickRow(QTableWidget *table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 1)).center());
}

// Each row as its code, name and colour: "*" dark red, " " black, "?" anything else.
QStringList rows(const QTableWidget *table)
{
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QColor colour = table->item(row, 0)->foreground().color();
        const QChar mark = colour == DarkRed ? u'*' : colour == Black ? u' ' : u'?';
        shown.append(mark + table->item(row, 0)->text() + u' ' + table->item(row, 1)->text());
    }
    return shown;
}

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
    void wyjscieGivesTheProcessedPortsBack();

private:
    std::unique_ptr<TestSession> m_s;
};

void TstWybPortu::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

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
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_s.reset();
}

void TstWybPortu::keyboardChangesTheCurrentPort()
{
    ui::wyb_portu window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *grid = window.findChild<QTableWidget *>(QStringLiteral("port_meld"));
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("nazwa_port"));
    auto *current = window.findChild<QLabel *>(QStringLiteral("aktualny"));
    QCOMPARE(window.windowTitle(), QStringLiteral("KALVESTRA"));
    QTRY_COMPARE(focused(), QStringLiteral("port_meld"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("   Nazwa portu"));
    QCOMPARE(rows(grid), (QStringList{" PLGDN Gdańsk", "*PLGDY Gdynia", " PLSZZ Szczecin"}));
    QCOMPARE(current->text(), QStringLiteral("Aktualnie przetwarzany port: Gdynia"));
    QCOMPARE(name->text(), QStringLiteral("Gdańsk"));

    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(name->text(), QStringLiteral("Szczecin"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Dodaj"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Usun"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Zmien"));
    m_s->prompter.expect(Message{QStringLiteral("ZMIANA  AKTUALNIE PRZETWARZANEGO  PORTU  NA  Szczecin? "),
                                 QStringLiteral("DORVENTA"), Buttons::YesNo, Icon::Question, 0},
                         Answer::Yes);
    key(Qt::Key_Return);

    QCOMPARE(focused(), QStringLiteral("port_meld"));
    QCOMPARE(rows(grid), (QStringList{" PLGDN Gdańsk", " PLGDY Gdynia", "*PLSZZ Szczecin"}));
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(current->text(), QStringLiteral("Aktualnie przetwarzany port: Szczecin"));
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
    auto *grid = window.findChild<QTableWidget *>(QStringLiteral("port_meld"));
    auto *list = window.findChild<QTableWidget *>(QStringLiteral("lista"));
    auto *remove = window.findChild<QPushButton *>(QStringLiteral("Usun"));
    auto *accept = window.findChild<QPushButton *>(QStringLiteral("Akceptacja"));
    QVERIFY(!list->isVisible());
    QVERIFY(!accept->isVisible());

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("Dodaj")), Qt::LeftButton);
    QVERIFY(list->isVisible());
    QVERIFY(accept->isVisible());
    QVERIFY(!remove->isVisible());
    QCOMPARE(focused(), QStringLiteral("lista"));
    QCOMPARE(rows(list), (QStringList{" PLDAR Darłowo", " PLKOL Kołobrzeg"}));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->columnWidth(0), 50);
    QCOMPARE(list->columnWidth(1), 110);

    clickRow(list, 1);
    m_s->prompter.expect(
        Message{QStringLiteral("Czy chcesz dopisać PLKOL"), QStringLiteral(" "), Buttons::YesNo, Icon::Question, 0},
        Answer::Yes);
    QTest::mouseClick(accept, Qt::LeftButton);
    QCOMPARE(rows(grid), (QStringList{" PLGDN Gdańsk", "*PLGDY Gdynia", " PLSZZ Szczecin", " PLKOL Kołobrzeg"}));
    QVERIFY(!list->isVisible());
    QVERIFY(remove->isVisible());
    QCOMPARE(focused(), QStringLiteral("port_meld"));

    clickRow(grid, 3);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("nazwa_port"))->text(), QStringLiteral("Kołobrzeg"));
    m_s->prompter.expect(Message{QStringLiteral("\r    Czy chcesz usunąć port Kołobrzeg   \r"
                                                "   z listy przetwarzanych portów?\r"),
                                 QStringLiteral("KORYGOWANIE LISTY PRZETWARZANYCH PORTÓW"), Buttons::YesNo,
                                 Icon::Question, 0},
                         Answer::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"}));
}

void TstWybPortu::wyjscieGivesTheProcessedPortsBack()
{
    const LockService other(m_s->database.folder(), m_s->database.settings());
    ui::wyb_portu window(m_s->session);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(focused(), QStringLiteral("port_meld"));
    QVERIFY(!other.lockGroup(TableGroup::PortMeld, LockMode::Exclusive));

    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Wyjscie"));
    key(Qt::Key_Return);
    QVERIFY(!window.isVisible());
    QVERIFY(other.lockGroup(TableGroup::PortMeld, LockMode::Exclusive));
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"}));
}

QTEST_MAIN(TstWybPortu)
#include "tst_wyb_portu.moc"
