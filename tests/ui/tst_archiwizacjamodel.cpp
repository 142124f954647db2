/*
 * Runs the model of the year-end window against a test database and a folder tree built anew for
 * each test, with scripted answers in place of a user. init() builds the installation, tables,
 * context, prompter, clock and session and opens the model on them, so a test reads the effects
 * back through the context, the caption counter, the tables and the disk. Each test queues the
 * expected messages before it clicks, because the click runs the whole dialogue before it returns.
 * cleanup() then checks that the script was used up and takes the objects down.
 */
#include "core/failure.h"
#include "store/installation.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/lockholder.h"
#include "support/scriptedprompter.h"
#include "ui/archiwizacja/archiwizacjamodel.h"

#include <QDir>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::archiwizacjaModel;

namespace {

const QString Archive = QStringLiteral("Archiwum");
const QString Leave = QStringLiteral("Wyjscie");

} // namespace

// The year-end window: its question, the refusals (an empty year, the data in use elsewhere), and
// the reorganisation as the user sees it: the archive, the new year in the context and the
// configuration, the caption renewed, the window left open.
class TstArchiwizacjaModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noChangesNothing();
    void reorganisesTheYear();
    void emptyYearIsRefused();
    void refusedWhileTheDataAreInUse();

private:
    // Usable only between init() and cleanup(), as it reaches through m_test.
    Database &db() { return m_test->db(); }
    void addReport(const QString &number, const QString &year);
    QString question() const;
    QStringList configuration();

    // The members stand in the order init() builds them, each after the ones it is built from.
    // Without cleanup() they would still be destroyed in the reverse order, the model first.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<LockService> m_locks;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<test::ScriptedPrompter> m_prompter;
    std::unique_ptr<test::FixedClock> m_clock;
    std::unique_ptr<ui::Session> m_session;
    std::unique_ptr<archiwizacjaModel> m_model;
    // Counts the calls of the callback given to the session; 0 means the caption was not renewed.
    int m_captions = 0;
    QString m_startFolder;
};

void TstArchiwizacjaModel::initTestCase()
{
    // A skip raised here passes over all the tests of the class, so none of them runs init()
    // without a database.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_startFolder = QDir::currentPath();
}

void TstArchiwizacjaModel::init()
{
    // The database comes first because its folder holds the installation's root and its settings
    // are written into the installation.
    m_test = std::make_unique<TestDatabase>();
    m_installation = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
    QVERIFY(QDir().mkpath(m_installation->dataFolder()));
    QVERIFY(QDir().mkpath(m_installation->programFolder()));
    QVERIFY(QDir().mkpath(m_installation->archiveFolder()));
    m_installation->writeSettings(m_test->settings(), {});
    m_locks = std::make_unique<LockService>(*m_installation);
    {
        // The inner block ends the transaction before the context and the model are built on the
        // tables.
        Transaction t(db());
        createAllTables(db());
        // This single row reads as 2026/12 in configuration(); a completed reorganisation has to
        // turn it into 2027/01.
        loadCsv(db(), QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu\n2026,12,Urząd Morski w Gdyni,PLGDY\n");
        t.commit();
    }
    m_context = std::make_unique<Context>(m_installation->programFolder());
    m_context->pelport = QStringLiteral("PLGDY");
    // The processed year shown in the question is not the year closed: that of the first report.
    m_context->pelrok = QStringLiteral("2027");
    m_context->pelmies = QStringLiteral("12");
    m_context->peluser = QStringLiteral("admin");
    m_prompter = std::make_unique<test::ScriptedPrompter>();
    // The clock already stands in January 2027, while the reports the tests add are dated November
    // 2026.
    m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2027, 1, 3), QTime(9, 0)));
    // One test object serves all the test functions, so the counter has to start again here.
    m_captions = 0;
    m_session.reset(
        new ui::Session{*m_context, *m_installation, db(), *m_locks, *m_prompter, *m_clock, [this] { ++m_captions; }});
    m_model = std::make_unique<archiwizacjaModel>(*m_session);
    m_model->open();
}

void TstArchiwizacjaModel::cleanup()
{
    // The prompter may be missing: a failed QVERIFY returns from init() at once, before the
    // prompter is built.
    if (m_prompter)
        QVERIFY2(m_prompter->done(), qPrintable(m_prompter->problems()));
    // Taken down in the reverse order of init(), so that nothing outlives an object it was built
    // on.
    m_model.reset();
    m_session.reset();
    m_clock.reset();
    m_prompter.reset();
    m_context.reset();
    m_locks.reset();
    m_installation.reset();
    m_test.reset();
    // The current folder belongs to the whole process and leaving the window changes it, so the
    // next test gets the starting folder back.
    QDir::setCurrent(m_startFolder);
}

// The year goes into both rok and the date: "2026" gives 5 November 2026. It must be a number,
// since other text converts to 0 and makes an invalid date.
void TstArchiwizacjaModel::addReport(const QString &number, const QString &year)
{
    Table statki(db(), u"statki");
    Record row(statki.def());
    row.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", number)
        .set(u"rok", year)
        .set(u"mc", QStringLiteral("11"))
        .set(u"nr_statku", QStringLiteral("9300001"))
        .set(u"nr_wywolaw", QStringLiteral("SQAB1"))
        .set(u"nazwa_stat", QStringLiteral("ŁADA"))
        .set(u"data_r", QDate(year.toInt(), 11, 5));
    statki.insert(row);
}

