#include "app/application.h"
#include "app/mainwindow.h"
#include "keyboarduser.h"
#include "support/screenshot.h"
#include "ui/archiwizacja/archiwizacja.h"
#include "ui/dane_sszua/dane_sszua.h"
#include "ui/dane_sszua/dane_sszuanames.h"
#include "ui/errors/guardedapplication.h"
#include "ui/info/info.h"
#include "ui/kontrol_weja/kontrol_weja.h"
#include "ui/listow/listow.h"
#include "ui/logow/logow.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_forma.h"
#include "ui/okresy/okresy.h"
#include "ui/uzytkow/uzytkow.h"
#include "ui/wyb_portu/wyb_portu.h"
#include "ui/wyb_rap/wyb_rap.h"
#include "ui/wyk_expa/wyk_expa.h"
#include "ui/wyk_sta/wyk_sta.h"
#include "ui/zmhasla/zmhasla.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace kalvestra;
using namespace kalvestra::test;

namespace Names = kalvestra::ui::names::dane_sszua;

namespace {

// The smallest screen the agents' offices use, less a desktop panel along one edge.
const QSize Room(1366, 768 - 48);

// A window as it came on screen, in the pixels of a screen at a scale of 100 % (Qt scales the
// program by the text size too): its size, the least size its layout allows, the push buttons
// not wholly inside it, and the pages (of the editor) whose controls do not fit the room they have.
struct Measure
{
    QSize size;
    QSize least;
    bool maximised = false; // the main window, which takes what the desktop leaves it
    bool screenHoldsRoom = false; // the screen is at least the room: the pages must fit it
    QStringList outside;
    QStringList narrowButtons; // push buttons narrower than their captions
    QStringList tallLists; // drop-down lists showing more than 15 rows
    QStringList overflowing;
    QStringList cutCaptions; // grid captions taller than their header
};

QMap<QString, Measure> measured;

// A ship's name as long as the register holds it, and whether the register's list, as it opened,
// had room for it whole in its column while the list itself stayed inside the window.
const QString LongName = QStringLiteral("BALTIC WIND OF ŚWINOUJŚCIE NUMBER 2");
bool registerNameWhole = false;
bool registerListInside = false;

QWidget *windowOnTop()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The captions of a header that need more lines than it has: each wrapped in its column, in
// bold where the columns of a selected row are drawn so.
QStringList cutCaptions(const QHeaderView *header)
{
    QStringList cut;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QFont font = header->font();
    font.setBold(header->highlightSections());
    const QFontMetrics metrics(font);
    for (int i = 0; i < header->count(); ++i) {
        const QString caption = header->model()->headerData(i, Qt::Horizontal).toString();
        const QRect room(0, 0, header->sectionSize(i) - 2 * margin, 1000);
        if (metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, caption).height()
            > header->height() - 2 * margin)
            cut << caption;
    }
    return cut;
}

// The drop-down lists among the controls shown that, dropped down, show more than 15 rows of a
// long dictionary rather than scrolling through it.
QStringList tallLists(const QWidget *content)
{
    QStringList tall;
    for (QComboBox *list : content->findChildren<QComboBox *>()) {
        if (!list->isVisible() || list->count() <= 15)
            continue;
        list->showPopup();
        const QAbstractItemView *view = list->view();
        const bool shown = QTest::qWaitFor([view] { return view->isVisible(); });
        // The rows as drawn: a list of several columns drops down as a table of taller rows.
        const int row = view->visualRect(view->model()->index(0, 0)).height();
        if (!shown || row <= 0 || view->viewport()->height() / row > 15)
            tall << list->objectName();
        list->hidePopup();
        // Where no window manager hands the keyboard back, the window takes it again itself.
        list->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(list->window()))
            tall << list->objectName();
    }
    return tall;
}

