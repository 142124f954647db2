#include "ui/controls/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace kalvestra;

// The controls every window builds its own from.
class TstControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listDropsDownFifteenRowsAtMost_data();
    void listDropsDownFifteenRowsAtMost();
};

void TstControls::listDropsDownFifteenRowsAtMost_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shown");

    QTest::newRow("a few") << 4 << 4;
    QTest::newRow("fifteen") << 15 << 15;
    // As many flags as the dictionary holds: the list scrolls instead of covering the screen.
    QTest::newRow("a dictionary") << 300 << 15;
}

void TstControls::listDropsDownFifteenRowsAtMost()
{
    QFETCH(int, rows);
    QFETCH(int, shown);

    QWidget window;
    QComboBox *list = ui::namedList(QStringLiteral("bandera"), &window);
    for (int row = 0; row < rows; ++row)
        list->addItem(QStringLiteral("Bandera %1").arg(row));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list->showPopup();
    QAbstractItemView *view = list->view();
    QTRY_VERIFY(view->isVisible());
    const int rowHeight = view->sizeHintForRow(0);
    const int visibleRows = view->viewport()->height() / rowHeight;
    QCOMPARE(visibleRows, shown);
    QCOMPARE(list->objectName(), QStringLiteral("bandera"));
    list->hidePopup();
}

QTEST_MAIN(TstControls)
#include "tst_controls.moc"
