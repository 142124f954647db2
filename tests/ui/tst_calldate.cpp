/*
 * Saves a new report through the editor model with arrival dates placed around two different
 * todays, the real one and that of a workstation clock running a month ahead, and checks which of
 * them the date rule follows. Each data row holds an offset from the real today and the outcome
 * expected on either database engine. The test builds a Workstation, opens the editor, enters an
 * arrival and clicks Zapisz. The expected prompts are queued before that click, because they are
 * answered while it runs. The outcome is then read back from the statki table and from the form.
 */
#include "arrivalentry.h"
#include "fakereportlookups.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/serverclock.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "support/servermoment.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"
#include "ui/session.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::ui::editor;

namespace {

// Counted in days. The gap is far wider than a time zone or a midnight passing during the run
// could bridge, so the two todays stay distinct.
constexpr int MonthAhead = 30;

// The report editor of a workstation whose own clock is a month ahead, on a session with the
// clock the program gives it: the server's on PostgreSQL, the workstation's own on SQLite.
struct Workstation
{
    Workstation()
        : locks(database.folder(), database.settings())
        , context(database.folder() + QStringLiteral("/PROG"))
        , clock(
              store::sessionClock(database.settings(),
                                  std::make_unique<test::FixedClock>(QDateTime::currentDateTime().addDays(MonthAhead))))
        , session{context, store::Installation(database.folder()), database.db(), locks, prompter, *clock}
    {
        // The tables are committed here, before the editor opens or saves anything.
        store::Transaction t(database.db());
        store::createAllTables(database.db());
        t.commit();
        context.pelport = QStringLiteral("PLGDY");
        context.pelport_naz = QStringLiteral("Gdynia");
        context.pel_nipag = QStringLiteral("123-456-78-90");
    }

    // The real date: the server's on PostgreSQL, this computer's on SQLite.
    QDate realToday()
    {
        return TestDatabase::engine() == store::Engine::Postgresql ? test::serverMoment(database.db()).today
                                                                   : QDate::currentDate();
    }

    // Members are built in this order whatever the initialiser list says. The session comes after
    // the database, locks, context, prompter and clock because it is built from them, and *clock
    // needs the pointer already filled.
    TestDatabase database;
    store::LockService locks;
    Context context;
    test::ScriptedPrompter prompter;
    std::unique_ptr<const Clock> clock;
    ui::Session session;
    FakeReportLookups lookups;
};

Message question(const QString &text)
{
    return Message{text, Dorventa, Buttons::YesNo, Icon::Question, 0};
}

} // namespace

// A new report dated after today is refused and stored otherwise, today being the one of the
// session's clock.
class TestCallDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip in initTestCase skips the test functions as well, so they need no check of their own.
    void initTestCase()
    {
        if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void dateAfterToday_data()
    {
        QTest::addColumn<int>("daysAhead"); // of the real today
        QTest::addColumn<bool>("refusedOnSqlite");
        QTest::addColumn<bool>("refusedOnServer");

        // With the real today as day 0, SQLite's session today is day 30 and the server's is day
        // 0. Day 30 therefore equals today on SQLite and passes, but is late on the server; day 31
        // is late on both.
        QTest::newRow("the real today") << 0 << false << false;
        QTest::newRow("the workstation's today") << MonthAhead << false << true;
        QTest::newRow("the day after the workstation's today") << MonthAhead + 1 << true << true;
    }

    void dateAfterToday()
    {
        QFETCH(int, daysAhead);
        QFETCH(bool, refusedOnSqlite);
        QFETCH(bool, refusedOnServer);
        const bool refused = TestDatabase::engine() == store::Engine::Sqlite ? refusedOnSqlite : refusedOnServer;
        Workstation w;
        const QDate date = w.realToday().addDays(daysAhead);
        // The processed year and month are taken from the date itself, since 30 days ahead can
        // fall in the next month or year. The month is padded to two digits: March gives 03.
        w.context.pelrok = QString::number(date.year());
        w.context.pelmies = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
        ui::nowy_formaModel editor(w.session, Mode::New, w.lookups);
        QVERIFY(editor.open());
        enterArrival(editor, w.lookups, date);
        if (refused) {
            w.prompter.expect(dorventa(QStringLiteral("Proszę poprawić datę - nie może być większa od dzisiejszej. "),
                                       Buttons::Ok, Icon::Exclamation));
        } else {
            // The first report of an empty database gets 00001 followed by the last two digits of
            // the year, so 2026 gives 0000126.
            const QString number = QStringLiteral("00001") + w.context.pelrok.right(2);
            w.prompter.expect(dorventa(QStringLiteral("Dane zostały zapisane ! \rNumer formularza: \r") + number));
            w.prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?")),
                              Answer::No);
            w.prompter.expect(question(QStringLiteral("Czy chcesz wprowadzić następny formularz ?")), Answer::No);
        }
        editor.form().click(Zapisz);
        QVERIFY2(w.prompter.done(), qPrintable(w.prompter.problems()));

        const QList<store::Record> stored = store::Table(w.database.db(), u"statki").select();
        // A refusal must leave no row behind, mark the date's label and put the form back on
        // dzien.
        if (refused) {
            QVERIFY(stored.isEmpty());
            QVERIFY(editor.form().isMarked(lbl_data));
            QCOMPARE(editor.form().current(), dzien);
        } else {
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().date(u"data_r"), date);
        }
    }
};

QTEST_GUILESS_MAIN(TestCallDate)
#include "tst_calldate.moc"
