/*
 * Checks what the shell decides from the current Context: the window caption, whether two menu
 * options may open, and where a bare file name is found. The caption and guard tests start from
 * one sample context and change just the fields their row is about. Expected messages are scripted
 * before the guard is called, and the guard's return value is then compared. The search path test
 * builds real folders in a temporary directory instead.
 */
#include "core/caption.h"
#include "core/menuguards.h"
#include "core/searchpath.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra;

namespace {


// The blanks around the port name are deliberate: the caption has to trim them. The default folder
// is just a name, as the tests using it do not need files there.
Context gdynia(const QString &folder = QStringLiteral("/inst/PROG"))
{
    Context c(folder);
    c.pelport = QStringLiteral("PLGDY");
    c.pelport_naz = QStringLiteral("  Gdynia  ");
    c.pelmies = QStringLiteral("03");
    c.pelrok = QStringLiteral("2026");
    c.pel_agent = QStringLiteral("JAN KOWALSKI");
    return c;
}

// Creates missing parent folders first, because opening a file for writing does not create them.
// QVERIFY returns from this helper alone; a failure is recorded, but the calling test carries on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// The shell's own rules: the main window's caption, the guards of the main menu and the search
// path for files named without a folder.
class TstShellRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionShowsTheContext_data();
    void captionShowsTheContext();
    void dispatchGuard_data();
    void dispatchGuard();
    void reorganisationGuard_data();
    void reorganisationGuard();
    void searchPathOrder();
};

void TstShellRules::captionShowsTheContext_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("caption");
    // clang-format off
    QTest::newRow("March")   << "03" << "  Gdynia  " << "KALVESTRA v.1.10 -  GDYNIA - MARZEC 2026 JAN KOWALSKI";
    QTest::newRow("October") << "10" << "Świnoujście" << "KALVESTRA v.1.10 -  ŚWINOUJŚCIE - PAŹDZIERNIK 2026 JAN KOWALSKI";
    // clang-format on
}

void TstShellRules::captionShowsTheContext()
{
    QFETCH(QString, month);
    QFETCH(QString, port);
    QFETCH(QString, caption);
    Context c = gdynia();
    c.pelmies = month;
    c.pelport_naz = port;
    test::ScriptedPrompter prompter;
    QCOMPARE(NaglG(c, prompter), caption);
    // The startup caption takes no context, so it is the same for both rows.
    QCOMPARE(startupCaption(), QStringLiteral("AGENCI -  KALVESTRA v.1.10"));
}

// Verdict 2 opens without a question, 1 leaves the decision to the user, and 0 refuses with a
// message.
void TstShellRules::dispatchGuard_data()
{
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<bool>("opens");
    // clang-format off
    QTest::newRow("clean control")       << 2 << -1 << true;
    QTest::newRow("errors, Yes")         << 1 << int(Answer::Yes) << true;
    QTest::newRow("errors, No")          << 1 << int(Answer::No) << false;
    QTest::newRow("no valid control")    << 0 << -1 << false;
    // clang-format on
}

void TstShellRules::dispatchGuard()
{
    QFETCH(int, verdict);
    QFETCH(int, answer);
    QFETCH(bool, opens);
    Context c = gdynia();
    c.pel_kontr = ControlVerdict(verdict);
    test::ScriptedPrompter prompter;
    // The -1 of the rows without a question is never converted to an Answer, since this branch
    // runs for verdict 1 alone. The 03 in the question is the month set by gdynia().
    if (verdict == 1)
        prompter.expect({QStringLiteral("W danych za 03 wystąpiły błędy !\rCzy mimo to chcesz wykonac wysyłkę ?"),
                         Dorventa, Buttons::YesNo, Icon::Question, 0},
                        Answer(answer));
    if (verdict == 0)
        prompter.expect({QStringLiteral("Proszę wykonać kontrolę wejść/wyjść i poprawić ewentualne błędy !"), QString(),
                         Buttons::Ok, Icon::None, 0});
    QCOMPARE(dispatchAllowed(c, prompter), opens);
}

// Blanks around the user name are ignored, but letter case counts. "admin2" opens too, so the
// guard is not a plain comparison with "admin".
void TstShellRules::reorganisationGuard_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("opens");
    // clang-format off
    QTest::newRow("admin")          << "admin" << true;
    QTest::newRow("admin2")         << "admin2" << true;
    QTest::newRow("blanks around")  << " admin " << true;
    QTest::newRow("adam")           << "adam" << false;
    QTest::newRow("Admin capital")  << "Admin" << false;
    // clang-format on
}

void TstShellRules::reorganisationGuard()
{
    QFETCH(QString, user);
    QFETCH(bool, opens);
    Context c = gdynia();
    c.peluser = user;
    test::ScriptedPrompter prompter;
    if (!opens)
        prompter.expect(
            {QStringLiteral("Opcja dostępna dla Administratora "), Dorventa, Buttons::Ok, Icon::Exclamation, 0});
    QCOMPARE(reorganisationAllowed(c, prompter), opens);
}

void TstShellRules::searchPathOrder()
{
    QTemporaryDir root;
    // The context points at PROG, while the other folders lie beside it under the same root. They
    // are therefore found relative to the parent of the program folder.
    const Context c(root.filePath(QStringLiteral("PROG")));
    touch(root.filePath(QStringLiteral("PROG/tylko.txt")));
    touch(root.filePath(QStringLiteral("GRAPHICS/statek.jpg")));
    touch(root.filePath(QStringLiteral("graphics-not/winieta.bmp")));
    touch(root.filePath(QStringLiteral("BAZY/Uzyt.DBF")));
    touch(root.filePath(QStringLiteral("data/statek.jpg")));
    QCOMPARE(findOnSearchPath(c, QStringLiteral("tylko.txt")), root.filePath(QStringLiteral("PROG/tylko.txt")));
    // DATA comes before GRAPHICS; folder and file names match whatever their letter case.
    QCOMPARE(findOnSearchPath(c, QStringLiteral("statek.jpg")), root.filePath(QStringLiteral("data/statek.jpg")));
    // The result carries the spelling found on disk, "Uzyt.DBF", not the one asked for.
    QCOMPARE(findOnSearchPath(c, QStringLiteral("uzyt.dbf")), root.filePath(QStringLiteral("BAZY/Uzyt.DBF")));
    // The file exists, but in "graphics-not": a folder has to match by its whole name, not by its
    // beginning.
    QCOMPARE(findOnSearchPath(c, QStringLiteral("winieta.bmp")), QString());
    // This path would lead to an existing file from any folder beside PROG, yet a name that
    // carries a folder gives an empty result.
    QCOMPARE(findOnSearchPath(c, QStringLiteral("../PROG/tylko.txt")), QString());
}

QTEST_GUILESS_MAIN(TstShellRules)
#include "tst_shellrules.moc"
