/*
 * Plays a user's keystrokes through the real application while a second process works on the same
 * installation, then checks the message boxes met and what the database holds. Each test makes its
 * own installation in a temporary folder and builds a list of steps, each a name, a condition on
 * what is on screen and an action. The actions copy what they see into local variables, because
 * the boxes are gone by the time the steps are done and the comparisons begin. The database on
 * disk is all that the two processes share.
 */
#include "app/application.h"
#include "keyboarduser.h"
#include "store/installationrepository.h"
#include "store/reportrepository.h"
#include "store/table.h"
#include "support/screenshot.h"
#include "ui/archiwizacja/archiwizacja.h"
#include "ui/dane_sszua/dane_sszua.h"
#include "ui/errors/guardedapplication.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_forma.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace kalvestra;
using namespace kalvestra::test;

namespace {

// Port and Number together are the key by which storedReport finds the report again.
const QString Port = QStringLiteral("PLGDY");
// makeInstallation does not pass this number on, so it must stay the one the stored demonstration
// report ends up with; the register's list, the messages and the other workstation's arguments all
// count on it.
const QString Number = QStringLiteral("0000126");
const QString Ship = QStringLiteral("NORD ŻURAW");
// Must be the password of "admin" in the demonstration installation, because "drugi" is given the
// same hash and logs in with it from the other process.
const QString Password = QStringLiteral("kalvestra1");

// The demonstration installation with a second user, "drugi", of the same port and agent, for
// the other workstation, and the report 0000126 of ship NORD ŻURAW, call sign SPAB.
void makeInstallation(const store::Installation &installation, const QDate &dated = QDate(2026, 12, 3))
{
    // Comes first: it makes the database opened on the next line and the user "admin" whose hash
    // is copied below.
    makeDemoInstallation(installation);
    auto db = installation.openDatabase();
    store::Record second(store::schema::table(u"uzyt"));
    second.set(u"id", QStringLiteral("drugi"))
        .set(u"imie", QStringLiteral("JAN"))
        .set(u"nazwisko", QStringLiteral("KOWALSKI"))
        .set(u"kod_portu", Port);
    store::InstallationRepository users(*db);
    users.addUser(second);
    // The user must have been added before the hash is set. Copying the hash of "admin" gives both
    // users one password without hashing anything here.
    users.setPasswordHash(QStringLiteral("drugi"), users.user(QStringLiteral("admin"))->text(u"haslo"));
    store::Report report = demoReport(Ship, QStringLiteral("SPAB"), QStringLiteral("1"));
    // The date is a parameter for the sake of clockBehindTheLatestReport, which needs a report
    // dated after today; the other tests take the default.
    report.statki.set(u"data_r", dated);
    store::ReportRepository(*db).append(report, QStringLiteral("2026"));
}

// The report as it is on disk now, read through a connection opened for this call and not through
// the running program. The last argument lets a report marked as deleted be found too, which the
// "deleted" row and databaseFileAway depend on. Without a match the optional is empty.
std::optional<store::Report> storedReport(const store::Installation &installation)
{
    auto db = installation.openDatabase();
    return store::ReportRepository(*db).find(Port, Number, true);
}

// The other workstation's one thing, run to its end while this program waits, as if it were
// done in the moment between two keys of the user here.
struct Other
{
    // Serves as the failure message of the tests: what the process printed, or a note that it did
    // not finish.
    QString said;
    // Stays -1 when the process does not start or does not finish in time, so a test that asks for
    // 0 fails then as well.
    int exitCode = -1;

