#include "core/password.h"
#include "store/installationrepository.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "support/umask.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString password = QStringLiteral("Start 2026!");

QList<DictionarySource> smallDictionaries()
{
    return {{QStringLiteral("pl_porty"), "kod_portu,nazwa_port,dwt_u\nPLGDY,Gdynia,50000\nPLDAR,Darłowo,2000\n"},
            {QStringLiteral("kraje"), "kod_ban2,kraj_pol,kraj_ang\nPL,Polska,Poland\n"}};
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// A new installation: its folders, database, dictionaries, first user and settings; refusals
// that leave everything as it was; and the installation tables' repository.
class TstInstallation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void createsACompleteInstallation();
    void createsPrivateFiles_data();
    void createsPrivateFiles();
    void openingAddsWhatAnOlderInstallationLacks();
    void refusesAnExistingInstallation();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
    void refusesAPasswordInTheConninfo_data();
    void refusesAPasswordInTheConninfo();
    void malformedConninfoIsExplained();
    void failedConnectionShowsTheParsedString();
    void dataFolderHoldsWhatResolvesIntoIt_data();
    void dataFolderHoldsWhatResolvesIntoIt();
    void loadsTheDemonstrationDictionaries();
    void currentPortMarkMoves();
    void configurationIsOneRow();
    void usersInIdOrder();

private:
    ConnectionSettings connectionFor(const Installation &installation) const;

    std::unique_ptr<TestDatabase> m_test;
};

void TstInstallation::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstInstallation::init()
{
    m_test = std::make_unique<TestDatabase>();
}

void TstInstallation::cleanup()
{
    m_test.reset();
}

ConnectionSettings TstInstallation::connectionFor(const Installation &installation) const
{
    ConnectionSettings c = m_test->settings();
    if (c.engine == Engine::Sqlite)
        c.sqliteFile = installation.sqliteFile();
    return c;
}

void TstInstallation::createsACompleteInstallation()
{
    const Installation inst(m_test->folder() + QStringLiteral("/root"));
    createInstallation(inst, connectionFor(inst), password, smallDictionaries());

    for (const QString &folder : {inst.programFolder(), inst.dataFolder(), inst.sendFolder(), inst.archiveFolder()})
        QVERIFY2(QDir(folder).exists(), qPrintable(folder));
    QVERIFY(inst.hasSettings());
    QCOMPARE(inst.connection().engine, m_test->settings().engine);
    QVERIFY(verifyPassword(password, inst.initialPasswordHash()));
    QFile settings(inst.settingsFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains("Start"));

    auto db = inst.openDatabase();
    InstallationRepository repo(*db);
    const QList<Record> users = repo.users();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0].text(u"id"), QStringLiteral("admin"));
    QCOMPARE(users[0].text(u"nazwisko"), QStringLiteral("Administrator"));
    QVERIFY(verifyPassword(password, users[0].text(u"haslo")));
    // One hash, with one salt, serves the first user and the settings.
    QCOMPARE(users[0].text(u"haslo"), inst.initialPasswordHash());
    QVERIFY(!verifyPassword(QStringLiteral("start 2026!"), users[0].text(u"haslo")));
    QVERIFY(!repo.configuration());
    QVERIFY(repo.processedPorts().isEmpty());
    QCOMPARE(Table(*db, u"pl_porty")
                 .first(Query().eq(QStringLiteral("kod_portu"), QStringLiteral("PLDAR")))
                 ->text(u"nazwa_port"),
             QStringLiteral("Darłowo"));
    for (const TableDef &t : schema::tables())
        QVERIFY2(tableExists(*db, t.name), qPrintable(t.name));
}

void TstInstallation::createsPrivateFiles_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<uint>("folderMode");
    // An office whose group shares the data; and a user who keeps everything to themself.
    QTest::newRow("umask 002") << 002u << 0660u << 0770u;
    QTest::newRow("umask 077") << 077u << 0600u << 0700u;
}

// The database holds the password hashes and the settings the initial password's: the owner and
// the office's group read them, no one else; the database's journal is made as private.
void TstInstallation::createsPrivateFiles()
{
    QFETCH(uint, mask);
    QFETCH(uint, fileMode);
    QFETCH(uint, folderMode);
    const Installation inst(m_test->folder() + QStringLiteral("/root"));
    const auto modeOf = [](const QString &path) {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
    };
    const test::Umask umask(mask);

    createInstallation(inst, connectionFor(inst), password, smallDictionaries());

    QStringList files{inst.settingsFile()};
    if (m_test->settings().engine == Engine::Sqlite)
        files << inst.sqliteFile();
    for (const QString &file : std::as_const(files))
        QVERIFY2(modeOf(file) == mode_t(fileMode), qPrintable(file));
    for (const QString &folder :
         {inst.root(), inst.programFolder(), inst.dataFolder(), inst.sendFolder(), inst.archiveFolder()})
        QVERIFY2(modeOf(folder) == mode_t(folderMode), qPrintable(folder));
    if (m_test->settings().engine == Engine::Sqlite) {
        // A write transaction held open keeps SQLite's journal beside the database.
        auto db = inst.openDatabase();
        Transaction writing(*db);
        Table(*db, u"kraje").markDeleted(Query());
        QCOMPARE(modeOf(inst.sqliteFile() + QStringLiteral("-journal")), mode_t(fileMode));
    }
}

