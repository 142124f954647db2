/*
 * Stops a package dispatch at chosen points and checks what the journal makes of it afterwards. A
 * test begins an entry in the table `wysylki`, commits it or lets its transaction roll back, lays
 * the files down by hand and then calls resume(), which settles the entry from the commit flag and
 * the files it finds. The last two tests go at refusals instead: a name that does not fit the
 * journal and a symbolic link in the place of a file. The entry has to begin before the marks'
 * transaction opens, or a rollback would take the entry with it.
 */
#include "store/dispatchjournal.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/filebytes.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kalvestra::store;
using kalvestra::test::writeFile;

namespace {

const QString User = QStringLiteral("jan");
const QString Station = QStringLiteral("stanowisko1");

// "(none)" stands for a file that cannot be opened, so that a missing file and an empty one
// compare differently.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// The journal's entries as "user station package committed", in the order of their numbers.
QStringList entries(Database &db)
{
    QStringList all;
    // The path is cut to its file name because the test's folder may differ from run to run. The
    // flag prints as 0 or 1: a committed entry reads "jan stanowisko1 paczka.pak 1".
    for (const Record &r : Table(db, u"wysylki").select())
        all << QStringLiteral("%1 %2 %3 %4")
                   .arg(r.text(u"id_uzyt").trimmed(), r.text(u"stacja").trimmed(),
                        QFileInfo(r.text(u"plik").trimmed()).fileName())
                   .arg(r.flag(u"zatw"));
    return all;
}

} // namespace

// The database and its folder are made anew in init() for each test and each data row, so files
// and entries of one row cannot reach the next.
class TstDispatchJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void resume_data();
    void resume();
    void aPackageThatCannotBePutInPlaceWaits();
    void aNameTooLongForTheJournalIsRefused();
    void aLinkInThePackagesWayIsRefused_data();
    void aLinkInThePackagesWayIsRefused();

private:
    std::unique_ptr<TestDatabase> m_test;
};

void TstDispatchJournal::init()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_test = std::make_unique<TestDatabase>();
    // Just the journal's own table is added here; the link test adds `kraje` for itself.
    QVERIFY(addMissingTable(m_test->db(), schema::table(u"wysylki")));
}

void TstDispatchJournal::cleanup()
{
    m_test.reset();
}

void TstDispatchJournal::resume_data()
{
    QTest::addColumn<bool>("committed"); // the sent marks' transaction committed the entry
    QTest::addColumn<QByteArray>("workFile"); // what the work file holds ("" none)
    QTest::addColumn<QByteArray>("package"); // what the package holds before ("" none)
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("packageAfter");

    using O = DispatchJournal::Outcome;
    // clang-format off
    QTest::newRow("stopped before the work file") << false << QByteArray() << QByteArray() << int(O::Undone) << QByteArray("(none)");
    QTest::newRow("stopped before the marks' commit") << false << QByteArray("new") << QByteArray() << int(O::Undone) << QByteArray("(none)");
    // The entry is not committed, so the new bytes in the work file are dropped and the old
    // package stays as it was.
    QTest::newRow("an earlier package of the name kept") << false << QByteArray("new") << QByteArray("old") << int(O::Undone) << QByteArray("old");
    QTest::newRow("stopped after the commit") << true << QByteArray("new") << QByteArray() << int(O::Finished) << QByteArray("new");
    QTest::newRow("an earlier package of the name replaced") << true << QByteArray("new") << QByteArray("old") << int(O::Finished) << QByteArray("new");
    // The rename has used up the work file, so a committed entry with a package and no work file
    // counts as finished.
    QTest::newRow("stopped after the rename") << true << QByteArray() << QByteArray("new") << int(O::Finished) << QByteArray("new");
    // Committed, but with no file left to put in place: the loss is reported and the entry still
    // goes.
    QTest::newRow("both files gone since") << true << QByteArray() << QByteArray() << int(O::Lost) << QByteArray("(none)");
    // clang-format on
}

// What the next login finds of a dispatch stopped at each point, and what it leaves: the entry
// gone, no work file, the package as the marks have it; the entries of another user and of
// another workstation untouched.
void TstDispatchJournal::resume()
{
    QFETCH(bool, committed);
    QFETCH(QByteArray, workFile);
    QFETCH(QByteArray, package);
    QFETCH(int, outcome);
    QFETCH(QByteArray, packageAfter);
    Database &db = m_test->db();
    const QString path = m_test->folder() + QStringLiteral("/Wyslij/paczka.pak");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));

    // These two entries differ from the tested one in a single part each, first the user, then the
    // workstation, so a lookup that left out either part would pick one of them up.
    DispatchJournal(db, QStringLiteral("ewa"), Station).begin(m_test->folder() + QStringLiteral("/ewa.pak"));
    DispatchJournal(db, User, QStringLiteral("stanowisko2")).begin(m_test->folder() + QStringLiteral("/inna.pak"));
    DispatchJournal journal(db, User, Station);
    const qint64 entry = journal.begin(path);
    {
        // Without marks.commit() the transaction rolls back at the end of the block and takes back
        // the flag set by journal.commit(). The entry itself was begun outside and stays.
        Transaction marks(db);
        journal.commit(entry);
        if (committed)
            marks.commit();
    }
    // An empty value makes no file, so a data row cannot ask for a file of zero bytes.
    if (!workFile.isEmpty())
        QVERIFY(writeFile(DispatchJournal::workFileOf(path), workFile));
    if (!package.isEmpty())
        QVERIFY(writeFile(path, package));

    const QList<DispatchJournal::Resumed> resumed = journal.resume();
    // One result shows that the two foreign entries were passed over, although they are unfinished
    // too.
    QCOMPARE(resumed.size(), 1);
    QCOMPARE(resumed.first().package, path);
    QCOMPARE(int(resumed.first().outcome), outcome);
    QCOMPARE(contents(path), packageAfter);
    QVERIFY(!QFileInfo::exists(DispatchJournal::workFileOf(path)));
    QCOMPARE(entries(db),
             (QStringList{QStringLiteral("ewa stanowisko1 ewa.pak 0"), QStringLiteral("jan stanowisko2 inna.pak 0")}));
    // A second call has nothing left to settle, since the first removed the entry whatever its
    // outcome.
    QVERIFY(journal.resume().isEmpty());
}

