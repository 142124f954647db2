/*
 * Runs the kalvestra-admin program as a child process and checks its exit code, both output
 * streams and what it leaves on the disk and in the database. Each test works in a new
 * TestDatabase, and most build an installation there with the tool's own init command. The tests
 * then change tables directly through the store classes, run a command and compare snapshots of
 * rows or files taken before and after. Snapshots and test data use database connections of this
 * process, while the commands under test run in another, so both sides meet only through the
 * database, files and locks. Dictionary and report files for the import tests come from the tool's
 * own export-dbf.
 */
#include "formats/dbf/writer.h"
#include "store/dbfimport.h"
#include "store/installation.h"
#include "store/installationrepository.h"
#include "store/locks.h"
#include "store/reportrepository.h"
#include "store/storeerror.h"
#include "store/testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace kalvestra::store;

namespace {

struct Run
{
    // Stays at -1 when admin() gives up on the process, which matches neither the 0 nor the 2 that
    // the tests expect.
    int code = -1;
    QString out;
    QString err;
};

// Runs the tool to its end and collects what it said. The language of its messages follows `lang`
// through the environment; the default "C" gives the English texts, "pl_PL.UTF-8" the Polish ones.
Run admin(const QStringList &arguments, const QString &lang = QStringLiteral("C"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the developer's
    // shell would override the language a test asks for.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KALVESTRA_ADMIN), arguments);
    // False after 60 seconds and also when the program could not be started; both end in a default
    // Run with code -1 and empty texts.
    if (!p.waitForFinished(60000))
        return {};
    // Both streams are decoded as UTF-8, so the Polish messages can be compared letter by letter
    // with the literals in the tests.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// What GDAL's reader, which we did not write, makes of a dBase file.
QString ogrinfo(const QStringList &arguments)
{
    // The exit code is not looked at: when ogrinfo fails, its standard output lacks the expected
    // lines and the caller's checks on them fail.
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every row of every table of a database, with its record number and deletion mark.
QMap<QString, QList<QVariantList>> everything(Database &db)
{
    // Keyed by table name. A table without rows gets no entry, because the key is made only when a
    // row is added; two snapshots of an empty table therefore still compare equal.
    QMap<QString, QList<QVariantList>> all;
    for (const TableDef &t : schema::tables()) {
        // Deleted rows are asked for as well, and the record number and the mark stand before the
        // values. A command that renumbers rows or only marks one as deleted thus changes the
        // snapshot too.
        for (const Record &r : Table(db, t).select(Query().withDeleted()))
            all[t.name] << (QVariantList{r.recno(), r.isDeleted()} + r.values());
    }
    return all;
}

// Opens a connection for this one snapshot and closes it on return, so that the test holds no
// database open while the tool runs.
QMap<QString, QList<QVariantList>> everything(const Installation &installation)
{
    return everything(*installation.openDatabase());
}

// Leaves out record numbers and deletion marks, unlike everything(), so that the tables of two
// different databases can be compared by their values and row order alone.
QList<QVariantList> liveRows(Database &db, const QString &table)
{
    QList<QVariantList> rows;
    for (const Record &r : Table(db, table).select())
        rows << r.values();
    return rows;
}

// The files of a folder with their contents.
QMap<QString, QByteArray> files(const QString &folder)
{
    QMap<QString, QByteArray> all;
    // Hidden files are included, so a leftover under a dotted name shows up in a comparison.
    // Subfolders are not entered.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(f.filePath());
        // A file that cannot be opened gets a marker as its content, so it does not pass for an
        // empty one.
        all.insert(f.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return all;
}

// The report layouts delivered with the program.
QMap<QString, QByteArray> deliveredLayouts()
{
    // The folder is fixed when the test is built, and the layouts are read from it at run time, so
    // the expected contents follow a change to a layout without a change here.
    return files(QStringLiteral(KALVESTRA_REPORTS_DIR));
}

// Creates the file or replaces its whole content. False when it cannot be opened or not every byte
// was taken.
bool write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Each table an import loads (the dictionaries, with `reports` every one) written by export-dbf
// into the folder as <table>.dbf.
bool exportForImport(const QString &root, const QString &folder, bool reports = false)
{
    // Makes missing parent folders too, and succeeds when the folder exists already.
    if (!QDir().mkpath(folder))
        return false;
    // The list comes from the program itself, so a table added to the import is exported here as
    // well. One run of the tool is made for each table, and the first failure ends the loop with
    // false.
    for (const QString &table : dbfImportTables(reports)) {
        if (admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), root, QStringLiteral("--table"), table,
                   QStringLiteral("--out"), folder + QLatin1Char('/') + table + QStringLiteral(".dbf")})
                .code
            != 0)
            return false;
    }
    return true;
}

} // namespace

// The installation tool as an administrator uses it: init, its refusals, and the dBase export
// read back by an independent reader.
class TstAdmin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once before the tests, and init() and cleanup() around each test
    // function, once more for each data row. A slot whose name ends in _data supplies the rows for
    // the slot of the same name without that ending.
    void initTestCase();
    void init();
    void cleanup();
    void helpExplainsTheCommands();
    void initMakesAnInstallationAndRefusesASecond();
    void refusals_data();
    void refusals();
    void initRefusesThePasswordFile_data();
    void initRefusesThePasswordFile();
    void exportNeverWritesIntoTheDataFolder_data();
    void exportNeverWritesIntoTheDataFolder();
    void failedExportKeepsTheOldFile();
    void exportedStatkiHasTheReportLayout();
    void exportedPortsKeepPolishLetters();
    void exportKeepsRowsAndDeletionMarks();
    void importBringsTheOfficeDictionaries();
    void refusedImportLeavesTheInstallation_data();
    void refusedImportLeavesTheInstallation();
    void importNeedsTheTablesForItself_data();
    void importNeedsTheTablesForItself();
    void importWithReportsKeepsACopyFirst_data();
    void importWithReportsKeepsACopyFirst();
    void importWithReportsNeedsTheCopy_data();
    void importWithReportsNeedsTheCopy();
    void initWritesTheReportLayouts();
    void layoutsAddsTheMissingOnes();

private:
    QString makeInstallation();
    QString makeInstallation(const TestDatabase &test, const QString &name);