void TstInstallation::openingAddsWhatAnOlderInstallationLacks()
{
    const Installation inst(m_test->folder() + QStringLiteral("/root"));
    createInstallation(inst, connectionFor(inst), password, smallDictionaries());
    {
        auto db = inst.openDatabase();
        // A tag, and the index of the deleted rows that databases of earlier versions lack.
        for (const QString &index : {QStringLiteral("statki_niewysl"), QStringLiteral("przewozy_delmark")}) {
            db->exec(QStringLiteral("DROP INDEX %1").arg(Database::quoted(index)));
            QVERIFY(!indexExists(*db, index));
        }
        db->exec(QStringLiteral("DROP TABLE wysylki"));
    }
    auto db = inst.openDatabase();
    QVERIFY(indexExists(*db, QStringLiteral("statki_niewysl")));
    QVERIFY(indexExists(*db, QStringLiteral("przewozy_delmark")));
    QCOMPARE(addMissingIndexes(*db), 0);
    // The dispatches' journal, with its index.
    QVERIFY(tableExists(*db, QStringLiteral("wysylki")));
    QVERIFY(indexExists(*db, QStringLiteral("wysylki_uzytstac")));
    QCOMPARE(addMissingTable(*db, schema::table(u"wysylki")), false);
}

void TstInstallation::refusesAnExistingInstallation()
{
    const Installation inst(m_test->folder() + QStringLiteral("/root"));
    createInstallation(inst, connectionFor(inst), password, smallDictionaries());
    const QByteArray settingsBefore = fileHash(inst.settingsFile());
    const QByteArray databaseBefore = fileHash(inst.sqliteFile());
    try {
        createInstallation(inst, connectionFor(inst), QStringLiteral("Inne hasło 1"), {});
        QFAIL("an existing installation was made again");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
        QCOMPARE(e.message(), QStringLiteral("W folderze %1 jest już instalacja.").arg(inst.root()));
    }
    QCOMPARE(fileHash(inst.settingsFile()), settingsBefore);
    QCOMPARE(fileHash(inst.sqliteFile()), databaseBefore);

    if (m_test->settings().engine == Engine::Postgresql) {
        // A second root pointed at a server database that already holds an installation.
        const Installation other(m_test->folder() + QStringLiteral("/other"));
        try {
            createInstallation(other, connectionFor(other), password, smallDictionaries());
            QFAIL("a second installation was made in the same server database");
        } catch (const StoreError &e) {
            QCOMPARE(e.message(), QStringLiteral("Baza danych na serwerze PostgreSQL zawiera już tabele instalacji."));
        }
        QVERIFY(!QDir(other.root()).exists());
        QCOMPARE(InstallationRepository(*inst.openDatabase()).users().size(), 1);
    }
}

void TstInstallation::failureLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("initialPassword");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("bad dictionary") << password << QByteArray("kod_ban2\nPOL\n")
                                    << "kraje, wiersz 2: Wartość nie mieści się w polu kod_ban2 (szerokość 2).";
    QTest::newRow("long password")  << "123456789012345678901" << QByteArray("kod_ban2\nPL\n")
                                    << "Hasło może mieć najwyżej 20 znaków.";
    QTest::newRow("one character")  << "x" << QByteArray("kod_ban2\nPL\n")
                                    << "Hasło musi mieć co najmniej 8 znaków.";
    QTest::newRow("blanks do not count") << " abc defg " << QByteArray("kod_ban2\nPL\n")
                                         << "Hasło musi mieć co najmniej 8 znaków.";
    // clang-format on
}

