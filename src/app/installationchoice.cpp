#include "installationchoice.h"

#include "core/prompter.h"
#include "store/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kalvestra::app {
namespace {

QString absolute(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool isProgramFolderName(const QString &folder)
{
    return QFileInfo(folder).fileName().compare(QLatin1String("PROG"), Qt::CaseInsensitive) == 0;
}

// The installation a folder names: the folder itself when it is a root, its parent when it is the
// program folder of one; empty otherwise.
QString installationOf(const QString &folder)
{
    const QString path = absolute(folder);
    if (isInstallationRoot(path))
        return path;
    if (isProgramFolderName(path)) {
        const QString parent = store::Installation::fromProgramFolder(path).root();
        if (isInstallationRoot(parent))
            return parent;
    }
    return {};
}

// True when the user wants to name another folder.
bool askAgain(const QString &folder, Prompter &prompter)
{
    const QString text = QStringLiteral("Folder %1 nie jest folderem instalacji KALVESTRA (brak pliku "
                                        "BAZY/instalacja.ini).\rCzy wskazać inny folder?")
                             .arg(QDir::toNativeSeparators(folder));
    return prompter.ask(Message{text, {}, Buttons::YesNo, Icon::Exclamation, 0}) == Answer::Yes;
}

} // namespace

bool isInstallationRoot(const QString &root)
{
    return !root.isEmpty() && store::Installation(root).hasSettings();
}

QString chooseProgramFolder(const QString &currentFolder, QSettings &settings,
                            const std::function<QString()> &askFolder, Prompter &prompter)
{
    // Started in PROG (as the build tree's run.sh does): that installation, whatever is remembered.
    const QString current = absolute(currentFolder);
    if (isProgramFolderName(current) && isInstallationRoot(store::Installation::fromProgramFolder(current).root()))
        return current;

    const QString remembered = settings.value(installationRootKey).toString();
    if (!remembered.isEmpty()) {
        if (isInstallationRoot(remembered))
            return store::Installation(absolute(remembered)).programFolder();
        // A share not mounted now may come back: the setting stays until another folder is chosen.
        if (!askAgain(remembered, prompter))
            return {};
    }
    for (;;) {
        const QString chosen = askFolder();
        if (chosen.isEmpty())
            return {};
        const QString root = installationOf(chosen);
        if (!root.isEmpty()) {
            settings.setValue(installationRootKey, root);
            settings.sync();
            return store::Installation(root).programFolder();
        }
        if (!askAgain(chosen, prompter))
            return {};
    }
}

} // namespace kalvestra::app
