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
#include <QProcess>
#include <QTest>
#include <memory>
#include <optional>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::archiwizacjaModel;

namespace {

const QString Archive = QStringLiteral("Archiwum");
const QString Leave = QStringLiteral("Wyjscie");

// Another workstation where a user is logged in: the lock holder keeps the user's login lock
// until its standard input closes.
class OtherLogin
{
public:
    ~OtherLogin() { logOut(); }

    // The holder's word: "locked" once the user is logged in there.
    QByteArray logIn(const QString &installationRoot, const QString &user)
    {
        m_process.start(QStringLiteral(KALVESTRA_LOCK_HOLDER),
                        {QStringLiteral("--installation"), installationRoot, QStringLiteral("--user"), user});
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(20000))
            return QByteArrayLiteral("not started");
        return m_process.readLine().trimmed();
    }

    bool logOut()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.closeWriteChannel();
        return m_process.waitForFinished(20000) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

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
    void refusedWhileOthersAreLoggedIn_data();
    void refusedWhileOthersAreLoggedIn();
    void fileNotWrittenAfterTheCommitIsTold();

private:
    Database &db() { return m_test->db(); }
    void addReport(const QString &number, const QString &year);
    QString question() const;
    QStringList configuration();
    // The messages of a reorganisation of 2026 from the question to the January message.
    void expectReorganisation();

    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<LockService> m_locks;
    std::optional<UserLock> m_login; // the session's own user, logged in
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
    m_test = std::make_unique<TestDatabase>();
    m_installation = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
    QVERIFY(QDir().mkpath(m_installation->dataFolder()));
    QVERIFY(QDir().mkpath(m_installation->programFolder()));
    QVERIFY(QDir().mkpath(m_installation->archiveFolder()));
    m_installation->writeSettings(m_test->settings(), {});
    m_locks = std::make_unique<LockService>(*m_installation);
    {
        Transaction t(db());
        createAllTables(db());
        loadCsv(db(), QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu\n2026,12,Urząd Morski w Gdyni,PLGDY\n");
        loadCsv(db(), QStringLiteral("uzyt"),
                "id,nazwisko,imie,kod_portu\nadmin,NOWAK,JAN,PLGDY\njkowal,KOWAL,JAN,PLGDY\nanowak,NOWAK,ANNA,PLGDY\n");
        t.commit();
    }
    m_login.emplace(m_locks->userLock(QStringLiteral("admin")));
    QVERIFY(m_login->tryLock(1));
    m_context = std::make_unique<Context>(m_installation->programFolder());
    m_context->pelport = QStringLiteral("PLGDY");
    // The processed year shown in the question is not the year closed: that of the first report.
    m_context->pelrok = QStringLiteral("2027");
    m_context->pelmies = QStringLiteral("12");
    m_context->peluser = QStringLiteral("admin");
    m_prompter = std::make_unique<test::ScriptedPrompter>();
    m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2027, 1, 3), QTime(9, 0)));
    m_captions = 0;
    m_session.reset(
        new ui::Session{*m_context, *m_installation, db(), *m_locks, *m_prompter, *m_clock, [this] { ++m_captions; }});
    m_model = std::make_unique<archiwizacjaModel>(*m_session);
    m_model->open();
}

