/*
 * Checks what a Context holds right after construction and which paths it derives from the program
 * folder. The folder is given to the constructor, which must leave it normalised in kat_glow;
 * rootFolder() is its parent. iniFilePath() depends on inifile, which is set later.
 */
#include "core/context.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra;

class TestContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialValues();
    void folders_data();
    void folders();
    void iniFilePath();
};

void TestContext::initialValues()
{
    const Context context(u"/inst/PROG"_s);
    QCOMPARE(context.pelport, QString()); // five blanks, held trimmed
    QCOMPARE(context.pelport_naz, QString()); // one blank, held trimmed
    QCOMPARE(context.pelmies, u"01"_s);
    QCOMPARE(context.pel_kontr, ControlVerdict::NotValid);
    // Pins the numeric value as well as the name, so reordering the enumerators would show here.
    QCOMPARE(int(context.pel_kontr), 0);
    // Goes through the addresses of the members, so the strings are inspected in place without
    // copies.
    for (const QString *none :
         {&context.peldo_wyboru, &context.pelkapitanat, &context.pelrok, &context.peluser, &context.pel_agent,
          &context.pel_nipag, &context.pelwyb, &context.pel_nrform, &context.pel_plik, &context.inifile})
        QVERIFY(none->isEmpty());
}

void TestContext::folders_data()
{
    // The columns are the folder passed in, the normalised kat_glow and its parent folder.
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("kat_glow");
    QTest::addColumn<QString>("root");

    // A relative folder is resolved against the current directory, so the expected value has to be
    // read at run time.
    const QString current = QDir::currentPath();
    // clang-format off
    QTest::newRow("installation folder")  << u"/srv/kalvestra/PROG"_s   << u"/srv/kalvestra/PROG"_s << u"/srv/kalvestra"_s;
    QTest::newRow("trailing separator")   << u"/srv/kalvestra/PROG/"_s  << u"/srv/kalvestra/PROG"_s << u"/srv/kalvestra"_s;
    // "x/.." cancels out and "." disappears, which leaves /srv/kalv/PROG.
    QTest::newRow("dots in the path")     << u"/srv/x/../kalv/./PROG"_s << u"/srv/kalv/PROG"_s      << u"/srv/kalv"_s;
    QTest::newRow("Polish letters")       << u"/dane/Świnoujście/PROG"_s << u"/dane/Świnoujście/PROG"_s << u"/dane/Świnoujście"_s;
    QTest::newRow("relative to current")  << u"PROG"_s                  << current + u"/PROG"_s     << current;
    // The parent is the file system root itself and must stay "/", not become an empty string.
    QTest::newRow("just below the top")   << u"/PROG"_s                 << u"/PROG"_s               << u"/"_s;
    // clang-format on
}

void TestContext::folders()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, kat_glow);
    QFETCH(QString, root);

    const Context context(programFolder);
    QCOMPARE(context.kat_glow, kat_glow);
    QCOMPARE(context.rootFolder(), root);
}

void TestContext::iniFilePath()
{
    Context context(u"/srv/kalvestra/PROG"_s);
    QCOMPARE(context.iniFilePath(), QString()); // no file named yet
    // Giving a name is enough: the path is put together from kat_glow and inifile at the next
    // call.
    context.inifile = u"kalvestra_adm.ini"_s;
    QCOMPARE(context.iniFilePath(), u"/srv/kalvestra/PROG/kalvestra_adm.ini"_s);
}

QTEST_GUILESS_MAIN(TestContext)
#include "tst_context.moc"