// The window on top measured under `name`; the editor's pages each photographed.
void measure(const QString &name)
{
    QWidget *window = windowOnTop();
    const qreal scale = window->devicePixelRatioF() / qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    const QSize screen = window->screen()->availableSize() * scale;
    Measure m{.size = window->size() * scale,
              .least = window->minimumSizeHint() * scale,
              .maximised = window->isMaximized(),
              .screenHoldsRoom = screen.width() >= Room.width() && screen.height() >= Room.height(),
              .outside = {},
              .narrowButtons = {},
              .tallLists = {},
              .overflowing = {},
              .cutCaptions = {}};
    const QRect inside = window->rect();
    // A button in a scroll area is brought into view by scrolling; any other must be in sight.
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        bool scrolled = false;
        for (QWidget *above = button->parentWidget(); above != window; above = above->parentWidget())
            scrolled = scrolled || qobject_cast<QScrollArea *>(above);
        const QRect shown(button->mapTo(window, QPoint(0, 0)), button->size());
        if (!scrolled && button->isVisibleTo(window) && !inside.contains(shown))
            m.outside << button->text();
        const QString caption = QString(button->text()).remove(u'&');
        if (button->isVisibleTo(window) && button->width() < button->fontMetrics().horizontalAdvance(caption))
            m.narrowButtons << button->text();
    }
    auto *pages = window->findChild<QTabWidget *>(ui::editor::Strony);
    if (!pages) {
        m.tallLists = tallLists(window);
        measured.insert(name, m);
        test::saveScreenshot(window, name, 200);
        return;
    }
    // The pages shown one by one past the editor's own page rules, for the look alone: each laid
    // out as the user would see it.
    const QSignalBlocker quiet(pages);
    const int current = pages->currentIndex();
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QTest::qWait(50);
        // A page scrolls where its controls need more than its viewport; a page without a scroll
        // area cuts them.
        const auto *area = qobject_cast<QScrollArea *>(pages->widget(page));
        const QWidget *content = area ? area->widget() : pages->widget(page);
        const QSize room = area ? area->viewport()->size() : content->size();
        const QSize needed = content->minimumSizeHint();
        if (needed.width() > room.width() || needed.height() > room.height())
            m.overflowing << pages->widget(page)->objectName();
        qInfo().noquote() << name << "window" << window->size() << "at least" << window->minimumSizeHint() << "scale"
                          << scale << "page" << page + 1 << "needs" << needed << "has" << room;
        // The page's grids; the lists' tables of columns show no header.
        for (const QTableView *grid : content->findChildren<QTableView *>()) {
            if (!grid->horizontalHeader()->isHidden())
                m.cutCaptions << cutCaptions(grid->horizontalHeader());
        }
        test::saveScreenshot(window, name + QStringLiteral("_strona") + QString::number(page + 1), 200);
        m.tallLists << tallLists(content);
    }
    measured.insert(name, m);
    pages->setCurrentIndex(current);
}

// The steps that open a window from the main menu by its pad's and item's access keys, measure
// it and close it again with Esc.
template <typename Window> QList<User::Step> openMeasureClose(const QString &name, Qt::Key pad, Qt::Key item)
{
    return {
        {name + QStringLiteral(": pad"),
         [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [pad] { press(pad, Qt::AltModifier); }},
        {name + QStringLiteral(": item"), [] { return QApplication::activePopupWidget() != nullptr; },
         [item] { press(item); }},
        {name, [] { return shown<Window>(); },
         [name] {
             measure(name);
             press(Qt::Key_Escape);
         }},
    };
}

// Tab until the keyboard is on the control of that name (at most once round the window).
void tabTo(const QString &name)
{
    for (int i = 0; i < 40 && (!QApplication::focusWidget() || QApplication::focusWidget()->objectName() != name); ++i)
        press(Qt::Key_Tab);
}

// The steps that open a window from the main menu and hand it to `then`.
template <typename Window>
QList<User::Step> openThen(const QString &name, Qt::Key pad, Qt::Key item, const std::function<void()> &then)
{
    return {
        {name + QStringLiteral(": pad"),
         [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [pad] { press(pad, Qt::AltModifier); }},
        {name + QStringLiteral(": item"), [] { return QApplication::activePopupWidget() != nullptr; },
         [item] { press(item); }},
        {name, [] { return shown<Window>(); }, then},
    };
}

ui::dane_sszua *registerWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ui::dane_sszua *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Tab until the register's focus is on the field (at most once round the window).
void registerTabTo(const QString &field)
{
    fieldflow::FormModel &form = registerWindow()->model().form();
    for (int i = 0; i < 40 && form.current() != field; ++i)
        press(Qt::Key_Tab);
}

// The register's list measured as it opened: the ship's name column and the list's edges.
void measureRegisterList()
{
    QWidget *window = registerWindow();
    const auto *list = window->findChild<QTableView *>(Names::lista);
    const QAbstractItemModel *rows = list->model();
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int column = 0; column < rows->columnCount(); ++column) {
        if (rows->headerData(column, Qt::Horizontal).toString() == u"Nazwa statku")
            registerNameWhole = list->columnWidth(column) >= list->fontMetrics().horizontalAdvance(LongName) + margins;
    }
    registerListInside = window->rect().contains(QRect(list->mapTo(window, QPoint(0, 0)), list->size()));
}

// The register's search with nothing asked, and its command on the report listed first.
void viewFirstReport()
{
    registerTabTo(Names::Szukaj);
    press(Qt::Key_Space);
}

void command(int option)
{
    fieldflow::FormModel &form = registerWindow()->model().form();
    registerTabTo(Names::polecenie);
    for (int i = 0; i < 8 && form.value(Names::polecenie).toInt() != option; ++i)
        press(form.value(Names::polecenie).toInt() < option ? Qt::Key_Right : Qt::Key_Left);
    registerTabTo(Names::wykonaj);
    press(Qt::Key_Space);
}

bool registerListsAReport()
{
    ui::dane_sszua *window = registerWindow();
    return window && shown<ui::dane_sszua>() && window->model().form().current() == Names::lista
        && window->model().list().rowCount() > 0;
}

bool editorViewing()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ui::form_aktu *>(w) && w->isVisible() && w->isActiveWindow() && !messageBox())
            return w->windowTitle().contains(QStringLiteral("- przeglądanie"));
    }
    return false;
}

} // namespace

