/*
 * Runs the exit backup on a real installation built in a temporary folder and checks what it
 * leaves on disk. init() makes a new installation with known rows before each test row. A test
 * then disturbs files, permissions, links or locks, calls backupAtExit() and compares the result
 * with the live data. The copied database is read in two ways, by the sqlite3 program and by the
 * store's own classes, so a mistake shared by writer and reader still shows. Tests of a refused or
 * failed backup take hashes of the folders first and expect them unchanged afterwards. cleanup()
 * undoes permissions and closes everything in order.
 */
#include "core/sharedfiles.h"
#include "store/backup.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/filebytes.h"
#include "support/umask.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace kalvestra::store;

using kalvestra::test::Umask;
using kalvestra::test::writeFile;

namespace {

using FileHashes = QMap<QString, QByteArray>;

// The program's mark in the folders of its copies.
const QString Marker = kalvestra::sharedfiles::markerName();

QByteArray readAll(const QString &path)
{
    // An unreadable file, a missing one and a folder all give empty bytes, just as an empty file
    // does. Callers that must tell these apart have to open the file themselves.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Every entry of a folder (files and folders, hidden ones too) with the hash of its bytes.
FileHashes hashes(const QString &folder)
{
    // The map is sorted by name, so two results compare equal whatever order the folder was listed
    // in. A subfolder counts only by its name here, since its own bytes read as empty; tree() is
    // the one that goes inside.
    FileHashes result;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        result.insert(e.fileName(), QCryptographicHash::hash(readAll(e.filePath()), QCryptographicHash::Sha256));
    return result;
}

// A table's rows as text, one line per row: record number, deletion mark, then every field.
QString dump(Database &db, const TableDef &table)
{
    // Deleted rows are asked for too, so a copy that lost a row or its mark differs. The lines
    // keep the order in which the rows are returned, so two dumps match only when both databases
    // give the same order. A null value and an empty text look the same here.
    QStringList lines;
    for (const Record &r : Table(db, table).select(Query().withDeleted())) {
        QStringList cells{QString::number(r.recno()), r.isDeleted() ? QStringLiteral("*") : QStringLiteral(" ")};
        for (const QVariant &v : r.values())
            cells << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate) : v.toString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// What the sqlite3 command-line program prints for a query on a file, opened read-only.
QString sqlite3Output(const QString &file, const QString &sql)
{
    // A failure comes back as text instead of being raised: it never equals the expected rows, and
    // the comparison then prints the reason. Fields are separated by a bar and each row ends with
    // a newline, which is why expected texts end in one.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every entry under a folder with the hash of a file's bytes, a link as where it leads (never
// followed): what "untouched" means for a folder.
FileHashes tree(const QString &folder)
{
    FileHashes result;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // This test must come before isDir(), which answers for the target of a link: a link to a
        // folder would otherwise be walked into, and one leading back up would never end.
        if (e.isSymLink()) {
            result.insert(e.fileName(), "-> " + e.symLinkTarget().toUtf8());
        } else if (e.isDir()) {
            const FileHashes inner = tree(e.filePath());
            // Inner names get the folder's name in front, so a file in a subfolder is listed as
            // pod/więcej.bin. An empty folder adds no entry.
            for (auto it = inner.cbegin(); it != inner.cend(); ++it)
                result.insert(e.fileName() + QLatin1Char('/') + it.key(), it.value());
        } else {
            result.insert(e.fileName(), QCryptographicHash::hash(readAll(e.filePath()), QCryptographicHash::Sha256));
        }
    }
    return result;
}

mode_t modeOf(const QString &path)
{
    // lstat looks at a link itself, not at its target. The mask drops the file type and keeps the
    // permission bits, so the failure value, with all bits set, can never equal an expected mode.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

Record report(const QString &nrForm, const QString &ship, const QDate &date, bool ballastToLoaded, int deadweight)
{
    // Port, year and month are fixed, so the form number is what tells the records apart. The
    // record is only built here; the caller inserts it. An invalid date stands for a report
    // without one.
    Record r(schema::table(u"statki"));
    r.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", nrForm)
        .set(u"rok", QStringLiteral("2026"))
        .set(u"mc", QStringLiteral("03"))
        .set(u"nazwa_stat", ship)
        .set(u"data_r", date)
        .set(u"bal_lad", ballastToLoaded)
        .set(u"nosnosc", deadweight);
    return r;
}

} // namespace

// The backup at exit: a copy of the data folder in which the database is a SQLite file that any
// SQLite reader opens, holding exactly the live rows; it replaces the previous copy only when
// complete.
class TstBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once, and init() and cleanup() around each row of each test. A
    // slot ending in _data supplies the rows for the slot of the same name without the ending.
    void initTestCase();
    void init();
    void cleanup();
    void copyHoldsTheLiveRows();
    void secondBackupReplacesTheFirst();
    void copiesTheOtherFilesByteForByte();
    void skipsAFileThatCannotBeRead_data();
    void skipsAFileThatCannotBeRead();
    void failureKeepsThePreviousCopy_data();
    void failureKeepsThePreviousCopy();
    void recoversFromAnInterruptedRun();
    void keepsTheLocksOfThisProcess_data();
    void keepsTheLocksOfThisProcess();
    void aLinkInTheCopysPlaceIsRefused_data();
    void aLinkInTheCopysPlaceIsRefused();
    void theCopyIsPrivate_data();
    void theCopyIsPrivate();
    void anOlderInstallationIsTightenedAtTheNextStart_data();
    void anOlderInstallationIsTightenedAtTheNextStart();

private:
    // The copy has this name on either engine, because a PostgreSQL database is also saved as a
    // SQLite file.
    QString copiedDatabase() const { return backupFolder(*m_inst) + QStringLiteral("/veldoran.db"); }
    QString dataFile(const QString &name) const { return m_inst->dataFolder() + QLatin1Char('/') + name; }
    void fillLiveDatabase();
    // Makes the live database fail to be read; returns what mends it.
    std::function<void()> breakLiveDatabase();
    // A failed comparison marks the test as failed but returns only from this helper, so the
    // calling test goes on with its next line.
    void compareWithLive(const QString &copy);

    // Members are destroyed from the last to the first: the connection closes before the
    // installation goes, and the temporary folder goes last. Keep this order when adding a member.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<Database> m_db;
};

void TstBackup::initTestCase()
{
    // A skip at this point skips all the tests of the class, not just one.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstBackup::init()
{
    // Each row starts from a new database and folder, so a test may damage either without
    // affecting the next.
    m_test = std::make_unique<TestDatabase>();
    m_inst = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
    ConnectionSettings connection = m_test->settings();
    // With SQLite the live file must lie in the installation's own data folder, not where the test
    // database put its file. With PostgreSQL the connection settings are used as they are.
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = m_inst->sqliteFile();
    createInstallation(
        *m_inst, connection, QStringLiteral("Start 2026!"),
        {{QStringLiteral("kraje"), "kod_ban2,kraj_pol,kraj_ang\nPL,Polska,Poland\nDE,Niemcy,Germany\n"}});
    // Opened only after the installation has been created, and through the installation, so the
    // tests use the same way in as anOlderInstallationIsTightenedAtTheNextStart() examines.
    m_db = m_inst->openDatabase();
    fillLiveDatabase();
}

void TstBackup::cleanup()
{
    // Permissions a test took away, so that the temporary folder can be removed.
    QFile::setPermissions(m_inst->archiveFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The connection goes first, while the folder and the server database it uses still exist.
    m_db.reset();
    m_inst.reset();
    m_test.reset();
}

void TstBackup::fillLiveDatabase()
{
    // The rows cover what a conversion between engines could lose: Polish letters, both truth
    // values, zero, a missing date, a fraction, a time and deletion marks. copyHoldsTheLiveRows()
    // has these values written out, so change both together.
    Transaction t(*m_db);
    Table statki(*m_db, u"statki");
    Record first
        = report(QStringLiteral("0000001"), QStringLiteral("Żegluga Świnoujście"), QDate(2026, 3, 14), true, 12345);
    Record second = report(QStringLiteral("0000002"), QStringLiteral("Łódź ĄĘ"), QDate(2026, 2, 28), false, 0);
    Record third = report(QStringLiteral("0000003"), QStringLiteral("Ósemka"), QDate(), false, 999999);
    statki.insert(first);
    statki.insert(second);
    statki.insert(third);
    // A marked row stays in the table under its number. The copy must show it as record 2 with
    // delmark 1, not leave it out.
    statki.markDeleted(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000002")));

    Table pasazero(*m_db, u"pasazero");
    for (const char *port : {"PLGDY0001", "DEHAM0002"}) {
        Record r(pasazero.def());
        r.set(u"kod_portu", QStringLiteral("PLGDY"))
            .set(u"nr_form", QStringLiteral("0000001"))
            .set(u"id_kod_por", QString::fromLatin1(port))
            .set(u"liczba_pas", 120)
            .set(u"bal", true);
        pasazero.insert(r);
    }
    // One row of each kind remains: PLGDY0001 live and DEHAM0002 marked, both for the same form.
    pasazero.markDeleted(Query().eq(QStringLiteral("id_kod_por"), QStringLiteral("DEHAM0002")));

    Table grupylad(*m_db, u"grupylad");
    Record group(grupylad.def());
    group.set(u"kod_lad", QStringLiteral("01"))
        .set(u"opis", QStringLiteral("Węgiel kamienny"))
        .set(u"waga_jed_k", 12.5);
    // Ports have columns of their own in this table; the one for PLGDY is read back as plgdy in
    // the copy and must hold 1.
    group.set(schema::portColumn(u"PLGDY"), true);
    grupylad.insert(group);

    Table uzyt(*m_db, u"uzyt");
    Record user(uzyt.def());
    // The single-digit hour, minute and second show whether the copy pads them: 8, 5 and 9 must
    // come out as 08:05:09.
    user.set(u"id", QStringLiteral("lucja"))
        .set(u"imie", QStringLiteral("Łucja"))
        .set(u"czas1", QDateTime(QDate(2026, 3, 14), QTime(8, 5, 9)));
    uzyt.insert(user);
    t.commit();
}

std::function<void()> TstBackup::breakLiveDatabase()
{
    // A dropped table makes the reading fail on the server. fillLiveDatabase() puts no rows in
    // towary, so creating it again empty is enough to mend it. The returned function uses m_db and
    // must therefore run before cleanup().
    if (m_db->engine() == Engine::Postgresql) {
        m_db->exec(QStringLiteral("DROP TABLE towary"));
        return [this]() {
            for (const QString &sql : createStatements(schema::table(u"towary"), Engine::Postgresql))
                m_db->exec(sql);
        };
    }
    // A damaged header: SQLite no longer recognises the file as a database.
    const QByteArray header = readAll(m_inst->sqliteFile()).left(100);
    // ReadWrite does not cut the file short as WriteOnly would, so only the first 100 bytes change
    // and the rest of the database survives. Writing the saved header back then restores the file
    // exactly.
    QFile f(m_inst->sqliteFile());
    if (!f.open(QIODevice::ReadWrite) || f.write(QByteArray(100, 'x')) != 100)
        qFatal("cannot damage the live database");
    // The header is captured by value because the local variable is gone by the time the function
    // is called.
    return [this, header]() {
        QFile mend(m_inst->sqliteFile());
        if (!mend.open(QIODevice::ReadWrite) || mend.write(header) != header.size())
            qFatal("cannot mend the live database");
    };
}

void TstBackup::compareWithLive(const QString &copy)
{
    // The copy is opened as SQLite whatever engine the live database uses, so with PostgreSQL this
    // also checks the conversion of each table in the schema.
    auto reader = Database::open({Engine::Sqlite, copy, {}});
    for (const TableDef &t : schema::tables())
        QCOMPARE(dump(*reader, t), dump(*m_db, t));
}

void TstBackup::copyHoldsTheLiveRows()
{
    const BackupReport done = backupAtExit(*m_inst, *m_db);
    QCOMPARE(done.folder, m_inst->root() + QStringLiteral("/Archiwizacja/kopia_bazy"));
    // The database comes first in the list and the other files follow. The program's mark lies in
    // the folder too but is not reported as copied.
    QCOMPARE(done.copied, (QStringList{QStringLiteral("veldoran.db"), QStringLiteral("instalacja.ini")}));
    QVERIFY(done.skipped.isEmpty());

    // An independent reader sees a sound database with the live rows, deleted ones marked.
    const QString file = copiedDatabase();
    QCOMPARE(sqlite3Output(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok\n"));
    // Record 3 has no date, so nothing stands between its two bars, while the zero deadweight of
    // record 2 is printed as 0. An empty value and a zero must stay distinct in the copy.
    QCOMPARE(sqlite3Output(file,
                           QStringLiteral("SELECT recno, delmark, nr_form, nazwa_stat, data_r, bal_lad, nosnosc "
                                          "FROM statki ORDER BY recno")),
             QStringLiteral("1|0|0000001|Żegluga Świnoujście|2026-03-14|1|12345\n"
                            "2|1|0000002|Łódź ĄĘ|2026-02-28|0|0\n"
                            "3|0|0000003|Ósemka||0|999999\n"));
    QCOMPARE(sqlite3Output(file, QStringLiteral("SELECT recno, delmark, id_kod_por, liczba_pas, bal FROM pasazero")),
             QStringLiteral("1|0|PLGDY0001|120|1\n2|1|DEHAM0002|120|1\n"));
    QCOMPARE(sqlite3Output(file, QStringLiteral("SELECT opis, waga_jed_k, plgdy FROM grupylad")),
             QStringLiteral("Węgiel kamienny|12.5|1\n"));
    // The admin row was put there by createInstallation(), before lucja was inserted, and has
    // neither a first name nor a time.
    QCOMPARE(sqlite3Output(file, QStringLiteral("SELECT id, imie, czas1 FROM uzyt ORDER BY recno")),
             QStringLiteral("admin||\nlucja|Łucja|2026-03-14T08:05:09\n"));

    // Every table, row by row, as the program itself reads it.
    compareWithLive(file);
}

void TstBackup::secondBackupReplacesTheFirst()
{
    // This file exists only for the first backup and druga.txt only for the second, so a copy
    // merged with the old one would show both.
    QVERIFY(writeFile(dataFile(QStringLiteral("notatka.txt")), "pierwsza"));
    backupAtExit(*m_inst, *m_db);

    Table statki(*m_db, u"statki");
    Record added = report(QStringLiteral("0000004"), QStringLiteral("Nowy Świt"), QDate(2026, 3, 31), false, 700);
    // Three rows are there already, so this one becomes record 4, the number the query below looks
    // for.
    statki.insert(added);
    QVERIFY(QFile::remove(dataFile(QStringLiteral("notatka.txt"))));
    QVERIFY(writeFile(dataFile(QStringLiteral("druga.txt")), "druga"));
    backupAtExit(*m_inst, *m_db);

    QCOMPARE(sqlite3Output(copiedDatabase(), QStringLiteral("SELECT recno, nazwa_stat FROM statki WHERE recno = 4")),
             QStringLiteral("4|Nowy Świt\n"));
    compareWithLive(copiedDatabase());
    // The copy is of the last exit only: a file gone from the data folder is gone from it too.
    QCOMPARE(QDir(backupFolder(*m_inst)).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{Marker, QStringLiteral("druga.txt"), QStringLiteral("instalacja.ini"),
                          QStringLiteral("veldoran.db")}));
    // No working folder with the ending .new or .old may remain beside the finished copy.
    QCOMPARE(QDir(m_inst->archiveFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kopia_bazy")});
}

void TstBackup::copiesTheOtherFilesByteForByte()
{
    // 3 * 256 + 7 = 775 bytes: each byte value occurs at least three times, zero and line ends
    // included, so a copy made as text or cut at a zero byte would differ.
    QByteArray binary;
    for (int i = 0; i < 3 * 256 + 7; ++i)
        binary.append(char(i % 256));
    // Besides the binary file these are a name with a space and Polish letters, Windows line ends,
    // a hidden file and an empty one. The name pusty.lck shows that the ending .lck alone does not
    // keep a file out of the copy.
    const QMap<QString, QByteArray> files{
        {QStringLiteral("STATKI2025.DBF"), binary},
        {QStringLiteral("notatka ąęł.txt"), QStringLiteral("Zażółć gęślą jaźń\r\n").toUtf8()},
        {QStringLiteral(".ukryty"), "x"},
        {QStringLiteral("pusty.lck"), {}},
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeFile(dataFile(it.key()), it.value()));
    // A journal left beside the database would not belong to the copy of it.
    QVERIFY(writeFile(dataFile(QStringLiteral("veldoran.db-journal")), QByteArray(512, '\0')));
    // Subfolders are not part of the copy: neither this folder nor its file appears in the lists
    // expected below.
    QVERIFY(QDir(m_inst->dataFolder()).mkdir(QStringLiteral("podfolder")));
    QVERIFY(writeFile(dataFile(QStringLiteral("podfolder/plik.txt")), "w podfolderze"));
    // Read before the backup, so that the copy is compared with the settings as they were, not
    // with something the run might have changed.
    const QByteArray settings = readAll(m_inst->settingsFile());

    const BackupReport done = backupAtExit(*m_inst, *m_db);

    // This list is sorted without regard to case, with STATKI2025.DBF after pusty.lck. The folder
    // listing below uses QDir::Name, which puts capitals before small letters, so the two orders
    // differ.
    QCOMPARE(done.copied,
             (QStringList{QStringLiteral("veldoran.db"), QStringLiteral(".ukryty"), QStringLiteral("instalacja.ini"),
                          QStringLiteral("notatka ąęł.txt"), QStringLiteral("pusty.lck"),
                          QStringLiteral("STATKI2025.DBF")}));
    const QString folder = backupFolder(*m_inst);
    // Folders and hidden files are listed too, so the exact match proves that podfolder and the
    // journal stayed out.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{Marker, QStringLiteral(".ukryty"), QStringLiteral("STATKI2025.DBF"),
                          QStringLiteral("instalacja.ini"), QStringLiteral("notatka ąęł.txt"),
                          QStringLiteral("pusty.lck"), QStringLiteral("veldoran.db")}));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Opened here rather than through readAll(), which gives empty bytes for a missing file
        // and would let pusty.lck pass without a copy.
        QFile copy(folder + QLatin1Char('/') + it.key());
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(it.key()));
        QCOMPARE(copy.readAll(), it.value());
    }
    QCOMPARE(readAll(folder + QStringLiteral("/instalacja.ini")), settings);
    compareWithLive(copiedDatabase());
}

void TstBackup::skipsAFileThatCannotBeRead_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("no read permission") << false;
    // As a byte-range lock of another program does: the file opens but its bytes cannot be read.
    QTest::newRow("read refused") << true;
}

void TstBackup::skipsAFileThatCannotBeRead()
{
    QFETCH(bool, opens);
    // The same name is used in both rows, so the checks after the backup hold for either kind of
    // refusal.
    const QString held = dataFile(QStringLiteral("uzytkownik.lck"));
    if (opens) {
        // Reading one's own memory at address 0 fails, whoever runs the test.
        if (!QFile::exists(QStringLiteral("/proc/self/mem")))
            QSKIP("no /proc/self/mem here");
        // The link leads to the memory of whichever process opens it, so the backup can open the
        // file and fails only at the first read.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), held));
    } else {
        QVERIFY(writeFile(held, "zajęty"));
        QVERIFY(QFile::setPermissions(held, {}));
        // Root can read a file without any permissions; the row would then test nothing, so it is
        // skipped.
        if (QFile probe(held); probe.open(QIODevice::ReadOnly))
            QSKIP("the test runs with rights that read any file (root); the other row covers the case");
    }

    // One unreadable file must not stop the backup: no exception is expected, only the file's name
    // in the list of skipped ones.
    const BackupReport done = backupAtExit(*m_inst, *m_db);

    QCOMPARE(done.skipped, QStringList{QStringLiteral("uzytkownik.lck")});
    QCOMPARE(done.copied, (QStringList{QStringLiteral("veldoran.db"), QStringLiteral("instalacja.ini")}));
    // The skipped file must not be there even in part, which matters when it opened and failed
    // only on reading.
    QCOMPARE(QDir(backupFolder(*m_inst)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{Marker, QStringLiteral("instalacja.ini"), QStringLiteral("veldoran.db")}));
    compareWithLive(copiedDatabase());
}

void TstBackup::failureKeepsThePreviousCopy_data()
{
    // The two rows fail at different stages: one while the live database is read, the other before
    // anything can be created in the archive folder.
    QTest::addColumn<bool>("databaseFails");
    QTest::newRow("live database unreadable") << true;
    QTest::newRow("archive folder not writable") << false;
}

void TstBackup::failureKeepsThePreviousCopy()
{
    QFETCH(bool, databaseFails);
    backupAtExit(*m_inst, *m_db);
    const FileHashes before = hashes(backupFolder(*m_inst));
    QVERIFY(before.contains(QStringLiteral("veldoran.db")));
    // The row is added after the first backup, so a copy replaced by mistake would hold four
    // reports and have other hashes.
    Table statki(*m_db, u"statki");
    Record added = report(QStringLiteral("0000004"), QStringLiteral("Po kopii"), QDate(2026, 3, 31), false, 1);
    statki.insert(added);

    std::function<void()> mend;
    if (databaseFails) {
        mend = breakLiveDatabase();
    } else {
        // Without the write permission the folder can still be listed and entered, but nothing can
        // be created, renamed or removed in it. cleanup() gives the permission back.
        QVERIFY(QFile::setPermissions(m_inst->archiveFolder(), QFile::ReadOwner | QFile::ExeOwner));
        if (QFile probe(m_inst->archiveFolder() + QStringLiteral("/proba")); probe.open(QIODevice::WriteOnly))
            QSKIP("the test runs with rights that write any folder (root); the other row covers the case");
    }

    const QString prefix = QStringLiteral("Nie wykonano kopii zapasowej bazy danych w folderze %1. ")
                               .arg(QDir::toNativeSeparators(backupFolder(*m_inst)));
    try {
        backupAtExit(*m_inst, *m_db);
        QFAIL("the backup succeeded");
    } catch (const StoreError &e) {
        // The reason for an unreadable database depends on the engine, so only the beginning is
        // fixed and some further text is required. For the folder the whole message is known:
        // creating kopia_bazy.new is what fails.
        if (databaseFails)
            QVERIFY2(e.message().startsWith(prefix) && e.message().size() > prefix.size(), qPrintable(e.message()));
        else
            QCOMPARE(e.message(),
                     prefix
                         + QStringLiteral("Nie można utworzyć folderu %1.")
                               .arg(QDir::toNativeSeparators(backupFolder(*m_inst) + QStringLiteral(".new"))));
    }
    // Empty in the row with the folder permissions, where calling it would throw
    // std::bad_function_call.
    if (mend)
        mend();

    QCOMPARE(hashes(backupFolder(*m_inst)), before);
    QCOMPARE(QDir(m_inst->archiveFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kopia_bazy")});
    // Three reports, not four: the copy still dates from before the last insert.
    QCOMPARE(sqlite3Output(copiedDatabase(), QStringLiteral("SELECT count(*) FROM statki")), QStringLiteral("3\n"));
}

void TstBackup::recoversFromAnInterruptedRun()
{
    // This complete copy is the one that must survive the interruption; its hashes are kept for
    // the comparison after the failed run.
    backupAtExit(*m_inst, *m_db);
    const QString folder = backupFolder(*m_inst);
    const FileHashes before = hashes(folder);
    // Stopped after the old copy was moved aside and before the new one took its place.
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".old")));
    // Added after the copy was made: it must be missing from the copy put back by the failed run
    // and present after the successful one.
    QVERIFY(writeFile(dataFile(QStringLiteral("po_przerwie.txt")), "nowy"));
    QVERIFY(QDir().mkdir(folder + QStringLiteral(".new")));
    // The mark makes the unfinished folder look like one the program built itself; resztka.txt is
    // the leftover that must not reach a finished copy.
    QVERIFY(writeFile(folder + QStringLiteral(".new/") + Marker, "KALVESTRA\n"));
    QVERIFY(writeFile(folder + QStringLiteral(".new/resztka.txt"), "niedokończona"));

    // A run that fails puts the last complete copy back in its place.
    const std::function<void()> mend = breakLiveDatabase();
    QVERIFY_THROWS_EXCEPTION(StoreError, backupAtExit(*m_inst, *m_db));
    mend();
    // Equal hashes under the original name show that the copy moved to .old came back whole, and
    // the listing after it that both working folders are gone.
    QCOMPARE(hashes(folder), before);
    QCOMPARE(QDir(m_inst->archiveFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kopia_bazy")});

    // A run that succeeds leaves only its own copy.
    QVERIFY(QDir().mkdir(folder + QStringLiteral(".new")));
    // The unfinished folder is planted again because the failed run removed the first one.
    QVERIFY(writeFile(folder + QStringLiteral(".new/") + Marker, "KALVESTRA\n"));
    QVERIFY(writeFile(folder + QStringLiteral(".new/resztka.txt"), "niedokończona"));
    backupAtExit(*m_inst, *m_db);
    // Hidden files are not listed here, so the mark does not appear although it is in the folder.
    // resztka.txt must be missing.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("instalacja.ini"), QStringLiteral("po_przerwie.txt"),
                          QStringLiteral("veldoran.db")}));
    QCOMPARE(QDir(m_inst->archiveFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kopia_bazy")});
    compareWithLive(copiedDatabase());
}

void TstBackup::keepsTheLocksOfThisProcess_data()
{
    QTest::addColumn<QStringList>("holderArguments");
    QTest::newRow("user lock") << QStringList{QStringLiteral("--user"), QStringLiteral("JKOWAL")};
    // An exclusive request is refused by the shared lock held in the test; each row checks one of
    // the two locks.
    QTest::newRow("group lock") << QStringList{QStringLiteral("--group"), QStringLiteral("raporty"),
                                               QStringLiteral("--exclusive")};
}

// The backup runs while the user and the windows still hold their locks; another workstation
// (here a second process) must still find them taken afterwards.
void TstBackup::keepsTheLocksOfThisProcess()
{
    QFETCH(QStringList, holderArguments);
    // Both locks stay in scope until the end of the test, so they are held during the backup and
    // while the second process asks for them.
    const LockService locks(*m_inst);
    UserLock user = locks.userLock(QStringLiteral("JKOWAL"));
    QVERIFY(user.tryLock(1));
    const GroupLock group = locks.lockGroup(TableGroup::Raporty, LockMode::Shared);
    QVERIFY(group.isHeld());

    const BackupReport done = backupAtExit(*m_inst, *m_db);

    QProcess other;
    // The helper program is expected beside the test's own executable. It asks for the same user
    // or group in the same installation.
    other.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/lock_holder"),
        QStringList{QStringLiteral("--installation"), m_inst->root(), QStringLiteral("--hold"), QStringLiteral("0")}
            + holderArguments);
    QVERIFY(other.waitForFinished(20000));
    // The word and the exit code are checked together, so a helper that could not start or failed
    // for another reason does not pass for a refused lock.
    QCOMPARE(QString::fromLatin1(other.readAllStandardOutput()).trimmed(), QStringLiteral("busy"));
    QCOMPARE(other.exitCode(), 1);

    // Lock files hold nothing to restore: they stay out of the copy.
    QCOMPARE(done.copied, (QStringList{QStringLiteral("veldoran.db"), QStringLiteral("instalacja.ini")}));
    QVERIFY(done.skipped.isEmpty());
    QCOMPARE(QDir(backupFolder(*m_inst)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{Marker, QStringLiteral("instalacja.ini"), QStringLiteral("veldoran.db")}));
}

void TstBackup::aLinkInTheCopysPlaceIsRefused_data()
{
    // The first three rows replace a folder the backup uses with a link; the last hides the link
    // inside a folder that carries the program's mark.
    QTest::addColumn<QString>("name"); // in Archiwizacja
    QTest::addColumn<bool>("inside"); // the link lies in a copy of the program's, not in its place
    QTest::newRow("kopia_bazy") << QStringLiteral("kopia_bazy") << false;
    QTest::newRow("kopia_bazy.new") << QStringLiteral("kopia_bazy.new") << false;
    QTest::newRow("kopia_bazy.old") << QStringLiteral("kopia_bazy.old") << false;
    QTest::newRow("a link in kopia_bazy.old") << QStringLiteral("kopia_bazy.old") << true;
}

// A link to a folder outside the installation, planted where the backup builds, keeps or moves
// aside its copy: the backup is refused naming the link, and nothing is written or removed,
// outside the installation or in Archiwizacja.
void TstBackup::aLinkInTheCopysPlaceIsRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, inside);
    const QString outside = m_test->folder() + QStringLiteral("/poza");
    // A subfolder and a second file are included so that a removal or a write going deeper into
    // the linked folder would show as well.
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/pod")));
    QVERIFY(writeFile(outside + QStringLiteral("/dane.txt"), "cudze dane"));
    QVERIFY(writeFile(outside + QStringLiteral("/pod/więcej.bin"), QByteArray(3000, '\x7f')));
    // In the first row the link itself takes the name kopia_bazy, so no earlier copy may stand
    // there. In the others an earlier copy exists and must survive the refusal.
    if (name != QLatin1String("kopia_bazy"))
        backupAtExit(*m_inst, *m_db); // the copy of an earlier exit
    const QString place = m_inst->archiveFolder() + QLatin1Char('/') + name;
    QString link = place;
    if (inside) {
        // A copy the program moved aside, with a link put in it since.
        QVERIFY(QDir().mkdir(place));
        QVERIFY(writeFile(place + QLatin1Char('/') + Marker, "KALVESTRA\n"));
        // The link bears the name of a file the copy normally holds, so neither the mark nor a
        // familiar name may lead the program to remove it.
        link = place + QStringLiteral("/veldoran.db");
    }
    QVERIFY(QFile::link(outside, link));
    // Both states are taken after the link is planted. tree() records the link by its target, so
    // replacing it with a real folder would show.
    const FileHashes outsideBefore = tree(outside);
    const FileHashes archiveBefore = tree(m_inst->archiveFolder());

    const QString prefix = QStringLiteral("Nie wykonano kopii zapasowej bazy danych w folderze %1. ")
                               .arg(QDir::toNativeSeparators(backupFolder(*m_inst)));
    // A link in the folder's place is named alone; a link inside is named together with the folder
    // that holds it.
    const QString refusal = inside
        ? QStringLiteral("Folder %1 zawiera dowiązanie symboliczne %2; program go nie usunie.")
              .arg(QDir::toNativeSeparators(place), QDir::toNativeSeparators(link))
        : QStringLiteral("Folder %1 jest dowiązaniem symbolicznym; program go nie użyje.")
              .arg(QDir::toNativeSeparators(place));
    try {
        backupAtExit(*m_inst, *m_db);
        QFAIL("the backup succeeded");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(), prefix + refusal);
    }

    QCOMPARE(tree(outside), outsideBefore);
    // Compares the real bytes as well, since a file unreadable both before and after would give
    // equal hashes.
    QCOMPARE(readAll(outside + QStringLiteral("/dane.txt")), QByteArray("cudze dane"));
    QCOMPARE(tree(m_inst->archiveFolder()), archiveBefore);
    QCOMPARE(QFileInfo(link).symLinkTarget(), outside);
}

