#pragma once

#include <QString>
#include <functional>
#include <optional>

class QSettings;

namespace kalvestra {
class Prompter;
}

namespace kalvestra::store {
class Installation;
}

namespace kalvestra::app {

// The per-user setting naming the root of the installation the program works in.
inline const QString installationRootKey = QStringLiteral("installation/root");
// The caption of the folder dialog that asks for the installation.
inline const QString chooseInstallationCaption = QStringLiteral("Wskaż folder instalacji KALVESTRA");
// The caption of the folder dialog that asks where a new installation is to be made.
inline const QString newInstallationCaption = QStringLiteral("Wskaż folder nowej instalacji KALVESTRA");

// What the user answers in the installation window: an installation to work in, or a folder to
// make a new one in; End when the user gives up.
struct InstallationAnswer
{
    enum class Kind { End, Existing, New };
    Kind kind = Kind::End;
    QString folder;
};

// The initial password of a new installation as typed, twice.
struct PasswordEntry
{
    QString password;
    QString repeated;
};

// The steps of the choice that need the user or make files: the program's own windows and
// installer (desktopInstallationSteps), scripted in tests.
struct InstallationSteps
{
    std::function<InstallationAnswer()> choose;
    // Empty when the user gives up.
    std::function<std::optional<PasswordEntry>()> askInitialPassword;
    // Makes the installation as `kalvestra-admin init` does (SQLite); throws StoreError.
    std::function<void(const store::Installation &, const QString &initialPassword)> create;
};

// Whether a folder is the root of an installation: its data folder holds the installation's settings.
bool isInstallationRoot(const QString &root);

// The program folder the program is to work in. Started in the program folder PROG of an
// installation, it stays there and asks nothing. Otherwise it takes the root remembered in
// `settings`; without one, or where the remembered folder is no installation any more, it asks
// with `steps.choose` until the answer is an installation (its root, or its PROG) or a new
// installation has been made, and remembers that root. A new one is made in the folder chosen
// with the initial password typed twice; a wrong folder, a password refused and a failure are
// told through `prompter`, which lets the user ask again or end. Empty when the user ends.
QString chooseProgramFolder(const QString &currentFolder, QSettings &settings, const InstallationSteps &steps,
                            Prompter &prompter);

// The installation window with its folder dialogs, the password dialog, and the installer with
// the dictionaries and report layouts that `kalvestra-admin init` gives.
InstallationSteps desktopInstallationSteps();

} // namespace kalvestra::app
