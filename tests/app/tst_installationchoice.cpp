/*
 * Checks how chooseProgramFolder() settles on a program folder from the folder it was started in,
 * the remembered installation root and the user's answers. Each row of the table scripts the
 * folder dialog and the refusal messages for one case. The test then compares the folder returned,
 * the number of dialogs shown, the messages and the root left in the settings. Rows use short
 * folder names, which path() turns into full paths under the temporary folder.
 */
#include "app/installationchoice.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra;

// Folders of the fixture, named by their place under one temporary folder: A and B are
// installations, W a plain folder with a PROG of its own, home a user's folder, G a folder that
// is gone.
class TstInstallationChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void choosesTheFolder_data();
    void choosesTheFolder();

private:
    // An empty name stays empty instead of becoming the temporary folder itself: in the table it
    // stands for nothing remembered, a cancelled dialog or no folder chosen.
    QString path(const QString &name) const { return name.isEmpty() ? QString() : m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstInstallationChoice::init()
{
    // Qt Test calls init() before every data row, so each row gets new folders and no settings
    // from the row before.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const QString &root : {QStringLiteral("A"), QStringLiteral("B")}) {
        QVERIFY(QDir().mkpath(path(root + QStringLiteral("/PROG"))));
        QVERIFY(QDir().mkpath(path(root + QStringLiteral("/BAZY"))));
        QFile ini(path(root + QStringLiteral("/BAZY/instalacja.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // This file is what sets A and B apart from W, which also has PROG and BAZY.
        ini.write("[Database]\nEngine=sqlite\n");
    }
    // A also has a lower-case program folder, as a copy from another system may.
    QVERIFY(QDir().mkpath(path(QStringLiteral("A/prog"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("W/PROG"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("W/BAZY"))));
    // G is deliberately not created, so that a remembered root can point to a missing folder.
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
}

void TstInstallationChoice::choosesTheFolder_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("remembered");
    // What the folder dialog answers, in turn; an empty answer is the dialog cancelled.
    QTest::addColumn<QStringList>("dialog");
    // The folders told as no installation, each with the answer to "choose another?".
    QTest::addColumn<QStringList>("refused");
    // Runs parallel to "refused": the answer at an index belongs to the folder at the same index,
    // so both lists need the same length.
    QTest::addColumn<QList<bool>>("again");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("rememberedAfter");

    const QStringList none;
    const QList<bool> no;
    QTest::newRow("started in PROG, nothing remembered") << "A/PROG"
                                                         << "" << none << none << no << "A/PROG"
                                                         << "";
    // The folder of the start wins over the remembered one, and B stays remembered all the same.
    QTest::newRow("started in PROG of another installation than the remembered one")
        << "A/PROG"
        << "B" << none << none << no << "A/PROG"
        << "B";
    // The result keeps the spelling of the start folder, "A/prog", although "A/PROG" exists too.
    QTest::newRow("started in a lower-case prog") << "A/prog"
                                                  << "" << none << none << no << "A/prog"
                                                  << "";
    // The settings hold the root, B, while the result is the PROG folder inside it.
    QTest::newRow("remembered root") << "home"
                                     << "B" << none << none << no << "B/PROG"
                                     << "B";
    // W/PROG is passed over without a message: "refused" is empty and the remembered B is used.
    QTest::newRow("a PROG outside an installation is no installation") << "W/PROG"
                                                                       << "B" << none << none << no << "B/PROG"
                                                                       << "B";
    // A is an installation, but the start folder counts only when it is the program folder, so the
    // dialog is shown.
    QTest::newRow("the root itself is no program folder") << "A"
                                                          << "" << QStringList{"B"} << none << no << "B/PROG"
                                                          << "B";
    QTest::newRow("nothing remembered: asks and remembers") << "home"
                                                            << "" << QStringList{"A"} << none << no << "A/PROG"
                                                            << "A";
    QTest::newRow("the PROG chosen stands for its installation")
        << "home"
        << "" << QStringList{"B/PROG"} << none << no << "B/PROG"
        << "B";
    QTest::newRow("the folder chosen is remembered cleaned") << "home"
                                                             << "" << QStringList{"W/../A/"} << none << no << "A/PROG"
                                                             << "A";
    // A list with one empty string means that the dialog is shown once and cancelled; an empty
    // list means that it is not shown at all.
    QTest::newRow("dialog cancelled") << "home"
                                      << "" << QStringList{""} << none << no << ""
                                      << "";
    QTest::newRow("a wrong folder, then the right one")
        << "home"
        << "" << QStringList{"W", "A"} << QStringList{"W"} << QList<bool>{true} << "A/PROG"
        << "A";
    // The message names the folder just as it was chosen, W/PROG and not W.
    QTest::newRow("a wrong folder, then the end")
        << "home"
        << "" << QStringList{"W/PROG"} << QStringList{"W/PROG"} << QList<bool>{false} << ""
        << "";
    // Three dialogs but two messages: each refusal answered with Yes brings the dialog back, and
    // cancelling it ends the choice without a further question.
    QTest::newRow("two wrong folders, then cancelled")
        << "home"
        << "" << QStringList{"W", "home", ""} << QStringList{"W", "home"} << QList<bool>{true, true} << ""
        << "";
    // The message about G comes before any dialog, so one refusal goes with one dialog here, where
    // a wrong choice would need two.
    QTest::newRow("remembered root gone: told, then another chosen")
        << "home"
        << "G" << QStringList{"B"} << QStringList{"G"} << QList<bool>{true} << "B/PROG"
        << "B";
    // With No the dialog never appears, and the missing root stays in the settings for the next
    // start.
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
    QSettings settings(settingsFile, QSettings::IniFormat);
    // With nothing remembered the key is left out altogether, as in settings that were never
    // written.
    if (!remembered.isEmpty())
        settings.setValue(app::installationRootKey, path(remembered));

    test::ScriptedPrompter prompter;
    for (qsizetype i = 0; i < refused.size(); ++i) {
        // Has to match the program's message to the letter, including the cleaned path with the
        // separators of the platform.
        const QString text = QStringLiteral("Folder %1 nie jest folderem instalacji KALVESTRA (brak pliku "
                                            "BAZY/instalacja.ini).\rCzy wskazać inny folder?")
                                 .arg(QDir::toNativeSeparators(QDir::cleanPath(path(refused[i]))));
        prompter.expect(Message{text, {}, Buttons::YesNo, Icon::Exclamation, 0}, again[i] ? Answer::Yes : Answer::No);
    }
    qsizetype asked = 0;
    const auto askFolder = [&]() -> QString {
        // A dialog too many is recorded as a failure here, because "asked" is not raised for it
        // and the comparison below would not notice. The empty answer stands for a cancelled
        // dialog.
        if (asked >= dialog.size()) {
            QTest::qFail("the folder dialog shown once more than expected", __FILE__, __LINE__);
            return {};
        }
        const QString answer = dialog[asked++];
        return answer.isEmpty() ? QString() : path(answer);
    };

    const QString chosen = app::chooseProgramFolder(path(current), settings, askFolder, prompter);
    QCOMPARE(chosen, path(programFolder));
    // Catches the opposite case, a dialog that was scripted but never shown.
    QCOMPARE(asked, dialog.size());
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
    // What the next start reads.
    const QSettings stored(settingsFile, QSettings::IniFormat);
    // A key that was never written reads as an empty string, which equals path() of an empty name.
    QCOMPARE(stored.value(app::installationRootKey).toString(), path(rememberedAfter));
}

// No window system is needed, since the folder dialog and the messages are both replaced by
// scripted answers.
QTEST_GUILESS_MAIN(TstInstallationChoice)
#include "tst_installationchoice.moc"