void TstBackup::theCopyIsPrivate_data()
{
    // With umask 002 a new file would get 0666 less 002, which is 0664, and a folder 0775; the
    // expected 0660 and 0770 also lack the rights of others. So the mask alone is not enough in
    // that row. With 077 it gives 0600 and 0700.
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<uint>("folderMode");
    // An office whose group shares the data; and a user who keeps everything to themself.
    QTest::newRow("umask 002") << 002u << 0660u << 0770u;
    QTest::newRow("umask 077") << 077u << 0600u << 0700u;
}

// The copy holds the password hashes: the owner and the office's group read it, no one else.
void TstBackup::theCopyIsPrivate()
{
    QFETCH(uint, mask);
    QFETCH(uint, fileMode);
    QFETCH(uint, folderMode);
    // Written before the mask is set, so the mode of this source file does not follow the row's
    // mask, while its copy must.
    QVERIFY(writeFile(dataFile(QStringLiteral("notatka.txt")), "notatka"));
    const Umask umask(mask);

    backupAtExit(*m_inst, *m_db);

    const QString folder = backupFolder(*m_inst);
    QCOMPARE(modeOf(folder), mode_t(folderMode));
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The exact list comes first, so that the loop over the files cannot pass by finding none, and
    // the mark is checked like the others.
    QCOMPARE(files,
             (QStringList{Marker, QStringLiteral("instalacja.ini"), QStringLiteral("notatka.txt"),
                          QStringLiteral("veldoran.db")}));
    for (const QString &file : files)
        QVERIFY2(modeOf(folder + QLatin1Char('/') + file) == mode_t(fileMode), qPrintable(file));
}