    // Blocks without running the event loop, so the windows of this program handle no key and no
    // repaint until the other process has ended.
    void run(const QStringList &arguments)
    {
        // Local to the call: after a timeout the destructor of QProcess kills the process, and it
        // cannot go on changing the installation during the later steps.
        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/other_workstation"), arguments);
        if (!process.waitForFinished(30000)) {
            said = QStringLiteral("(did not finish)");
            return;
        }
        exitCode = process.exitCode();
        said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
};

// The message box on screen, as the user sees it, saved when KALVESTRA_SCREENSHOTS names a folder.
void screenshot(const QString &name)
{
    // Takes whichever widget is modal at that moment, so it has to be called before the key that
    // closes the box.
    test::saveScreenshot(QApplication::activeModalWidget(), name);
}

// A message box met: its title and text as shown.
struct Seen
{
    // Copies of the strings, still good after the box itself has been closed.
    QString title;
    QString text;
};

// Needs a message box on screen, as the pointer is used untested; it is called from steps whose
// condition, boxSays, has just been met.
Seen seen()
{
    QMessageBox *box = messageBox();
    return {box->windowTitle(), box->text()};
}

// Goes through the top-level widgets for one that is visible as well as of the right type, so a
// register that is hidden but not yet destroyed is passed over. Gives null when there is none.
ui::dane_sszua *registerWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ui::dane_sszua *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The same search for the editor; null when none is visible, which editorShown tests and
// editorShip does not.
ui::form_aktu *editorWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ui::form_aktu *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Tab until the focus of the form is on the field (at most `limit` keys).
void tabTo(fieldflow::FormModel &form, const QString &field, int limit = 40)
{
    // Asks the form's model, not Qt, where the focus is, and presses nothing if it is there
    // already. When the limit runs out the loop just ends, and a later step's condition shows that
    // the key went elsewhere.
    for (int i = 0; i < limit && form.current() != field; ++i)
        press(Qt::Key_Tab);
}

void registerTabTo(const QString &field)
{
    // The register must be on screen. Field names are those of its form model.
    tabTo(registerWindow()->model().form(), field);
}

// The register's command on the report selected, chosen by arrow keys and carried out.
void command(int option)
{
    // Options used here are 1 to edit and 2 to delete the selected report.
    fieldflow::FormModel &form = registerWindow()->model().form();
    const QString group = QStringLiteral("polecenie");
    registerTabTo(group);
    // The value is read again after every key, so the loop stops as soon as it matches. With the
    // group at 4 and option 2 wanted, Left is pressed until it reads 2; with the group at 2
    // already, no arrow is pressed. Eight keys are the most it tries.
    for (int i = 0; i < 8 && form.value(group).toInt() != option; ++i)
        press(form.value(group).toInt() < option ? Qt::Key_Right : Qt::Key_Left);
    registerTabTo(QStringLiteral("wykonaj"));
    press(Qt::Key_Space);
}

// True once the search has finished: the register is on top, its focus has moved to the list, and
// the list holds just these numbers in this order. Checking the focus keeps a command from being
// typed while the user is still among the search fields.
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

// Tells editing from viewing by the window's title. The test for a message box makes the step
// after a refusal wait until the box is closed and the editor has the keyboard again.
bool editorShown()
{
    ui::form_aktu *editor = editorWindow();
    return editor && editor->windowTitle().contains(QStringLiteral("- edycja")) && editor->isActiveWindow()
        && !messageBox();
}

// Read from the line edit, so it is the text the user sees and not the value in the form model.
// The editor must be open.
QString editorShip()
{
    return editorWindow()->findChild<QLineEdit *>(ui::editor::Nazwa_statku)->text();
}

// Used both before a menu key, which a dialog or an open menu would swallow, and at the end of
// play, to make sure that every window the steps opened has been closed.
bool mainWindowIdle()
{
    return QApplication::activeWindow() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

// The main menu's pad by its Alt key, then the item by its letter.
QList<User::Step> menu(Qt::Key pad, Qt::Key item)
{
    // Two steps and not one: the item's letter may be pressed only when the menu has dropped down,
    // or it would go to the main window.
    return {
        {QStringLiteral("menu"), mainWindowIdle, [pad] { press(pad, Qt::AltModifier); }},
        {QStringLiteral("item"), [] { return QApplication::activePopupWidget() != nullptr; }, [item] { press(item); }},
    };
}

// Formularz > Aktualizacje, the report searched by its call sign.
QList<User::Step> openRegister()
{
    // Adds the search as a third step after the two of the menu. It does not wait for the result;
    // the step that follows does so with registerListing.
    return menu(Qt::Key_F, Qt::Key_A) << User::Step{QStringLiteral("search SPAB"),
                                                    [] { return shown<ui::dane_sszua>(); },
                                                    [] {
                                                        registerTabTo(QStringLiteral("nr_wywolaw"));
                                                        type(QStringLiteral("SPAB"));
                                                        registerTabTo(QStringLiteral("Szukaj"));
                                                        press(Qt::Key_Space);
                                                    }};
}

// The register closed and the main window back.
User::Step closeRegister()
{
    // Whatever box was up before must be closed first, since the condition asks for the register
    // on top.
    return {QStringLiteral("close the register"), [] { return shown<ui::dane_sszua>(); },
            [] { press(Qt::Key_Escape); }};
}

// The user's steps through the program started; the test has failed when they are not all done.
void play(app::Application &application, User &user, const QList<User::Step> &steps)
{
    // The steps are handed over before the program starts, so the user is ready for the first
    // window it shows.
    user.play(steps);
    QVERIFY(application.start());
    const qsizetype count = steps.size();
    // On a timeout the message lists the steps done, so the one that got stuck is the next in the
    // test's list. A failed check returns from play alone, which is why each caller asks
    // currentTestFailed before it goes on.
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == count && mainWindowIdle(),
                              qPrintable(user.done.join(QLatin1String(", "))), 30000);
}

} // namespace

// The program (this process) as its user meets what another workstation (a second process) did
// in the meantime: each refusal as its message box tells it, and what is stored after it.
class TstSecondWorkstation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorMeetsTheOtherWorkstation_data();
    void editorMeetsTheOtherWorkstation();
    void deletionMeetsADispatch();
    void yearEndWhileAnotherUserWorks();
    void databaseFileAway();
    void clockBehindTheLatestReport();
};

