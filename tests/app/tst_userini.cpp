#include "app/application.h"
#include "core/inifile.h"
#include "keyboarduser.h"
#include "store/table.h"
#include "ui/errors/guardedapplication.h"
#include "ui/logow/logow.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace kalvestra;
using namespace kalvestra::test;

// Each user's INI file in the program folder mirrors the working context: written at the login
// and whenever a window changes the context, and read back by the program's own INI routines.
class TstUserIni : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginWritesTheUsersIniFile();
};

void TstUserIni::loginWritesTheUsersIniFile()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeDemoInstallation(installation);
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    User user;
    user.play({
        {QStringLiteral("login"), [] { return shown<ui::logow>(); },
         [] {
             type(QStringLiteral("admin"));
             press(Qt::Key_Tab);
             type(QStringLiteral("kalvestra1"));
             press(Qt::Key_Return);
         }},
        {QStringLiteral("port message"), [] { return boxSays(QStringLiteral("P")); }, [] { press(Qt::Key_Return); }},
    });
    QVERIFY(application.start());
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == 2, qPrintable(user.done.join(QLatin1String(", "))), 8000);

    QCOMPARE(application.context().inifile, QStringLiteral("kalvestra_admin.ini"));
    QTRY_VERIFY(QFileInfo::exists(installation.programFolder() + QStringLiteral("/kalvestra_admin.ini")));
    Context restored(installation.programFolder());
    restored.inifile = QStringLiteral("kalvestra_admin.ini");
    QVERIFY(RESTORE_PEL(restored));
    QCOMPARE(restored.pelport, QStringLiteral("PLGDY"));
    QCOMPARE(restored.pelrok, QStringLiteral("2026"));
    QCOMPARE(restored.pelmies, QStringLiteral("12"));
    QCOMPARE(restored.pelport_naz, QStringLiteral("Gdynia"));
    QCOMPARE(restored.pelkapitanat, QStringLiteral("Urząd Morski w Gdyni"));
    QCOMPARE(restored.peldo_wyboru, QStringLiteral("1"));

    // A window that changes the processed month tells the session so; the file follows.
    application.context().pelmies = QStringLiteral("03");
    application.session().refreshCaption();
    QVERIFY(RESTORE_PEL(restored));
    QCOMPARE(restored.pelmies, QStringLiteral("03"));
}

int main(int argc, char **argv)
{
    ui::GuardedApplication qapp(argc, argv);
    TstUserIni test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_userini.moc"