// Every window the tests open from the main menu, at a text size of 125 % (QT_FONT_DPI=120),
// fits the smallest screen of the offices: 1366 x 768 less a panel of 48 pixels, both the size
// it opens at and the least size its layout allows. Its buttons are whole (those on a page that
// scrolls come into view by scrolling), its grids' captions whole, and on a screen of that size
// the report editor's pages, new and viewed, hold their controls without scrolling.
class TstScreenFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowFits_data();
    void windowFits();
    void registerListScrollsInsideTheWindow();

private:
    QTemporaryDir m_root;
};

void TstScreenFit::initTestCase()
{
    const store::Installation installation(m_root.path());
    makeDemoInstallation(installation);
    {
        auto db = installation.openDatabase();
        store::Report report = demoReport(QStringLiteral("NORD ŻURAW"), QStringLiteral("SPAB"), QStringLiteral("1"));
        store::Record passengers(store::schema::table(u"pasazero"));
        passengers.set(u"id_kod_por", QStringLiteral("DEHAM0000")).set(u"liczba_pas", 12);
        report.pasazero = {passengers};
        store::ReportRepository(*db).append(report, QStringLiteral("2026"));
    }
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    User user;
    QList<User::Step> steps{
        {QStringLiteral("logow"), [] { return shown<ui::logow>(); }, [] { measure(QStringLiteral("logow")); }}};
    steps << loginSteps();
    steps.append({QStringLiteral("mform"),
                  [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
                  [] { measure(QStringLiteral("mform")); }});
    steps << openMeasureClose<ui::wyb_portu>(QStringLiteral("wyb_portu"), Qt::Key_A, Qt::Key_P)
          << openMeasureClose<ui::zmhasla>(QStringLiteral("zmhasla"), Qt::Key_A, Qt::Key_Z)
          << openMeasureClose<ui::okresy>(QStringLiteral("okresy"), Qt::Key_A, Qt::Key_M)
          << openMeasureClose<ui::uzytkow>(QStringLiteral("uzytkow"), Qt::Key_A, Qt::Key_N)
          << openMeasureClose<ui::info>(QStringLiteral("info"), Qt::Key_M, Qt::Key_I)
          << openMeasureClose<ui::nowy_forma>(QStringLiteral("nowy_forma"), Qt::Key_F, Qt::Key_N);
    steps.append({QStringLiteral("nowy_forma: leave without saving"),
                  [] { return boxSays(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?  ")); },
                  [] { press(Qt::Key_Return); }});
    steps << openMeasureClose<ui::listow>(QStringLiteral("listow"), Qt::Key_F, Qt::Key_Z)
          << openMeasureClose<ui::kontrol_weja>(QStringLiteral("kontrol_weja"), Qt::Key_D, Qt::Key_K)
          << openMeasureClose<ui::wyk_sta>(QStringLiteral("wyk_sta"), Qt::Key_M, Qt::Key_L)
          << openMeasureClose<ui::archiwizacja>(QStringLiteral("archiwizacja"), Qt::Key_A, Qt::Key_R);
    // The month listing made and printed: the output dialog.
    steps << openThen<ui::listow>(QStringLiteral("listow: print"), Qt::Key_F, Qt::Key_Z, [] {
        tabTo(QStringLiteral("Wykonaj"));
        press(Qt::Key_Space);
        tabTo(QStringLiteral("Wydrukuj"));
        press(Qt::Key_Space);
    });
    steps << QList<User::Step>{
        {QStringLiteral("wyb_rap"), [] { return shown<ui::wyb_rap>(); },
         [] {
             measure(QStringLiteral("wyb_rap"));
             press(Qt::Key_Escape);
         }},
        {QStringLiteral("close the listing"), [] { return shown<ui::listow>(); }, [] { press(Qt::Key_Escape); }},
    };
    // The dispatch opens once the month's control has run.
    steps << openThen<ui::kontrol_weja>(QStringLiteral("kontrol_weja: run"), Qt::Key_D, Qt::Key_K, [] {
        press(Qt::Key_Tab);
        press(Qt::Key_Space);
    });
    steps.append({QStringLiteral("control done"), [] { return boxSays(QStringLiteral("W danych za miesiąc")); },
                  [] { press(Qt::Key_Return); }});
    steps << openMeasureClose<ui::wyk_expa>(QStringLiteral("wyk_expa"), Qt::Key_D, Qt::Key_W);
    steps << QList<User::Step>{
        {QStringLiteral("dane_sszua: pad"),
         [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [] { press(Qt::Key_F, Qt::AltModifier); }},
        {QStringLiteral("dane_sszua: item"), [] { return QApplication::activePopupWidget() != nullptr; },
         [] { press(Qt::Key_A); }},
        {QStringLiteral("dane_sszua"), [] { return shown<ui::dane_sszua>(); },
         [] {
             measure(QStringLiteral("dane_sszua"));
             measureRegisterList();
             viewFirstReport();
         }},
        {QStringLiteral("view"), [] { return registerListsAReport(); }, [] { command(4); }},
        {QStringLiteral("form_aktu"), [] { return editorViewing(); },
         [] {
             measure(QStringLiteral("form_aktu"));
             press(Qt::Key_Escape);
         }},
        {QStringLiteral("close the register"), [] { return registerListsAReport(); }, [] { press(Qt::Key_Escape); }},
    };
    const int count = int(steps.size());
    user.play(steps);
    QVERIFY(application.start());
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == count, qPrintable(user.done.join(QLatin1String(", "))), 30000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TstScreenFit::windowFits_data()
{
    QTest::addColumn<QString>("window");
    for (const char *window :
         {"logow", "mform", "wyb_portu", "zmhasla", "okresy", "uzytkow", "info", "nowy_forma", "listow", "kontrol_weja",
          "wyk_sta", "archiwizacja", "wyb_rap", "wyk_expa", "dane_sszua", "form_aktu"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TstScreenFit::windowFits()
{
    QFETCH(QString, window);
    QVERIFY2(measured.contains(window), "the window was not opened");
    const Measure m = measured.value(window);
    const auto fits = [](QSize size) { return size.width() <= Room.width() && size.height() <= Room.height(); };
    const QString seen = QStringLiteral("%1 x %2, at least %3 x %4")
                             .arg(m.size.width())
                             .arg(m.size.height())
                             .arg(m.least.width())
                             .arg(m.least.height());
    qInfo().noquote() << window << seen;
    QVERIFY2((m.maximised || fits(m.size)) && fits(m.least), qPrintable(seen));
    QVERIFY2(m.outside.isEmpty(), qPrintable(QStringLiteral("cut: ") + m.outside.join(u", ")));
    QVERIFY2(m.narrowButtons.isEmpty(), qPrintable(QStringLiteral("captions cut: ") + m.narrowButtons.join(u", ")));
    QVERIFY2(m.tallLists.isEmpty(), qPrintable(QStringLiteral("lists over the screen: ") + m.tallLists.join(u", ")));
    QVERIFY2(m.cutCaptions.isEmpty(), qPrintable(QStringLiteral("captions cut: ") + m.cutCaptions.join(u", ")));
    // On a screen of the room's size the editor's pages hold their controls without scrolling.
    if (m.screenHoldsRoom)
        QVERIFY2(m.overflowing.isEmpty(), qPrintable(QStringLiteral("scrolled: ") + m.overflowing.join(u", ")));
}

// The register's columns need more than the screen at 125 %: the list scrolls sideways inside the
// window, a ship's name of the register's full width still whole in its column.
void TstScreenFit::registerListScrollsInsideTheWindow()
{
    QVERIFY(measured.contains(QStringLiteral("dane_sszua")));
    QVERIFY(registerListInside);
    QVERIFY(registerNameWhole);
}

int main(int argc, char **argv)
{
    // The text size of 125 %, which the program must fit the screen at, before the fonts are made
    // (another size can be asked for by hand).
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "120");
    ui::GuardedApplication qapp(argc, argv);
    TstScreenFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenfit.moc"