void TstSecondWorkstation::editorMeetsTheOtherWorkstation_data()
{
    // The arguments for the other process after the program folder, the whole text of the refusal,
    // and then three fields of the stored report as they must read at the end: ship name, sent
    // mark and deletion mark.
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("storedShip");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("deleted");

    // The other workstation only sends, so the ship keeps its first name and the sent mark is set.
    QTest::newRow("dispatched") << QStringList{QStringLiteral("dispatch"), QStringLiteral("drugi"), Password}
                                << QStringLiteral("Formularz został już wysłany.\nW celu wprowadzenia zmian należy "
                                                  "wybrać opcję KOREKTA !!!")
                                << Ship << QStringLiteral("X") << QString();
    // Here the other workstation's name must survive: neither the first name nor the one typed in
    // the editor may be stored.
    QTest::newRow("edited") << QStringList{QStringLiteral("edit"), Number, QStringLiteral("INNA NAZWA")}
                            << QStringLiteral("Formularz nr 0000126 został w międzyczasie zmieniony na innym "
                                              "stanowisku.\nZmiany nie zostały zapisane; proszę otworzyć formularz "
                                              "ponownie.")
                            << QStringLiteral("INNA NAZWA") << QString() << QString();
    // A deleted report keeps its row and its ship name; only the deletion mark tells it apart.
    QTest::newRow("deleted") << QStringList{QStringLiteral("delete"), Number}
                             << QStringLiteral("Formularz został usunięty !!! Nie podlega edycji") << Ship << QString()
                             << QStringLiteral("*");
}

