/*
 * Builds a three-page form window by hand, has a FieldFlowController tie its controls to a
 * ReportForm's model by object name, and checks the two against each other with simulated keys and
 * clicks. Results are read back from the model as well as from the widgets. init() makes a fresh
 * prompter, form, window and controller before a test function; cleanup() takes them down and asks
 * the prompter whether its scripted messages were used up. A message has to be announced with
 * expect() before the input that brings it up.
 */
#include "reportform.h"
#include "support/scriptedprompter.h"
#include "ui/controls/controls.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace kalvestra;

namespace {

const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

// The report form's window: three pages in a tab widget, the two buttons below them.
std::unique_ptr<QWidget> reportWindow()
{
    // The returned pointer owns the whole tree: the tab widget is a child of the window, and the
    // layouts adopt the controls added to them, which is why the helpers below create those
    // without a parent.
    auto window = std::make_unique<QWidget>();
    auto *tabs = new QTabWidget(window.get());
    // The page's object name is what step() compares with the model's currentPage(). The tab text
    // starts empty, so a caption found in a test was set later.
    const auto page = [tabs](const QString &name) {
        auto *widget = new QWidget;
        widget->setObjectName(name);
        tabs->addTab(widget, QString());
        return new QGridLayout(widget);
    };
    const auto edit = [](const QString &name) {
        auto *field = new QLineEdit;
        field->setObjectName(name);
        return field;
    };
    QWidget *parent = window.get();
    QGridLayout *first = page(QStringLiteral("strona1"));
    // Labels are made without text too; the accessible names and Alt keys the tests rely on come
    // from captions set after this function.
    ui::addFormRow(first, ui::namedLabel({}, QStringLiteral("lbl_kod"), parent), edit(QStringLiteral("Nr_kodowy")));
    ui::addFormRow(first, ui::namedLabel({}, QStringLiteral("lbl_nazwa"), parent), edit(QStringLiteral("nazwa_stat")));
    auto *flag = new QComboBox;
    flag->setObjectName(QStringLiteral("kod_ban4"));
    ui::addFormRow(first, ui::namedLabel({}, QStringLiteral("lbl_bandera"), parent), flag);
    ui::addFormRow(first, ui::namedLabel({}, QStringLiteral("lbl_nosnosc"), parent), edit(QStringLiteral("nosnosc")));
    QGridLayout *second = page(QStringLiteral("strona2"));
    ui::addFormRow(second, ui::namedLabel({}, QStringLiteral("lbl_liczba"), parent), edit(QStringLiteral("liczba")));
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("pasazerowie"));
    // rowCount() is the first index past the rows already there, and the 1 by 2 span stretches the
    // grid over two columns.
    second->addWidget(grid, second->rowCount(), 0, 1, 2);
    ui::addFormRow(second, ui::namedButton(QStringLiteral("&Dopisz"), QStringLiteral("Dopisz"), parent),
                   ui::namedLabel({}, QStringLiteral("lbl_razem"), parent));
    QGridLayout *third = page(QStringLiteral("strona3"));
    ui::addFormRow(third, ui::namedLabel({}, QStringLiteral("lbl_kod_tow"), parent), edit(QStringLiteral("kod_tow")));
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(tabs);
    // The buttons stand outside the tabs, so they can be reached from different pages: Tab from
    // nosnosc on page 1 comes to Zapisz, Shift+Tab from kod_tow on page 3 to Zakoncz.
    layout->addWidget(ui::namedButton(QStringLiteral("Zapisz formularz"), QStringLiteral("Zapisz"), parent));
    layout->addWidget(ui::namedButton(QStringLiteral("Zakończ"), QStringLiteral("Zakoncz"), parent));
    return window;
}

} // namespace

// A window of three pages driven through its real widgets, by keyboard and mouse: after every
// step the model's current field and Qt's focus are the same control.
class TestPagedWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyNameIsBound();
    void scriptedWalkKeepsModelAndQtFocusEqual();
    void tabBarClickRunsTheChecksAndMayBeRefused();
    void controlsShowTheModelsRowsLabelsAndRules();
    void cancellingButtonClosesWithoutTheCheck();