    // Made anew by init() and released by cleanup(), so no test sees the installation or files of
    // the one before. Its folder holds what a test writes.
    std::unique_ptr<TestDatabase> m_test;
};

// A skip here skips the whole class, so a machine without the database the tests need reports a
// reason instead of a failure in each test.
void TstAdmin::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstAdmin::init()
{
    m_test = std::make_unique<TestDatabase>();
}

// Qt Test calls this after a failed test too, so the database object is released before the next
// test makes its own.
void TstAdmin::cleanup()
{
    m_test.reset();
}

// The usual case: an installation in the folder "root" of the current test's database.
QString TstAdmin::makeInstallation()
{
    return makeInstallation(*m_test, QStringLiteral("root"));
}

// Runs init and returns the new root folder, or an empty string when the password file cannot be
// written or the tool refuses. Callers check for the empty string before they go on. Tests that
// need two installations pass a second TestDatabase, so that each has a folder and database of its
// own.
QString TstAdmin::makeInstallation(const TestDatabase &test, const QString &name)
{
    const QString root = test.folder() + QLatin1Char('/') + name;
    const QString passwordFile = test.folder() + QStringLiteral("/haslo.txt");
    QFile f(passwordFile);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // Ten characters, within the 8 to 20 that initRefusesThePasswordFile() expects the tool to
    // insist on.
    f.write("kalvestra1\n");
    // Closed before the tool starts, since the text may still wait in this process's buffer until
    // then.
    f.close();
    QStringList args{QStringLiteral("init"), QStringLiteral("--root"), root, QStringLiteral("--initial-password-file"),
                     passwordFile};
    // On PostgreSQL init needs the connection string of the test's database; without the option
    // the installation is made on the other engine.
    if (TestDatabase::engine() == Engine::Postgresql)
        args << QStringLiteral("--postgresql") << test.settings().conninfo;
    const Run r = admin(args);
    // The test itself sees only an empty path, so the tool's own message goes to the log here.
    if (r.code != 0)
        qWarning() << r.err;
    return r.code == 0 ? root : QString();
}

void TstAdmin::helpExplainsTheCommands()
{
    const Run en = admin({QStringLiteral("--help")});
    QCOMPARE(en.code, 0);
    QVERIFY(en.out.contains(QStringLiteral("kalvestra-admin init --root DIR [--postgresql CONNINFO] "
                                           "--initial-password-file FILE")));
    const Run pl = admin({QStringLiteral("--help")}, QStringLiteral("pl_PL.UTF-8"));
    QVERIFY(pl.out.contains(QStringLiteral("Kod wyjścia: 0 po powodzeniu, 2 po odmowie lub błędzie.")));
    QVERIFY(en.out.contains(QStringLiteral("kalvestra-admin import-dbf --root DIR --from DBF_DIR [--reports]")));
    QVERIFY(pl.out.contains(QStringLiteral("kalvestra-admin import-dbf --root FOLDER --from FOLDER_DBF [--reports]")));
    // A call without arguments counts as a refusal and ends with the 2 that the help text names.
    QCOMPARE(admin({}).code, 2);
}

void TstAdmin::initMakesAnInstallationAndRefusesASecond()
{
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    // The inner block closes this connection before the second init runs, so that init meets the
    // installation and not a database in use.
    const Installation inst(root);
    {
        auto db = inst.openDatabase();
        QCOMPARE(InstallationRepository(*db).users().first().text(u"nazwisko"), QStringLiteral("Administrator"));
        // init fills the ports dictionary by itself; the test asks for a lower bound, so the
        // dictionary may grow without a change here.
        QVERIFY(Table(*db, u"porty").count() >= 300);
        QVERIFY(!InstallationRepository(*db).configuration());
    }
    const QString passwordFile = m_test->folder() + QStringLiteral("/haslo.txt");
    const Run again = admin({QStringLiteral("init"), QStringLiteral("--root"), root,
                             QStringLiteral("--initial-password-file"), passwordFile});
    QCOMPARE(again.code, 2);
    // The expected path is taken from Installation and not from the string given on the command
    // line, since the tool reports the root as that class spells it.
    QCOMPARE(again.err.trimmed(),
             QStringLiteral("There is an installation in the folder %1 already.").arg(inst.root()));
    const Run polish = admin({QStringLiteral("init"), QStringLiteral("--root"), root,
                              QStringLiteral("--initial-password-file"), passwordFile},
                             QStringLiteral("pl_PL.UTF-8"));
    QCOMPARE(polish.code, 2);
    QCOMPARE(polish.err.trimmed(), QStringLiteral("W folderze %1 jest już instalacja.").arg(inst.root()));
}