// Formularz > Aktualizacje, Edycja: the user types a new ship name; before "Zapisz formularz"
// the other workstation sends, rewrites or deletes the report.
void TstSecondWorkstation::editorMeetsTheOtherWorkstation()
{
    QFETCH(QStringList, other);
    QFETCH(QString, refusal);
    QFETCH(QString, storedShip);
    QFETCH(QString, sent);
    QFETCH(QString, deleted);

    // Declared before the application, so it is destroyed after it and the folder is removed only
    // when the program no longer runs in it.
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeInstallation(installation);
    // The cast holds because main makes a GuardedApplication and no plain QApplication.
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    const QString typed = QStringLiteral("MOJA NAZWA");
    // This and the next two variables are filled by the steps through references, so they must
    // outlive play.
    Other workstation;
    Seen refused;
    QString shipAfterRefusal;
    User user;
    QList<User::Step> steps = loginSteps() << openRegister();
    steps << QList<User::Step>{
        {QStringLiteral("edit"), [] { return registerListing({Number}); },
         [] {
             screenshot(QStringLiteral("register"));
             command(1);
         }},
        {QStringLiteral("type a ship name"), editorShown,
         [typed] {
             // Ctrl+A selects the present name so that typing replaces it; otherwise the new text
             // would be added to NORD ŻURAW and the later comparison with the typed name would
             // fail.
             fieldflow::FormModel &form = editorWindow()->model().form();
             tabTo(form, ui::editor::Nazwa_statku);
             press(Qt::Key_A, Qt::ControlModifier);
             type(typed);
         }},
        {QStringLiteral("the other workstation, then save"), editorShown,
         [&workstation, &installation, other] {
             screenshot(QStringLiteral("editor"));
             // The moment matters: the editor has already loaded the report and holds an unsaved
             // change, so the save that follows starts from a state the database no longer has.
             workstation.run(QStringList{installation.programFolder()} + other);
             // The button lies far behind the ship's name in the Tab order, hence twice the usual
             // limit.
             tabTo(editorWindow()->model().form(), ui::editor::Zapisz, 80);
             press(Qt::Key_Space);
         }},
        {QStringLiteral("refused"), [refusal] { return boxSays(refusal); },
         [&refused, name = QString::fromLatin1(QTest::currentDataTag())] {
             // Taken before Return closes the box. The row's tag goes into the picture's name, for
             // example "editor-edited", so the three rows do not overwrite each other's pictures.
             refused = seen();
             screenshot(QStringLiteral("editor-") + name);
             press(Qt::Key_Return);
         }},
        {QStringLiteral("leave the editor"), editorShown,
         [&shipAfterRefusal] {
             // Must be read before Escape, while the editor is still there.
             shipAfterRefusal = editorShip();
             press(Qt::Key_Escape);
         }},
        {QStringLiteral("without saving"),
         [] { return boxSays(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?")); },
         [] { press(Qt::Key_Return); }},
    };
    steps << closeRegister();
    play(application, user, steps);
    if (QTest::currentTestFailed())
        return;
    // Without this a refusal missing because the other process failed would be hard to tell from
    // one the program did not give; the message is what that process printed.
    QVERIFY2(workstation.exitCode == 0, qPrintable(workstation.said));

    QCOMPARE(refused.title, QStringLiteral("DORVENTA"));
    // boxSays is content with part of a text, as other steps here show, so the whole text is
    // compared once more.
    QCOMPARE(refused.text, refusal);
    // The editor stayed open with what the user typed.
    QCOMPARE(shipAfterRefusal, typed);
    const std::optional<store::Report> stored = storedReport(installation);
    QVERIFY(stored);
    // Trimmed, so that blanks padding a stored field do not count as a difference.
    QCOMPARE(stored->statki.text(u"nazwa_stat").trimmed(), storedShip);
    QCOMPARE(stored->statki.text(u"wyslany").trimmed(), sent);
    QCOMPARE(stored->statki.text(u"usuniety").trimmed(), deleted);
}

// The register's Usuwanie: while its question is on screen the other workstation sends the month.
void TstSecondWorkstation::deletionMeetsADispatch()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeInstallation(installation);
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    Other workstation;
    Seen refused;
    User user;
    QList<User::Step> steps = loginSteps() << openRegister();
    steps << QList<User::Step>{
        {QStringLiteral("delete"), [] { return registerListing({Number}); }, [] { command(2); }},
        {QStringLiteral("the other workstation, then OK"),
         [] { return boxSays(QStringLiteral("Czy chcesz usunąć formularz: ") + Number); },
         [&workstation, &installation] {
             screenshot(QStringLiteral("delete-question"));
             // The question was asked about a report not yet sent. It is sent before the user
             // answers, so the refusal can come only from a check made after OK.
             workstation.run(
                 {installation.programFolder(), QStringLiteral("dispatch"), QStringLiteral("drugi"), Password});
             press(Qt::Key_Return);
         }},
        {QStringLiteral("refused"), [] { return boxSays(QStringLiteral("Nie można usunąć formularza")); },
         [&refused] {
             refused = seen();
             screenshot(QStringLiteral("delete-refused"));
             press(Qt::Key_Return);
         }},
    };
    steps << closeRegister();
    play(application, user, steps);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(workstation.exitCode == 0, qPrintable(workstation.said));

    QCOMPARE(refused.title, QStringLiteral("DORVENTA"));
    QCOMPARE(refused.text, QStringLiteral("Nie można usunąć formularza: 0000126 został JUŻ WYSŁANY"));
    const std::optional<store::Report> stored = storedReport(installation);
    QVERIFY(stored);
    // Both signs of a deletion are checked, the record's own state and the mark in its field,
    // because a refused deletion may leave neither.
    QVERIFY(!stored->statki.isDeleted());
    QCOMPARE(stored->statki.text(u"usuniety").trimmed(), QString());
    QCOMPARE(stored->statki.text(u"wyslany").trimmed(), QStringLiteral("X"));
}

// Administracja > Reorganizacja roku while "drugi" is logged in on the other workstation.
void TstSecondWorkstation::yearEndWhileAnotherUserWorks()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeInstallation(installation);

    QProcess other;
    // Unlike Other::run this process stays alive beside the program, since the year-end must meet
    // a user who is still logged in.
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/login_session"),
                {installation.programFolder(), QStringLiteral("drugi"), Password});
    QByteArray said;
    // The output may come in pieces, so each try adds what has arrived to what was there:
    // "zalogowany" and then " drugi" are still found together. The program starts only after this,
    // when the other login is certain.
    QTRY_VERIFY2_WITH_TIMEOUT((said += other.readAllStandardOutput()).contains("zalogowany drugi"), said.constData(),
                              20000);

    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    Seen refused;
    User user;
    QList<User::Step> steps = loginSteps() << menu(Qt::Key_A, Qt::Key_R);
    steps << QList<User::Step>{
        {QStringLiteral("Archiwum"), [] { return shown<ui::archiwizacja>(); },
         [] {
             screenshot(QStringLiteral("yearend"));
             // No Tab before it: Space goes to the control that has the keyboard when the window
             // opens.
             press(Qt::Key_Space);
         }},
        {QStringLiteral("yes, the year-end"), [] { return boxSays(QStringLiteral("UWAGA !!! REORGANIZACJA ROKU.")); },
         [] { press(Qt::Key_Return); }},
        {QStringLiteral("refused"), [] { return boxSays(QStringLiteral("Proszę spróbować później")); },
         [&refused] {
             refused = seen();
             screenshot(QStringLiteral("yearend-refused"));
             press(Qt::Key_Return);
         }},
        {QStringLiteral("leave"), [] { return shown<ui::archiwizacja>(); }, [] { press(Qt::Key_Escape); }},
    };
    play(application, user, steps);
    if (QTest::currentTestFailed())
        return;
    // The end of its input is the sign for the session to finish; it comes after the refusal, so
    // "drugi" was logged in all the while.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));

    QCOMPARE(refused.title, QStringLiteral("DORVENTA"));
    QCOMPARE(refused.text,
             QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników.\n"
                            "Zalogowani użytkownicy: drugi"));
    // Nothing changed: the year, the report and no archive.
    auto db = installation.openDatabase();
    const std::optional<store::Record> configuration = store::InstallationRepository(*db).configuration();
    QVERIFY(configuration);
    QCOMPARE(configuration->text(u"rok").trimmed(), QStringLiteral("2026"));
    QCOMPARE(configuration->text(u"mc").trimmed(), QStringLiteral("12"));
    QVERIFY(store::ReportRepository(*db).find(Port, Number));
    // The entries "." and ".." are left out because they would make an empty folder look filled. A
    // folder that does not exist gives an empty list too.
    QVERIFY(QDir(installation.archiveFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The database file moved away while the program runs, after the register has read it: the
// error handler's boxes with the causes in Polish; with the file back the next operation works.
void TstSecondWorkstation::databaseFileAway()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeInstallation(installation);
    const QString file = installation.sqliteFile();
    // A name in the same folder, so the rename moves no data and can be undone by the reverse
    // rename.
    const QString away = file + QStringLiteral(".gdzie-indziej");
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    // The same two steps are played twice: with the file away, where they end in an error box, and
    // with it back, where the report is deleted.
    const auto deletion = [] {
        return QList<User::Step>{
            {QStringLiteral("delete"), [] { return registerListing({Number}); }, [] { command(2); }},
            {QStringLiteral("yes"), [] { return boxSays(QStringLiteral("Czy chcesz usunąć formularz: ") + Number); },
             [] { press(Qt::Key_Return); }},
        };
    };
    Seen moved;
    Seen unreachable;
    // One box per failure: the list under it, painted again, must not read the database and
    // stack a second one (the search after it would wait for the register forever).
    User user;
    QList<User::Step> steps = loginSteps() << openRegister();
    // Waits for the list, so the register has read the report and the program has used the
    // database before the file goes.
    steps << User::Step{QStringLiteral("the file away"), [] { return registerListing({Number}); },
                        [file, away] { QFile::rename(file, away); }};
    steps << deletion();
    steps << QList<User::Step>{
        {QStringLiteral("moved"), [] { return boxSays(QStringLiteral("Plik bazy danych")); },
         [&moved] {
             moved = seen();
             screenshot(QStringLiteral("database-moved"));
             press(Qt::Key_Return);
         }},
        {QStringLiteral("search"), [] { return shown<ui::dane_sszua>(); },
         [] {
             registerTabTo(QStringLiteral("Szukaj"));
             press(Qt::Key_Space);
         }},
        {QStringLiteral("unreachable"), [] { return boxSays(QStringLiteral("Nie można otworzyć bazy danych")); },
         [&unreachable, file, away] {
             unreachable = seen();
             screenshot(QStringLiteral("database-unreachable"));
             // The file is back before Return closes the box, so whatever the program does next
             // finds it. If the rename fails, the check leaves this action before the key is
             // pressed, and the box stays up until play times out.
             QVERIFY(QFile::rename(away, file));
             press(Qt::Key_Return);
         }},
        {QStringLiteral("search again"), [] { return shown<ui::dane_sszua>(); },
         [] {
             // Fills the list anew from the restored file; the second deletion waits until it
             // shows the report again.
             registerTabTo(QStringLiteral("Szukaj"));
             press(Qt::Key_Space);
         }},
    };
    steps << deletion();
    steps << closeRegister();
    play(application, user, steps);
    if (QTest::currentTestFailed())
        return;
    // Each with the engine's own words after the cause, and the choice to retry or cancel.
    QCOMPARE(moved.title, QStringLiteral("Błąd programu"));
    // SQLite reports a write through a connection whose file has been moved as a write to a
    // read-only database, so the Polish cause is what tells the user the real reason.
    QCOMPARE(moved.text,
             QStringLiteral("Plik bazy danych został przeniesiony lub usunięty w czasie pracy programu.\n"
                            "Szczegóły: attempt to write a readonly database\n\n  Nr błędu: 9009\n"));
    QCOMPARE(unreachable.title, QStringLiteral("Błąd programu"));
    // Opening the file anew fails in another way than writing to the moved one, so this text
    // differs and names the path in its second line.
    QCOMPARE(unreachable.text,
             QStringLiteral("Nie można otworzyć bazy danych: brak dostępu do pliku bazy danych lub jego folderu.\n")
                 + file + QStringLiteral("\nSzczegóły: unable to open database file\n\n  Nr błędu: 9009\n"));
    // The second deletion, with the file back, is stored.
    QVERIFY(storedReport(installation)->statki.isDeleted());
}

// A workstation whose clock is behind the latest stored report is warned at the login.
void TstSecondWorkstation::clockBehindTheLatestReport()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    // The computer's clock is left alone: a report dated ten days ahead puts today behind it just
    // as well.
    const QDate later = QDate::currentDate().addDays(10);
    makeInstallation(installation, later);
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    Seen warned;
    User user;
    QList<User::Step> steps = loginSteps();
    // Index 1 places the step right after the first login step, since the warning comes up there
    // and would hold back the remaining ones.
    steps.insert(1,
                 {QStringLiteral("warned"), [] { return boxSays(QStringLiteral("Data ustawiona")); },
                  [&warned] {
                      warned = seen();
                      screenshot(QStringLiteral("clock-behind"));
                      press(Qt::Key_Return);
                  }});
    play(application, user, steps);
    if (QTest::currentTestFailed())
        return;

    const QString format = QStringLiteral("dd.MM.yyyy");
    QCOMPARE(warned.title, QStringLiteral("DORVENTA"));
    QCOMPARE(warned.text,
             QStringLiteral("Data ustawiona na tym komputerze (") + QDate::currentDate().toString(format)
                 + QStringLiteral(") jest wcześniejsza niż data ostatniego zapisanego formularza (")
                 + later.toString(format)
                 + QStringLiteral(").\nProszę sprawdzić ustawienie zegara "
                                  "komputera."));
    // The user works on: logged in, the report as it was.
    QCOMPARE(application.context().peluser.trimmed(), QStringLiteral("admin"));
    // The warning must not touch the report: its date is still the later one.
    QCOMPARE(storedReport(installation)->statki.date(u"data_r"), later);
}

int main(int argc, char **argv)
{
    // Must exist before a test runs, as each of them casts qApp to this type and uses the result
    // untested.
    ui::GuardedApplication qapp(argc, argv);
    TstSecondWorkstation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_secondworkstation.moc"
