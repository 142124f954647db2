/*
 * Checks that a user can be logged in at one workstation at a time, and that a workstation that
 * dies does not keep the user locked out. Each workstation is a separate login_session process on
 * the same installation; the test follows them by what they print and by their exit codes. The
 * order matters: the second start needs the first still running, the third needs it gone.
 */
#include "store/installationrepository.h"
#include "store/installer.h"
#include "store/testdatabase.h"

#include <QProcess>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;

// One login per user across workstations: real processes log in as the same user.
class TstLoginLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void secondWorkstationWaitsForTheFirst();

private:
    QString makeInstallation(TestDatabase &test);
    QProcess *startSession(const QString &programFolder);
};

void TstLoginLock::initTestCase()
{
    // QSKIP here skips the whole class, not just this function, when the database cannot be used.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

// A configured installation whose first user is bound to its agent.
QString TstLoginLock::makeInstallation(TestDatabase &test)
{
    const Installation installation(test.folder() + QStringLiteral("/root"));
    ConnectionSettings connection = test.settings();
    // With SQLite the database is a file, which must lie where this installation expects it; other
    // engines keep the test database's settings.
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = installation.sqliteFile();
    createInstallation(installation, connection, QStringLiteral("kalvestra1"),
                       {{QStringLiteral("pl_porty"), "kod_portu,nazwa_port\nPLGDY,Gdynia\n"},
                        {QStringLiteral("agenci"),
                         "id_a,imie_a,nazwisko_a,nip_a\n12345678500000,JAN,KOWALSKI,"
                         "123-456-32-18\n"},
                        {QStringLiteral("konfigur"), "rok,mc,kod_portu\n2026,12,PLGDY\n"}});
    auto db = installation.openDatabase();
    // The name ties the user to the agent row above: JAN KOWALSKI stands in both.
    Table(*db, u"uzyt")
        .setFields(Query().eq(QStringLiteral("id"), QStringLiteral("admin")),
                   {{QStringLiteral("imie"), QStringLiteral("JAN")},
                    {QStringLiteral("nazwisko"), QStringLiteral("KOWALSKI")},
                    {QStringLiteral("kod_portu"), QStringLiteral("PLGDY")}});
    return installation.programFolder();
}

QProcess *TstLoginLock::startSession(const QString &programFolder)
{
    auto *p = new QProcess(this);
    p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/login_session"),
             {programFolder, QStringLiteral("admin"), QStringLiteral("kalvestra1")});
    return p;
}

void TstLoginLock::secondWorkstationWaitsForTheFirst()
{
    TestDatabase test;
    const QString program = makeInstallation(test);

    QProcess *first = startSession(program);
    QByteArray said;
    // Output comes in pieces and the macro evaluates its condition again and again, so += gathers
    // them; the awaited words may be split between two reads.
    QTRY_VERIFY2_WITH_TIMEOUT((said += first->readAllStandardOutput()).contains("zalogowany admin"), said.constData(),
                              20000);
    QVERIFY(said.startsWith("komunikat: "));

    QProcess *second = startSession(program);
    QVERIFY(second->waitForFinished(20000));
    const QString refused = QString::fromUtf8(second->readAllStandardOutput());
    QCOMPARE(second->exitCode(), 1);
    QCOMPARE(refused, QStringLiteral("komunikat: Użytkownik admin już pracuje. \n"));

    // The first workstation dies without a word: its lock goes with it.
    first->kill();
    // Wait for the end of the process, or the third could start while the first still holds the
    // lock.
    QVERIFY(first->waitForFinished(10000));

    QProcess *third = startSession(program);
    said.clear();
    QTRY_VERIFY2_WITH_TIMEOUT((said += third->readAllStandardOutput()).contains("zalogowany admin"), said.constData(),
                              20000);
    // End of input lets this session finish normally with code 0, unlike the killed one.
    third->closeWriteChannel();
    QVERIFY(third->waitForFinished(10000));
    QCOMPARE(third->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstLoginLock)
#include "tst_loginlock.moc"