void TstAdmin::refusals_data()
{
    // "@" stands for the test's own folder in both columns, as the path is not known until the
    // test runs. Only the first line of the error output is compared with the message.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("unknown command")  << QStringList{"drop"} << "Unknown command: drop";
    // The file named here differs from haslo.txt, which refusals() writes for each row, so it is
    // really absent.
    QTest::newRow("no password file") << QStringList{"init", "--root", "@/r", "--initial-password-file", "@/none"}
                                      << "Cannot read the initial password file: @/none";
    QTest::newRow("unknown option")   << QStringList{"init", "--root", "@/r", "--force", "x"} << "Unknown option: --force";
    // There is no installation at "@/r" either, so this row also fixes the order of checks: the
    // table name is refused before the installation is looked for.
    QTest::newRow("unknown table")    << QStringList{"export-dbf", "--root", "@/r", "--table", "hasla", "--out", "@/x"}
                                      << "Unknown table: hasla";
    // Expected in Polish although the command runs with LANG=C.
    QTest::newRow("no installation")  << QStringList{"export-dbf", "--root", "@/r", "--table", "porty", "--out", "@/x"}
                                      << "Brak ustawień instalacji: @/r/BAZY/instalacja.ini";
    QTest::newRow("layouts, no installation") << QStringList{"layouts", "--root", "@/r"}
                                              << "Brak ustawień instalacji: @/r/BAZY/instalacja.ini";
    // The usage text runs over several lines; its first line is enough to recognise it.
    QTest::newRow("layouts, no root") << QStringList{"layouts"} << "Usage:";
    // libpq would read the password after the ';', which Qt turns into a blank.
    QTest::newRow("password after ';'")
        << QStringList{"init", "--root", "@/r", "--postgresql", "host=/tmp user=agent ;password=tajne",
                       "--initial-password-file", "@/haslo.txt"}
        << "Malformed PostgreSQL connection string.";
    // The connection string is refused for where the password stands, before any server is tried.
    // refusals() also checks that the word "tajne" is not repeated in the error output.
    QTest::newRow("password in a URI")
        << QStringList{"init", "--root", "@/r", "--postgresql", "postgresql://localhost/kalvestra?password=tajne",
                       "--initial-password-file", "@/haslo.txt"}
        << "The PostgreSQL password must not stand in the installation's settings; "
           "give it in the file ~/.pgpass or in a service file.";
    // clang-format on
}

void TstAdmin::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    for (QString &a : arguments)
        a.replace(QLatin1Char('@'), m_test->folder());
    message.replace(QLatin1Char('@'), m_test->folder());
    // Written for every row, so that the rows about connection strings fail on the string and not
    // on a missing password file.
    QFile passwordFile(m_test->folder() + QStringLiteral("/haslo.txt"));
    QVERIFY(passwordFile.open(QIODevice::WriteOnly));
    passwordFile.write("kalvestra1\n");
    passwordFile.close();
    const Run r = admin(arguments);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), message);
    // The password of the connection string rows must not be echoed in a message, where it could
    // end up in a log.
    QVERIFY(!r.err.contains(QStringLiteral("tajne")));
    // A refused command must not leave a half-made installation: the root folder is not even
    // created.
    QVERIFY(!QFileInfo::exists(m_test->folder() + QStringLiteral("/r")));
}

void TstAdmin::initRefusesThePasswordFile_data()
{
    QTest::addColumn<QString>("path"); // the file given; "@" when the test writes it with the content
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("one character")  << "@" << QByteArray("x\n") << "C" << "The password must have at least 8 characters.";
    QTest::newRow("one character, Polish") << "@" << QByteArray("x\n") << "pl_PL.UTF-8" << "Hasło musi mieć co najmniej 8 znaków.";
    // The text has eight characters before the line ending, seven letters and a blank, and is
    // still refused as too short: the blank does not help to reach 8.
    QTest::newRow("seven and a blank") << "@" << QByteArray("abc defg\r\n") << "C" << "The password must have at least 8 characters.";
    // One character over the limit of 20, and without a line ending, so that the count cannot
    // depend on how the line is trimmed.
    QTest::newRow("21 characters")  << "@" << QByteArray(21, 'a') << "C" << "The password may have at most 20 characters.";
    QTest::newRow("21 characters, Polish") << "@" << QByteArray(21, 'a') << "pl_PL.UTF-8" << "Hasło może mieć najwyżej 20 znaków.";
    // Nine characters, so the length is in order and the tab alone is the reason for the refusal.
    QTest::newRow("a control character") << "@" << QByteArray("abcd\tefgh\n") << "C" << "The password must not contain control characters.";
    QTest::newRow("a control character, Polish") << "@" << QByteArray("abcd\tefgh\n") << "pl_PL.UTF-8" << "Hasło nie może zawierać znaków sterujących.";
    // A file with nothing but a line ending gets a message of its own, not the one about 8
    // characters.
    QTest::newRow("empty")          << "@" << QByteArray("\n") << "C" << "The initial password is empty.";
    // 1025 bytes are refused for the size of the file, whereas the 21 bytes above are read and
    // judged as a password.
    QTest::newRow("too large")      << "@" << QByteArray(1025, 'a') << "C" << "The initial password file is too large.";
    // A device reports the size 0 and never ends.
    QTest::newRow("endless device") << "/dev/zero" << QByteArray() << "C" << "The initial password file is too large.";
    // clang-format on
}

void TstAdmin::initRefusesThePasswordFile()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(QString, lang);
    QFETCH(QString, message);
    // The file object ends with this block, which closes it and puts the content on the disk
    // before the tool reads it. Any other path, such as the device, is passed on untouched.
    if (path == QLatin1String("@")) {
        path = m_test->folder() + QStringLiteral("/haslo.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString root = m_test->folder() + QStringLiteral("/r");
    const Run r = admin(
        {QStringLiteral("init"), QStringLiteral("--root"), root, QStringLiteral("--initial-password-file"), path},
        lang);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.trimmed(), message);
    // The password is checked before anything is created, so a second attempt with a good file
    // finds the place free.
    QVERIFY(!QFileInfo::exists(root));
}

