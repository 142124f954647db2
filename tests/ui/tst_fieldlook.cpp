#include "ui/fieldflow/fieldflowcontroller.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::fieldflow;

Q_DECLARE_METATYPE(kalvestra::fieldflow::Input)

// How a bound window's controls look and read: text fields as wide as their characters, hidden
// controls keeping their place, lists of several columns dropping down as tables, and accessible
// names following the captions the model shows.
class TestFieldLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textFieldIsAsWideAsItsCharacters_data();
    void textFieldIsAsWideAsItsCharacters();
    void textKeepsClearOfTheFrame_data();
    void textKeepsClearOfTheFrame();
    void hiddenControlKeepsItsPlace();
    void listOfSeveralColumnsDropsDownAsATable();
    void accessibleNamesFollowTheCaptions();
    void controlsWithoutAWordOfTheirOwnAreNamed();
};

namespace {

// A grid of two columns and no rows.
class Ports : public GridSource
{
public:
    int rowCount() const override { return 0; }
    QList<GridColumn> columns() const override
    {
        return {{.header = QStringLiteral("Kod portu")}, {.header = QStringLiteral("Nazwa  portu")}};
    }
    QVariant cell(int, int) const override { return {}; }
};

// The room inside a line edit for its text, past its frame, its text margins and the two pixels
// QLineEdit keeps on either side.
int textRoom(const QLineEdit *edit)
{
    const QMargins margins = edit->textMargins();
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    return edit->width() - frame - margins.left() - margins.right() - 2 * 2;
}

} // namespace

void TestFieldLook::textFieldIsAsWideAsItsCharacters_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("fits"); // the widest text the field shows whole
    QTest::addColumn<bool>("fixed"); // no wider either, or widening with its window

    // clang-format off
    QTest::newRow("month: 2 digits") << Input{.width = 2, .digits = true} << QStringLiteral("00") << true;
    QTest::newRow("code number: 7 digits") << Input{.width = 7, .digits = true} << QStringLiteral("0000000") << true;
    QTest::newRow("ship type: 1 capital") << Input{.width = 1, .capitals = true} << QStringLiteral("N") << true;
    QTest::newRow("call sign: 7 capitals") << Input{.width = 7, .capitals = true} << QStringLiteral("NNNNNNN") << true;
    // "000 000 000" shown, its blanks given a digit's room each
    QTest::newRow("weight: 9 digits in thousands") << Input{.width = 9, .digits = true, .thousands = true}
                                                   << QStringLiteral("00000000000") << true;
    QTest::newRow("remarks: 80 characters scroll past 60") << Input{.width = 80} << QString(60, u'N') << false;
    // clang-format on
}

void TestFieldLook::textFieldIsAsWideAsItsCharacters()
{
    QFETCH(Input, input);
    QFETCH(QString, fits);
    QFETCH(bool, fixed);

    FormModel model;
    model.addField({.name = QStringLiteral("pole"), .input = input});
    QWidget window;
    auto *edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("pole"));
    (new QHBoxLayout(&window))->addWidget(edit);
    new ui::FieldFlowController(&window, model);
    window.show();

    const QFontMetrics metrics(edit->font());
    // A character to spare, for the text to keep clear of the frame.
    QVERIFY(metrics.horizontalAdvance(fits + fits.back()) <= textRoom(edit));
    // Two more characters would not fit: the field is no wider than its width.
    QVERIFY(metrics.horizontalAdvance(fits + QStringLiteral("NN")) > textRoom(edit));
    QCOMPARE(edit->maximumWidth() == edit->minimumWidth(), fixed);
    QCOMPARE(edit->maxLength(), shownWidth(input));
}

void TestFieldLook::textKeepsClearOfTheFrame_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("day") << Input{.width = 2, .digits = true} << QStringLiteral("28");
    QTest::newRow("month") << Input{.width = 2, .digits = true} << QStringLiteral("12");
    QTest::newRow("year") << Input{.width = 4, .digits = true} << QStringLiteral("2026");
    QTest::newRow("ship type") << Input{.width = 1, .capitals = true} << QStringLiteral("W");
    QTest::newRow("call sign") << Input{.width = 7, .capitals = true} << QStringLiteral("SPAB123");
}

