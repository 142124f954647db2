/*
 * Checks the shared-folder functions against real files, links, modes and a pipe in a temporary
 * folder. Each run starts with two subfolders: shared, where the functions act, and outside, which
 * holds the data that planted links lead to. The refusal tests list both, make one call that has
 * to throw, compare its message and list both again, so a change on either side shows. The mode
 * tests set a umask first and read the resulting permission bits with lstat. The helpers at the
 * top use plain Qt and system calls, not the functions being tested.
 */
#include "core/sharedfiles.h"
#include "support/umask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace kalvestra::sharedfiles;
using kalvestra::test::Umask;

namespace {

using Listing = QMap<QString, QByteArray>;

// A file that cannot be opened gives "(none)" rather than no bytes, so a missing file and an empty
// one do not compare equal.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry under a folder, hidden ones too, with the hash of a file's bytes or the target of
// a link: what "untouched" means for a folder.
Listing listing(const QString &folder)
{
    Listing result;
    // QDir::System is what brings in pipes and links whose target is missing; without it they
    // would drop out of both listings and a change to them would go unseen.
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // The link test has to come first: isDir() follows links, so a link to the outside folder
        // would otherwise be walked as if its contents lay here.
        if (e.isSymLink())
            result.insert(e.fileName(), "-> " + e.symLinkTarget().toUtf8());
        else if (e.isDir())
            for (auto [name, hash] : listing(e.filePath()).asKeyValueRange())
                result.insert(e.fileName() + u'/' + name, hash);
        else
            result.insert(e.fileName(), QCryptographicHash::hash(contents(e.filePath()), QCryptographicHash::Sha256));
    }
    return result;
}

mode_t modeOf(const QString &path)
{
    // lstat reads a link's own entry, not its target. The mask keeps the permission, setuid,
    // setgid and sticky bits and drops the file type; the -1 for a failure has bits outside that
    // mask, so a missing path equals no expected mode.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString linkMessage(const QString &path, Kind kind)
{
    return (kind == Kind::File ? QStringLiteral("Plik %1 jest dowiązaniem symbolicznym; program go nie użyje.")
                               : QStringLiteral("Folder %1 jest dowiązaniem symbolicznym; program go nie użyje."))
        .arg(native(path));
}

} // namespace

// The one way the program touches the shared folders: no link followed, only its own folders
// removed, files written under a name of their own and renamed, and private modes.
class TstSharedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every data row too, so a row never sees what the
    // one before it left.
    void init();
    void cleanup();
    void writesWholeFiles();
    void createdModes_data();
    void createdModes();
    void refusesALinkInAFilesPlace_data();
    void refusesALinkInAFilesPlace();
    void anUncommittedFileLeavesNothing();
    void removesItsOwnFolder();
    void refusesToRemove_data();
    void refusesToRemove();
    void readsNoLinkAndNoPipe();
    void tightensWithoutFollowingALink_data();
    void tightensWithoutFollowingALink();

private:
    QString shared(const QString &name) const { return m_dir->filePath(QStringLiteral("shared/") + name); }
    QString outside(const QString &name) const { return m_dir->filePath(QStringLiteral("outside/") + name); }

    // Held by pointer so that init() can make a new folder for the next row; destroying the object
    // deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstSharedFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("shared")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("outside/inner")));
    QVERIFY(put(outside(QStringLiteral("cudzy.txt")), "cudze dane\n"));
    QVERIFY(put(outside(QStringLiteral("inner/głęboko.txt")), "jeszcze głębiej\n"));
}

void TstSharedFiles::cleanup()
{
    m_dir.reset();
}

