/*
 * Plays one user's session in the register by keyboard against a running app::Application, then
 * checks the database and the two printed files. The session is a list of steps, each with a name,
 * a condition and an action, handed to User before the application starts. registerListing and
 * editorIn serve as conditions, telling when the program is ready for the next keys; tabTo,
 * chooseOption, callSign, search and command press those keys. The steps build on each other: the
 * search fields and the chosen command keep their values from one step to the next, so moving a
 * step changes what later ones find.
 */
#include "app/application.h"
#include "keyboarduser.h"
#include "store/reportrepository.h"
#include "store/table.h"
#include "ui/dane_sszua/dane_sszua.h"
#include "ui/errors/guardedapplication.h"
#include "ui/logow/logow.h"
#include "ui/nowy_forma/nowy_forma.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace kalvestra;
using namespace kalvestra::test;

namespace {

// Looked up afresh on each call, as the window comes and goes during the session. The result is
// null while no register is visible; nameShownWhole and registerForm use it unchecked, so they
// belong only in steps whose condition has already seen the window.
ui::dane_sszua *registerWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ui::dane_sszua *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// A ship's name as wide as the register holds it.
const QString LongName = QStringLiteral("BALTIC WIND OF ŚWINOUJŚCIE NUMBER 2");

// Whether the register's list shows the ship's name whole: its column wider than the name's text
// and the margins a cell keeps around it, and every other column in view too.
bool nameShownWhole(const QString &name)
{
    // The column is found by its heading and the row by its text, so neither position is fixed
    // here. A name that is not listed gives false, which means that a true result also proves the
    // report is in the list.
    const auto *list = registerWindow()->findChild<QTableView *>(QStringLiteral("lista"));
    const QAbstractItemModel *rows = list->model();
    for (int column = 0; column < rows->columnCount(); ++column) {
        if (rows->headerData(column, Qt::Horizontal).toString() != u"Nazwa statku")
            continue;
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, column).data().toString() == name) {
                // Qt's item views keep the focus frame margin plus one pixel on either side of the
                // text: a margin of 2 makes 2 * (2 + 1) = 6 pixels.
                const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
                // The other columns in view beside it.
                return list->columnWidth(column) >= list->fontMetrics().horizontalAdvance(name) + margins
                    && !list->horizontalScrollBar()->isVisible();
            }
        }
    }
    return false;
}

fieldflow::FormModel &registerForm()
{
    return registerWindow()->model().form();
}

// Tab until the register's focus is on the field (at most once round the window).
void tabTo(const QString &field)
{
    // No key is pressed if the field already has the focus. The limit keeps a field that is never
    // reached from looping for ever; nothing is reported here, and the keys that follow go to
    // whatever has the focus then.
    for (int i = 0; i < 40 && registerForm().current() != field; ++i)
        press(Qt::Key_Tab);
}

// The option of a group by arrow keys, as a user moves through option buttons.
void chooseOption(const QString &group, int option)
{
    tabTo(group);
    // The value is read again after each key, which gives the direction of the next one: from
    // option 1 to 4 takes three presses of Right, from 4 to 2 two of Left.
    for (int i = 0; i < 8 && registerForm().value(group).toInt() != option; ++i)
        press(registerForm().value(group).toInt() < option ? Qt::Key_Right : Qt::Key_Left);
}

// The call sign box emptied and typed again.
void callSign(const QString &sign)
{
    tabTo(QStringLiteral("nr_wywolaw"));
    // End puts the cursor behind the text, so that the Backspaces take away up to nine characters;
    // those left over do nothing in an empty box.
    press(Qt::Key_End);
    for (int i = 0; i < 9; ++i)
        press(Qt::Key_Backspace);
    type(sign);
}

void search()
{
    tabTo(QStringLiteral("Szukaj"));
    press(Qt::Key_Space);
}

// The options as the steps below use them: 1 edits, 2 deletes, 4 views and 5 prints the report in
// the list.
void command(int option)
{
    chooseOption(QStringLiteral("polecenie"), option);
    tabTo(QStringLiteral("wykonaj"));
    press(Qt::Key_Space);
}

