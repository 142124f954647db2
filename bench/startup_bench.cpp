// Measures the start of the program up to its login window: the application object, Qt's
// Polish texts, the database, the locks and the login's user list, then the login window exposed
// on the screen. With ROOT the installation there is used (made beforehand, so that the launch
// clock does not count its making); without it a fresh demonstration installation. Prints the
// time from the start of main and, when the caller gives the launch time (launchclock.h), from
// the launch; bare_qt_bench is its peer.
//
//   [KALVESTRA_BENCH_LAUNCH_NS=$(date +%s%N)] startup_bench [ROOT]
#include "app/application.h"
#include "launchclock.h"
#include "store/installer.h"
#include "ui/errors/guardedapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made only when needed: with ROOT the launch clock counts nothing the program does not do.
    std::optional<QTemporaryDir> fresh;
    if (argc <= 1)
        fresh.emplace();
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : fresh->path();
    const kalvestra::store::Installation installation(root);
    if (argc <= 1) {
        QList<kalvestra::store::DictionarySource> dictionaries;
        const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
        for (const QString &name : data.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
            QFile f(data.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                dictionaries.append({name.chopped(4), f.readAll()});
        }
        kalvestra::store::createInstallation(installation, {}, QStringLiteral("kalvestra1"), dictionaries);
    }

    QElapsedTimer timer;
    timer.start();
    int qtArgc = 1;
    kalvestra::ui::GuardedApplication qapp(qtArgc, argv);
    // As main() does.
    kalvestra::app::installPolishQtTexts(qapp);
    kalvestra::app::Application application(qapp, installation.programFolder());
    if (!application.start())
        return 1;
    QCoreApplication::processEvents();
    const double started = double(timer.nsecsElapsed()) / 1e6;
    // The main window behind it maps first, and paints after the login.
    if (!kalvestra::bench::waitForExposedWindow("kalvestra::ui::logow"))
        return 1;
    std::printf("start to login window: %.1f ms (target 500 ms)\n", started);
    std::printf("start to login window exposed: %.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    if (const double launched = kalvestra::bench::millisecondsSinceLaunch(); launched >= 0)
        std::printf("launch to window exposed: %.1f ms\n", launched);
    return 0;
}