void TstSharedFiles::writesWholeFiles()
{
    const QString path = shared(QStringLiteral("plik.dbf"));
    writeFile(path, "pierwszy");
    writeFile(path, "drugi, dłuższy");
    QCOMPARE(contents(path), QByteArray("drugi, dłuższy"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(shared({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("plik.dbf")});
}

void TstSharedFiles::createdModes_data()
{
    // The expected modes are 0660 for files and 0770 for folders with the mask's bits taken out:
    // 0660 without 077 is 0600. The 000 row shows that others get no access even when the mask
    // would allow it.
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<uint>("folderMode");
    // An office whose group shares the data; and a user who keeps everything to themself.
    QTest::newRow("umask 002") << 002u << 0660u << 0770u;
    QTest::newRow("umask 077") << 077u << 0600u << 0700u;
    QTest::newRow("umask 000") << 000u << 0660u << 0770u;
}

void TstSharedFiles::createdModes()
{
    QFETCH(uint, mask);
    QFETCH(uint, fileMode);
    QFETCH(uint, folderMode);
    const Umask umask(mask);

    writeFile(shared(QStringLiteral("nowy.txt")), "x");
    createEmptyFile(shared(QStringLiteral("baza.db")));
    makeFolders(shared(QStringLiteral("a/b")));
    makeOwnFolder(shared(QStringLiteral("kopia")));

    QCOMPARE(modeOf(shared(QStringLiteral("nowy.txt"))), mode_t(fileMode));
    QCOMPARE(modeOf(shared(QStringLiteral("baza.db"))), mode_t(fileMode));
    QCOMPARE(modeOf(shared(QStringLiteral("a"))), mode_t(folderMode));
    QCOMPARE(modeOf(shared(QStringLiteral("a/b"))), mode_t(folderMode));
    QCOMPARE(modeOf(shared(QStringLiteral("kopia"))), mode_t(folderMode));
    // The marker that makeOwnFolder leaves inside is a file, so it is held to the file mode, not
    // the folder's.
    QCOMPARE(modeOf(shared(QStringLiteral("kopia/") + markerName())), mode_t(fileMode));
}

void TstSharedFiles::refusesALinkInAFilesPlace_data()
{
    QTest::addColumn<QString>("operation");
    // These names pick the branch in the test by string comparison. "rename to" has no comparison
    // of its own and falls into the last else, as would a new row without a branch.
    QTest::newRow("write") << QStringLiteral("write");
    QTest::newRow("new file") << QStringLiteral("new file");
    QTest::newRow("empty file") << QStringLiteral("empty file");
    QTest::newRow("remove") << QStringLiteral("remove");
    QTest::newRow("rename from") << QStringLiteral("rename from");
    QTest::newRow("rename to") << QStringLiteral("rename to");
}

// The link planted where a file is expected is named, and neither it nor what it leads to changes.
void TstSharedFiles::refusesALinkInAFilesPlace()
{
    QFETCH(QString, operation);
    const QString link = shared(QStringLiteral("paczka.pak.tmp"));
    const QString target = outside(QStringLiteral("cudzy.txt"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(put(shared(QStringLiteral("inny.txt")), "inny"));
    // Taken after the planting, so the link is part of the starting state: its entry "-> target"
    // has to be there afterwards as well.
    const Listing sharedBefore = listing(shared({}));
    const Listing outsideBefore = listing(outside({}));

    try {
        if (operation == QLatin1String("write")) {
            writeFile(link, "bajty paczki");
        } else if (operation == QLatin1String("new file")) {
            NewFile file(link);
            file.device().write("bajty paczki");
            file.commit();
        } else if (operation == QLatin1String("empty file")) {
            createEmptyFile(link);
        } else if (operation == QLatin1String("remove")) {
            removeFile(link);
        } else if (operation == QLatin1String("rename from")) {
            rename(link, shared(QStringLiteral("paczka.pak")), Kind::File);
        } else {
            rename(shared(QStringLiteral("inny.txt")), link, Kind::File);
        }
        QFAIL("the link was used");
    } catch (const SharedFileError &e) {
        // Even for "rename to", where the link is the second argument, the message has to name the
        // link and not the source.
        QCOMPARE(e.message(), linkMessage(link, Kind::File));
    }

    QCOMPARE(listing(outside({})), outsideBefore);
    QCOMPARE(contents(target), QByteArray("cudze dane\n"));
    // This also catches a stray temporary file and, for "rename to", the loss of inny.txt, the
    // file that was to be moved.
    QCOMPARE(listing(shared({})), sharedBefore);
}

void TstSharedFiles::anUncommittedFileLeavesNothing()
{
    const QString path = shared(QStringLiteral("plik.txt"));
    QVERIFY(put(path, "stary"));
    {
        // The inner block ends the life of the NewFile without a commit(), and the checks after it
        // need that destructor to have run.
        NewFile file(path);
        file.device().write("nowy");
    }
    QCOMPARE(contents(path), QByteArray("stary"));
    QCOMPARE(QDir(shared({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("plik.txt")});
}

void TstSharedFiles::removesItsOwnFolder()
{
    const QString folder = shared(QStringLiteral("kopia_bazy.new"));
    makeOwnFolder(folder);
    QVERIFY(QDir(folder).mkpath(QStringLiteral("pod/folder")));
    QVERIFY(put(folder + QStringLiteral("/veldoran.db"), "baza"));
    QVERIFY(put(folder + QStringLiteral("/pod/folder/plik.txt"), "plik"));

    removeOwnFolder(folder);

    QVERIFY(!QFileInfo::exists(folder));
    // A missing folder is nothing to remove.
    removeOwnFolder(folder);
    removeFolder(folder);
}

void TstSharedFiles::refusesToRemove_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("message"); // %1 the folder, %2 the link inside it

    QTest::newRow("the folder is a link")
        << QStringLiteral("folder link")
        << QStringLiteral("Folder %1 jest dowiązaniem symbolicznym; program go nie użyje.");
    QTest::newRow("a link to a folder in it")
        << QStringLiteral("folder link inside")
        << QStringLiteral("Folder %1 zawiera dowiązanie symboliczne %2; program go nie usunie.");
    QTest::newRow("a link to a file deep in it")
        << QStringLiteral("file link deep")
        << QStringLiteral("Folder %1 zawiera dowiązanie symboliczne %2; program go nie usunie.");
    QTest::newRow("no marker") << QStringLiteral(
        "no marker") << QStringLiteral("Folder %1 nie został utworzony przez program; program go nie usunie.");
}

// Nothing is removed, in the folder or outside it, when the folder is not plainly the program's own.
void TstSharedFiles::refusesToRemove()
{
    QFETCH(QString, planted);
    QFETCH(QString, message);
    const QString folder = shared(QStringLiteral("kopia_bazy.old"));
    // Stays empty in the rows that plant no link inside the folder; the message check below then
    // fills in the folder alone.
    QString link;
    if (planted == QLatin1String("folder link")) {
        QVERIFY(QFile::link(outside({}), folder));
    } else if (planted == QLatin1String("no marker")) {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(put(folder + QStringLiteral("/plik.txt"), "plik"));
    } else {
        makeOwnFolder(folder);
        // Plain entries sorting before the link: a removal that deleted while it walked in name
        // order would take a.txt before meeting zz, and the last listing would show it gone.
        QVERIFY(put(folder + QStringLiteral("/a.txt"), "a"));
        QVERIFY(QDir(folder).mkpath(QStringLiteral("pod")));
        QVERIFY(put(folder + QStringLiteral("/pod/b.txt"), "b"));
        if (planted == QLatin1String("folder link inside")) {
            link = folder + QStringLiteral("/zz");
            QVERIFY(QFile::link(outside({}), link));
        } else {
            link = folder + QStringLiteral("/pod/zz.txt");
            QVERIFY(QFile::link(outside(QStringLiteral("cudzy.txt")), link));
        }
    }
    const Listing sharedBefore = listing(shared({}));
    const Listing outsideBefore = listing(outside({}));

    try {
        removeOwnFolder(folder);
        QFAIL("the folder was removed");
    } catch (const SharedFileError &e) {
        QCOMPARE(e.message(), link.isEmpty() ? message.arg(native(folder)) : message.arg(native(folder), native(link)));
    }

    QCOMPARE(listing(outside({})), outsideBefore);
    QCOMPARE(listing(shared({})), sharedBefore);
}

void TstSharedFiles::readsNoLinkAndNoPipe()
{
    const QString link = shared(QStringLiteral("link.ini"));
    QVERIFY(QFile::link(outside(QStringLiteral("cudzy.txt")), link));
    const QString pipe = shared(QStringLiteral("fifo.ini"));
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString plain = shared(QStringLiteral("plik.ini"));
    QVERIFY(put(plain, "[Pele]\n"));

    // One QFile serves all four calls, so a refusal has to leave it fit for the next open.
    QFile file;
    QVERIFY(!openForReading(file, link));
    QVERIFY(!openForReading(file, pipe));
    QVERIFY(!openForReading(file, shared(QStringLiteral("brak.ini"))));
    QVERIFY(openForReading(file, plain));
    QCOMPARE(file.readAll(), QByteArray("[Pele]\n"));
}

void TstSharedFiles::tightensWithoutFollowingALink_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<uint>("folderMode");
    QTest::newRow("umask 002") << 002u << 0660u << 0770u;
    QTest::newRow("umask 077") << 077u << 0600u << 0700u;
}

void TstSharedFiles::tightensWithoutFollowingALink()
{
    QFETCH(uint, mask);
    QFETCH(uint, fileMode);
    QFETCH(uint, folderMode);
    const QString file = shared(QStringLiteral("veldoran.db"));
    const QString folder = shared(QStringLiteral("kopia_bazy"));
    const QString link = shared(QStringLiteral("instalacja.ini"));
    const QString target = outside(QStringLiteral("cudzy.txt"));
    QVERIFY(put(file, "baza"));
    QVERIFY(QDir().mkdir(folder));
    // chmod sets the bits exactly, whatever umask the test was started with. The file and the
    // folder start wider than either row allows, and the target's 0644 is neither row's file mode,
    // so giving it one through the link would show.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    QVERIFY(QFile::link(target, link));
    const Umask umask(mask);

    tighten(file);
    tighten(folder);
    tighten(link);
    // A path with nothing there has to pass without an exception.
    tighten(shared(QStringLiteral("brak")));

    QCOMPARE(modeOf(file), mode_t(fileMode));
    QCOMPARE(modeOf(folder), mode_t(folderMode));
    // The link is not followed to what it leads to.
    QCOMPARE(modeOf(target), mode_t(0644));
}

QTEST_GUILESS_MAIN(TstSharedFiles)
#include "tst_sharedfiles.moc"