// True once the list holds just these form numbers in this order and has the focus. The focus
// matters because the search and command keys move it elsewhere, so a list not yet returned to
// does not count. An empty `numbers` waits for an empty list.
bool registerListing(const QStringList &numbers)
{
    ui::dane_sszua *window = registerWindow();
    if (!window || !shown<ui::dane_sszua>() || window->model().form().current() != QStringLiteral("lista"))
        return false;
    ui::RegisterList &list = window->model().list();
    QStringList listed;
    for (int row = 0; row < list.rowCount(); ++row)
        listed << list.report(row)->nr_form;
    return listed == numbers;
}

// An editor with a message box over it does not count, so the step after "Nie" waits until the
// question is gone.
bool editorIn(const QString &mode)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ui::form_aktu *>(w) && w->isVisible() && w->windowTitle().contains(mode) && !messageBox())
            return w->isActiveWindow();
    }
    return false;
}

} // namespace

// The register driven by keyboard through the real program: a report found by its call sign and
// direction, looked at, saved in edit mode, another deleted, and the form printed to a PDF and to
// a text file that readers of such files open.
class TstRegister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findViewEditDeletePrint();
};

void TstRegister::findViewEditDeletePrint()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeDemoInstallation(installation);
    {
        // The block closes this database handle before the application opens the same
        // installation.
        auto db = installation.openDatabase();
        store::ReportRepository reports(*db);
        // The first two reports differ only in the last argument, the direction, so the call sign
        // alone cannot tell them apart. Appended for 2026, the first and third are met below as
        // 0000126 and 0000326: a running number followed by the year's last two digits.
        for (store::Report r : {demoReport(QStringLiteral("NORD ŻURAW"), QStringLiteral("SPAB"), QStringLiteral("1")),
                                demoReport(QStringLiteral("NORD ŻURAW"), QStringLiteral("SPAB"), QStringLiteral("2")),
                                demoReport(LongName, QStringLiteral("SPXY"), QStringLiteral("1"))})
            reports.append(r, QStringLiteral("2026"));
    }
    // Both files lie in the new temporary folder, so their existence shows that this session
    // printed them; the steps wait for that.
    const QString pdf = root.filePath(QStringLiteral("formularz.pdf"));
    const QString text = root.filePath(QStringLiteral("formularz.txt"));

    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    User user;
    // Noted in the step and verified after the session, because a QVERIFY in a lambda would leave
    // only the lambda, not the test.
    bool longNameWhole = false;
    QList<User::Step> steps = loginSteps();
    steps << QList<User::Step>{
        {QStringLiteral("menu"), [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [] { press(Qt::Key_F, Qt::AltModifier); }},
        {QStringLiteral("Aktualizacje"), [] { return QApplication::activePopupWidget() != nullptr; },
         [] { press(Qt::Key_A); }},
        {QStringLiteral("search SPAB arriving"), [] { return shown<ui::dane_sszua>(); },
         [&longNameWhole] {
             // The register opens on the month's reports, the long name among them.
             longNameWhole = nameShownWhole(LongName);
             // Typed in lower case although the report holds "SPAB"; the next step expects it to
             // be found all the same.
             callSign(QStringLiteral("spab"));
             // Leaves only 0000126 of the two SPAB reports. The choice is not made again, so it
             // still applies to the later searches.
             chooseOption(QStringLiteral("kierunek"), 2);
             search();
         }},
        {QStringLiteral("view"), [] { return registerListing({QStringLiteral("0000126")}); }, [] { command(4); }},
        {QStringLiteral("close the view"), [] { return editorIn(QStringLiteral("- przeglądanie")); },
         [] { press(Qt::Key_Escape); }},
        {QStringLiteral("edit"), [] { return registerListing({QStringLiteral("0000126")}); }, [] { command(1); }},
        {QStringLiteral("leave the editor"), [] { return editorIn(QStringLiteral("- edycja")); },
         [] { press(Qt::Key_Escape); }},
        {QStringLiteral("not without saving"),
         [] { return boxSays(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?")); },
         [] {
             // "Nie": back to the report, to save it.
             press(Qt::Key_Tab);
             press(Qt::Key_Space);
         }},
        {QStringLiteral("save"), [] { return editorIn(QStringLiteral("- edycja")); }, [] { press(Qt::Key_Space); }},
        {QStringLiteral("saved"),
         [] { return boxSays(QStringLiteral("Informacje dla formularza 0000126 zostały zapisane. ")); },
         [] { press(Qt::Key_Return); }},
        {QStringLiteral("search SPXY"), [] { return registerListing({QStringLiteral("0000126")}); },
         [] {
             callSign(QStringLiteral("SPXY"));
             search();
         }},
        {QStringLiteral("delete"), [] { return registerListing({QStringLiteral("0000326")}); }, [] { command(2); }},
        {QStringLiteral("confirm"), [] { return boxSays(QStringLiteral("Czy chcesz usunąć formularz: 0000326")); },
         [] { press(Qt::Key_Return); }},
        {QStringLiteral("search SPAB again"), [] { return registerListing({}); },
         [] {
             callSign(QStringLiteral("SPAB"));
             search();
         }},
        {QStringLiteral("print"), [] { return registerListing({QStringLiteral("0000126")}); }, [] { command(5); }},
        {QStringLiteral("to PDF"), [] { return shown<ui::wyb_rap>(); }, [pdf] { printToFile(pdf, 3); }},
        {QStringLiteral("print again"), [pdf] { return shown<ui::dane_sszua>() && QFile::exists(pdf); },
         [] {
             // The print option is still chosen from the step before, so pressing the button is
             // enough.
             tabTo(QStringLiteral("wykonaj"));
             press(Qt::Key_Space);
         }},
        {QStringLiteral("to text"), [] { return shown<ui::wyb_rap>(); }, [text] { printToFile(text, 1); }},
        {QStringLiteral("close"), [text] { return shown<ui::dane_sszua>() && QFile::exists(text); },
         [] { press(Qt::Key_Escape); }},
    };
    const int count = int(steps.size());
    // Handed over before start(), so that the login steps are ready when the application asks for
    // them.
    user.play(steps);
    QVERIFY(application.start());
    // The last step counts as done apart from the window's closing, so both are awaited. On a
    // timeout the message lists the steps done, and the one after the last of them is where the
    // session stopped.
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == count && !registerWindow(),
                              qPrintable(user.done.join(QLatin1String(", "))), 30000);
    QVERIFY(longNameWhole);

    {
        auto db = installation.openDatabase();
        store::ReportRepository reports(*db);
        // Deleting marks the rows and keeps them: the plain search no longer finds the report,
        // while the one with `true` still returns it.
        QVERIFY(!reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000326")));
        QVERIFY(reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000326"), true)->statki.isDeleted());
        // Saved in edit mode: its cargo row written anew under its own number, the old one marked.
        const store::Report edited = *reports.find(QStringLiteral("PLGDY"), QStringLiteral("0000126"), true);
        // Checked before the rows are indexed, since a failed QCOMPARE leaves the test.
        QCOMPARE(edited.przewozy.size(), 2);
        QVERIFY(edited.przewozy[0].isDeleted());
        QVERIFY(!edited.przewozy[1].isDeleted());
        // No step types a weight, so 700 must have come through the rewriting from the stored
        // report.
        QCOMPARE(edited.przewozy[1].integer(u"waga_tow"), 700);
    }

    // The PDF as a reader of such files extracts it.
    QProcess pdftotext;
    // The final "-" sends the text to standard output. If pdftotext is not installed, the wait
    // returns false and the test fails here.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(20000));
    const QString extracted = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QString &expected :
         {QStringLiteral("NORD ŻURAW"), QStringLiteral("0000126"), QStringLiteral("Gdynia"), QStringLiteral("Hamburg")})
        QVERIFY2(extracted.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + extracted));

    QFile file(text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Decoded before anything is measured, so that a letter such as "Ż", two bytes in UTF-8,
    // counts as one character of the line's width.
    const QString plain = QString::fromUtf8(file.readAll());
    QVERIFY(plain.contains(QStringLiteral("NORD ŻURAW")));
    const QStringList pages = plain.split(u'\f');
    QVERIFY(pages.size() >= 2); // the cargo on a page of its own
    for (const QString &page : pages) {
        QStringList lines = page.split(QStringLiteral("\r\n"));
        // A page that ends in a line break leaves an empty last piece: "A\r\nB\r\n" splits into
        // three, of which two are lines.
        if (lines.last().isEmpty())
            lines.removeLast();
        QVERIFY(lines.size() <= 66);
        for (const QString &line : std::as_const(lines))
            QVERIFY2(line.size() <= 112, qPrintable(line));
    }
}

// The test casts qApp to ui::GuardedApplication and dereferences the result, so the plain
// QApplication of QTEST_MAIN would not do.
int main(int argc, char **argv)
{
    ui::GuardedApplication qapp(argc, argv);
    TstRegister test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_register.moc"
