/*
 * Checks how the program settles on the folder it runs in: the folder it was started in, the root
 * remembered in the settings, or one the user picks or has made. Two table-driven tests call
 * app::chooseProgramFolder with scripted windows and messages, then compare the returned folder,
 * the remembered root and whether the scripts were used up. The last test plays a user in the real
 * windows and goes on to the login window. All of them work on folders that init() builds under a
 * temporary folder, and the tables name those folders by relative place, which path() completes.
 */
#include "app/application.h"
#include "app/installationchoice.h"
#include "keyboarduser.h"
#include "store/installer.h"
#include "support/filebytes.h"
#include "support/screenshot.h"
#include "support/scriptedprompter.h"
#include "ui/errors/guardedapplication.h"
#include "ui/logow/logow.h"
#include "ui/messages/qtprompter.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::test;
using kalvestra::app::PasswordEntry;

namespace {

// A message the choice is to show, with the user's answer.
struct Told
{
    // When true, makesANewInstallation() expects a notice by its text alone, and the icon, buttons
    // and answer here go unused.
    bool notice = false;
    Message message;
    Answer answer = Answer::Ok;
};

// A message that is merely acknowledged, so the scripted answer is Ok.
Told told(const QString &text, Icon icon)
{
    return {false, plainMessage(text, {}, icon), Answer::Ok};
}

// A yes/no question together with the scripted user's reply, which decides how the row goes on.
Told asked(const QString &text, Answer answer)
{
    return {false, Message{text, {}, Buttons::YesNo, Icon::Question, 0}, answer};
}

// Expected once for every attempt at creation, also for one that is then refused, so the row with
// the short password lists it twice.
const Told Creating{true, plainMessage(QStringLiteral("Proszę czekać !!! Trwa tworzenie instalacji")), Answer::Ok};
// Both entries are alike and 16 characters long, which is above the minimum of 8 that the short
// password row runs into.
const PasswordEntry Good{QStringLiteral("haslo-poczatkowe"), QStringLiteral("haslo-poczatkowe")};

// The window on screen as the user sees it, saved when KALVESTRA_SCREENSHOTS names a folder.

// The texts of a window's labels and buttons, as shown.
QStringList captions(const QWidget *window)
{
    // findChildren searches nested widgets too, so texts inside inner frames are found. Labels
    // come first, then buttons, and the callers test for exact texts.
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        texts << button->text();
    return texts;
}

// Gives null when no modal window is open, or when it has no child of that name and type W. A step
// can therefore use it both to wait for its window and to reach the control in it.
template <typename W = QWidget> W *modalWith(const QString &childName)
{
    QWidget *window = QApplication::activeModalWidget();
    return window && window->findChild<W *>(childName) ? window->findChild<W *>(childName) : nullptr;
}

} // namespace

// These declarations let the test tables carry the types in addColumn and QFETCH. The macro has to
// stand outside any namespace, which is why they follow the closing brace.
Q_DECLARE_METATYPE(Told)
Q_DECLARE_METATYPE(QList<Told>)
Q_DECLARE_METATYPE(kalvestra::app::InstallationAnswer)
Q_DECLARE_METATYPE(QList<kalvestra::app::InstallationAnswer>)
Q_DECLARE_METATYPE(QList<std::optional<kalvestra::app::PasswordEntry>>)

// Folders of the fixture, named by their place under one temporary folder: A and B are
// installations, W a plain folder with a PROG of its own, home a user's folder, G a folder that
// is gone.
class TstInstallationChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before every test function and every data row, so no row sees what an
    // earlier one stored or created.
    void init();
    void choosesTheFolder_data();
    void choosesTheFolder();
    void makesANewInstallation_data();
    void makesANewInstallation();
    void newInstallationThroughTheWindows();

