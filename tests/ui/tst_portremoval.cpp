/*
 * Checks that a processed port can't be removed while a second process has the ports window open,
 * and that the same removal succeeds once that process has ended. The test creates an installation
 * in a temporary test database, starts the helper program on it and waits for its word that the
 * window is open. It then drives its own window model twice, with the expected messages scripted
 * in advance, and reads the stored rows after each attempt.
 */
#include "store/installation.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "ui/wyb_portu/wyb_portumodel.h"

#include <QProcess>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString Correcting = QStringLiteral("KORYGOWANIE LISTY PRZETWARZANYCH PORTÓW");
// Names the port as pl_porty does for the code PLGDN, the row selected in the test.
const Message RemoveGdansk{
    QStringLiteral("\r    Czy chcesz usunąć port Gdańsk   \r   z listy przetwarzanych portów?\r"), Correcting,
    Buttons::YesNo, Icon::Question, 0};
const Message InUse{QStringLiteral("Nie można usunąć portu. Plik jest używany! \r"), Correcting, Buttons::Ok,
                    Icon::None, 0};

QStringList processed(Database &db)
{
    QStringList stored;
    // Deleted records are read too and get a suffix, so the final comparison shows that PLGDN is
    // really gone and not merely marked.
    for (const Record &row : Table(db, u"port_meld").select(Query().withDeleted()))
        stored.append(row.text(u"kod_portu") + (row.flag(u"wybrany_port") ? QStringLiteral(" T") : QStringLiteral(" N"))
                      + (row.isDeleted() ? QStringLiteral(" usunięty") : QString()));
    return stored;
}

} // namespace

// Removing a processed port while another workstation has the processed ports window open: real
// processes share one installation.
class TstPortRemoval : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void removalWaitsForTheOtherWindowToClose();
};

void TstPortRemoval::initTestCase()
{
    // A skip in initTestCase() skips the test functions as well, so a machine without the database
    // reports no failure.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstPortRemoval::removalWaitsForTheOtherWindowToClose()
{
    TestDatabase test;
    const Installation installation(test.folder() + QStringLiteral("/root"));
    // With SQLite the database must be the installation's own file, because the helper process is
    // told nothing but the program folder and the port.
    ConnectionSettings connection = test.settings();
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = installation.sqliteFile();
    createInstallation(
        installation, connection, QStringLiteral("kalvestra1"),
        {{QStringLiteral("pl_porty"), "kod_portu,nazwa_port\nPLGDY,Gdynia\nPLGDN,Gdańsk\nPLSZZ,Szczecin\n"},
         {QStringLiteral("port_meld"), "kod_portu,wybrany_port\nPLGDY,T\nPLGDN,N\nPLSZZ,N\n"},
         {QStringLiteral("konfigur"), "rok,mc,kod_portu\n2027,09,PLGDY\n"}});

    // The other workstation opens the window first.
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/port_window_holder"),
                 {installation.programFolder(), QStringLiteral("PLGDY")});
    QByteArray said;
    // The macro evaluates its condition repeatedly, so += collects output that arrives in pieces.
    QTRY_VERIFY2_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("otwarte"), said.constData(), 20000);
    QCOMPARE(said, QByteArray("otwarte\n"));

    Context context(installation.programFolder());
    context.peluser = QStringLiteral("admin");
    context.pelport = QStringLiteral("PLGDY");
    context.pelport_naz = QStringLiteral("Gdynia");
    auto db = installation.openDatabase();
    LockService locks(installation);
    test::ScriptedPrompter prompter;
    const test::FixedClock clock(QDateTime(QDate(2027, 9, 14), QTime(9, 0)));
    // The session and the window come after the objects they are built from, and so are destroyed
    // before them.
    ui::Session session{context, installation, *db, locks, prompter, clock};
    ui::wyb_portuModel window(session);
    window.open();
    // Row 1 is PLGDN, which is neither the session's own port nor flagged as chosen.
    window.ports().setCurrent(1);
    QCOMPARE(window.ports().cell(1, 0).toString(), QStringLiteral("PLGDN"));

    // The user agrees first, and the refusal follows; remove() then returns false and the three
    // rows stay as they were.
    prompter.expect(RemoveGdansk, Answer::Yes);
    prompter.expect(InUse);
    QVERIFY(!window.remove());
    QCOMPARE(processed(*db), (QStringList{"PLGDY T", "PLGDN N", "PLSZZ N"}));

    // Closing its standard input is the signal for the helper to finish. Waiting for its exit
    // makes sure its hold on the window is over before the second attempt.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);

    // The same row is still current, and this time no refusal is announced.
    prompter.expect(RemoveGdansk, Answer::Yes);
    QVERIFY(window.remove());
    QCOMPARE(processed(*db), (QStringList{"PLGDY T", "PLSZZ N"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

QTEST_GUILESS_MAIN(TstPortRemoval)
#include "tst_portremoval.moc"