void TstAdmin::exportNeverWritesIntoTheDataFolder_data()
{
    QTest::addColumn<QString>("out"); // relative to the installation's root
    // clang-format off
    QTest::newRow("the database")   << "BAZY/veldoran.db";
    QTest::newRow("the settings")   << "BAZY/instalacja.ini";
    QTest::newRow("a new file")     << "BAZY/porty.dbf";
    // The path leaves the data folder by its spelling and comes back into it, so a check of its
    // beginning would miss it.
    QTest::newRow("through ..")     << "PROG/../BAZY/veldoran.db";
    // "dane" is a link to the data folder which the test makes, so the target is only seen once
    // links are followed.
    QTest::newRow("through a link") << "dane/veldoran.db";
    // clang-format on
}

void TstAdmin::exportNeverWritesIntoTheDataFolder()
{
    QFETCH(QString, out);
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    const Installation inst(root);
    QVERIFY(QFile::link(inst.dataFolder(), root + QStringLiteral("/dane")));
    // One string per file, its name followed by the SHA-256 of its content, in name order.
    // Comparing two such lists shows an added, removed or changed file. An unreadable file is
    // listed by name alone.
    const auto snapshot = [&inst] {
        QStringList files;
        for (const QFileInfo &f : QDir(inst.dataFolder()).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(f.filePath());
            files << f.fileName()
                    + QString::fromLatin1(
                         file.open(QIODevice::ReadOnly)
                             ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                             : QByteArray());
        }
        return files;
    };
    const QStringList before = snapshot();

    const Run r = admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), root, QStringLiteral("--table"),
                         QStringLiteral("pl_porty"), QStringLiteral("--out"), root + QLatin1Char('/') + out});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.trimmed(),
             QStringLiteral("The output file must not lie in the installation's data folder: ") + inst.dataFolder());
    // Covers the row with a new file as well: porty.dbf would appear as an extra entry in the
    // list.
    QCOMPARE(snapshot(), before);
    // Later commands still find their database.
    QCOMPARE(
        admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), root, QStringLiteral("--table"),
               QStringLiteral("pl_porty"), QStringLiteral("--out"), m_test->folder() + QStringLiteral("/pl_porty.dbf")})
            .code,
        0);
}

void TstAdmin::failedExportKeepsTheOldFile()
{
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    {
        // A name code page 1250 cannot carry: the export is refused half-way through the rows.
        auto db = Installation(root).openDatabase();
        Record row(schema::table(u"kraje"));
        // The "ø" is what code page 1250 lacks. The block closes the connection before the export
        // starts.
        row.set(u"kod_ban2", QStringLiteral("XN")).set(u"kraj_pol", QStringLiteral("Tromsø"));
        Table(*db, u"kraje").insert(row);
    }
    const QString folder = m_test->folder() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(folder));
    QFile old(folder + QStringLiteral("/kraje.dbf"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the export of yesterday");
    old.close();

    const Run r = admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), root, QStringLiteral("--table"),
                         QStringLiteral("kraje"), QStringLiteral("--out"), old.fileName()});
    QCOMPARE(r.code, 2);
    // The old content must survive to the last byte, so the export may replace the file only after
    // every row has been written.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the export of yesterday"));
    // Nor is a half-written temporary file left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kraje.dbf")});
}

void TstAdmin::exportedStatkiHasTheReportLayout()
{
    // The layout is to be judged by a reader other than the program's own, so without GDAL the
    // test is skipped and not passed.
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("GDAL's ogrinfo is not installed");
    const QString root = makeInstallation();
    const QString out = m_test->folder() + QStringLiteral("/statki.dbf");
    QCOMPARE(admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), root, QStringLiteral("--table"),
                    QStringLiteral("statki"), QStringLiteral("--out"), out})
                 .code,
             0);
    // -al takes in all layers and -so leaves out the rows, which gives a summary with one line for
    // each field.
    const QString info = ogrinfo({QStringLiteral("-al"), QStringLiteral("-so"), out});
    QStringList fields;
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        // Keeps the lines that describe a field, by their type, and drops the rest of the summary.
        // A field of a type not listed here would drop out, and the comparison of the whole list
        // would then fail on its absence.
        if (line.contains(QLatin1String(": String (")) || line.contains(QLatin1String(": Integer ("))
            || line.contains(QLatin1String(": Date (")))
            fields << line.trimmed();
    }
    // clang-format off
    const QStringList expected{
        "KOD_PORTU: String (5.0)", "NR_FORM: String (7.0)", "ROK: String (4.0)", "MC: String (2.0)",
        "ID_A: String (16.0)", "NAZWA_SPR: String (80.0)", "MIASTO_SPR: String (40.0)", "NR_STATKU: String (7.0)",
        "NR_WYWOLAW: String (9.0)", "NAZWA_STAT: String (35.0)", "KOD_BAN4: String (4.0)", "TYP_STATKU: String (2.0)",
        "NOSNOSC: Integer (6.0)", "POJ_BRUTTO: Integer (6.0)", "POJ_NETTO: Integer (6.0)", "KOD_BAN2: String (2.0)",
        "KIERUNEK: String (1.0)", "BAL_LAD: String (1.0)", "LAD_BAL: String (1.0)", "LAD_LAD: String (1.0)",
        "BAL_BAL: String (1.0)", "LICZBA_LAD: Integer (4.0)", "LICZBA_BAL: Integer (4.0)", "DATA_R: Date (10.0)",
        "WYSLANY: String (1.0)", "USUNIETY: String (1.0)", "NR_FORKOR: String (7.0)", "NR_FOR_SPR: String (7.0)",
        "BLEDNY: String (1.0)", "UZNANY_K: String (1.0)", "SLOWNIK: String (1.0)", "IL_KOR: Integer (1.0)",
        "NIP_A: String (13.0)"};
    // clang-format on
    QCOMPARE(fields, expected);
}

