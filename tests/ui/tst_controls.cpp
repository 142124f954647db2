#include "ui/controls/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

using namespace kalvestra;

// The controls every window builds its own from.
class TstControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonCaptionKeepsItsRoom_data();
    void buttonCaptionKeepsItsRoom();
    void listDropsDownFifteenRowsAtMost_data();
    void listDropsDownFifteenRowsAtMost();
    void pathBoxShowsThePathWhole_data();
    void pathBoxShowsThePathWhole();
};

void TstControls::buttonCaptionKeepsItsRoom_data()
{
    QTest::addColumn<QString>("caption");

    QTest::newRow("short") << QStringLiteral("OK");
    QTest::newRow("the control's printout") << QStringLiteral("Wydruk po kontroli");
    QTest::newRow("the dispatch") << QStringLiteral("Wykonaj wysyłkę danych");
    QTest::newRow("the package listing") << QStringLiteral("Otwórz plik i  utwórz listę statków ");
}

// Laid out in a row as the windows lay out their buttons, however narrow the window is made.
void TstControls::buttonCaptionKeepsItsRoom()
{
    QFETCH(QString, caption);

    QWidget window;
    QPushButton *button = ui::namedButton(caption, QStringLiteral("Wydruk"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addLayout(ui::buttonRow({button}));
    window.resize(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QFontMetrics metrics = button->fontMetrics();
    QVERIFY(button->width() >= metrics.horizontalAdvance(caption) + 4 * metrics.averageCharWidth());
    QCOMPARE(button->objectName(), QStringLiteral("Wydruk"));
}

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

void TstControls::pathBoxShowsThePathWhole_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("short") << QStringLiteral("/tmp/a.pak");
    QTest::newRow("the dispatch's own") << QStringLiteral(
        "/home/agent/KALVESTRA/Wyslij/12345678500000_plgdy_20261231_14-05-09.pak");
    QTest::newRow("deep folders") << QStringLiteral("/srv/biuro/agencja morska/wysyłki do kapitanatu/2026/grudzień/"
                                                    "poprawione po kontroli/12345678500000_plgdy_20261231.pak");
}

void TstControls::pathBoxShowsThePathWhole()
{
    QFETCH(QString, path);

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QLineEdit *box = ui::pathEdit(QStringLiteral("nazwa"), &window);
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setText(path);
    // The whole path, unless it would pass three quarters of the screen.
    const int screen = box->screen()->availableGeometry().width();
    const int whole = box->fontMetrics().horizontalAdvance(path) + box->fontMetrics().averageCharWidth();
    QTRY_VERIFY(box->width() >= std::min(whole, screen * 3 / 4));
    QVERIFY(box->width() >= 60 * box->fontMetrics().averageCharWidth());
    QVERIFY(box->width() <= screen);
}

QTEST_MAIN(TstControls)
#include "tst_controls.moc"
