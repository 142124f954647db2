/*
 * Plays one user's session from login through the month's control to the dispatch, then takes the
 * resulting package apart with outside tools. The first half is a list of steps, each with a name,
 * a condition to wait for and the keys to press, which User works through while the application
 * runs. The second half finds the single package in the send folder, unpacks it and compares its
 * members with the database and with fixed values. Two reports added before the application starts
 * account for the counts of 2 checked later.
 */
#include "app/application.h"
#include "formats/mem/memfile.h"
#include "keyboarduser.h"
#include "store/reportrepository.h"
#include "store/table.h"
#include "ui/errors/guardedapplication.h"
#include "ui/kontrol_weja/kontrol_weja.h"
#include "ui/logow/logow.h"
#include "ui/wyk_expa/wyk_expa.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace kalvestra;
using namespace kalvestra::test;

namespace {

// Tab until the keyboard is on the control of that name.
void tabTo(const QString &name)
{
    // Gives up after 30 presses, so a control that is missing or cannot take the focus does not
    // hang the test. The caller is not told, and a later step then fails to see its window. With
    // no focus widget at all, Tab is still pressed to get one.
    for (int i = 0; i < 30 && (!QApplication::focusWidget() || QApplication::focusWidget()->objectName() != name); ++i)
        press(Qt::Key_Tab);
}

// Returns standard output followed by standard error, so a failed check can print both. A program
// that cannot be started or runs past 30 seconds gives "(did not finish)" and leaves exitCode as
// the caller set it.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("(did not finish)");
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

// The month's control and its dispatch by keyboard through the real program, and the package
// as readers we did not write see it: the cabinet listed by cabextract, each table copy decoded
// and read by GDAL, the package variables, and the program's own checker.
class TstWysylka : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlThenDispatch();
};

