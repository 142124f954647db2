/*
 * Works out the program folder to run in and asks the user when neither the current folder nor the
 * setting names an installation. chooseProgramFolder() tries the current folder, then the
 * remembered root, then repeats steps.choose() until a root is found or the user ends. Between the
 * functions a found root travels as a non-empty path, and an empty string means there is none. The
 * windows and the installer are reached through InstallationSteps, which
 * desktopInstallationSteps() fills with the dialogs defined here, so the decisions can run without
 * them.
 */
#include "installationchoice.h"

#include "admin/demodictionaries.h"
#include "admin/reportlayouts.h"
#include "core/prompter.h"
#include "store/installation.h"
#include "store/installer.h"
#include "store/storeerror.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace kalvestra::app {
namespace {

// Resolves a relative path against the current folder and drops a trailing slash.
// isProgramFolderName() needs the latter: QFileInfo gives an empty fileName() for
// "/srv/firma/PROG/", but "PROG" once the path is cleaned.
QString absolute(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Compares the last path component alone and ignores case, so "/srv/firma/prog" passes as well. It
// does not look at the disk; callers check the parent with isInstallationRoot() too.
bool isProgramFolderName(const QString &folder)
{
    return QFileInfo(folder).fileName().compare(QLatin1String("PROG"), Qt::CaseInsensitive) == 0;
}

// The installation a folder names: the folder itself when it is a root, its parent when it is the
// program folder of one; empty otherwise.
QString installationOf(const QString &folder)
{
    const QString path = absolute(folder);
    // The folder itself is tested first, so a root that happens to be called PROG is taken as the
    // root and not replaced by its parent.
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

// A question answered Yes or No; true for Yes.
bool agreed(const QString &text, Prompter &prompter)
{
    return prompter.ask(Message{text, {}, Buttons::YesNo, Icon::Question, 0}) == Answer::Yes;
}

// A new installation in the folder chosen, made with the initial password the user types: its
// root, or empty when it was not made (the user went back, or was told why).
QString newInstallation(const QString &folder, const InstallationSteps &steps, Prompter &prompter)
{
    const QString root = absolute(folder);
    const QString shown = QDir::toNativeSeparators(root);
    // An installation already in the folder is never created over: Yes returns its root as if it
    // had just been made, No returns empty and the caller shows the choice window again.
    if (isInstallationRoot(root)) {
        return agreed(QStringLiteral("W folderze %1 jest już instalacja KALVESTRA.\rCzy pracować w tej instalacji?")
                          .arg(shown),
                      prompter)
            ? root
            : QString();
    }
    // Hidden and System make a folder holding nothing but dot files count as not empty, so the
    // user is asked before anything is added to it.
    if (!QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        && !agreed(QStringLiteral("Folder %1 nie jest pusty.\rCzy mimo to utworzyć w nim nową instalację KALVESTRA "
                                  "(foldery PROG, BAZY, REPORTS, Wyslij i Archiwizacja)?")
                       .arg(shown),
                   prompter))
        return {};
    // Goes round again after two differing passwords or one the installer refuses; a cancelled
    // dialog, another StoreError or success leaves the loop.
    for (;;) {
        const std::optional<PasswordEntry> entry = steps.askInitialPassword();
        if (!entry)
            return {};
        if (entry->password != entry->repeated) {
            prompter.ask(plainMessage(QStringLiteral("Powtórzone hasło różni się od hasła początkowego."), {},
                                      Icon::Exclamation));
            continue;
        }
        prompter.notify(QStringLiteral("Proszę czekać !!! Trwa tworzenie instalacji"), 0);
        try {
            // Only StoreError is handled here; an exception of another type passes through to the
            // caller of chooseProgramFolder().
            steps.create(store::Installation(root), entry->password);
        } catch (const store::StoreError &e) {
            prompter.ask(plainMessage(e.message(), {}, Icon::Exclamation));
            // A password the installer refused is typed again; any other failure ends the attempt.
            if (e.kind() == store::StoreError::Kind::Invalid)
                continue;
            return {};
        }
        prompter.ask(plainMessage(QStringLiteral("Utworzono nową instalację KALVESTRA w folderze %1.\rMożna się "
                                                 "zalogować jako użytkownik admin z podanym hasłem początkowym.")
                                      .arg(shown),
                                  {}, Icon::Information));
        return root;
    }
}

// The object name lets a button be found without relying on its Polish caption; the parent owns
// the button and deletes it.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// The window that asks which installation to work in, or where to make a new one.
InstallationAnswer askInstallation()
{
    QDialog window;
    window.setWindowTitle(chooseInstallationCaption);
    auto *layout = new QGridLayout(&window);
    auto *text = new QLabel(QStringLiteral("Proszę wskazać folder instalacji KALVESTRA, w której program ma pracować,\n"
                                           "albo utworzyć nową instalację w pustym folderze."),
                            &window);
    layout->addWidget(text, 0, 0, 1, 3);
    QPushButton *existing
        = button(QStringLiteral("&Wskaż istniejącą instalację..."), QStringLiteral("istniejaca"), &window);
    QPushButton *created = button(QStringLiteral("&Utwórz nową instalację..."), QStringLiteral("nowa"), &window);
    QPushButton *end = button(QStringLiteral("&Zakończ"), QStringLiteral("zakoncz"), &window);
    layout->addWidget(existing, 1, 0);
    layout->addWidget(created, 1, 1);
    layout->addWidget(end, 1, 2);
    existing->setDefault(true);

    // Starts as Kind::End, so closing the window, Esc and "Zakończ" all report that the user gave
    // up. This is why the result of exec() can be ignored below.
    InstallationAnswer answer;
    // A folder dialog cancelled leaves the user in this window.
    const auto choose = [&](InstallationAnswer::Kind kind, const QString &caption) {
        const QString folder = QFileDialog::getExistingDirectory(&window, caption, QDir::homePath());
        if (folder.isEmpty())
            return;
        // The answer is stored before accept() ends exec(), and only for a folder really chosen.
        answer = {kind, folder};
        window.accept();
    };
    QObject::connect(existing, &QPushButton::clicked, &window,
                     [&] { choose(InstallationAnswer::Kind::Existing, chooseInstallationCaption); });
    QObject::connect(created, &QPushButton::clicked, &window,
                     [&] { choose(InstallationAnswer::Kind::New, newInstallationCaption); });
    QObject::connect(end, &QPushButton::clicked, &window, &QDialog::reject);
    window.exec();
    return answer;
}

// The initial password of a new installation, typed twice and hidden.
std::optional<PasswordEntry> askInitialPassword()
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("Nowa instalacja KALVESTRA"));
    auto *layout = new QGridLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Hasło początkowe otrzymuje pierwszy użytkownik, admin, i każdy "
                                                "nowy użytkownik instalacji."),
                                 &window),
                      0, 0, 1, 2);
    // Adds one labelled row. The buddy makes the label's access key move the focus to the field,
    // as Alt+H does for "&Hasło"; a QLineEdit has no caption to carry one.
    const auto passwordField = [&](int row, const QString &caption, const QString &name) {
        auto *field = new QLineEdit(&window);
        field->setObjectName(name);
        field->setEchoMode(QLineEdit::Password);
        auto *label = new QLabel(caption, &window);
        label->setBuddy(field);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1);
        return field;
    };
    QLineEdit *password = passwordField(1, QStringLiteral("&Hasło początkowe:"), QStringLiteral("haslo"));
    QLineEdit *repeated = passwordField(2, QStringLiteral("&Powtórzenie hasła:"), QStringLiteral("haslo2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *create = button(QStringLiteral("&Utwórz"), QStringLiteral("utworz"), &window);
    QPushButton *cancel = button(QStringLiteral("&Anuluj"), QStringLiteral("anuluj"), &window);
    create->setDefault(true);
    buttons->addWidget(create);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    QObject::connect(create, &QPushButton::clicked, &window, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    // Cancel, Esc and closing the window all give nullopt, which newInstallation() takes as going
    // back, unlike an accepted but empty password.
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    // The two texts are returned even when they differ; newInstallation() compares them and opens
    // a fresh dialog if needed.
    return PasswordEntry{password->text(), repeated->text()};
}

} // namespace

bool isInstallationRoot(const QString &root)
{
    return !root.isEmpty() && store::Installation(root).hasSettings();
}

QString chooseProgramFolder(const QString &currentFolder, QSettings &settings, const InstallationSteps &steps,
                            Prompter &prompter)
{
    // Started in PROG (as the build tree's run.sh does): that installation, whatever is remembered.
    const QString current = absolute(currentFolder);
    // Returns before the setting is read or written: started in /srv/firma/PROG with another root
    // remembered, the program works in /srv/firma and the remembered root stays for the next start
    // elsewhere.
    if (isProgramFolderName(current) && isInstallationRoot(store::Installation::fromProgramFolder(current).root()))
        return current;

    // A setting never written gives an empty string and leads straight to the choice window,
    // without the question about a wrong folder.
    const QString remembered = settings.value(installationRootKey).toString();
    if (!remembered.isEmpty()) {
        if (isInstallationRoot(remembered))
            return store::Installation(absolute(remembered)).programFolder();
        // A share not mounted now may come back: the setting stays until another folder is chosen.
        if (!askAgain(remembered, prompter))
            return {};
    }
    // An empty root at the end of a round means another round. That covers Yes in askAgain() and
    // every way newInstallation() fails or is abandoned, so cancelling the password dialog returns
    // to the choice window and does not end the program.
    for (;;) {
        const InstallationAnswer answer = steps.choose();
        QString root;
        switch (answer.kind) {
        case InstallationAnswer::Kind::End:
            return {};
        case InstallationAnswer::Kind::Existing:
            root = installationOf(answer.folder);
            // askAgain() is reached only when no root was found; No ends the whole choice, while
            // Yes leaves root empty for the next round.
            if (root.isEmpty() && !askAgain(answer.folder, prompter))
                return {};
            break;
        case InstallationAnswer::Kind::New:
            root = newInstallation(answer.folder, steps, prompter);
            break;
        }
        if (!root.isEmpty()) {
            // The root was derived from absolute(), so the remembered value does not depend on the
            // folder the program is started in next time. sync() writes it out now, without
            // waiting for the event loop or the destructor of the settings.
            settings.setValue(installationRootKey, root);
            settings.sync();
            return store::Installation(root).programFolder();
        }
    }
}

InstallationSteps desktopInstallationSteps()
{
    return {
        &askInstallation, &askInitialPassword, [](const store::Installation &installation, const QString &password) {
            // A StoreError thrown here travels through steps.create to newInstallation(), which
            // shows its message and decides whether to ask for the password again.
            store::createInstallation(installation, {}, password, admin::demoDictionaries(), admin::reportLayouts());
        }};
}

} // namespace kalvestra::app