void TstAdmin::exportedPortsKeepPolishLetters()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("GDAL's ogrinfo is not installed");
    const QString root = makeInstallation();
    const QString out = m_test->folder() + QStringLiteral("/porty.dbf");
    QCOMPARE(admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), root, QStringLiteral("--table"),
                    QStringLiteral("porty"), QStringLiteral("--out"), out})
                 .code,
             0);
    // GDAL recodes from the code page the file's language driver byte names.
    const QString info
        = ogrinfo({QStringLiteral("-al"), QStringLiteral("-where"), QStringLiteral("KOD_PORTU='PLSWI'"), out});
    // On failure the whole ogrinfo output is shown, which tells a wrongly recoded letter from a
    // missing row.
    QVERIFY2(info.contains(QStringLiteral("PORT (String) = Świnoujście")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("KRAJ_POL (String) = Polska")));
    QVERIFY(info.contains(QStringLiteral("KRAJ_ANG (String) = Poland")));
    const QString gdansk
        = ogrinfo({QStringLiteral("-al"), QStringLiteral("-where"), QStringLiteral("KOD_PORTU='PLGDN'"), out});
    QVERIFY(gdansk.contains(QStringLiteral("PORT (String) = Gdańsk")));
}

void TstAdmin::exportKeepsRowsAndDeletionMarks()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("GDAL's ogrinfo is not installed");
    const QString root = makeInstallation();
    {
        auto db = Installation(root).openDatabase();
        ReportRepository reports(*db);
        // Two equal reports apart from the ship's name, one to stay and one to be deleted, so each
        // can be told apart in the output.
        for (const char *name : {"ŁOSOŚ", "MEWA"}) {
            Report r;
            r.statki.set(u"kod_portu", QStringLiteral("PLGDY"))
                .set(u"nazwa_stat", QString::fromUtf8(name))
                .set(u"nosnosc", 12500)
                .set(u"bal_lad", true)
                .set(u"data_r", QDate(2026, 12, 3));
            reports.append(r, QStringLiteral("2026"));
        }
        // The two reports appended for 2026 get the numbers 0000126 and 0000226, that is 00001 and
        // 00002 followed by 26 for the year. The second one, MEWA, is marked here.
        reports.markDeleted(QStringLiteral("PLGDY"), QStringLiteral("0000226"));
    }
    const QString out = m_test->folder() + QStringLiteral("/statki.dbf");
    QCOMPARE(admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), root, QStringLiteral("--table"),
                    QStringLiteral("statki"), QStringLiteral("--out"), out})
                 .code,
             0);
    // GDAL hides deleted records: only the live report is listed, the file holds both.
    const QString info = ogrinfo({QStringLiteral("-al"), out});
    QVERIFY2(info.contains(QStringLiteral("NAZWA_STAT (String) = ŁOSOŚ")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("NR_FORM (String) = 0000126")));
    QVERIFY(info.contains(QStringLiteral("NOSNOSC (Integer) = 12500")));
    // The field is a character field of width 1, so the true value set above appears as the letter
    // T and not as a logical value.
    QVERIFY(info.contains(QStringLiteral("BAL_LAD (String) = T")));
    QVERIFY(info.contains(QStringLiteral("DATA_R (Date) = 2026/12/03")));
    QVERIFY(!info.contains(QStringLiteral("MEWA")));
    // The raw bytes are read because GDAL does not show the deleted record.
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A dBase record starts with one byte for the deletion mark, "*" when deleted. The fields
    // follow without separators, so the port code of 5 characters and the form number of 7 stand
    // right behind it.
    QVERIFY(bytes.contains("*PLGDY0000226"));
    // Byte 29 of the header is the language driver byte, from which a reader such as GDAL learns
    // the code page of the text.
    QCOMPARE(bytes.at(29), char(0xC8));
}

