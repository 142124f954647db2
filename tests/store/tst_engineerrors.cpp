/*
 * Provokes real storage failures on the engine the run is set to, SQLite or PostgreSQL, and checks
 * the exact text, buttons and number that reach the prompter. A data row names the failure; the
 * test calls provoke inside runAtBoundary, and the exception that leaves it is put into words by
 * the handler with ui::storeFailure. A scripted prompter, filled beforehand, stands in for the
 * user and records mismatches. The last test skips the handler and checks that a transaction cut
 * short by a full disk leaves no row behind. Both tests work on the database that init makes and
 * cleanup drops.
 */
#include "core/errorhandler.h"
#include "store/storeerror.h"
#include "support/scriptedprompter.h"
#include "testdatabase.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"

#include <QFile>
#include <QTest>

using namespace kalvestra;
using store::Database;
using store::Engine;

namespace {

// The engine's failures that the user can act on, each as the engine itself raises it.
enum class Case { DiskFull, ReadOnly, Damaged, NotADatabase, MissingTable, Unopenable };

} // namespace

// QTest keeps column values in QVariant, so addColumn and QFETCH need the enum known as a
// metatype.
Q_DECLARE_METATYPE(Case)

// Failures of the engine as the user sees them through the error handler: a cause in Polish, the
// engine's own text as detail, the handler's Retry and Cancel.
class TstEngineErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void failureIsToldInPolish_data();
    void failureIsToldInPolish();
    void diskFullWritesNothing();

private:
    void provoke(Case failure);
    void provokeOnSqlite(Case failure);
    void provokeOnServer(Case failure);
    // A file of two pages, the table "proba" on the second.
    QString sqliteFileWithTable() const;
    // Nothing here creates this folder, which is what makes opening fail. It reads m_test, so it
    // may be called only between init and cleanup.
    QString missingFolder() const { return m_test->folder() + QStringLiteral("/brak"); }

    std::unique_ptr<TestDatabase> m_test;
};