// As the box is drawn: between the last dark pixel of its text and the frame there is at least
// a character's room of background.
void TestFieldLook::textKeepsClearOfTheFrame()
{
    QFETCH(Input, input);
    QFETCH(QString, text);

    FormModel model;
    model.addField({.name = QStringLiteral("pole"), .input = input});
    QWidget window;
    auto *edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("pole"));
    (new QHBoxLayout(&window))->addWidget(edit);
    new ui::FieldFlowController(&window, model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setText(text);
    edit->setCursorPosition(0);

    const QImage drawn = edit->grab().toImage();
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    int right = -1; // the text's last dark column
    for (int x = frame; x < drawn.width() - frame; ++x) {
        for (int y = frame; y < drawn.height() - frame; ++y) {
            if (qGray(drawn.pixel(x, y)) < 64) // the text's strokes, not the frame's shading
                right = x;
        }
    }
    QVERIFY2(right >= 0, "no text drawn");
    const int clear = drawn.width() - frame - 1 - right;
    QVERIFY2(clear >= edit->fontMetrics().averageCharWidth(), qPrintable(QStringLiteral("%1 pixels clear").arg(clear)));
}

void TestFieldLook::hiddenControlKeepsItsPlace()
{
    FormModel model;
    for (const QString &name : {QStringLiteral("dz"), QStringLiteral("mc"), QStringLiteral("rok")})
        model.addField({.name = name, .input = {.width = 4, .digits = true}});
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    for (const QString &name : model.fieldNames()) {
        auto *edit = new QLineEdit(&window);
        edit->setObjectName(name);
        row->addWidget(edit);
    }
    row->addStretch();
    new ui::FieldFlowController(&window, model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *year = window.findChild<QLineEdit *>(QStringLiteral("rok"));
    const QPoint place = year->pos();

    model.setVisible(QStringLiteral("mc"), false);
    QTRY_VERIFY(window.findChild<QLineEdit *>(QStringLiteral("mc"))->isHidden());
    QCoreApplication::processEvents();
    QCOMPARE(year->pos(), place); // modes never reflow the window
}

void TestFieldLook::listOfSeveralColumnsDropsDownAsATable()
{
    FormModel model;
    model.addField({.name = QStringLiteral("Bandera"),
                    .choices = {{QStringLiteral("PL"), {QStringLiteral("Polska"), QStringLiteral("PL")}},
                                {QStringLiteral("MT"), {QStringLiteral("Malta"), QStringLiteral("MT")}}},
                    .columnWidths = {150}});
    model.addField(
        {.name = QStringLiteral("dzien"),
         .choices = {{QStringLiteral("01"), {QStringLiteral("01")}}, {QStringLiteral("02"), {QStringLiteral("02")}}}});
    QWidget window;
    auto *flag = new QComboBox(&window);
    flag->setObjectName(QStringLiteral("Bandera"));
    auto *day = new QComboBox(&window);
    day->setObjectName(QStringLiteral("dzien"));
    new ui::FieldFlowController(&window, model);

    const auto *table = qobject_cast<QTableView *>(flag->view());
    QVERIFY(table);
    QCOMPARE(table->columnWidth(0), 150); // as the window gives it
    QVERIFY(table->columnWidth(1) > 0); // as wide as its texts
    QVERIFY(table->minimumWidth() >= 150 + table->columnWidth(1));
    QCOMPARE(flag->itemText(1), QStringLiteral("Malta"));
    QVERIFY(!qobject_cast<QTableView *>(day->view())); // one column: a plain list
}

void TestFieldLook::accessibleNamesFollowTheCaptions()
{
    FormModel model;
    model.addField({.name = QStringLiteral("Nr_kodowy")});
    model.addField({.name = QStringLiteral("Zapisz"), .caption = QStringLiteral("&Zapisz formularz")});
    model.addLabel({.name = QStringLiteral("lbl_kod"),
                    .caption = QStringLiteral("Nr kodowy  statku :"),
                    .buddy = QStringLiteral("Nr_kodowy")});
    QWidget window;
    auto *code = new QLineEdit(&window);
    code->setObjectName(QStringLiteral("Nr_kodowy"));
    auto *label = new QLabel(&window);
    label->setObjectName(QStringLiteral("lbl_kod"));
    auto *save = new QPushButton(&window);
    save->setObjectName(QStringLiteral("Zapisz"));
    new ui::FieldFlowController(&window, model);

    // Without the shortcut marks and the blanks around the words.
    QCOMPARE(code->accessibleName(), QStringLiteral("Nr kodowy statku :"));
    QCOMPARE(save->accessibleName(), QStringLiteral("Zapisz formularz"));
    model.setCaption(QStringLiteral("lbl_kod"), QStringLiteral("Numer IMO"));
    QCOMPARE(label->text(), QStringLiteral("Numer IMO"));
    QCOMPARE(code->accessibleName(), QStringLiteral("Numer IMO"));
    model.setCaption(QStringLiteral("Zapisz"), QStringLiteral("Zapisz &korektę"));
    QCOMPARE(save->text(), QStringLiteral("Zapisz &korektę"));
    QCOMPARE(save->accessibleName(), QStringLiteral("Zapisz korektę"));
}

void TestFieldLook::controlsWithoutAWordOfTheirOwnAreNamed()
{
    Ports ports;
    FormModel model;
    model.addField({.name = QStringLiteral("dz")});
    model.addField({.name = QStringLiteral("mc")});
    model.addField({.name = QStringLiteral("port_meld"), .grid = &ports});
    model.addField({.name = QStringLiteral("nazwa_port")});
    model.addField({.name = QStringLiteral("rejs")});
    model.addField({.name = QStringLiteral("kierunek")});
    model.addLabel(
        {.name = QStringLiteral("lbl_dz"), .caption = QStringLiteral("  dz"), .buddy = QStringLiteral("dz")});
    model.addLabel(
        {.name = QStringLiteral("lbl_rejs"), .caption = QStringLiteral("Rejs :"), .buddy = QStringLiteral("rejs")});
    model.addLabel({.name = QStringLiteral("lbl_kierunek"),
                    .caption = QStringLiteral("Kierunek"),
                    .buddy = QStringLiteral("kierunek")});
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    for (const char *name : {"dz", "mc", "nazwa_port"}) {
        auto *edit = new QLineEdit(&window);
        edit->setObjectName(QString::fromLatin1(name));
        layout->addWidget(edit);
    }
    window.findChild<QLineEdit *>(QStringLiteral("nazwa_port"))->setAccessibleName(QStringLiteral("Nazwa portu"));
    auto *grid = new QTableView(&window);
    grid->setObjectName(QStringLiteral("port_meld"));
    layout->addWidget(grid);
    for (const char *name : {"lbl_dz", "lbl_rejs", "lbl_kierunek"}) {
        auto *label = new QLabel(&window);
        label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
    }
    // The directions in a widget of their own; the voyages among the window's other controls.
    auto *holder = new QWidget(&window);
    auto *row = new QHBoxLayout(holder);
    const auto options = [&](const QString &field, QWidget *parent, const QStringList &captions) {
        auto *group = new QButtonGroup(parent);
        group->setObjectName(field);
        for (const QString &caption : captions) {
            auto *option = new QRadioButton(caption, parent);
            option->setObjectName(field + QString::number(group->buttons().size() + 1));
            group->addButton(option, int(group->buttons().size()) + 1);
            (parent == holder ? static_cast<QLayout *>(row) : layout)->addWidget(option);
        }
    };
    options(QStringLiteral("rejs"), &window, {QStringLiteral("wszystkie"), QStringLiteral("cykliczny")});
    options(QStringLiteral("kierunek"), holder, {QStringLiteral("wszystkie"), QStringLiteral("wejście")});
    layout->addWidget(holder);
    new ui::FieldFlowController(&window, model);

    const auto nameOf = [&window](const char *name) {
        return window.findChild<QWidget *>(QString::fromLatin1(name))->accessibleName();
    };
    // clang-format off
    const QList<std::pair<const char *, QString>> expected{
        {"dz",         QStringLiteral("Dzień")},   // its label shows only its code
        {"mc",         QStringLiteral("Miesiąc")}, // no label at all
        {"port_meld",  QStringLiteral("Tabela: Kod portu, Nazwa portu")},
        {"nazwa_port", QStringLiteral("Nazwa portu")}, // as the window named it
        {"rejs1",      QStringLiteral("Rejs: wszystkie")},
        {"rejs2",      QStringLiteral("cykliczny")},
        {"kierunek1",  QStringLiteral("Kierunek: wszystkie")},
        {"kierunek2",  QStringLiteral("wejście")},
    };
    // clang-format on
    for (const auto &[name, spoken] : expected)
        QCOMPARE(nameOf(name), spoken);
    QCOMPARE(holder->accessibleName(), QStringLiteral("Kierunek"));
    QCOMPARE(window.accessibleName(), QString()); // holding other controls too, it is no group's

    // A caption shown later names the options after it.
    model.setCaption(QStringLiteral("lbl_kierunek"), QStringLiteral("Wejście lub wyjście:"));
    QCOMPARE(nameOf("kierunek1"), QStringLiteral("Wejście lub wyjście: wszystkie"));
    QCOMPARE(holder->accessibleName(), QStringLiteral("Wejście lub wyjście"));
}

QTEST_MAIN(TestFieldLook)
#include "tst_fieldlook.moc"