// The folder in the text ends in 31.12.2027, from the context's year, although the archive made
// for the reports of 2026 ends in 31.12.2026. The path has native separators, as the window shows
// it.
QString TstArchiwizacjaModel::question() const
{
    return QStringLiteral("UWAGA !!! REORGANIZACJA ROKU. Wykonuje się ją tylko raz, po wprowadzeniu wszystkich "
                          "formularzy ewidencyjnych dotyczących danego roku. W wyniku reorganizacji zostanie "
                          "utworzona kopia zapasowa bazy danych pod katalogiem ")
        + QDir::toNativeSeparators(m_installation->archiveFolder() + QStringLiteral("/31.12.2027"))
        + QStringLiteral(" oraz powstanie nowa, pusta baza w celu rozpoczęcia pracy w styczniu NOWEGO ROKU. Nie będzie "
                         "można wprowadzać formularzy za poprzedni rok!!!    Czy chcesz kontynuować ?");
}

// Gives each row as year/month, such as 2026/12. Comparing the whole list also catches a second
// row left beside the right one.
QStringList TstArchiwizacjaModel::configuration()
{
    QStringList rows;
    for (const Record &row : Table(db(), u"konfigur").select())
        rows << row.text(u"rok") + u'/' + row.text(u"mc");
    return rows;
}

void TstArchiwizacjaModel::noChangesNothing()
{
    addReport(QStringLiteral("0000126"), QStringLiteral("2026"));
    m_prompter->expect(dorventa(question(), Buttons::YesNo), Answer::No);
    m_model->form().click(Archive);
    QCOMPARE(Table(db(), u"statki").count(), 1);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2026/12")});
    QVERIFY(!QDir(m_installation->archiveFolder() + QStringLiteral("/31.12.2026")).exists());
    QVERIFY(!m_model->form().isClosed());
}

void TstArchiwizacjaModel::reorganisesTheYear()
{
    addReport(QStringLiteral("0000126"), QStringLiteral("2026"));
    addReport(QStringLiteral("0000226"), QStringLiteral("2026"));
    const QString folder = m_installation->archiveFolder() + QStringLiteral("/31.12.2026");
    // The script follows the order of the run: question, notice, archive made, notice of the
    // update, closing message.
    m_prompter->expect(dorventa(question(), Buttons::YesNo), Answer::Yes);
    m_prompter->expectNotice(QStringLiteral("Proszę czekać trwa tworzenie archiwum rocznego na dzień 31.12.2026"), 0);
    m_prompter->expect(plainMessage(QStringLiteral("Powstało archiwum ") + QDir::toNativeSeparators(folder)));
    m_prompter->expectNotice(QStringLiteral("Proszę czekać!!! Aktualizacja bazy"), 0);
    m_prompter->expect(
        dorventa(QStringLiteral("Można wprowadzać formularze za STYCZEŃ. Zbiory zostały przygotowane!!!")));
    m_model->form().click(Archive);

    // The new year is the closed year plus one, 2026 + 1. Counting from the context's 2027 would
    // give 2028.
    QCOMPARE(m_context->pelrok, QStringLiteral("2027"));
    QCOMPARE(m_context->pelmies, QStringLiteral("01"));
    QCOMPARE(m_captions, 1);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2027/01")});
    // Rows marked as deleted are counted too, so 0 means that the table is really empty.
    QCOMPARE(Table(db(), u"statki").count(Query().withDeleted()), 0);
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFileInfo::exists(m_installation->dataFolder() + QStringLiteral("/STATKI2026.DBF")));
    QVERIFY(!m_model->form().isClosed());

    // Run again in the same year: the report table is empty now.
    m_prompter->expect(dorventa(question(), Buttons::YesNo), Answer::Yes);
    m_prompter->expect(dorventa(QStringLiteral("Archiwizacja niemożliwa. Zbiór jest pusty!!!")));
    m_model->form().click(Archive);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2027/01")});

    m_model->form().click(Leave);
    QVERIFY(m_model->form().isClosed());
    // Both paths are made canonical, since the same folder can be spelled differently, for
    // instance through a symbolic link.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(m_context->kat_glow).canonicalFilePath());
}

void TstArchiwizacjaModel::emptyYearIsRefused()
{
    // The question comes even with no report in the table; the refusal follows only after Yes.
    m_prompter->expect(dorventa(question(), Buttons::YesNo), Answer::Yes);
    m_prompter->expect(dorventa(QStringLiteral("Archiwizacja niemożliwa. Zbiór jest pusty!!!")));
    m_model->form().click(Archive);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2026/12")});
    QCOMPARE(m_context->pelrok, QStringLiteral("2027"));
    QCOMPARE(m_captions, 0);
}

void TstArchiwizacjaModel::refusedWhileTheDataAreInUse()
{
    addReport(QStringLiteral("0000126"), QStringLiteral("2026"));
    // Another workstation has a window on the report tables open.
    test::LockHolder holder;
    // The reply shows that the lock is held before the click. Without this check a run without the
    // lock could not be told from a missing refusal.
    QCOMPARE(holder.hold(m_installation->root(), QStringLiteral("raporty")), QByteArray("locked"));

    m_prompter->expect(dorventa(question(), Buttons::YesNo), Answer::Yes);
    // No boundary surrounds the click here, so the exception reaches the test itself. It is thrown
    // after the user's Yes, yet before anything is archived or changed.
    QVERIFY_THROWS_EXCEPTION(ExclusiveUseNeeded, m_model->form().click(Archive));
    QCOMPARE(Table(db(), u"statki").count(), 1);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2026/12")});
    QVERIFY(!QDir(m_installation->archiveFolder() + QStringLiteral("/31.12.2026")).exists());
    QCOMPARE(m_context->pelrok, QStringLiteral("2027"));

    // Released while the installation's folders still exist, before cleanup() takes them down.
    QVERIFY(holder.release());
}

QTEST_GUILESS_MAIN(TstArchiwizacjaModel)
#include "tst_archiwizacjamodel.moc"