void TstEngineErrors::initTestCase()
{
    // A skip in initTestCase skips all the tests of the class, so init is not reached without a
    // usable engine.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstEngineErrors::init()
{
    // Runs before each data row too, so limits and read-only settings are made on a database
    // object of that row's own.
    m_test = std::make_unique<TestDatabase>();
    m_test->db().exec(QStringLiteral("CREATE TABLE proba (nazwa VARCHAR(200000))"));
}

void TstEngineErrors::cleanup()
{
    // Without this the assignment in init would build the next database before destroying the old
    // one, and two would exist at once.
    m_test.reset();
}

QString TstEngineErrors::sqliteFileWithTable() const
{
    const QString file = m_test->folder() + QStringLiteral("/uszkodzona.db");
    const auto db = Database::open({Engine::Sqlite, file, {}});
    db->exec(QStringLiteral("CREATE TABLE proba (nazwa TEXT)"));
    db->exec(QStringLiteral("INSERT INTO proba VALUES ('Gdynia')"));
    return file;
}

void TstEngineErrors::provokeOnSqlite(Case failure)
{
    Database &db = m_test->db();
    switch (failure) {
    case Case::DiskFull: {
        // The file may not grow past its present size, as on a full disk.
        QSqlQuery pages = db.exec(QStringLiteral("PRAGMA page_count"));
        QVERIFY(pages.next());
        // With page_count 2, for example, the limit becomes 2, and the 100000 characters below
        // need about 25 pages of 4096 bytes, so the insert cannot fit.
        db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toInt()));
        db.exec(QStringLiteral("INSERT INTO proba VALUES (?)"), {QString(100000, u'x')});
        break;
    }
    case Case::ReadOnly:
        // SQLite then refuses writes on this connection with its read-only error, with no change
        // to the file's permissions.
        db.exec(QStringLiteral("PRAGMA query_only = 1"));
        db.exec(QStringLiteral("INSERT INTO proba VALUES ('Gdynia')"));
        break;
    case Case::Damaged: {
        const QString file = sqliteFileWithTable();
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        // At 4096 bytes a page this offset is the start of page two. Page one, with the header and
        // the schema, stays whole, so the table is still found and the error comes from reading
        // its rows.
        QVERIFY(damaged.seek(4096)); // the table's page
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        Database::open({Engine::Sqlite, file, {}})->exec(QStringLiteral("SELECT * FROM proba"));
        break;
    }
    case Case::NotADatabase: {
        QFile file(m_test->folder() + QStringLiteral("/uszkodzona.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Here the header is overwritten as well, so the file is not recognised at all. No query
        // follows: opening alone has to raise the error.
        file.write(QByteArray(8192, 'x'));
        file.close();
        Database::open({Engine::Sqlite, file.fileName(), {}});
        break;
    }
    case Case::MissingTable:
        db.exec(QStringLiteral("SELECT * FROM przewozy"));
        break;
    case Case::Unopenable:
        // SQLite creates a missing file but not a missing folder.
        Database::open({Engine::Sqlite, missingFolder() + QStringLiteral("/veldoran.db"), {}});
        break;
    }
}

void TstEngineErrors::provokeOnServer(Case failure)
{
    Database &db = m_test->db();
    switch (failure) {
    case Case::DiskFull:
        // The server's own error, raised where the test cannot fill the server's disk.
        db.exec(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'could not extend file' USING ERRCODE = 'disk_full'; "
                               "END $$"));
        break;
    case Case::ReadOnly:
        // The setting applies to transactions begun after it, so the INSERT has to be a separate
        // statement.
        db.exec(QStringLiteral("SET default_transaction_read_only = on"));
        db.exec(QStringLiteral("INSERT INTO proba VALUES ('Gdynia')"));
        break;
    case Case::Damaged:
        db.exec(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'invalid page in block 7' USING ERRCODE = "
                               "'data_corrupted'; END $$"));
        break;
    case Case::MissingTable:
        db.exec(QStringLiteral("SELECT * FROM przewozy"));
        break;
    case Case::Unopenable:
        // A host that starts with a slash is a socket directory to libpq, so the attempt ends at a
        // missing socket file and needs no network.
        Database::open({Engine::Postgresql, {}, QStringLiteral("host=%1 port=1 user=kv").arg(missingFolder())});
        break;
    case Case::NotADatabase:
        QFAIL("no such case on the server");
    }
}

// Returns normally only when the failure did not come about; otherwise the engine's exception
// passes through to the caller.
void TstEngineErrors::provoke(Case failure)
{
    if (TestDatabase::engine() == Engine::Sqlite)
        provokeOnSqlite(failure);
    else
        provokeOnServer(failure);
}

