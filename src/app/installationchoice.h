#pragma once

#include <QString>
#include <functional>

class QSettings;

namespace kalvestra {
class Prompter;
}

namespace kalvestra::app {

// The per-user setting naming the root of the installation the program works in.
inline const QString installationRootKey = QStringLiteral("installation/root");
// The caption of the folder dialog that asks for the installation.
inline const QString chooseInstallationCaption = QStringLiteral("Wskaż folder instalacji KALVESTRA");

// Whether a folder is the root of an installation: its data folder holds the installation's settings.
bool isInstallationRoot(const QString &root);

// The program folder the program is to work in. Started in the program folder PROG of an
// installation, it stays there and asks nothing. Otherwise it takes the root remembered in
// `settings`; without one, or where the remembered folder is no installation any more, it asks
// with `askFolder` (an empty answer: the user gave up) until the answer is an installation (its
// root, or its PROG), and remembers that root. A wrong folder is told through `prompter`, which
// lets the user ask again or end. Empty when the user ends.
QString chooseProgramFolder(const QString &currentFolder, QSettings &settings,
                            const std::function<QString()> &askFolder, Prompter &prompter);

} // namespace kalvestra::app