void TstInstallation::failureLeavesNothingBehind()
{
    QFETCH(QString, initialPassword);
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    const Installation inst(m_test->folder() + QStringLiteral("/root"));
    try {
        createInstallation(inst, connectionFor(inst), initialPassword, {{QStringLiteral("kraje"), csv}});
        QFAIL("installation made from bad input");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(!QDir(inst.root()).exists());
    if (m_test->settings().engine == Engine::Postgresql)
        QVERIFY(!tableExists(m_test->db(), QStringLiteral("uzyt")));
}

void TstInstallation::refusesAPasswordInTheConninfo_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("Hasło do serwera PostgreSQL nie może stać w ustawieniach instalacji; "
                                           "należy je podać w pliku ~/.pgpass lub w pliku usług.");
    const QString malformed = QStringLiteral("Błędny opis połączenia z serwerem PostgreSQL.");
    // clang-format off
    QTest::newRow("quoted")          << "host=/nowhere user=kv password='tajne hasło'" << refused;
    QTest::newRow("empty")           << "host=/nowhere user=kv password=" << refused;
    QTest::newRow("ssl passphrase")  << "host=/nowhere sslpassword=tajne" << refused;
    QTest::newRow("URI user info")   << "postgresql://kv:tajne@localhost/kalvestra" << refused;
    QTest::newRow("URI parameter")   << "postgres://localhost/kalvestra?password=tajne" << refused;
    // Qt would turn the ';' into a blank and hand libpq "password=tajne".
    QTest::newRow("after a ';'")     << "host=/nowhere user=agent ;password=tajne" << malformed;
    QTest::newRow("blank inside")    << "host=/nowhere password=taj ne" << malformed;
    QTest::newRow("unterminated")    << "host=/nowhere password='tajne" << malformed;
    QTest::newRow("malformed URI")   << "postgresql://kv:tajne@[::1/kalvestra" << malformed;
    // clang-format on
}

void TstInstallation::refusesAPasswordInTheConninfo()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, message);
    try {
        Database::open({Engine::Postgresql, {}, conninfo});
        QFAIL("a password in the settings was taken");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
        QCOMPARE(e.message(), message);
    }
}

void TstInstallation::malformedConninfoIsExplained()
{
    try {
        Database::open({Engine::Postgresql, {}, QStringLiteral("host=/nowhere hostt=db")});
        QFAIL("an unknown key was taken");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Błędny opis połączenia z serwerem PostgreSQL: ")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("\"hostt\"")), qPrintable(e.message()));
    }
    // Qt would change the value: every ';' of its connect options becomes a blank.
    try {
        Database::open({Engine::Postgresql, {}, QStringLiteral("host=/nowhere application_name='a;b'")});
        QFAIL("a value Qt would change was taken");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Wartość klucza application_name w opisie połączenia z serwerem "
                                "PostgreSQL nie może zawierać znaku ';'."));
    }
}

void TstInstallation::failedConnectionShowsTheParsedString()
{
    const QString socket = m_test->folder() + QStringLiteral("/no server");
    try {
        Database::open(
            {Engine::Postgresql,
             {},
             QStringLiteral("host='%1' port=1 user=kv dbname=kalvestra application_name=kalvestra").arg(socket)});
        QFAIL("a connection to no server was made");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("Nie można otworzyć bazy danych: brak połączenia z serwerem bazy danych.\r"
                                    "user=kv dbname=kalvestra host='%1' port=1 application_name=kalvestra\r")
                         .arg(socket)),
                 qPrintable(e.message()));
    }
}

void TstInstallation::dataFolderHoldsWhatResolvesIntoIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    // clang-format off
    QTest::newRow("the database")         << "BAZY/veldoran.db" << true;
    QTest::newRow("the folder itself")    << "BAZY" << true;
    QTest::newRow("a new file in it")     << "BAZY/porty.dbf" << true;
    QTest::newRow("through ..")           << "PROG/../BAZY/veldoran.db" << true;
    QTest::newRow("through a missing ..") << "PROG/brak/../../BAZY/porty.dbf" << true;
    QTest::newRow("linked folder")        << "do_bazy/porty.dbf" << true;
    QTest::newRow("link to the database") << "kopia.dbf" << true;
    QTest::newRow("dangling link")        << "nowy.dbf" << true;
    QTest::newRow("out again by ..")      << "BAZY/../Wyslij/porty.dbf" << false;
    QTest::newRow("like-named folder")    << "BAZY2/porty.dbf" << false;
    QTest::newRow("the send folder")      << "Wyslij/porty.dbf" << false;
    QTest::newRow("the root")             << "porty.dbf" << false;
    // clang-format on
}