void TstArchiwizacjaModel::cleanup()
{
    if (m_prompter)
        QVERIFY2(m_prompter->done(), qPrintable(m_prompter->problems()));
    m_model.reset();
    m_session.reset();
    m_clock.reset();
    m_prompter.reset();
    m_context.reset();
    m_login.reset();
    m_locks.reset();
    m_installation.reset();
    m_test.reset();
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

void TstArchiwizacjaModel::expectReorganisation()
{
    const QString folder = m_installation->archiveFolder() + QStringLiteral("/31.12.2026");
    m_prompter->expect(dorventa(question(), Buttons::YesNo), Answer::Yes);
    m_prompter->expectNotice(QStringLiteral("Proszę czekać trwa tworzenie archiwum rocznego na dzień 31.12.2026"), 0);
    m_prompter->expect(plainMessage(QStringLiteral("Powstało archiwum ") + QDir::toNativeSeparators(folder)));
    m_prompter->expectNotice(QStringLiteral("Proszę czekać!!! Aktualizacja bazy"), 0);
    m_prompter->expect(
        dorventa(QStringLiteral("Można wprowadzać formularze za STYCZEŃ. Zbiory zostały przygotowane!!!")));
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
    expectReorganisation();
    // The indicator moves with each step and within the long ones, the program at work throughout.
    QList<int> progress;
    QList<int> busy;
    const QMetaObject::Connection heard
        = connect(m_model.get(), &archiwizacjaModel::progressChanged, this, [&](int percent) {
              progress << percent;
              busy << m_prompter->busy();
          });
    m_model->form().click(Archive);
    disconnect(heard);
    // clang-format off
    // The archive: a step per table of the database written as a dBase file, 24 of them.
    QList<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25};
    // The four year copies, then the ship register and the copies' files, staged; then committed.
    expected << QList<int>{30, 35, 40, 45, 50, 75};
    // The rebuild a step per table, 14 of them; on SQLite the check of the file a 15th.
    if (db().engine() == Engine::Sqlite)
        expected << QList<int>{76, 78, 80, 81, 83, 85, 86, 88, 90, 91, 93, 95, 96, 98, 100};
    else
        expected << QList<int>{76, 78, 80, 82, 83, 85, 87, 89, 91, 92, 94, 96, 98, 100};
    // clang-format on
    expected << -1;
    QCOMPARE(progress, expected);
    QCOMPARE(busy, QList<int>(expected.size(), 1));
    QCOMPARE(m_prompter->busy(), 0);

    QCOMPARE(m_context->pelrok, QStringLiteral("2027"));
    QCOMPARE(m_context->pelmies, QStringLiteral("01"));
    QCOMPARE(m_captions, 1);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2027/01")});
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

void TstArchiwizacjaModel::refusedWhileOthersAreLoggedIn_data()
{
    QTest::addColumn<QStringList>("others"); // logged in on other workstations, with no window open
    QTest::addColumn<QString>("named");

    QTest::newRow("one other user") << QStringList{QStringLiteral("jkowal")} << QStringLiteral("jkowal");
    QTest::newRow("two other users") << QStringList{QStringLiteral("jkowal"), QStringLiteral("anowak")}
                                     << QStringLiteral("anowak, jkowal");
}

// Another user logged in, idle, would go on in the closed year over the emptied tables: the
// year-end waits until every other user has logged out; then it runs.
void TstArchiwizacjaModel::refusedWhileOthersAreLoggedIn()
{
    QFETCH(QStringList, others);
    QFETCH(QString, named);
    addReport(QStringLiteral("0000126"), QStringLiteral("2026"));
    std::vector<std::unique_ptr<OtherLogin>> logins;
    for (const QString &user : std::as_const(others)) {
        logins.push_back(std::make_unique<OtherLogin>());
        QCOMPARE(logins.back()->logIn(m_installation->root(), user), QByteArray("locked"));
    }

    m_prompter->expect(dorventa(question(), Buttons::YesNo), Answer::Yes);
    m_prompter->expect(dorventa(QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników.\r"
                                               "Zalogowani użytkownicy: ")
                                    + named,
                                Buttons::Ok, Icon::Stop));
    m_model->form().click(Archive);

    QCOMPARE(Table(db(), u"statki").count(), 1);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2026/12")});
    QVERIFY(!QDir(m_installation->archiveFolder() + QStringLiteral("/31.12.2026")).exists());
    QCOMPARE(m_context->pelrok, QStringLiteral("2027"));
    QCOMPARE(m_captions, 0);
    QVERIFY(!m_model->form().isClosed());

    for (const std::unique_ptr<OtherLogin> &login : logins)
        QVERIFY(login->logOut());
    expectReorganisation();
    m_model->form().click(Archive);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2027/01")});
}

// A year copy's file that cannot be put in place after the commit: the session goes into the new
// year as after any reorganisation, and the user is told which file is missing and why.
void TstArchiwizacjaModel::fileNotWrittenAfterTheCommitIsTold()
{
    addReport(QStringLiteral("0000126"), QStringLiteral("2026"));
    const QString blocked = m_installation->dataFolder() + QStringLiteral("/PASAZERO2026.DBF");
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/zajety")));

    expectReorganisation();
    m_prompter->expect(
        dorventa(QStringLiteral("Rok 2026 został zamknięty, lecz nie wszystkie pliki kopii rocznej zostały zapisane:\r"
                                "Nie można zapisać pliku ")
                     + QDir::toNativeSeparators(blocked)
                     + QStringLiteral(": w jego miejscu jest folder. Plik zostanie zapisany przy następnym logowaniu."),
                 Buttons::Ok, Icon::Exclamation));
    m_model->form().click(Archive);

    QCOMPARE(m_context->pelrok, QStringLiteral("2027"));
    QCOMPARE(m_context->pelmies, QStringLiteral("01"));
    QCOMPARE(m_captions, 1);
    QCOMPARE(configuration(), QStringList{QStringLiteral("2027/01")});
    QCOMPARE(Table(db(), u"statki").count(Query().withDeleted()), 0);
    for (const QString &name :
         {QStringLiteral("STATKI2026.DBF"), QStringLiteral("PRZEWOZY2026.DBF"), QStringLiteral("BALASTY2026.DBF")})
        QVERIFY2(QFileInfo(m_installation->dataFolder() + u'/' + name).isFile(), qPrintable(name));
    // Its entry waits for the next login.
    const QList<Record> waiting = Table(db(), u"kopie_rok").select();
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting.first().text(u"plik"), blocked);
    QVERIFY(!m_model->form().isClosed());
}

QTEST_GUILESS_MAIN(TstArchiwizacjaModel)
#include "tst_archiwizacjamodel.moc"
