/*
 * Builds the shared controls in real windows and measures them once they are on screen: button
 * width, the height of a dropped list, the growth of a path box and the wrapping of options in a
 * grid. Each test waits for its window to be exposed first, because the layouts have placed the
 * widgets by then. Expected text widths come from the control's own font metrics instead of fixed
 * pixels, so the limits hold for whatever font the platform supplies. Object names are checked too
 * where other code would look a control up by name.
 */
#include "ui/controls/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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
    void optionsWrapIntoRows_data();
    void optionsWrapIntoRows();
};

void TstControls::buttonCaptionKeepsItsRoom_data()
{
    QTest::addColumn<QString>("caption");

    QTest::newRow("short") << QStringLiteral("OK");
    QTest::newRow("the control's printout") << QStringLiteral("Wydruk po kontroli");
    QTest::newRow("the dispatch") << QStringLiteral("Wykonaj wysyłkę danych");
    // The double blank and the trailing one are part of the caption, and horizontalAdvance counts
    // them in the width required below.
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
    // Far less than any of the captions needs, so the button has to hold its width by its own
    // minimum and not by stretching into a roomy window.
    window.resize(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QFontMetrics metrics = button->fontMetrics();
    // The caption plus four average characters: a caption of 100 pixels in a font averaging 7
    // needs a button of at least 128.
    QVERIFY(button->width() >= metrics.horizontalAdvance(caption) + 4 * metrics.averageCharWidth());
    QCOMPARE(button->objectName(), QStringLiteral("Wydruk"));
}

void TstControls::listDropsDownFifteenRowsAtMost_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shown");

    QTest::newRow("a few") << 4 << 4;
    // The boundary: the last length at which the whole list is still in view.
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
    // Polled, since the popup may need a few turns of the event loop before its view is visible.
    QTRY_VERIFY(view->isVisible());
    const int rowHeight = view->sizeHintForRow(0);
    // Integer division drops a row only partly in view: with rows of 20 pixels, a viewport of 300
    // or of 315 counts as 15.
    const int visibleRows = view->viewport()->height() / rowHeight;
    QCOMPARE(visibleRows, shown);
    QCOMPARE(list->objectName(), QStringLiteral("bandera"));
    // The popup is a window of its own, so it is closed before the combo box is destroyed at the
    // end of the test.
    list->hidePopup();
}

void TstControls::pathBoxShowsThePathWhole_data()
{
    QTest::addColumn<QString>("path");

    // The short path exercises the minimum width of 60 characters, the longer ones the growth with
    // the text.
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
    // Set only after the window is shown, so the box has to grow inside a layout that has already
    // placed it.
    box->setText(path);
    // The whole path, unless it would pass three quarters of the screen.
    const int screen = box->screen()->availableGeometry().width();
    // One average character is added to the text's width, so that the path does not fill the box
    // to its very edge.
    const int whole = box->fontMetrics().horizontalAdvance(path) + box->fontMetrics().averageCharWidth();
    // Polled because the layout applies a new width through the event loop. On a screen 1920
    // pixels wide the demand stops at 1440, however long the path is.
    QTRY_VERIFY(box->width() >= std::min(whole, screen * 3 / 4));
    QVERIFY(box->width() >= 60 * box->fontMetrics().averageCharWidth());
    QVERIFY(box->width() <= screen);
}

void TstControls::optionsWrapIntoRows_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("columns");

    // Seven captions at four a row make one full row and a second row of three.
    QTest::newRow("the kinds of voyage, four a row") << QStringList{
        QStringLiteral("wszystkie"),      QStringLiteral("cykliczny"),      QStringLiteral("niecykliczny"),
        QStringLiteral("balast/ładunek"), QStringLiteral("ładunek/balast"), QStringLiteral("ładunek/ładunek"),
        QStringLiteral("balast/balast")} << 4;
    // Fewer captions than columns: no second row may begin.
    QTest::newRow("one row of three") << QStringList{QStringLiteral("wszystkie"), QStringLiteral("wejście"),
                                                     QStringLiteral("wyjście")}
                                      << 4;
    QTest::newRow("two a row") << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")} << 2;
}

// Read left to right and then down, from the cell given on: the label before them keeps its own.
void TstControls::optionsWrapIntoRows()
{
    QFETCH(QStringList, captions);
    QFETCH(int, columns);

    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->addWidget(ui::namedLabel(QStringLiteral("Rejs"), QStringLiteral("lbl_rejs"), &window), 0, 0);
    QButtonGroup *group = ui::optionGroup(QStringLiteral("rejs"), captions, &window, grid, 0, 1, columns);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QWidget *label = window.findChild<QWidget *>(QStringLiteral("lbl_rejs"));
    QCOMPARE(group->objectName(), QStringLiteral("rejs"));
    for (int i = 0; i < captions.size(); ++i) {
        // Names and ids count from 1 while captions count from 0, so the first caption belongs to
        // rejs1 with id 1.
        auto *option = window.findChild<QRadioButton *>(QStringLiteral("rejs") + QString::number(i + 1));
        QVERIFY(option);
        QCOMPARE(option->text(), captions.at(i));
        QCOMPARE(group->id(option), i + 1);
        QVERIFY(option->geometry().left() > label->geometry().right());
        QVERIFY(option->geometry().width() >= option->sizeHint().width()); // its caption whole
        // A new row starts at each multiple of columns. With four columns, i = 4 is compared with
        // id 4 + 1 - 4 = 1, the button directly above it.
        if (i % columns == 0) {
            if (i > 0) // below the row before
                QVERIFY(option->geometry().top() > group->button(i + 1 - columns)->geometry().bottom());
        } else { // beside the one before, in its row
            // Ids being one higher than indexes, button(i) is the option of index i - 1, the left
            // neighbour.
            const QRect before = group->button(i)->geometry();
            QCOMPARE(option->geometry().top(), before.top());
            QVERIFY(option->geometry().left() > before.right());
        }
    }
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TstControls)
#include "tst_controls.moc"
