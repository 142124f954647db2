#include "application.h"
#include "ui/errors/guardedapplication.h"

#include <QDir>

int main(int argc, char **argv)
{
    kalvestra::ui::GuardedApplication qapp(argc, argv);
    qapp.setApplicationName(QStringLiteral("KALVESTRA"));
    // The program runs with its program folder, PROG of the installation, as the current folder.
    kalvestra::app::Application application(qapp, QDir::currentPath());
    QObject::connect(&application, &kalvestra::app::Application::finished, &qapp, &QCoreApplication::quit);
    if (!application.start())
        return 1;
    return qapp.exec();
}