private:
    // An empty name stays empty instead of becoming a path in the temporary folder. The tables
    // rely on this, as an empty entry means "no folder" both in answers and in expected results.
    // It needs m_dir, so it can be used only once init() has run.
    QString path(const QString &name) const { return name.isEmpty() ? QString() : m_dir->filePath(name); }
    // Replacing the pointer in init() destroys the previous QTemporaryDir, which removes its
    // folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstInstallationChoice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const QString &root : {QStringLiteral("A"), QStringLiteral("B")}) {
        QVERIFY(QDir().mkpath(path(root + QStringLiteral("/PROG"))));
        QVERIFY(QDir().mkpath(path(root + QStringLiteral("/BAZY"))));
        // This file is what makes A and B installations: W gets the same PROG and BAZY folders
        // without it and is refused. No database is made here, so A and B serve for choosing a
        // folder but not for opening one.
        QFile ini(path(root + QStringLiteral("/BAZY/instalacja.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\nEngine=sqlite\n");
    }
    // A also has a lower-case program folder, as a copy from another system may.
    QVERIFY(QDir().mkpath(path(QStringLiteral("A/prog"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("W/PROG"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("W/BAZY"))));
    // The neutral starting place: no installation, so the choice must come from the settings or
    // the user.
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    // N an empty folder, F one with a file in it.
    QVERIFY(QDir().mkpath(path(QStringLiteral("N"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("F"))));
    QVERIFY(test::writeFile(path(QStringLiteral("F/notatki.txt")), "notatki"));
}

// QTest runs this before init() has made the row's folder, so the rows hold relative names and the
// test itself passes them through path(). Values are streamed in the order in which the columns
// are added.
void TstInstallationChoice::choosesTheFolder_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("remembered");
    // What the folder dialog answers, in turn; an empty answer is the dialog cancelled.
    QTest::addColumn<QStringList>("dialog");
    // The folders told as no installation, each with the answer to "choose another?".
    QTest::addColumn<QStringList>("refused");
    // Runs parallel to "refused": entry i is the answer given for refused folder i, so both lists
    // need the same length.
    QTest::addColumn<QList<bool>>("again");
    // An empty string here means that the choice ended without a folder.
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("rememberedAfter");

    // Named empty lists, because << checks the type of each value against its column and a bare {}
    // has none.
    const QStringList none;
    const QList<bool> no;
    QTest::newRow("started in PROG, nothing remembered") << "A/PROG"
                                                         << "" << none << none << no << "A/PROG"
                                                         << "";
    // The starting folder wins over the remembered root, and working there does not change what is
    // remembered: the result is A/PROG while B stays stored.
    QTest::newRow("started in PROG of another installation than the remembered one")
        << "A/PROG"
        << "B" << none << none << no << "A/PROG"
        << "B";
    // The result keeps the spelling of the starting folder, prog and not PROG.
    QTest::newRow("started in a lower-case prog") << "A/prog"
                                                  << "" << none << none << no << "A/prog"
                                                  << "";
    QTest::newRow("remembered root") << "home"
                                     << "B" << none << none << no << "B/PROG"
                                     << "B";
    // W/PROG has the right name, but its parent lacks the settings file, so the remembered root B
    // is used without a question.
    QTest::newRow("a PROG outside an installation is no installation") << "W/PROG"
                                                                       << "B" << none << none << no << "B/PROG"
                                                                       << "B";
    // A holds the settings file, yet starting in the root does not count as starting in its PROG.
    // With nothing remembered, the user is asked and picks B.
    QTest::newRow("the root itself is no program folder") << "A"
                                                          << "" << QStringList{"B"} << none << no << "B/PROG"
                                                          << "B";
    QTest::newRow("nothing remembered: asks and remembers") << "home"
                                                            << "" << QStringList{"A"} << none << no << "A/PROG"
                                                            << "A";
    // The user may point at PROG itself; what is remembered is still the root B.
    QTest::newRow("the PROG chosen stands for its installation")
        << "home"
        << "" << QStringList{"B/PROG"} << none << no << "B/PROG"
        << "B";
    QTest::newRow("the folder chosen is remembered cleaned") << "home"
                                                             << "" << QStringList{"W/../A/"} << none << no << "A/PROG"
                                                             << "A";
    QTest::newRow("dialog cancelled") << "home"
                                      << "" << QStringList{""} << none << no << ""
                                      << "";
    QTest::newRow("a wrong folder, then the right one")
        << "home"
        << "" << QStringList{"W", "A"} << QStringList{"W"} << QList<bool>{true} << "A/PROG"
        << "A";
    // The message names the folder just as it was picked, W/PROG, and not the root W above it. The
    // answer No ends the choice without a second dialog.
    QTest::newRow("a wrong folder, then the end")
        << "home"
        << "" << QStringList{"W/PROG"} << QStringList{"W/PROG"} << QList<bool>{false} << ""
        << "";
    QTest::newRow("two wrong folders, then cancelled")
        << "home"
        << "" << QStringList{"W", "home", ""} << QStringList{"W", "home"} << QList<bool>{true, true} << ""
        << "";
    // G is reported before any dialog opens, so the one dialog answer, B, is used for the choice
    // after it.
    QTest::newRow("remembered root gone: told, then another chosen")
        << "home"
        << "G" << QStringList{"B"} << QStringList{"G"} << QList<bool>{true} << "B/PROG"
        << "B";
    // Giving up leaves the stored root G as it was, so the next start would look for it again.
    QTest::newRow("remembered root gone: told, then the end keeps it")
        << "home"
        << "G" << none << QStringList{"G"} << QList<bool>{false} << ""
        << "G";
}

void TstInstallationChoice::choosesTheFolder()
{
    QFETCH(QString, current);
    QFETCH(QString, remembered);
    QFETCH(QStringList, dialog);
    QFETCH(QStringList, refused);
    QFETCH(QList<bool>, again);
    QFETCH(QString, programFolder);
    QFETCH(QString, rememberedAfter);

    const QString settingsFile = path(QStringLiteral("kalvestra.conf"));
    // A file in the temporary folder keeps the test away from the settings of the user who runs
    // it.
    QSettings settings(settingsFile, QSettings::IniFormat);
    // With nothing remembered the key is left out altogether rather than stored as an empty
    // string.
    if (!remembered.isEmpty())
        settings.setValue(app::installationRootKey, path(remembered));

    test::ScriptedPrompter prompter;
    // The messages are queued before the call, in the order in which the folders are refused.
    for (qsizetype i = 0; i < refused.size(); ++i) {
        const QString text = QStringLiteral("Folder %1 nie jest folderem instalacji KALVESTRA (brak pliku "
                                            "BAZY/instalacja.ini).\rCzy wskazać inny folder?")
                                 .arg(QDir::toNativeSeparators(QDir::cleanPath(path(refused[i]))));
        prompter.expect(Message{text, {}, Buttons::YesNo, Icon::Exclamation, 0}, again[i] ? Answer::Yes : Answer::No);
    }
    // Counts the windows shown and is also the index of the next answer, so comparing it with
    // dialog.size() afterwards reveals a window that was skipped.
    qsizetype asked = 0;
    // Only the choosing step is set, because no row of this table answers with Kind::New and so no
    // password or creation is due.
    app::InstallationSteps steps;
    steps.choose = [&]() -> app::InstallationAnswer {
        // One call too many is recorded as a failure and answered like a cancelled dialog, which
        // ends the choice instead of reading past the list.
        if (asked >= dialog.size()) {
            QTest::qFail("the installation window shown once more than expected", __FILE__, __LINE__);
            return {};
        }
        const QString answer = dialog[asked++];
        if (answer.isEmpty())
            return {};
        return {app::InstallationAnswer::Kind::Existing, path(answer)};
    };

    const QString chosen = app::chooseProgramFolder(path(current), settings, steps, prompter);
    QCOMPARE(chosen, path(programFolder));
    QCOMPARE(asked, dialog.size());
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
    // What the next start reads.
    const QSettings stored(settingsFile, QSettings::IniFormat);
    // A missing key reads as an empty string, which matches path() of an empty name, so rows that
    // expect nothing remembered need no case of their own.
    QCOMPARE(stored.value(app::installationRootKey).toString(), path(rememberedAfter));
}

void TstInstallationChoice::makesANewInstallation_data()
{
    using Kind = app::InstallationAnswer::Kind;
    QTest::addColumn<QList<app::InstallationAnswer>>("answers"); // of the installation window, in turn
    QTest::addColumn<QList<std::optional<PasswordEntry>>>("passwords"); // typed in turn; none: cancelled
    // The messages in the order in which they must appear, notices included.
    QTest::addColumn<QList<Told>>("messages");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("made"); // the root of the installation made; empty: none

    // Folders are named by their place in the fixture; "@" in a text stands for the fixture's folder.
    const auto created = [](const QString &root) {
        return told(QStringLiteral("Utworzono nową instalację KALVESTRA w folderze @/%1.\rMożna się zalogować jako "
                                   "użytkownik admin z podanym hasłem początkowym.")
                        .arg(root),
                    Icon::Information);
    };
    // Asked before any password: the row that answers No has an empty password list, so asking for
    // one would fail it.
    const auto notEmpty = [](const QString &root, Answer answer) {
        return asked(QStringLiteral("Folder @/%1 nie jest pusty.\rCzy mimo to utworzyć w nim nową instalację "
                                    "KALVESTRA (foldery PROG, BAZY, REPORTS, Wyslij i Archiwizacja)?")
                         .arg(root),
                     answer);
    };
    // Also settled before any password is asked, since both rows that use it have none to give.
    const auto existing = [](const QString &root, Answer answer) {
        return asked(
            QStringLiteral("W folderze @/%1 jest już instalacja KALVESTRA.\rCzy pracować w tej instalacji?").arg(root),
            answer);
    };
    // The folder is still a fixture name here; the choosing step in the test turns it into a full
    // path.
    const app::InstallationAnswer inN{Kind::New, QStringLiteral("N")};
    const app::InstallationAnswer inF{Kind::New, QStringLiteral("F")};
    const app::InstallationAnswer end;
    const QList<std::optional<PasswordEntry>> good{Good};

    QTest::newRow("in an empty folder") << QList{inN} << good << QList{Creating, created("N")} << "N/PROG"
                                        << "N";
    // The difference is found before creation starts, so no notice precedes the message. Only the
    // passwords are asked again: the single window answer inN serves both tries.
    QTest::newRow("passwords typed differently, then alike")
        << QList{inN} << QList<std::optional<PasswordEntry>>{PasswordEntry{Good.password, "haslo-poczatkowa"}, Good}
        << QList{told(QStringLiteral("Powtórzone hasło różni się od hasła początkowego."), Icon::Exclamation), Creating,
                 created("N")}
        << "N/PROG"
        << "N";
    // "krotkie" has 7 characters. Here the refusal comes after the creation notice, and the second
    // try shows the notice once more.
    QTest::newRow("a password too short, then a good one")
        << QList{inN} << QList<std::optional<PasswordEntry>>{PasswordEntry{"krotkie", "krotkie"}, Good}
        << QList{Creating, told(QStringLiteral("Hasło musi mieć co najmniej 8 znaków."), Icon::Exclamation), Creating,
                 created("N")}
        << "N/PROG"
        << "N";
    // Cancelling the password leads back to the installation window, so a second window answer is
    // needed to end the choice.
    QTest::newRow("the password not given: back to the window, then the end")
        << QList{inN, end} << QList<std::optional<PasswordEntry>>{std::nullopt} << QList<Told>() << ""
        << "";
    QTest::newRow("a folder with files, not taken")
        << QList{inF, end} << QList<std::optional<PasswordEntry>>() << QList{notEmpty("F", Answer::No)} << ""
        << "";
    QTest::newRow("a folder with files, taken")
        << QList{inF} << good << QList{notEmpty("F", Answer::Yes), Creating, created("F")} << "F/PROG"
        << "F";
    // Nothing is created, so "made" is empty although A/PROG is returned and A is remembered.
    QTest::newRow("an installation already there, worked in")
        << QList{app::InstallationAnswer{Kind::New, QStringLiteral("A")}} << QList<std::optional<PasswordEntry>>()
        << QList{existing("A", Answer::Yes)} << "A/PROG"
        << "";
    // The folder is given as "A/", while the question names it without the slash. The answer No
    // brings the window back, and the second answer takes B as an existing installation.
    QTest::newRow("an installation already there, another chosen")
        << QList{app::InstallationAnswer{Kind::New, QStringLiteral("A/")},
                 app::InstallationAnswer{Kind::Existing, QStringLiteral("B")}}
        << QList<std::optional<PasswordEntry>>() << QList{existing("A", Answer::No)} << "B/PROG"
        << "";
}

// "Utwórz nową instalację": the folder, the initial password typed twice, the installation made
// by the installer of `kalvestra-admin init` and remembered like one chosen.
void TstInstallationChoice::makesANewInstallation()
{
    QFETCH(QList<app::InstallationAnswer>, answers);
    QFETCH(QList<std::optional<PasswordEntry>>, passwords);
    QFETCH(QList<Told>, messages);
    QFETCH(QString, programFolder);
    QFETCH(QString, made);

    QSettings settings(path(QStringLiteral("kalvestra.conf")), QSettings::IniFormat);
    test::ScriptedPrompter prompter;
    // A copy of each message, because the placeholder is replaced in it.
    for (Told message : std::as_const(messages)) {
        // Only now is the temporary folder known. It replaces "@", so "@/N" becomes the full path
        // of N.
        message.message.text.replace(u'@', QDir::toNativeSeparators(m_dir->path()));
        if (message.notice)
            prompter.expectNotice(message.message.text, 0);
        else
            prompter.expect(message.message, message.answer);
    }
    app::InstallationSteps steps;
    steps.choose = [&]() -> app::InstallationAnswer {
        if (answers.isEmpty()) {
            QTest::qFail("the installation window shown once more than expected", __FILE__, __LINE__);
            return {};
        }
        app::InstallationAnswer answer = answers.takeFirst();
        // The default answer has an empty folder, which path() leaves empty, so the answer that
        // ends the choice passes through unchanged.
        answer.folder = path(answer.folder);
        return answer;
    };
    steps.askInitialPassword = [&]() -> std::optional<PasswordEntry> {
        if (passwords.isEmpty()) {
            QTest::qFail("the password asked once more than expected", __FILE__, __LINE__);
            return std::nullopt;
        }
        return passwords.takeFirst();
    };
    // The real installer runs, but with no dictionaries, which this test does not look at; the
    // test through the windows checks them.
    steps.create = [](const store::Installation &installation, const QString &password) {
        store::createInstallation(installation, {}, password, {});
    };

    // Starting in home with empty settings forces the installation window to be asked first.
    QCOMPARE(app::chooseProgramFolder(path(QStringLiteral("home")), settings, steps, prompter), path(programFolder));
    // Answers left over would mean that a window was skipped, which the steps themselves cannot
    // notice.
    QVERIFY(answers.isEmpty());
    QVERIFY(passwords.isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
    // Both folders are checked in every row, so a row with an empty "made" also proves that a
    // cancelled or declined choice left no settings file or database behind.
    for (const QString &root : {QStringLiteral("N"), QStringLiteral("F")}) {
        const store::Installation installation(path(root));
        QCOMPARE(installation.hasSettings(), root == made);
        QCOMPARE(QFileInfo::exists(installation.sqliteFile()), root == made);
    }
    // Drops the five characters of "/PROG", so "N/PROG" gives "N", the root that must be
    // remembered.
    const QString root = programFolder.isEmpty() ? QString() : programFolder.chopped(5);
    QCOMPARE(QSettings(path(QStringLiteral("kalvestra.conf")), QSettings::IniFormat)
                 .value(app::installationRootKey)
                 .toString(),
             path(root));
}

// From the program's own windows, as a user starting the program from the menu meets them: the
// installation window, the folder dialog in Polish, the password typed twice, the message, and
// the login window of the new installation.
void TstInstallationChoice::newInstallationThroughTheWindows()
{
    // Has to come before the first window opens, as the checks on the folder dialog's Polish texts
    // depend on it.
    QVERIFY(app::installPolishQtTexts(*qApp));
    const QString root = path(QStringLiteral("N"));
    const QString password = QStringLiteral("haslo-nowe-1");
    QStringList folderDialog;
    QString createdText;
    // play() only starts a timer. The steps run later, inside the event loops of the modal windows
    // that chooseProgramFolder opens, so what they capture by reference must live until that call
    // returns.
    User user;
    // clang-format off
    user.play({
        {QStringLiteral("installation window"), [] { return modalWith(QStringLiteral("nowa")) != nullptr; },
         [] {
             test::saveScreenshot(QApplication::activeModalWidget(), QStringLiteral("instalacja_wybor"));
             modalWith<QAbstractButton>(QStringLiteral("nowa"))->click();
         }},
        {QStringLiteral("folder dialog"), [] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); },
         [&] {
             auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
             // Collected before Return closes the dialog, and checked after the whole choice is
             // over.
             folderDialog = QStringList{dialog->windowTitle()} + captions(dialog);
             test::saveScreenshot(dialog, QStringLiteral("instalacja_folder"));
             // The object name that Qt's own dialog gives its name field; a native system dialog
             // would have no such child widget.
             auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
             name->setText(root);
             QTest::keyClick(name, Qt::Key_Return);
         }},
        {QStringLiteral("password"), [] { return modalWith(QStringLiteral("haslo2")) != nullptr; },
         [&] {
             // The keys go straight to the named fields, so this step does not depend on which of
             // them has the focus.
             QTest::keyClicks(modalWith(QStringLiteral("haslo")), password);
             QTest::keyClicks(modalWith(QStringLiteral("haslo2")), password);
             test::saveScreenshot(QApplication::activeModalWidget(), QStringLiteral("instalacja_haslo"));
             modalWith<QAbstractButton>(QStringLiteral("utworz"))->click();
         }},
        {QStringLiteral("created"), [] { return boxSays(QStringLiteral("Utworzono nową instalację")); },
         [&] {
             // The text has to be copied before the key press, which closes the box.
             createdText = messageBox()->text();
             test::saveScreenshot(messageBox(), QStringLiteral("instalacja_utworzona"));
             press(Qt::Key_Return);
         }},
    });
    // clang-format on
    QSettings settings(path(QStringLiteral("kalvestra.conf")), QSettings::IniFormat);
    ui::QtPrompter prompter;
    // Blocks until the last window is closed, while the timer of `user` works through the steps
    // above.
    const QString programFolder
        = app::chooseProgramFolder(path(QStringLiteral("home")), settings, app::desktopInstallationSteps(), prompter);
    // Each step waits for its own window, so this list also proves the order in which the windows
    // came.
    QCOMPARE(user.done, (QStringList{"installation window", "folder dialog", "password", "created"}));
    QCOMPARE(programFolder, path(QStringLiteral("N/PROG")));
    // Qt's folder dialog speaks Polish.
    QVERIFY2(folderDialog.contains(app::newInstallationCaption), qPrintable(folderDialog.join(u'|')));
    QVERIFY2(folderDialog.contains(QStringLiteral("Anuluj")), qPrintable(folderDialog.join(u'|')));
    QVERIFY2(folderDialog.contains(QStringLiteral("Szukaj w:")), qPrintable(folderDialog.join(u'|')));
    // The English caption must be absent as well, so that a second, untranslated button would be
    // noticed.
    QVERIFY2(!folderDialog.contains(QStringLiteral("Cancel")), qPrintable(folderDialog.join(u'|')));
    // The scripted rows write the line break as \r, while the text read back from the message box
    // has \n.
    QCOMPARE(createdText,
             QStringLiteral("Utworzono nową instalację KALVESTRA w folderze %1.\nMożna się zalogować jako "
                            "użytkownik admin z podanym hasłem początkowym.")
                 .arg(QDir::toNativeSeparators(root)));

    // What `kalvestra-admin init` makes: the settings, the database, the dictionaries, the layouts.
    const store::Installation installation(root);
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/BAZY/instalacja.ini")));
    QVERIFY(QFileInfo::exists(installation.sqliteFile()));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/REPORTS/formularz_s1.kvr")));
    for (const QString &folder : {QStringLiteral("PROG"), QStringLiteral("Wyslij"), QStringLiteral("Archiwizacja")})
        QVERIFY2(QFileInfo(root + u'/' + folder).isDir(), qPrintable(folder));
    // At least one port shows that the dictionaries were loaded and not just empty tables created.
    QVERIFY(store::Table(*installation.openDatabase(), u"porty").count() > 0);

    // The program goes on to the login of the new installation.
    const QString started = QDir::currentPath();
    // The application below takes its program folder from the current directory, as in a real
    // start. That directory belongs to the whole process, so it is put back at the end.
    QVERIFY(QDir::setCurrent(programFolder));
    {
        // The cast relies on main() having created a GuardedApplication. The inner block destroys
        // the application before the directory is restored.
        app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), QDir::currentPath());
        QVERIFY(application.start());
        // Keeps the event loop running until the login window is visible and active with no
        // message box over it, or the time runs out.
        QTRY_VERIFY(shown<ui::logow>());
        // shown() only tells that such a window exists, so it is looked up again for the picture.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<ui::logow *>(w))
                test::saveScreenshot(w, QStringLiteral("instalacja_logowanie"));
        }
    }
    QDir::setCurrent(started);
}

int main(int argc, char **argv)
{
    // Made here by hand instead of through QTEST_MAIN, because app::Application needs this
    // application class and the last test casts qApp to it.
    ui::GuardedApplication qapp(argc, argv);
    TstInstallationChoice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_installationchoice.moc"