void TstDispatchJournal::aPackageThatCannotBePutInPlaceWaits()
{
    Database &db = m_test->db();
    const QString path = m_test->folder() + QStringLiteral("/paczka.pak");
    DispatchJournal journal(db, User, Station);
    const qint64 entry = journal.begin(path);
    {
        Transaction marks(db);
        journal.commit(entry);
        marks.commit();
    }
    QVERIFY(writeFile(DispatchJournal::workFileOf(path), "new"));
    // A folder of the package's name, not empty, stands in the way.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/x")));
    // The marks are committed, so the dispatch can no longer be undone; with the rename impossible
    // the entry has to wait, and the reason names the package's path.
    const QList<DispatchJournal::Resumed> waiting = journal.resume();
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting.first().outcome, DispatchJournal::Outcome::Waiting);
    QCOMPARE(waiting.first().reason, QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(path));
    QCOMPARE(entries(db), QStringList{QStringLiteral("jan stanowisko1 paczka.pak 1")});
    // The work file holds the one copy of the package's bytes and must outlive the failed attempt.
    QCOMPARE(contents(DispatchJournal::workFileOf(path)), QByteArray("new"));

    // The way cleared, the next login finishes it.
    QVERIFY(QDir(path).removeRecursively());
    const QList<DispatchJournal::Resumed> resumed = journal.resume();
    QCOMPARE(resumed.size(), 1);
    QCOMPARE(resumed.first().outcome, DispatchJournal::Outcome::Finished);
    QCOMPARE(contents(path), QByteArray("new"));
    QVERIFY(entries(db).isEmpty());
}

void TstDispatchJournal::aNameTooLongForTheJournalIsRefused()
{
    // The file name alone has 250 + 4 = 254 characters, before the folder is added.
    const QString path = m_test->folder() + u'/' + QString(250, u'a') + QStringLiteral(".pak");
    try {
        DispatchJournal(m_test->db(), User, Station).begin(path);
        QFAIL("a name longer than the journal holds was taken");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(), QStringLiteral("Zbyt długa nazwa pliku ") + QDir::toNativeSeparators(path));
    }
    // The refusal comes before anything is stored, so no entry is left for resume() to find.
    QVERIFY(entries(m_test->db()).isEmpty());
}

void TstDispatchJournal::aLinkInThePackagesWayIsRefused_data()
{
    QTest::addColumn<QString>("name"); // of the link, in Wyslij
    QTest::addColumn<bool>("duringBuild"); // planted while the package is being built
    QTest::newRow("work file") << QStringLiteral("paczka.pak.tmp") << false;
    QTest::newRow("package") << QStringLiteral("paczka.pak") << false;
    // The link appears after the build has begun, so a check of the name made just before the
    // build would miss it.
    QTest::newRow("work file, planted during the build") << QStringLiteral("paczka.pak.tmp") << true;
}

// The work file's name is foreseeable (the agent's symbol and the date): a link planted there or
// at the package's name is refused naming it, the file it leads to keeps its bytes, and what the
// dispatch changed in the database (the sent marks; here a row of its own) is not committed.
void TstDispatchJournal::aLinkInThePackagesWayIsRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, duringBuild);
    Database &db = m_test->db();
    QVERIFY(addMissingTable(db, schema::table(u"kraje")));
    const QString folder = m_test->folder() + QStringLiteral("/Wyslij");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/paczka.pak");
    const QString link = folder + QLatin1Char('/') + name;
    const QString target = m_test->folder() + QStringLiteral("/cudzy.txt");
    QVERIFY(writeFile(target, "cudze dane\n"));
    if (!duringBuild)
        QVERIFY(QFile::link(target, link));

    try {
        // The callback stands for the building of a package: it changes the database inside the
        // dispatch and returns the bytes to write.
        DispatchJournal(db, User, Station).dispatch(path, [&] {
            Record mark(schema::table(u"kraje"));
            mark.set(u"kod_ban2", QStringLiteral("PL")).set(u"kraj_pol", QStringLiteral("Polska"));
            Table(db, u"kraje").insert(mark);
            // QVERIFY cannot be used here, as it returns without a value and the lambda has to
            // return a QByteArray.
            if (duringBuild && !QFile::link(target, link))
                qFatal("cannot plant the link");
            return QByteArray("bajty paczki");
        });
        QFAIL("the package was written");
    } catch (const kalvestra::Error &e) {
        // The message gives the path of the link itself, not of the file it leads to.
        QCOMPARE(e.message(),
                 QStringLiteral("Plik %1 jest dowiązaniem symbolicznym; program go nie użyje.")
                     .arg(QDir::toNativeSeparators(link)));
    }

    QCOMPARE(contents(target), QByteArray("cudze dane\n"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    // The link is the sole entry of the folder, so neither a work file nor a package was left
    // beside it. Hidden and system entries are listed too, lest a leftover escape notice.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{name});
    // Deletion-marked rows count as well, so zero means that the insert was rolled back and not
    // merely marked.
    QCOMPARE(Table(db, u"kraje").count(Query().withDeleted()), 0);
    QVERIFY(entries(db).isEmpty());
}

QTEST_GUILESS_MAIN(TstDispatchJournal)
#include "tst_dispatchjournal.moc"