void TstInstallation::dataFolderHoldsWhatResolvesIntoIt()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    const Installation inst(m_test->folder() + QStringLiteral("/root"));
    for (const QString &folder : {inst.programFolder(), inst.dataFolder(), inst.sendFolder(), inst.root() + "/BAZY2"})
        QVERIFY(QDir().mkpath(folder));
    QFile db(inst.sqliteFile());
    QVERIFY(db.open(QIODevice::WriteOnly));
    db.close();
    QVERIFY(QFile::link(inst.dataFolder(), inst.root() + QStringLiteral("/do_bazy")));
    QVERIFY(QFile::link(inst.sqliteFile(), inst.root() + QStringLiteral("/kopia.dbf")));
    QVERIFY(QFile::link(inst.dataFolder() + QStringLiteral("/nowy.dbf"), inst.root() + QStringLiteral("/nowy.dbf")));
    QCOMPARE(inst.isInDataFolder(inst.root() + QLatin1Char('/') + path), inside);
    // A relative path is taken from the current folder, as the tool takes it.
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(inst.programFolder()));
    const bool relative = inst.isInDataFolder(QStringLiteral("../") + path);
    QVERIFY(QDir::setCurrent(current));
    QCOMPARE(relative, inside);
}

void TstInstallation::loadsTheDemonstrationDictionaries()
{
    QList<DictionarySource> all;
    const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(data.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        all.append({name.chopped(4), f.readAll()});
    }
    QVERIFY(all.size() >= 11);
    const Installation inst(m_test->folder() + QStringLiteral("/root"));
    createInstallation(inst, connectionFor(inst), password, all);
    auto db = inst.openDatabase();
    QVERIFY(Table(*db, u"porty").count() >= 300);
    const Record dar = *Table(*db, u"pl_porty").first(Query().eq(QStringLiteral("kod_portu"), QStringLiteral("PLDAR")));
    QCOMPARE(dar.integer(u"dwt_u"), 2000);
    const Record gdansk = *Table(*db, u"porty").first(Query().eq(QStringLiteral("kod_portu"), QStringLiteral("PLGDN")));
    QCOMPARE(gdansk.text(u"port").left(6), QStringLiteral("Gdańsk"));
    QCOMPARE(gdansk.text(u"id_kod_por").left(5), QStringLiteral("PLGDN"));
}

void TstInstallation::currentPortMarkMoves()
{
    {
        Transaction t(m_test->db());
        createAllTables(m_test->db());
        t.commit();
    }
    InstallationRepository repo(m_test->db());
    repo.addProcessedPort(QStringLiteral("PLGDY"));
    repo.addProcessedPort(QStringLiteral("PLGDN"));
    repo.setCurrentPort(QStringLiteral("PLGDN"));
    repo.setCurrentPort(QStringLiteral("PLSZZ")); // missing: appended
    QStringList rows;
    for (const Record &r : repo.processedPorts())
        rows << r.text(u"kod_portu") + (r.flag(u"wybrany_port") ? QStringLiteral("*") : QString());
    QCOMPARE(rows, (QStringList{"PLGDY", "PLGDN", "PLSZZ*"}));
    repo.removeProcessedPort(QStringLiteral("PLGDN"));
    QCOMPARE(repo.processedPorts().size(), 2);
}

void TstInstallation::configurationIsOneRow()
{
    {
        Transaction t(m_test->db());
        createAllTables(m_test->db());
        t.commit();
    }
    InstallationRepository repo(m_test->db());
    for (const char *month : {"05", "06"}) {
        Record c(schema::table(u"konfigur"));
        c.set(u"rok", QStringLiteral("2026"))
            .set(u"mc", QString::fromLatin1(month))
            .set(u"kod_portu", QStringLiteral("PLGDY"));
        repo.saveConfiguration(c);
    }
    QCOMPARE(Table(m_test->db(), u"konfigur").count(Query().withDeleted()), 1);
    QCOMPARE(repo.configuration()->text(u"mc"), QStringLiteral("06"));
}

void TstInstallation::usersInIdOrder()
{
    {
        Transaction t(m_test->db());
        createAllTables(m_test->db());
        t.commit();
    }
    InstallationRepository repo(m_test->db());
    for (const char *id : {"zenon", "adam", "marta"}) {
        Record u(schema::table(u"uzyt"));
        u.set(u"id", QString::fromLatin1(id));
        repo.addUser(u);
    }
    const QDateTime when(QDate(2026, 12, 22), QTime(7, 45, 0));
    repo.setLastLogin(QStringLiteral("marta"), when);
    repo.setPasswordHash(QStringLiteral("adam"), QStringLiteral("$argon2id$x"));
    QStringList ids;
    for (const Record &u : repo.users())
        ids << u.text(u"id");
    QCOMPARE(ids, (QStringList{"adam", "marta", "zenon"}));
    QCOMPARE(repo.user(QStringLiteral("marta"))->dateTime(u"czas1"), when);
    QCOMPARE(repo.user(QStringLiteral("adam"))->text(u"haslo"), QStringLiteral("$argon2id$x"));
    QVERIFY(!repo.user(QStringLiteral("mar")));
}

QTEST_GUILESS_MAIN(TstInstallation)
#include "tst_installation.moc"
