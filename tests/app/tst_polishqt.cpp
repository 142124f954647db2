/*
 * Opens Qt's own dialogs through ui::QtReportOutput, reads their captions and compares them with
 * the Polish ones. Everything rests on initTestCase, which loads the translation once; QtTest runs
 * no test function after it fails. The calls on QtReportOutput block while their window is open,
 * so shownBy starts a timer beforehand, which finds the window, collects its captions with
 * texts(), saves a screenshot and rejects it to let the call return. lineEditMenu needs no window
 * and reads the menu's actions directly.
 */
#include "app/application.h"
#include "reports/document.h"
#include "support/screenshot.h"
#include "ui/wyb_rap/reportoutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace kalvestra;

namespace {

// The texts of a window as shown: its title, labels, buttons and the tool tips of its tool bar's actions.
QStringList texts(const QWidget *window)
{
    QStringList shown{window->windowTitle()};
    for (const QLabel *label : window->findChildren<QLabel *>())
        shown << label->text();
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        shown << button->text();
    // The text is taken from the action itself, which has it even when the bar shows nothing but
    // icons.
    for (const QToolBar *bar : window->findChildren<QToolBar *>()) {
        for (const QAction *action : bar->actions())
            shown << action->text();
    }
    return shown;
}

// What a modal window shows once it is on screen; it is then closed.
template <typename Dialog> QStringList shownBy(const std::function<void()> &open, const QString &screenshotName)
{
    QStringList shown;
    QTimer timer;
    // open() blocks in the dialog's own event loop, and the timer ticks inside that loop. Until a
    // visible modal window of the type Dialog is there, a tick does nothing and the next one looks
    // again. If open() returns without such a window, the list stays empty and the callers' checks
    // for Polish captions fail.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped first, so that no later tick handles the same dialog again.
        timer.stop();
        shown = texts(dialog);
        test::saveScreenshot(dialog, screenshotName);
        // Ends the dialog as a cancel would, which lets open() return to the lines below.
        dialog->reject();
    });
    timer.start(30);
    open();
    return shown;
}

} // namespace

// Qt's own windows in the program speak Polish once the program has loaded Qt's Polish texts:
// the save-file dialog of the report output, the print preview with its tool bar, the printer
// prompt, and the line edits' menu.
class TstPolishQt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void saveFileDialog();
    void printPreview();
    void printDialog();
    void lineEditMenu();
};

void TstPolishQt::initTestCase()
{
    QVERIFY2(app::installPolishQtTexts(*qApp),
             "qtbase_pl missing: scripts/install-deps.sh installs qt6-translations-l10n");
}

void TstPolishQt::saveFileDialog()
{
    ui::QtReportOutput output;
    const QStringList shown = shownBy<QFileDialog>(
        [&] { output.chooseFile(QDir::temp().filePath(QStringLiteral("raport.pdf")), ui::ReportFileKind::Pdf); },
        QStringLiteral("qt_zapis_pliku"));
    // Whole captions are compared, with the ampersand that marks the access key: "&Zachowaj" is
    // found, "Zachowaj" would not be.
    for (const QString &text :
         {QStringLiteral("Szukaj w:"), QStringLiteral("Nazwa &pliku:"), QStringLiteral("Pliki rodzaju:"),
          QStringLiteral("&Zachowaj"), QStringLiteral("Anuluj")})
        QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" not in ") + shown.join(u'|')));
    for (const QString &english :
         {QStringLiteral("Look in:"), QStringLiteral("File &name:"), QStringLiteral("&Save"), QStringLiteral("Cancel")})
        QVERIFY2(!shown.contains(english), qPrintable(english));
}

void TstPolishQt::printPreview()
{
    ui::QtReportOutput output;
    const reports::Document document({{reports::Line{QStringLiteral("ZESTAWIENIE ZGŁOSZEŃ"), true}}});
    const QStringList shown
        = shownBy<QPrintPreviewDialog>([&] { output.preview(document); }, QStringLiteral("qt_podglad_wydruku"));
    for (const QString &text : {QStringLiteral("Podgląd wydruku"), QStringLiteral("Wydrukuj"),
                                QStringLiteral("Ustawienia strony"), QStringLiteral("Pierwsza strona")})
        QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" not in ") + shown.join(u'|')));
    QVERIFY2(!shown.contains(QStringLiteral("Print Preview")), qPrintable(shown.join(u'|')));
}

// The printer prompt the report output opens for "Na drukarkę".
void TstPolishQt::printDialog()
{
    ui::QtReportOutput output;
    const reports::Document document({{reports::Line{QStringLiteral("ZESTAWIENIE ZGŁOSZEŃ"), true}}});
    const QStringList shown = shownBy<QPrintDialog>([&] { output.print(document); }, QStringLiteral("qt_drukowanie"));
    for (const QString &text : {QStringLiteral("Drukowanie"), QStringLiteral("&Nazwa:"), QStringLiteral("&Właściwości"),
                                QStringLiteral("Liczba kopii:"), QStringLiteral("Wy&drukuj"), QStringLiteral("Anuluj")})
        QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" not in ") + shown.join(u'|')));
    for (const QString &english :
         {QStringLiteral("Print"), QStringLiteral("&Print"), QStringLiteral("Copies:"), QStringLiteral("Cancel")})
        QVERIFY2(!shown.contains(english), qPrintable(english + QStringLiteral(" in ") + shown.join(u'|')));
}

void TstPolishQt::lineEditMenu()
{
    QLineEdit edit;
    // The caller owns this menu. Declared after the line edit, it is deleted before it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList shown;
    // An action's text may carry its shortcut behind a tab, so "&Cofnij\tCtrl+Z" is cut to
    // "&Cofnij". Separators have no caption to compare. The whole list is compared, so an added,
    // missing or moved entry fails as well.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            shown << action->text().section(u'\t', 0, 0);
    }
    QCOMPARE(shown, (QStringList{"&Cofnij", "&Przywróć", "W&ytnij", "S&kopiuj", "&Wklej", "Usuń", "Zaznacz wszystko"}));
}

// A plain QApplication is enough here, as the tests call QtReportOutput directly and start no
// app::Application.
QTEST_MAIN(TstPolishQt)
#include "tst_polishqt.moc"