void TstAdmin::importBringsTheOfficeDictionaries()
{
    const QString office = makeInstallation();
    // The second installation needs a database and folder of its own, or the import would read and
    // write the same tables. It lives until the end of the test.
    TestDatabase freshDatabase;
    const QString fresh = makeInstallation(freshDatabase, QStringLiteral("fresh"));
    QVERIFY(!office.isEmpty() && !fresh.isEmpty());
    {
        // The office's dictionaries are not the demonstration ones.
        auto db = Installation(office).openDatabase();
        // The row counts are chosen for the Polish plural forms checked below: 22 takes "wiersze"
        // and 12 takes "wierszy". The single row of sprawozd takes "wiersz".
        for (const auto &[table, rows] : {std::pair{"kapitanaty", 22}, std::pair{"kategori", 12}}) {
            Table t(*db, QString::fromLatin1(table));
            t.markDeleted(Query());
            // Removes the rows just marked, so that they do not reach the exported files.
            // Otherwise the import would report them as passed over, which is expected for kraje
            // alone.
            t.pack();
            for (int i = 1; i <= rows; ++i) {
                Record r(t.def());
                // Codes with two digits, "01" to "22" or "12", put in the table's first field.
                r.set(0, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
                t.insert(r);
            }
        }
        Record party(schema::table(u"sprawozd"));
        party.set(u"regon", QStringLiteral("19283746500000")).set(u"nazwa", QStringLiteral("Żegluga Północ"));
        Table(*db, u"sprawozd").insert(party);
        Table(*db, u"towary")
            .setFields(Query().eq(QStringLiteral("kod_tow"), QStringLiteral("011")),
                       {{QStringLiteral("opis"), QStringLiteral("Zboża i nasiona oleiste")}});
        // This one stays marked and is not packed away: the export carries it along with its mark,
        // and the import has to skip and count it.
        Table(*db, u"kraje").markDeleted(Query().eq(QStringLiteral("kod_ban2"), QStringLiteral("AD")));
    }
    const QString folder = m_test->folder() + QStringLiteral("/biuro");
    QVERIFY(exportForImport(office, folder));

    const Run en
        = admin({QStringLiteral("import-dbf"), QStringLiteral("--root"), fresh, QStringLiteral("--from"), folder});
    QCOMPARE(en.code, 0);
    QCOMPARE(en.err, QString());
    // Once more under a Polish locale: the same rows replace the same rows.
    const Run pl
        = admin({QStringLiteral("import-dbf"), QStringLiteral("--root"), fresh, QStringLiteral("--from"), folder},
                QStringLiteral("pl_PL.UTF-8"));
    QCOMPARE(pl.code, 0);

    auto officeDb = Installation(office).openDatabase();
    auto freshDb = Installation(fresh).openDatabase();
    QStringList expected;
    for (const QString &table : dbfImportTables(false)) {
        const QList<QVariantList> rows = liveRows(*officeDb, table);
        // Holds after two imports in a row, so the rows replace the earlier ones and are not added
        // to them. The order of rows counts too.
        QCOMPARE(liveRows(*freshDb, table), rows);
        expected << QStringLiteral("%1: %2 %3")
                        .arg(table)
                        .arg(rows.size())
                        .arg(rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                + (table == QLatin1String("kraje") ? QStringLiteral("; deleted rows passed over: 1") : QString());
    }
    // One line for each table, in the order of dbfImportTables(); for example "kapitanaty: 22
    // rows".
    QCOMPARE(en.out.trimmed().split(QLatin1Char('\n')), expected);
    const QStringList polish = pl.out.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(polish.size(), expected.size());
    QVERIFY2(polish.contains(QStringLiteral("kapitanaty: 22 wiersze")), qPrintable(pl.out));
    QVERIFY(polish.contains(QStringLiteral("kategori: 12 wierszy")));
    QVERIFY(polish.contains(QStringLiteral("sprawozd: 1 wiersz")));
    // The number of countries is not fixed in this test, so only the start and end of the line are
    // compared.
    QVERIFY(std::any_of(polish.cbegin(), polish.cend(), [](const QString &line) {
        return line.startsWith(QLatin1String("kraje: "))
            && line.endsWith(QStringLiteral("; pominięte usunięte wiersze: 1"));
    }));
}

void TstAdmin::refusedImportLeavesTheInstallation_data()
{
    // A verb and a file name, parted by a blank: "remove", "cut" or "widen". The test acts on the
    // verb and takes everything after the first blank as the name.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message"); // "@" stands for the folder, "#" for the counts of records
    // clang-format off
    QTest::newRow("table missing")   << "remove kraje.dbf" << "Brak pliku kraje.dbf w folderze @.";
    QTest::newRow("truncated file")  << "cut porty.dbf"
                                     << "Uszkodzony plik tabeli @/porty.dbf: liczba rekordów w nagłówku (#) "
                                        "przekracza liczbę rekordów w pliku (#).";
    QTest::newRow("too long number") << "widen pl_porty.dbf"
                                     << "Tabela pl_porty.dbf, rekord 2, pole DWT_U: Wartość „1234567” nie mieści "
                                        "się w polu pl_porty.dwt_u (szerokość 6).";
    // clang-format on
}

void TstAdmin::refusedImportLeavesTheInstallation()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    // The folder to import is a complete export of this same installation, so the one damaged file
    // is the only reason to refuse it.
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    const QString folder = m_test->folder() + QStringLiteral("/biuro");
    QVERIFY(exportForImport(root, folder));
    const QString file = folder + QLatin1Char('/') + damage.section(QLatin1Char(' '), 1);
    if (damage.startsWith(QLatin1String("remove"))) {
        QVERIFY(QFile::remove(file));
    } else if (damage.startsWith(QLatin1String("cut"))) {
        // Half a record short of the last two, as a copy broken off half-way leaves it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The first 12 bytes of a dBase header hold the record count in bytes 4 to 7, the header
        // length in 8 and 9 and the record length in 10 and 11.
        const QByteArray header = f.read(12);
        // Joins two bytes with the low one first: 0x2C and 0x01 give 44 + 256 = 300. The cast to
        // uchar keeps bytes from 0x80 up from turning negative.
        const auto u16 = [&header](int at) { return int(uchar(header[at])) | int(uchar(header[at + 1])) << 8; };
        const int records = u16(4) | u16(6) << 16, headerLength = u16(8), recordLength = u16(10);
        // At least one whole record must be left, as the two last ones are lost below.
        QVERIFY(records > 2);
        // With 300 records in the header, the file keeps the length of 299 less half a record: 298
        // whole ones and a broken one. The message must then name 300 and 298. The header itself
        // is left as it was.
        QVERIFY(f.resize(headerLength + qint64(records - 1) * recordLength - recordLength / 2));
        message.replace(message.indexOf(QLatin1Char('#')), 1, QString::number(records));
        // The first "#" is gone after the line above, so this search finds the second.
        message.replace(message.indexOf(QLatin1Char('#')), 1, QString::number(records - 2));
    } else {
        QVERIFY(QFile::remove(file));
        // The new file is a valid table whose DWT_U is 8 wide, so the file can hold a number that
        // the installation's field of width 6 cannot.
        kalvestra::dbf::Writer writer(file,
                                      {{QStringLiteral("KOD_PORTU"), kalvestra::dbf::FieldType::Character, 5},
                                       {QStringLiteral("NAZWA_PORT"), kalvestra::dbf::FieldType::Character, 40},
                                       {QStringLiteral("DWT_U"), kalvestra::dbf::FieldType::Numeric, 8}});
        // Six digits, which just fit. The seven digits of the next record do not, so the refusal
        // comes after one good record, and that one must not stay in the installation either.
        writer.append({QStringLiteral("PLGDY"), QStringLiteral("Gdynia"), 100000});
        writer.append({QStringLiteral("PLGDN"), QStringLiteral("Gdańsk"), 1234567});
        writer.finish();
    }
    const Installation inst(root);
    const QMap<QString, QList<QVariantList>> before = everything(inst);

    const Run r
        = admin({QStringLiteral("import-dbf"), QStringLiteral("--root"), root, QStringLiteral("--from"), folder});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.trimmed(), message.replace(QLatin1Char('@'), folder));
    // No row counts are printed for tables that were read before the fault was met.
    QCOMPARE(r.out, QString());
    QCOMPARE(everything(inst), before);
}

