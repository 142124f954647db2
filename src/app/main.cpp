#include "application.h"
#include "installationchoice.h"
#include "ui/errors/guardedapplication.h"
#include "ui/messages/qtprompter.h"

#include <QDir>
#include <QSettings>

int main(int argc, char **argv)
{
    using namespace kalvestra;
    ui::GuardedApplication qapp(argc, argv);
    qapp.setApplicationName(QStringLiteral("KALVESTRA"));
    app::installPolishQtTexts(qapp);

    // Started from the desktop, the program finds its installation through the user's own setting.
    QSettings settings(QStringLiteral("KALVESTRA"), QStringLiteral("kalvestra"));
    ui::QtPrompter prompter;
    const QString programFolder
        = app::chooseProgramFolder(QDir::currentPath(), settings, app::desktopInstallationSteps(), prompter);
    if (programFolder.isEmpty())
        return 0;
    // The program runs with its program folder, PROG of the installation, as the current folder.
    if (!QDir::setCurrent(programFolder)) {
        prompter.ask(plainMessage(
            QStringLiteral("Nie można przejść do folderu programu %1.").arg(QDir::toNativeSeparators(programFolder)),
            {}, Icon::Stop));
        return 1;
    }
    app::Application application(qapp, QDir::currentPath());
    QObject::connect(&application, &app::Application::finished, &qapp, &QCoreApplication::quit);
    if (!application.start())
        return 1;
    return qapp.exec();
}
