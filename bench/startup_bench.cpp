// Measures the start of the program up to its login window, on a fresh demonstration
// installation: the application object, the database, the locks and the login's user list.
#include "app/application.h"
#include "store/installer.h"
#include "ui/errors/guardedapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    QList<kalvestra::store::DictionarySource> dictionaries;
    const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(data.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            dictionaries.append({name.chopped(4), f.readAll()});
    }
    const kalvestra::store::Installation installation(root.path());
    kalvestra::store::createInstallation(installation, {}, QStringLiteral("kalvestra1"), dictionaries);

    QElapsedTimer timer;
    timer.start();
    kalvestra::ui::GuardedApplication qapp(argc, argv);
    kalvestra::app::Application application(qapp, installation.programFolder());
    if (!application.start())
        return 1;
    QCoreApplication::processEvents();
    std::printf("start to login window: %.1f ms (target 500 ms)\n", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}
