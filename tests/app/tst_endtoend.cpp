/*
 * Plays a first run of the program on a new installation, with scripted keystrokes going to its
 * real windows. The steps are queued before the application starts, and the User's timer performs
 * each one when its window is ready, also inside modal event loops. Afterwards the test checks the
 * main window, the stored rows and, once the program has finished, the backup copy of the
 * database.
 */
#include "app/application.h"
#include "app/mainwindow.h"
#include "keyboarduser.h"
#include "store/installationrepository.h"
#include "store/installer.h"
#include "ui/do_konfig/do_konfig.h"
#include "ui/errors/guardedapplication.h"
#include "ui/logow/logow.h"
#include "ui/wpr_a/wpr_a.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kalvestra;
using namespace kalvestra::test;

// A fresh demonstration installation used from the keyboard through the real windows: the
// login, the first configuration, the agent's data, the month and port message, the main
// window with its caption, and "Koniec" with the backup of the data.
class TstEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunByKeyboard();
};

void TstEndToEnd::firstRunByKeyboard()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    // Unlike makeDemoInstallation(), this adds no agent and no configuration row, since the steps
    // below enter both by hand.
    store::createInstallation(installation, {}, QStringLiteral("kalvestra1"), demoDictionaries());

    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    QSignalSpy finished(&application, &app::Application::finished);
    User user;
    // clang-format off
    user.play({
        {"login", [] { return shown<ui::logow>(); },
                  [] { type(QStringLiteral("admin")); press(Qt::Key_Tab); type(QStringLiteral("kalvestra1"));
                       press(Qt::Key_Return); }},
        {"tick Gdynia", [] { return shown<ui::do_konfig>(); },
                        [] { for (int i = 0; i < 4; ++i) press(Qt::Key_Down);
                             // Space ticks the row reached by four Downs. The next step expects it
                             // to be PLGDY, so this step depends on the order of the ports in the
                             // window.
                             press(Qt::Key_Space); press(Qt::Key_Tab); press(Qt::Key_Return); }},
        {"port confirmed", [] { return boxSays(QStringLiteral("\n  PRZETWARZANYM  PORTEM  BĘDZIE : \n   PLGDY")); },
                           [] { press(Qt::Key_Return); }},
        {"OK", [] { return shown<ui::do_konfig>(); }, [] { press(Qt::Key_Return); }},
        {"agent", [] { return shown<ui::wpr_a>(); },
                  [] { type(QStringLiteral("123456785")); press(Qt::Key_Tab);
                       // The names are typed in small letters, while the checks below expect them
                       // in capitals.
                       type(QStringLiteral("jan")); press(Qt::Key_Tab);
                       type(QStringLiteral("kowalski")); press(Qt::Key_Tab); press(Qt::Key_Tab); press(Qt::Key_Tab);
                       type(QStringLiteral("jan@port.pl")); press(Qt::Key_Tab); press(Qt::Key_Return); }},
        {"NIS generated", [] { return boxSays(QStringLiteral("Numer NIS (nr identyfikacji statystycznej)")); },
                          [] { press(Qt::Key_Return); }},
        {"month and port", [] { return boxSays(QStringLiteral("Przetwarzany miesiąc - STYCZEŃ\nport meldunkowy - Gdynia"))
                                       || boxSays(QStringLiteral("Port meldunkowy - Gdynia")); },
                           [] { press(Qt::Key_Return); }},
    });
    // clang-format on
    QVERIFY(application.start());
    // All seven steps must have begun. A step is added to the list just before its keys are sent,
    // so on a timeout the last name printed is the step after which the run stopped.
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == 7, qPrintable(user.done.join(QLatin1String(", "))), 8000);

    app::MainWindow &main = application.mainWindow();
    // Tried repeatedly, because the keys of the last step may still be on their way when the count
    // reaches seven.
    QTRY_VERIFY(main.windowTitle().startsWith(QStringLiteral("KALVESTRA v.1.10 -  GDYNIA - STYCZEŃ ")));
    QVERIFY(main.windowTitle().endsWith(QStringLiteral(" JAN KOWALSKI")));
    QCOMPARE(main.background(), QStringLiteral("statek.jpg"));
    QVERIFY(main.menuBar()->actions().size() == 5);

    // What the first run stored.
    {
        // The block releases this database handle before the program is told to end and make its
        // backup.
        auto db = installation.openDatabase();
        store::InstallationRepository repo(*db);
        QCOMPARE(repo.configuration()->text(u"kod_portu"), QStringLiteral("PLGDY"));
        QCOMPARE(repo.user(QStringLiteral("admin"))->text(u"nazwisko"), QStringLiteral("KOWALSKI"));
        // Nine digits were typed, 123456785; the stored number has fourteen, the same nine
        // followed by five zeros.
        QCOMPARE(repo.firstAgent()->text(u"id_a"), QStringLiteral("12345678500000"));
    }

    // "Koniec" from the keyboard: the backup, then the end of the run.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    const QString copy = installation.archiveFolder() + QStringLiteral("/kopia_bazy/veldoran.db");
    QVERIFY(QFileInfo::exists(copy));
    {
        // The copy is opened under a connection name of its own, apart from the default
        // connection. The query and the handle must be gone before removeDatabase() is called,
        // hence the block around them.
        QSqlDatabase backup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup"));
        backup.setDatabaseName(copy);
        QVERIFY(backup.open());
        QSqlQuery q(backup);
        QVERIFY(q.exec(QStringLiteral("SELECT nazwisko_a FROM agenci")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("KOWALSKI"));
        backup.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup"));
}

int main(int argc, char **argv)
{
    // Written out instead of QTEST_MAIN because the test casts qApp to GuardedApplication and
    // dereferences the result, which a plain QApplication would not allow.
    ui::GuardedApplication qapp(argc, argv);
    TstEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend.moc"