void TstWysylka::controlThenDispatch()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeDemoInstallation(installation);
    {
        // The inner block ends this database handle and its repository before the application
        // opens the installation for itself.
        auto db = installation.openDatabase();
        store::ReportRepository reports(*db);
        for (store::Report r : {demoReport(QStringLiteral("NORD ŻURAW"), QStringLiteral("SPAB"), QStringLiteral("1")),
                                demoReport(QStringLiteral("NORD ŻURAW"), QStringLiteral("SPAB"), QStringLiteral("2"))})
            reports.append(r, QStringLiteral("2026"));
    }

    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    User user;
    // The login steps come first, since the menus below are reached only from a logged-in main
    // window.
    QList<User::Step> steps = loginSteps();
    steps << QList<User::Step>{
        {QStringLiteral("Dane"), [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [] { press(Qt::Key_D, Qt::AltModifier); }},
        {QStringLiteral("Kontrola"), [] { return QApplication::activePopupWidget() != nullptr; },
         [] { press(Qt::Key_K); }},
        {QStringLiteral("run the control"), [] { return shown<ui::kontrol_weja>(); },
         [] {
             // The window opens with the focus one control before the button, so a single Tab
             // reaches it and Space presses it.
             press(Qt::Key_Tab);
             press(Qt::Key_Space);
         }},
        {QStringLiteral("clean"),
         [] { return boxSays(QStringLiteral("W danych za miesiąc 12/2026  \nnie wykryto błędów wejścia/ wyjścia ")); },
         [] { press(Qt::Key_Return); }},
        {QStringLiteral("Dane again"),
         [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [] { press(Qt::Key_D, Qt::AltModifier); }},
        {QStringLiteral("Wysyłka"), [] { return QApplication::activePopupWidget() != nullptr; },
         [] { press(Qt::Key_W); }},
        {QStringLiteral("build"), [] { return shown<ui::wyk_expa>(); },
         [] {
             tabTo(QStringLiteral("Wykonaj"));
             press(Qt::Key_Space);
         }},
        {QStringLiteral("sure"), [] { return boxSays(QStringLiteral("Czy na pewno wykonać wysyłkę danych ?")); },
         [] { press(Qt::Key_Return); }},
        {QStringLiteral("built"), [] { return boxSays(QStringLiteral("Powstał plik do wysyłki ")); },
         [] { press(Qt::Key_Return); }},
        // "Wyjście" has the focus now.
        {QStringLiteral("leave"), [] { return shown<ui::wyk_expa>(); }, [] { press(Qt::Key_Space); }},
    };
    // Counted with the login steps included, because user.done grows by one for each step of the
    // whole list.
    const int count = int(steps.size());
    user.play(steps);
    QVERIFY(application.start());
    // All steps being done is not enough: the last one only presses the key that leaves the
    // dispatch window, so the wait also covers its closing.
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == count && !QApplication::activeModalWidget(),
                              qPrintable(user.done.join(QLatin1String(", "))), 30000);
    QVERIFY2(user.messages.last().endsWith(QStringLiteral("\nPrzygotowano 2 pozycje.")),
             qPrintable(user.messages.last()));

    // The name begins with the same values that agent.mem carries below: 1234563218, the port
    // PLGDY in lower case and 2026-12-31 written as 20261231. What follows the last underscore is
    // left open, which is why the file is found by pattern.
    const QStringList packages = QDir(installation.sendFolder()).entryList({QStringLiteral("*.pak")}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    QVERIFY2(packages.first().startsWith(QStringLiteral("1234563218_plgdy_20261231_")), qPrintable(packages.first()));
    const QString package = QDir(installation.sendFolder()).filePath(packages.first());
    // The user is told the package's path as it is on disk, letter case and all.
    QVERIFY2(user.messages.last().startsWith(QStringLiteral("Powstał plik do wysyłki ")
                                             + QDir::toNativeSeparators(package) + u'\n'),
             qPrintable(user.messages.last()));

    // The members as a reader of cabinets lists them.
    const QString listing = run(QStringLiteral("cabextract"), {QStringLiteral("-l"), package});
    // A member's line splits into three cells at " | ", the name being the third. Titles and
    // rulers give another number of cells, and the column heading is dropped by its "Name".
    QStringList members;
    for (const QString &line : listing.split(u'\n')) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() == 3 && !cells.at(2).startsWith(QStringLiteral("Name")))
            members << cells.at(2).trimmed();
    }
    // The order of the members is compared as well as their names.
    QCOMPARE(members,
             (QStringList{QStringLiteral("AGENCI.TXT"), QStringLiteral("BALASTY.TXT"), QStringLiteral("PASAZERO.TXT"),
                          QStringLiteral("PORT_MELD.TXT"), QStringLiteral("PRZEWOZY.TXT"),
                          QStringLiteral("SPRAWOZD.TXT"), QStringLiteral("STATKI.TXT"), QStringLiteral("wyk_exp.txt"),
                          QStringLiteral("wyk_plik.txt"), QStringLiteral("agent.mem")}));

    QTemporaryDir out;
    // The output is not looked at here; a member that failed to unpack shows up when it is opened
    // below.
    run(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), out.path(), package});
    // Each table copy, the dispatch list and the file list decode to dBase files that GDAL reads,
    // with their rows and Polish letters.
    auto db = installation.openDatabase();
    // Pairs each member with the rows it must hold. The 2 in wyk_exp.txt stands for the two
    // reports, and the 8 in wyk_plik.txt is the same figure as zm__wys4 in agent.mem.
    QList<std::pair<QString, qint64>> encoded{{QStringLiteral("wyk_exp.txt"), 2}, {QStringLiteral("wyk_plik.txt"), 8}};
    // Expected counts come from the live tables and include rows marked as deleted.
    for (const char *table : {"agenci", "balasty", "pasazero", "port_meld", "przewozy", "sprawozd"})
        encoded.append({QString::fromLatin1(table).toUpper() + QStringLiteral(".TXT"),
                        store::Table(*db, QString::fromLatin1(table)).count(store::Query().withDeleted())});
    encoded.append({QStringLiteral("STATKI.TXT"), 2});
    for (const auto &[member, rows] : std::as_const(encoded)) {
        QFile text(out.filePath(member));
        QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(text.fileName()));
        const QByteArray base64 = text.readAll();
        // The encoded text must be one unbroken line.
        QVERIFY(!base64.contains('\n'));
        // The four characters of ".txt" give way to ".dbf", so STATKI.TXT becomes STATKI.dbf, an
        // extension by which GDAL recognises the format.
        QFile dbf(out.filePath(member.chopped(4) + QStringLiteral(".dbf")));
        QVERIFY(dbf.open(QIODevice::WriteOnly));
        // With this option a stray character yields an empty result instead of being skipped, so
        // damaged text cannot pass as a slightly different table.
        dbf.write(QByteArray::fromBase64(base64, QByteArray::AbortOnBase64DecodingErrors));
        dbf.close();
        const QString info
            = run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), dbf.fileName()});
        QVERIFY2(info.contains(QStringLiteral("Feature Count: %1").arg(rows)), qPrintable(member + u'\n' + info));
        // Only these two members are searched for the ship's name; its Ż comes through only if the
        // code page is read correctly.
        if (member == u"STATKI.TXT" || member == u"wyk_exp.txt")
            QVERIFY2(info.contains(QStringLiteral("NORD ŻURAW")), qPrintable(info));
    }

    // The package variables.
    QFile mem(out.filePath(QStringLiteral("agent.mem")));
    QVERIFY(mem.open(QIODevice::ReadOnly));
    const QList<mem::Variable> variables = mem::read(mem.readAll());
    QStringList values;
    for (const mem::Variable &v : variables)
        values << v.name + u'=' + v.value.toString();
    // Order and padding count too: zm__wys5 is the 2 right-aligned to five characters.
    QCOMPARE(values,
             (QStringList{QStringLiteral("zm__wys1=PLGDY"), QStringLiteral("zm__wys2=1234563218"),
                          QStringLiteral("zm__wys3=2026-12-31"), QStringLiteral("zm__wys4=8"),
                          QStringLiteral("zm__wys5=    2"), QStringLiteral("zm__wys6=12345678500000")}));

    // The program's own checker accepts it.
    int exitCode = -1;
    // Starting from -1 makes a checker that never finished fail the test, since run() then leaves
    // the value alone.
    const QString checked
        = run(QStringLiteral(KALVESTRA_ADMIN),
              {QStringLiteral("check-package"), package, QStringLiteral("--port"), QStringLiteral("PLGDY")}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(checked));

    // Both reports are sent now.
    for (const store::Record &report : store::Table(*db, u"statki").select())
        QCOMPARE(report.text(u"wyslany"), QStringLiteral("X"));
}

int main(int argc, char **argv)
{
    // It must be a GuardedApplication, because the test casts qApp to that type and passes it on
    // by reference.
    ui::GuardedApplication qapp(argc, argv);
    TstWysylka test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wysylka.moc"