void TstBackup::anOlderInstallationIsTightenedAtTheNextStart_data()
{
    // The same masks and modes apply: files and folders that exist already must end up as new ones
    // would.
    theCopyIsPrivate_data();
}

// Files that an earlier version made readable by all lose the rights of others when the program
// next opens the installation.
void TstBackup::anOlderInstallationIsTightenedAtTheNextStart()
{
    QFETCH(uint, mask);
    QFETCH(uint, fileMode);
    QFETCH(uint, folderMode);
    backupAtExit(*m_inst, *m_db);
    // Closed so that the later openDatabase() is a real new start; the tightening is expected
    // there and not from the backup.
    m_db.reset();
    const QString folder = backupFolder(*m_inst);
    QStringList files{m_inst->settingsFile()};
    // With PostgreSQL there is no live database file in the data folder, so it is added only when
    // it exists.
    if (QFileInfo::exists(m_inst->sqliteFile()))
        files << m_inst->sqliteFile();
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files << folder + QLatin1Char('/') + name;
    // Opens the files to 0666 and the folder below to 0777, so each expected mode has to come from
    // the next start. With umask 002 the files go from 0666 to 0660; with 077 the group loses its
    // rights too and 0600 remains.
    for (const QString &file : std::as_const(files))
        QVERIFY(QFile::setPermissions(file,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                          | QFile::ReadOther | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(folder,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                      | QFile::ExeOther));
    const Umask umask(mask);

    // No backup runs after this point: opening the installation must by itself change the modes of
    // the settings, the live file and the existing copy.
    m_db = m_inst->openDatabase();

    for (const QString &file : std::as_const(files))
        QVERIFY2(modeOf(file) == mode_t(fileMode), qPrintable(file));
    QCOMPARE(modeOf(folder), mode_t(folderMode));
}

// Creates a QCoreApplication without any graphical part, which the lock test needs for
// applicationDirPath(). The moc file is included because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