void TstAdmin::importNeedsTheTablesForItself_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << "C"
                             << "The installation's tables are in use at another workstation; the import needs them "
                                "for exclusive use.";
    QTest::newRow("Polish")
        << "pl_PL.UTF-8"
        << "Tabele instalacji są w użyciu na innym stanowisku; import wymaga ich wyłącznego użycia.";
}

void TstAdmin::importNeedsTheTablesForItself()
{
    QFETCH(QString, lang);
    QFETCH(QString, message);
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    const QString folder = m_test->folder() + QStringLiteral("/biuro");
    QVERIFY(exportForImport(root, folder));
    const Installation inst(root);
    const QStringList import{QStringLiteral("import-dbf"), QStringLiteral("--root"), root, QStringLiteral("--from"),
                             folder};
    // Taken before the lock is held, so it shows the tables as the refused import must leave them.
    const QMap<QString, QList<QVariantList>> before = everything(inst);
    {
        // A window of another workstation works on the reports.
        const LockService otherWorkstation(inst);
        // A shared lock on the reports is enough to stop an import that loads only dictionaries.
        // It is held by the test process while the tool runs in another, as with two workstations.
        const GroupLock reports = otherWorkstation.lockGroup(TableGroup::Raporty, LockMode::Shared);
        QVERIFY(reports);
        const Run r = admin(import, lang);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err.trimmed(), message);
        QCOMPARE(everything(inst), before);
    }
    // The lock ended with the block above, so the same command now succeeds; this shows that the
    // lock alone had caused the refusal.
    QCOMPARE(admin(import, lang).code, 0);
}

void TstAdmin::importWithReportsKeepsACopyFirst_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("said");
    QTest::newRow("English") << "C"
                             << "Copy of the installation's data before the import: ";
    QTest::newRow("Polish") << "pl_PL.UTF-8"
                            << "Kopia danych instalacji sprzed importu: ";
}

void TstAdmin::importWithReportsKeepsACopyFirst()
{
    QFETCH(QString, lang);
    QFETCH(QString, said);
    const QString office = makeInstallation();
    TestDatabase ownDatabase;
    const QString root = makeInstallation(ownDatabase, QStringLiteral("own"));
    QVERIFY(!office.isEmpty() && !root.isEmpty());
    // Inserts the row straight into the table with a number the caller chooses, so that the
    // office's report and the installation's own can be told apart later.
    const auto addReport = [](const QString &installation, const QString &number, const QString &ship) {
        auto db = Installation(installation).openDatabase();
        Record report(schema::table(u"statki"));
        report.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", number).set(u"nazwa_stat", ship);
        Table(*db, u"statki").insert(report);
    };
    addReport(office, QStringLiteral("0000300"), QStringLiteral("NORDIC"));
    addReport(root, QStringLiteral("0000126"), QStringLiteral("Żegluga Świnoujście"));
    const QString folder = m_test->folder() + QStringLiteral("/biuro");
    // With `true` every table is exported, the reports included, as --reports needs them.
    QVERIFY(exportForImport(office, folder, true));
    const Installation inst(root);
    const QMap<QString, QList<QVariantList>> before = everything(inst);
    const QByteArray settings = files(inst.dataFolder()).value(QStringLiteral("instalacja.ini"));
    // Guards the comparison further down: a missing settings file would otherwise equal another
    // missing one.
    QVERIFY(!settings.isEmpty());

    const Run r = admin({QStringLiteral("import-dbf"), QStringLiteral("--root"), root, QStringLiteral("--from"), folder,
                         QStringLiteral("--reports")},
                        lang);
    // Compared before the exit code, so that a failing run shows its message and not just a
    // number.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);

    // One copy, in a folder of its own beside the exit backup's.
    const QStringList copies = QDir(inst.archiveFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(copies.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^przed_importem_\\d{8}_\\d{6}$")).match(copies.first()).hasMatch(),
             qPrintable(copies.first()));
    const QString copy = inst.archiveFolder() + QLatin1Char('/') + copies.first();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), said + copy);
    // The line about the copy, one line for each table, and the empty piece that split() yields
    // after the last line break.
    QCOMPARE(lines.size(), dbfImportTables(true).size() + 2);

    // The installation's own report is in the copy, read back as the database it was; the live
    // tables hold the office's.
    QCOMPARE(QDir(copy).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("instalacja.ini"), QStringLiteral("veldoran.db")}));
    QCOMPARE(files(copy).value(QStringLiteral("instalacja.ini")), settings);
    // Opened as SQLite whichever engine the tests run on, since the copy is a database file.
    auto copied = Database::open({Engine::Sqlite, copy + QStringLiteral("/veldoran.db"), {}});
    // Includes record numbers and deletion marks, so the copy must match the old state exactly and
    // not just in its live rows.
    QCOMPARE(everything(*copied), before);
    const auto ships = [](Database &db) {
        QStringList names;
        for (const Record &report : Table(db, u"statki").select())
            names << report.value(u"nr_form").toString() + QLatin1Char(' ') + report.value(u"nazwa_stat").toString();
        return names;
    };
    QCOMPARE(ships(*copied), QStringList{QStringLiteral("0000126 Żegluga Świnoujście")});
    QCOMPARE(ships(*inst.openDatabase()), QStringList{QStringLiteral("0000300 NORDIC")});
}