private:
    // Gives null when no descendant has both this type and this name. The tests dereference the
    // result directly, so names here and in reportWindow() must change together.
    template <typename T> T *find(const QString &name) const { return m_window->findChild<T *>(name); }
    QWidget *focusedField() const;
    void step(const char *what);
    void clickTab(int index);
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static QColor colour(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

    // Declared in order of dependence: the form holds on to the prompter and the window's
    // controller to the form's model, so destruction in reverse order matches cleanup().
    std::unique_ptr<test::ScriptedPrompter> m_prompter;
    std::unique_ptr<ReportForm> m_form;
    std::unique_ptr<QWidget> m_window;
    ui::FieldFlowController *m_controller = nullptr;
    QTabWidget *m_tabs = nullptr;
};

// Qt Test runs this before each test function. The window is complete, names included, before the
// controller gets it.
void TestPagedWindow::init()
{
    m_prompter = std::make_unique<test::ScriptedPrompter>();
    m_form = std::make_unique<ReportForm>(*m_prompter);
    m_window = reportWindow();
    m_tabs = m_window->findChild<QTabWidget *>();
    m_controller = new ui::FieldFlowController(m_window.get(), m_form->model());
    m_form->model().start();
    m_window->show();
    m_window->activateWindow(); // also where no window manager gives the keyboard
    // QApplication::focusWidget() is null until a window of the application is active, and the key
    // helpers send their events to that widget.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The window goes first, while the model its controller was given still exists, and the prompter
// last, after the form built on it.
void TestPagedWindow::cleanup()
{
    m_window.reset();
    m_form.reset();
    // Catches an announced message that never came. If this fails the prompter stays until the
    // next init() replaces it, by which time the form is gone.
    QVERIFY2(m_prompter->done(), qPrintable(m_prompter->problems()));
    m_prompter.reset();
}

QWidget *TestPagedWindow::focusedField() const
{
    // The control of a field: a combo box's own line edit or a grid's viewport count as it.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        // The nearest ancestor whose object name is a field of the model wins, starting with the
        // focused widget itself.
        if (m_form->model().hasField(widget->objectName()))
            return widget;
    }
    // Reached when nothing has the focus or no name on the way up is a field; step() prints this
    // as "(none)".
    return nullptr;
}

// The label in what appears in the failure message, to tell the steps of a long walk apart. A
// failed check returns from this function, not from the test that called it.
void TestPagedWindow::step(const char *what)
{
    // Focus and page changes may still be queued after a key or click, so they are delivered
    // before the comparison.
    QApplication::processEvents();
    const QString current = m_form->model().current();
    QVERIFY2(focusedField() && focusedField()->objectName() == current,
             qPrintable(QStringLiteral("%1: model %2, Qt %3")
                            .arg(QString::fromLatin1(what), current,
                                 focusedField() ? focusedField()->objectName() : QStringLiteral("(none)"))));
    QCOMPARE(m_tabs->currentWidget()->objectName(), m_form->model().currentPage());
}