void TstEngineErrors::failureIsToldInPolish_data()
{
    QTest::addColumn<Case>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");

    // %1: the missing folder, known only once the test's database is made
    // clang-format off
    if (TestDatabase::engine() == Engine::Sqlite) {
        QTest::newRow("disk full") << Case::DiskFull
            << "Brak miejsca na dysku, na którym leży baza danych.\rSzczegóły: database or disk is full" << 9005;
        QTest::newRow("read-only") << Case::ReadOnly
            << "Baza danych jest tylko do odczytu: brak prawa zapisu do jej pliku lub folderu.\r"
               "Szczegóły: attempt to write a readonly database" << 9006;
        QTest::newRow("damaged page") << Case::Damaged
            << "Plik bazy danych jest uszkodzony.\rSzczegóły: database disk image is malformed" << 9007;
        // Shares cause and number with the damaged page; only the engine's detail tells them
        // apart.
        QTest::newRow("not a database") << Case::NotADatabase
            << "Plik bazy danych jest uszkodzony.\rSzczegóły: file is not a database" << 9007;
        QTest::newRow("missing table") << Case::MissingTable
            << "W bazie danych brak tabeli potrzebnej programowi.\rSzczegóły: no such table: przewozy" << 9008;
        QTest::newRow("unable to open") << Case::Unopenable
            << "Nie można otworzyć bazy danych: brak dostępu do pliku bazy danych lub jego folderu.\r%1/veldoran.db\r"
               "Szczegóły: unable to open database file" << 9009;
    } else {
        // The numbers match those of the SQLite rows, while some causes name the server instead of
        // the file. The server's text is expected on one line, with its SQLSTATE in parentheses.
        QTest::newRow("disk full") << Case::DiskFull
            << "Brak miejsca na dysku serwera bazy danych.\rSzczegóły: ERROR: could not extend file "
               "CONTEXT: PL/pgSQL function inline_code_block line 1 at RAISE (53100)" << 9005;
        QTest::newRow("read-only") << Case::ReadOnly
            << "Serwer bazy danych przyjmuje teraz tylko odczyt danych.\rSzczegóły: ERROR: cannot execute INSERT "
               "in a read-only transaction (25006)" << 9006;
        QTest::newRow("damaged data") << Case::Damaged
            << "Dane na serwerze bazy danych są uszkodzone.\rSzczegóły: ERROR: invalid page in block 7 "
               "CONTEXT: PL/pgSQL function inline_code_block line 1 at RAISE (XX001)" << 9007;
        QTest::newRow("missing table") << Case::MissingTable
            << "W bazie danych brak tabeli potrzebnej programowi.\rSzczegóły: ERROR: relation \"przewozy\" does "
               "not exist LINE 1: SELECT * FROM przewozy ^ (42P01)" << 9008;
        QTest::newRow("no server") << Case::Unopenable
            << "Nie można otworzyć bazy danych: brak połączenia z serwerem bazy danych.\ruser=kv host=%1 port=1\r"
               "Szczegóły: connection to server on socket \"%1/.s.PGSQL.1\" failed: No such file or directory "
               "Is the server running locally and accepting connections on that socket?" << 9009;
    }
    // clang-format on
}

void TstEngineErrors::failureIsToldInPolish()
{
    QFETCH(Case, failure);
    QFETCH(QString, message);
    QFETCH(int, code);
    // One arg call fills every %1, so the server row that names the folder twice is completed as
    // well.
    if (message.contains(QLatin1String("%1")))
        message = message.arg(missingFolder());

    test::ScriptedPrompter prompter;
    // The number is put into its own literal before joining, so a percent sign in the path is left
    // alone. A missing table thus ends in "Nr błędu: 9008".
    prompter.expect(Message{message + QStringLiteral("\r\r  Nr błędu: %1\r").arg(code), QStringLiteral("Błąd programu"),
                            Buttons::RetryCancel, Icon::Stop, 1},
                    Answer::Cancel);
    const Blad_prog handler(prompter, &ui::storeFailure);
    // Cleared only if provoke returns, which tells a failure that never happened from one told
    // wrongly.
    bool failed = true;
    ui::runAtBoundary(handler, [&] {
        provoke(failure);
        failed = false;
    });
    QVERIFY(failed);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TstEngineErrors::diskFullWritesNothing()
{
    Database &db = m_test->db();
    // Written before the transaction begins, so this row must survive.
    db.exec(QStringLiteral("INSERT INTO proba VALUES ('Gdynia')"));
    try {
        // Declared inside the try block, so it is destroyed without a commit before the catch body
        // runs.
        store::Transaction transaction(db);
        db.exec(QStringLiteral("INSERT INTO proba VALUES ('Gdańsk')"));
        provoke(Case::DiskFull);
        transaction.commit();
        QFAIL("a full disk took the rows");
    } catch (const store::StoreError &e) {
        QCOMPARE(e.kind(), store::StoreError::Kind::Exhausted);
    }
    // A second connection sees only committed rows, so 'Gdańsk' would show up here only if it had
    // really been stored.
    const auto reader = m_test->connect();
    QSqlQuery rows = reader->exec(QStringLiteral("SELECT nazwa FROM proba"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toString(), QStringLiteral("Gdynia"));
    QVERIFY(!rows.next());
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstEngineErrors)
#include "tst_engineerrors.moc"