void TstAdmin::importWithReportsNeedsTheCopy_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message"); // "@" stands for the folder Archiwizacja
    // "@" occurs twice and both are replaced. The second sentence is expected in Polish under the
    // English locale too.
    QTest::newRow("English") << "C"
                             << "The installation's data could not be copied into @, so nothing was imported. "
                                "Nie można utworzyć folderu @.";
    QTest::newRow("Polish") << "pl_PL.UTF-8"
                            << "Nie wykonano kopii danych instalacji w folderze @, więc niczego nie zaimportowano. "
                               "Nie można utworzyć folderu @.";
}

void TstAdmin::importWithReportsNeedsTheCopy()
{
    QFETCH(QString, lang);
    QFETCH(QString, message);
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    const QString folder = m_test->folder() + QStringLiteral("/biuro");
    QVERIFY(exportForImport(root, folder, true));
    const Installation inst(root);
    // A file where the copy's folder must be made: the copy cannot be written.
    QVERIFY(QDir(inst.archiveFolder()).removeRecursively());
    // Any content would do to block the folder; this text is read back at the end to show that the
    // tool left the file alone.
    QVERIFY(write(inst.archiveFolder(), "nie folder"));
    const QMap<QString, QList<QVariantList>> before = everything(inst);
    // The data folder's files but the lock files, which the import's lock makes.
    const auto dataFiles = [&inst] {
        // Lock files are left out because a refused import may still have taken its lock and so
        // made them. Every other file must keep its content.
        QMap<QString, QByteArray> data = files(inst.dataFolder());
        data.removeIf([](const auto &file) { return isLockFile(file.key()); });
        return data;
    };
    const QMap<QString, QByteArray> data = dataFiles();
    QVERIFY(data.contains(QStringLiteral("instalacja.ini")));

    const Run r = admin({QStringLiteral("import-dbf"), QStringLiteral("--root"), root, QStringLiteral("--from"), folder,
                         QStringLiteral("--reports")},
                        lang);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.trimmed(), message.replace(QLatin1Char('@'), inst.archiveFolder()));
    QCOMPARE(r.out, QString());
    // Without a copy the import must not start, although the files to import are in order.
    QCOMPARE(everything(inst), before);
    QCOMPARE(dataFiles(), data);
    QFile archive(inst.archiveFolder());
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QCOMPARE(archive.readAll(), QByteArray("nie folder"));
    // Archiwizacja is the file placed above, not a folder. The full list shows that no temporary
    // folder or copy was left elsewhere under the root.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("Archiwizacja"), QStringLiteral("BAZY"), QStringLiteral("PROG"),
                          QStringLiteral("REPORTS"), QStringLiteral("Wyslij")}));
}

void TstAdmin::initWritesTheReportLayouts()
{
    const QMap<QString, QByteArray> delivered = deliveredLayouts();
    // These three checks make sure that the delivered folder was really read: two empty sets of
    // files would compare equal below.
    QVERIFY(delivered.contains(QStringLiteral("formularz_s1.kvr")));
    QVERIFY(delivered.contains(QStringLiteral("formularz_s2.kvr")));
    QVERIFY(delivered.contains(QStringLiteral("formularz_s2_0.kvr")));
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    // On the program's search path, as delivered.
    QCOMPARE(files(root + QStringLiteral("/REPORTS")), delivered);
}

void TstAdmin::layoutsAddsTheMissingOnes()
{
    const QString root = makeInstallation();
    QVERIFY(!root.isEmpty());
    const QString folder = root + QStringLiteral("/REPORTS");
    const QMap<QString, QByteArray> delivered = deliveredLayouts();
    const QStringList layouts{QStringLiteral("layouts"), QStringLiteral("--root"), root};

    // An installation made before there were layouts to install.
    QVERIFY(QDir(folder).removeRecursively());
    // The folder itself is missing at this point, so the command has to create it and then write
    // every layout.
    Run r = admin(layouts);
    QCOMPARE(r.code, 0);
    QCOMPARE(files(folder), delivered);
    QVERIFY(r.out.contains(QStringLiteral("Report layout added: ") + folder + QStringLiteral("/formularz_s2_0.kvr")));

    // An office adjusted page 1, renamed page 2 in capitals, and lost the page for no cargo.
    const QByteArray adjusted = delivered.value(QStringLiteral("formularz_s1.kvr")) + "# Biuro w Gdyni\n";
    QVERIFY(write(folder + QStringLiteral("/formularz_s1.kvr"), adjusted));
    // Layouts are matched without regard to case: the file in capitals counts as present, and no
    // second one in small letters may appear beside it.
    QVERIFY(QFile::rename(folder + QStringLiteral("/formularz_s2.kvr"), folder + QStringLiteral("/FORMULARZ_S2.KVR")));
    QVERIFY(QFile::remove(folder + QStringLiteral("/formularz_s2_0.kvr")));
    QMap<QString, QByteArray> expected = delivered;
    expected.insert(QStringLiteral("formularz_s1.kvr"), adjusted);
    // take() removes the entry under the small name and hands its content over to the one in
    // capitals.
    expected.insert(QStringLiteral("FORMULARZ_S2.KVR"), expected.take(QStringLiteral("formularz_s2.kvr")));

    r = admin(layouts, QStringLiteral("pl_PL.UTF-8"));
    QCOMPARE(r.code, 0);
    // The whole output is compared, so the lost page is the only one reported as added.
    QCOMPARE(r.out, QStringLiteral("Dopisano układ raportu ") + folder + QStringLiteral("/formularz_s2_0.kvr\n"));
    QCOMPARE(files(folder), expected);

    // A further run finds nothing to add, says so and still ends with 0, so the command can be
    // repeated at will.
    r = admin(layouts);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Every report layout is already in ") + folder + QLatin1Char('\n'));
    QCOMPARE(files(folder), expected);
}

// Runs the tests under a QCoreApplication, so no display is needed. The included moc file belongs
// to the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"