// tabRect() is in the tab bar's own coordinates, so the click is sent to the bar and not to the
// tab widget.
void TestPagedWindow::clickTab(int index)
{
    QTabBar *bar = m_tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// The target is looked up at the moment of the call, so a run of keys follows the focus as it
// moves.
void TestPagedWindow::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void TestPagedWindow::everyNameIsBound()
{
    QVERIFY2(m_controller->unbound().isEmpty(), qPrintable(m_controller->unbound().join(u' ')));
    // The ampersand makes A the mnemonic, which the scripted walk uses as Alt+A to bring up this
    // page.
    QCOMPARE(m_tabs->tabText(2), QStringLiteral("Ł&adunki"));
    // A reader of the screen hears the label of each control and the caption of each button.
    QCOMPARE(find<QLineEdit>(QStringLiteral("Nr_kodowy"))->accessibleName(), QStringLiteral("Nr kodowy statku"));
    QCOMPARE(find<QComboBox>(QStringLiteral("kod_ban4"))->accessibleName(), QStringLiteral("Bandera"));
    // The button was created with the text "&Dopisz"; the accessible name is expected without the
    // mnemonic mark.
    QCOMPARE(find<QPushButton>(QStringLiteral("Dopisz"))->accessibleName(), QStringLiteral("Dopisz"));
}

void TestPagedWindow::scriptedWalkKeepsModelAndQtFocusEqual()
{
    fieldflow::FormModel &model = m_form->model();
    step("opened");
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));

    // Eight characters are typed and the x is dropped, which leaves exactly the seven digits the
    // field holds. Had the x taken a place, the final 7 would be missing.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12x34567"));
    QCOMPARE(model.text(QStringLiteral("Nr_kodowy")), QStringLiteral("1234567"));
    key(Qt::Key_Tab);
    step("Tab to the name");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("nord "));
    // A Polish letter, as a Polish keyboard sends it.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QStringLiteral("ż"), {});
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("uraw"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("nazwa_stat"))->text(), QStringLiteral("NORD ŻURAW"));
    key(Qt::Key_Tab);
    step("Tab to the flag");
    // Both letters are needed, since "Norwegia" in the same list also starts with N. The search
    // goes by the shown name, while the model's value is the stored code D.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ni")); // incremental search
    QCOMPARE(model.value(QStringLiteral("kod_ban4")), QVariant(QStringLiteral("D")));
    key(Qt::Key_Tab);
    step("Tab to the deadweight");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12500"));
    key(Qt::Key_Tab);
    step("Tab to the window's buttons");
    QCOMPARE(model.current(), QStringLiteral("Zapisz"));
    // Typed as 12500; once the focus has moved on, the box shows the thousands set apart.
    QCOMPARE(find<QLineEdit>(QStringLiteral("nosnosc"))->text(), QStringLiteral("12 500"));
    // Two Tabs from Zapisz come back to the first field of page 1 and do not run on into page 2.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    step("round within page 1");
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));

    key(Qt::Key_P, Qt::AltModifier);
    step("Alt+P brings page 2");
    QCOMPARE(model.currentPage(), QStringLiteral("strona2"));
    QCOMPARE(model.current(), QStringLiteral("liczba"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
    key(Qt::Key_Tab);
    step("Tab into the grid");
    // A plain QTableView uses Tab to move between cells; here one Tab has to leave the grid.
    key(Qt::Key_Tab);
    step("Tab to Dopisz");
    key(Qt::Key_Space);
    step("Space on Dopisz");
    // The 15 typed into liczba has become the first row, and the total label adds up to the same
    // 15.
    QCOMPARE(m_form->rows().rowCount(), 1);
    QCOMPARE(find<QLabel>(QStringLiteral("lbl_razem"))->text(), QStringLiteral("Razem - 15"));

    auto *count = find<QLineEdit>(QStringLiteral("liczba"));
    QTest::mouseClick(count, Qt::LeftButton);
    step("mouse into the count");
    QCOMPARE(model.current(), QStringLiteral("liczba"));

    clickTab(0);
    step("tab 1 clicked");
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    // The mnemonic belongs to the label, but the focus has to land on the edit field of its row.
    key(Qt::Key_N, Qt::AltModifier);
    step("Alt+N to the name's label");
    QCOMPARE(model.current(), QStringLiteral("nazwa_stat"));
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so Key_Tab would not imitate
    // it.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    step("Shift+Tab back");
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));

    key(Qt::Key_A, Qt::AltModifier);
    step("Alt+A brings page 3");
    QCOMPARE(model.current(), QStringLiteral("kod_tow"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    step("Shift+Tab from the only field of page 3");
    QCOMPARE(model.current(), QStringLiteral("Zakoncz"));
}

void TestPagedWindow::tabBarClickRunsTheChecksAndMayBeRefused()
{
    fieldflow::FormModel &model = m_form->model();
    auto *kodLabel = find<QLabel>(QStringLiteral("lbl_kod"));
    // Three digits of a seven-digit code: enough to make the exit check speak up when the click
    // tries to leave the page.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));
    m_prompter->expect(ReportForm::CodeMessage);
    clickTab(1);
    step("exit check refused the page");
    QCOMPARE(model.currentPage(), QStringLiteral("strona1"));
    QCOMPARE(colour(kodLabel), Red);

    // Three Backspaces remove the "123". The empty code passes the exit check, so the next refusal
    // comes from activating page 3, with a different message.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    m_prompter->expect(ReportForm::PageMessage);
    clickTab(2);
    step("activation sent the focus back");
    QCOMPARE(model.currentPage(), QStringLiteral("strona1"));
    QCOMPARE(model.current(), QStringLiteral("Nr_kodowy"));
    QCOMPARE(colour(kodLabel), Black); // an empty code number is no error
}

void TestPagedWindow::controlsShowTheModelsRowsLabelsAndRules()
{
    fieldflow::FormModel &model = m_form->model();
    auto *flag = find<QComboBox>(QStringLiteral("kod_ban4"));
    QCOMPARE(flag->count(), 3);
    QCOMPARE(flag->currentIndex(), -1); // nothing chosen: an empty box
    QVERIFY(!flag->isEditable());
    model.setValue(QStringLiteral("kod_ban4"), QStringLiteral("N"));
    QCOMPARE(flag->currentText(), QStringLiteral("Norwegia"));
    // The new list still contains N, so the choice survives and only its shown name changes from
    // "Norwegia" to "Norway".
    model.setChoices(QStringLiteral("kod_ban4"),
                     {{QStringLiteral("N"), {QStringLiteral("Norway"), QStringLiteral("N")}},
                      {QStringLiteral("PL"), {QStringLiteral("Poland"), QStringLiteral("PL")}}});
    QCOMPARE(flag->currentText(), QStringLiteral("Norway"));
    QCOMPARE(flag->count(), 2);
    // Two columns shown in the popup: the name and the code.
    QCOMPARE(flag->model()->columnCount(), 2);

    auto *code = find<QLineEdit>(QStringLiteral("Nr_kodowy"));
    QCOMPARE(code->maxLength(), 7);
    QTest::keyClicks(code, QStringLiteral("ab12"));
    QCOMPARE(code->text(), QStringLiteral("12"));

    auto *grid = find<QTableView>(QStringLiteral("pasazerowie"));
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwa portu"));
    const QFontMetrics metrics(grid->font());
    // The column must be wider than its heading's bare text, leaving some room around it.
    QVERIFY(grid->columnWidth(0) > metrics.horizontalAdvance(QStringLiteral("Nazwa portu")));
    store::Record row = m_form->rows().blank();
    row.set(u"nazwa_port", QStringLiteral("KIEL")).set(u"liczba", 4);
    m_form->rows().append(row);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("KIEL"));
    // Marking hides the row from the grid without dropping it: the count falls to 0, and with
    // deleted rows shown the same row returns in a struck-out font.
    m_form->rows().markDeleted(0);
    QCOMPARE(grid->model()->rowCount(), 0);
    m_form->rows().setShowDeleted(true);
    QVERIFY(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());

    // A hidden control keeps its place: nothing around it moves.
    auto *name = find<QLineEdit>(QStringLiteral("nazwa_stat"));
    // nosnosc sits two rows below nazwa_stat, so it would move up if the hidden row collapsed.
    const QRect before = find<QLineEdit>(QStringLiteral("nosnosc"))->geometry();
    model.setVisible(QStringLiteral("nazwa_stat"), false);
    // A layout recalculates on a posted event; without this the geometry would compare equal even
    // if the row were about to collapse.
    QApplication::processEvents();
    QVERIFY(name->isHidden());
    QVERIFY(find<QLabel>(QStringLiteral("lbl_nazwa"))->isHidden());
    QCOMPARE(find<QLineEdit>(QStringLiteral("nosnosc"))->geometry(), before);

    model.setGrey(QStringLiteral("lbl_razem"), true);
    QVERIFY(!find<QLabel>(QStringLiteral("lbl_razem"))->isEnabled());
    model.setCaption(QStringLiteral("strona2"), QStringLiteral("&Statki pod balastem"));
    QCOMPARE(m_tabs->tabText(1), QStringLiteral("&Statki pod balastem"));
    model.setPageEnabled(QStringLiteral("strona3"), false);
    QVERIFY(!m_tabs->isTabEnabled(2));
    // The focused control shows its frame.
    model.setValue(QStringLiteral("Nr_kodowy"), QString());
    // The "12" left from the typing above has been cleared first, so this Tab does not meet the
    // check for an unfinished code. Qt sets the attribute on the window when the keyboard moves
    // the focus.
    key(Qt::Key_Tab);
    QVERIFY(m_window->testAttribute(Qt::WA_KeyboardFocusChange));
}

void TestPagedWindow::cancellingButtonClosesWithoutTheCheck()
{
    // An unfinished code, as in the refused tab click, but no message is announced here because
    // the cancelling button has to skip the check.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("Zakoncz")), Qt::LeftButton);
    // Closing may take a few turns of the event loop, so the condition is retried instead of
    // tested once.
    QTRY_VERIFY(m_form->model().isClosed());
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestPagedWindow)
#include "tst_pagedwindow.moc"
