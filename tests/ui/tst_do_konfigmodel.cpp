/*
 * Tests do_konfigModel without any window, by calling the model and its form directly and then
 * reading the tables and the working context. Each test calls open() first, ticks rows of the
 * grid, announces the expected message to the scripted prompter, and then confirms, accepts or
 * cancels. init builds a new session and model for each test and passes the model a callback in
 * place of the agent window; the callback counts its calls and returns what the test has set.
 */
#include "core/failure.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/do_konfig/do_konfigmodel.h"

#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::do_konfigModel;

namespace {

const QString Title = QStringLiteral("DORVENTA");
const Message NoPort{QStringLiteral("\r      WYBIERZ  PORT (PORTY) DO  PRZETWARZANIA.      \r"), Title, Buttons::Ok,
                     Icon::None, 0};
const Message ChooseDefault{QStringLiteral("\r  WYBIERZ  PORT  DOMYŚLNY  , \r"
                                           "PORT  TEN BĘDZIE  PRZTETWARZANY  W  PIERWSZEJ  KOLEJNOŚCI.  \r"),
                            Title, Buttons::Ok, Icon::None, 0};

// Builds the message that names the only ticked port. The spaces and carriage returns around the
// code are part of the text: PLGDY stands between three spaces and two.
Message onePort(const QString &code)
{
    return Message{QStringLiteral("\r  PRZETWARZANYM  PORTEM  BĘDZIE : \r   ") + code + QStringLiteral("  \r"), Title,
                   Buttons::Ok, Icon::None, 0};
}

// Ports in no code order, two of them river ports never offered; users whose physical order is
// not their id order; a processed port left from before.
void fill(Database &db)
{
    // Tables and rows are written in one transaction, and commit() at the end is what keeps them.
    Transaction t(db);
    createAllTables(db);
    loadCsv(db, QStringLiteral("pl_porty"),
            "kod_portu,nazwa_port,do_wyboru\n"
            "PLSZZ,Szczecin,3\nPL881,Porty rzeczne Odry,3\nPLDAR,Darłowo,2\nPLGDY,Gdynia,1\n"
            "PL889,Pozostałe porty polskie,1\nPLGDN,Gdańsk,1\n");
    // zenon comes first in the file, adam first by id, and only adam has no port. So the test can
    // tell which of the two is given the chosen port.
    loadCsv(db, QStringLiteral("uzyt"),
            "id,nazwisko,imie,kod_portu\nzenon,ZIELIŃSKI,ZENON,PLSZZ\nadam,ADAMSKI,ADAM,\n");
    loadCsv(db, QStringLiteral("port_meld"), "kod_portu,wybrany_port\nPLKOL,T\n");
    t.commit();
}

QStringList processed(Database &db)
{
    QStringList rows;
    for (const Record &row : Table(db, u"port_meld").select())
        rows.append(row.text(u"kod_portu") + (row.flag(u"wybrany_port") ? QStringLiteral(" T") : QStringLiteral(" N")));
    return rows;
}

// The user must exist, since the first row found is used directly. The tests ask for adam and
// zenon, both from fill.
QString userPort(Database &db, const QString &id)
{
    return Table(db, u"uzyt").first(Query().eq(QStringLiteral("id"), id))->text(u"kod_portu");
}

} // namespace

// The first configuration: the ports offered, their confirmation with or without a default to
// choose, the stored configuration and the working context, and cancelling.
class TstDoKonfigModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensWithTheCurrentYearAndNoRiverPorts();
    void confirmedPortsAreStored_data();
    void confirmedPortsAreStored();
    void nothingTickedIsRefused();
    void okWaitsForTheConfirmation();
    void cancelEmptiesTheProcessedPorts();
    void cancelNeedsTheProcessedPortsForItself();
    void okOpensTheAgentDataAndCloses_data();
    void okOpensTheAgentDataAndCloses();
    void anulujAndEscapeCloseTheWindow_data();
    void anulujAndEscapeCloseTheWindow();

private:
    // Ticks rows by their place in the opened list, which is sorted by code: 0 PLDAR, 1 PLGDN, 2
    // PLGDY, 3 PLSZZ. Call it after open(), which fills that list.
    void tick(const QList<int> &rows);

    std::unique_ptr<TestSession> m_s;
    // Declared after the session it was built on, so that it is also destroyed before it.
    std::unique_ptr<do_konfigModel> m_model;
    int m_agentRuns = 0;
    bool m_agentSaved = true;
};

void TstDoKonfigModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstDoKonfigModel::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 9, 14), QTime(8, 15, 0)));
    fill(m_s->db());
    // Reset for each test, because all the test functions run on the same object and would see the
    // values of the one before.
    m_agentRuns = 0;
    m_agentSaved = true;
    // Called by the model where the program would show the agent window. m_agentSaved is read at
    // the time of the call, so a test can still change the answer after init.
    m_model = std::make_unique<do_konfigModel>(m_s->session, [this] {
        ++m_agentRuns;
        return m_agentSaved;
    });
}

void TstDoKonfigModel::cleanup()
{
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    // The model works on the session, so it has to go first.
    m_model.reset();
    m_s.reset();
}

void TstDoKonfigModel::tick(const QList<int> &rows)
{
    for (const int row : rows)
        m_model->twybrana().tick(row, 0, true);
}

void TstDoKonfigModel::opensWithTheCurrentYearAndNoRiverPorts()
{
    m_model->open();
    fieldflow::FormModel &form = m_model->form();

    QCOMPARE(form.value(QStringLiteral("rok")).toString(), QStringLiteral("2027"));
    QVERIFY(!form.isEnabled(QStringLiteral("rok")));
    QCOMPARE(form.current(), QStringLiteral("twybrana"));
    QVERIFY(form.isVisible(QStringLiteral("Zatwierdz")));
    QVERIFY(form.isVisible(QStringLiteral("OK")));
    // The default port is hidden until several ports have been confirmed.
    QVERIFY(!form.isVisible(QStringLiteral("kod_portu")));
    const store::WorkTable &grid = m_model->twybrana();
    QStringList headers;
    for (const fieldflow::GridColumn &column : grid.columns())
        headers.append(column.header + (column.tickable ? QStringLiteral(" (tick)") : QString()));
    // Only the first column can be ticked; it is the one that tick() sets.
    QCOMPARE(headers, (QStringList{"Wybór (tick)", "Kod portu", "Nazwa portu"}));
    QStringList listed;
    for (int row = 0; row < grid.rowCount(); ++row)
        listed.append(grid.cell(row, 1).toString() + u' ' + grid.cell(row, 2).toString()
                      + (grid.cell(row, 0).toBool() ? QStringLiteral(" T") : QStringLiteral(" N")));
    QCOMPARE(grid.current(), 0);
    // Sorted by code although fill loads them in another order, with PL881 and PL889 left out and
    // nothing ticked.
    QCOMPARE(listed, (QStringList{"PLDAR Darłowo N", "PLGDN Gdańsk N", "PLGDY Gdynia N", "PLSZZ Szczecin N"}));
    // The installation starts with no processed port: the old row is only marked deleted.
    QVERIFY(processed(m_s->db()).isEmpty());
    QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 1);
}

void TstDoKonfigModel::confirmedPortsAreStored_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("chosen"); // empty: no default to choose
    QTest::addColumn<QStringList>("processedRows");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("portName");

    // clang-format off
    QTest::newRow("one port")
        << QList<int>{2} << QString()
        << QStringList{"PLGDY T"} << "PLGDY" << "Gdynia";
    QTest::newRow("three, the second the default")
        << QList<int>{0, 1, 3} << "PLGDN"
        << QStringList{"PLDAR N", "PLGDN T", "PLSZZ N"} << "PLGDN" << "Gdańsk";
    // Ticked in the order 3, 0, 1 to show that the order of ticking does not matter: the rows come
    // out by code, and PLSZZ is preselected because it is the last by code.
    QTest::newRow("three, the last left as the default")
        << QList<int>{3, 0, 1} << "PLSZZ"
        << QStringList{"PLDAR N", "PLGDN N", "PLSZZ T"} << "PLSZZ" << "Szczecin";
    // clang-format on
}

void TstDoKonfigModel::confirmedPortsAreStored()
{
    QFETCH(QList<int>, ticked);
    QFETCH(QString, chosen);
    QFETCH(QStringList, processedRows);
    QFETCH(QString, port);
    QFETCH(QString, portName);
    fieldflow::FormModel &form = m_model->form();
    m_model->open();
    tick(ticked);

    // An empty chosen means a single ticked port: it becomes the default at once and the focus
    // goes to OK. Otherwise the model locks the grid, shows kod_portu and waits for a choice.
    if (chosen.isEmpty()) {
        m_s->prompter.expect(onePort(port));
        m_model->confirm();
        QVERIFY(!form.isVisible(QStringLiteral("kod_portu")));
        QVERIFY(form.isEnabled(QStringLiteral("twybrana")));
        QCOMPARE(form.current(), QStringLiteral("OK"));
    } else {
        m_s->prompter.expect(ChooseDefault);
        m_model->confirm();
        QVERIFY(form.isVisible(QStringLiteral("kod_portu")));
        QVERIFY(!form.isEnabled(QStringLiteral("twybrana")));
        QCOMPARE(form.current(), QStringLiteral("kod_portu"));
        QCOMPARE(form.value(QStringLiteral("kod_portu")).toString(), QStringLiteral("PLSZZ"));
        QStringList choices;
        for (const fieldflow::Choice &choice : form.choices(QStringLiteral("kod_portu")))
            choices.append(choice.key.toString() + u'=' + choice.columns.join(u'|'));
        QCOMPARE(choices, (QStringList{"PLDAR=PLDAR", "PLGDN=PLGDN", "PLSZZ=PLSZZ"}));
        QCOMPARE(form.choiceText(QStringLiteral("kod_portu")), QStringLiteral("PLSZZ"));
        // Every ticked port is processed and, until a default is chosen, marked current.
        QCOMPARE(processed(m_s->db()), (QStringList{"PLDAR T", "PLGDN T", "PLSZZ T"}));
        // Typing the value is not enough, the field has to be left for the choice to be taken.
        // With PLGDN chosen the rows go from T, T, T to N, T, N.
        form.input(QStringLiteral("kod_portu"), chosen);
        form.leave();
        QCOMPARE(form.current(), QStringLiteral("OK"));
    }
    // Once the ports are settled they cannot be confirmed a second time, whichever way they were
    // settled.
    QVERIFY(!form.isEnabled(QStringLiteral("Zatwierdz")));
    QCOMPARE(processed(m_s->db()), processedRows);

    QVERIFY(m_model->accept());
    // Exactly one configuration row. Its year is taken from the fixed clock, while the month is 01
    // and not the clock's September.
    const QList<Record> configuration = Table(m_s->db(), u"konfigur").select();
    QCOMPARE(configuration.size(), 1);
    QCOMPARE(configuration[0].text(u"rok"), QStringLiteral("2027"));
    QCOMPARE(configuration[0].text(u"mc"), QStringLiteral("01"));
    QCOMPARE(configuration[0].text(u"kapitanat"), QString());
    QCOMPARE(configuration[0].text(u"kod_portu"), port);
    QCOMPARE(configuration[0].text(u"do_wyboru"), QString());
    // The port goes to the first user by id, adam. zenon, who is first in the table, keeps the
    // PLSZZ he was loaded with.
    QCOMPARE(userPort(m_s->db(), QStringLiteral("adam")), port);
    QCOMPARE(userPort(m_s->db(), QStringLiteral("zenon")), QStringLiteral("PLSZZ"));
    // Accepting leaves the processed ports as the confirmation wrote them.
    QCOMPARE(processed(m_s->db()), processedRows);

    QCOMPARE(m_s->context.pelrok, QStringLiteral("2027"));
    QCOMPARE(m_s->context.pelmies, QStringLiteral("01"));
    QCOMPARE(m_s->context.pelport, port);
    QCOMPARE(m_s->context.pelport_naz, portName);
    QCOMPARE(m_s->context.peldo_wyboru, QString());
    QCOMPARE(m_s->context.pelkapitanat, QString());
}

void TstDoKonfigModel::nothingTickedIsRefused()
{
    m_model->open();
    // Puts the focus on the button first, so that finding it in the grid afterwards proves that
    // the refusal moved it there.
    m_model->form().focus(QStringLiteral("Zatwierdz"));
    m_s->prompter.expect(NoPort);
    m_model->confirm();

    QCOMPARE(m_model->form().current(), QStringLiteral("twybrana"));
    QVERIFY(m_model->form().isEnabled(QStringLiteral("Zatwierdz")));
    QVERIFY(processed(m_s->db()).isEmpty());

    // The choice is still open: a port ticked now is confirmed.
    tick({1});
    m_s->prompter.expect(onePort(QStringLiteral("PLGDN")));
    m_model->confirm();
    QCOMPARE(processed(m_s->db()), QStringList{"PLGDN T"});
}

void TstDoKonfigModel::okWaitsForTheConfirmation()
{
    m_model->open();
    // A tick alone does not count: without confirm() no port is processed yet, so accept() refuses
    // with the same message as for an empty choice and writes neither configuration, user nor
    // context.
    tick({0});
    m_model->form().focus(QStringLiteral("OK"));
    m_s->prompter.expect(NoPort);

    QVERIFY(!m_model->accept());
    QCOMPARE(m_model->form().current(), QStringLiteral("twybrana"));
    QCOMPARE(Table(m_s->db(), u"konfigur").count(), 0);
    QCOMPARE(userPort(m_s->db(), QStringLiteral("adam")), QString());
    QCOMPARE(m_s->context.pelport, QString());
}

void TstDoKonfigModel::cancelEmptiesTheProcessedPorts()
{
    m_model->open();
    tick({0, 2});
    m_s->prompter.expect(ChooseDefault);
    m_model->confirm();

    m_model->cancel();
    // Nothing is left even among the rows marked deleted, so the old PLKOL that open() had only
    // marked is gone too.
    QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 0);
    QCOMPARE(Table(m_s->db(), u"konfigur").count(), 0);
}

void TstDoKonfigModel::cancelNeedsTheProcessedPortsForItself()
{
    m_model->open();
    tick({3});
    m_s->prompter.expect(onePort(QStringLiteral("PLSZZ")));
    m_model->confirm();
    // Another workstation has the processed ports open.
    const LockService other(m_s->database.folder(), m_s->database.settings());
    // Taken after the confirmation, which has to write to the same table first. The lock lasts as
    // long as this variable, so it must stay in scope while cancel() is tried; a shared lock is
    // enough to refuse exclusive use.
    const GroupLock held = other.lockGroup(TableGroup::PortMeld, LockMode::Shared);
    QVERIFY(held);

    QVERIFY_THROWS_EXCEPTION(ExclusiveUseNeeded, m_model->cancel());
    QCOMPARE(processed(m_s->db()), QStringList{"PLSZZ T"});
    // The failed cancel has removed nothing: PLKOL, marked deleted by open(), and the confirmed
    // PLSZZ are both still there.
    QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 2);
}

void TstDoKonfigModel::okOpensTheAgentDataAndCloses_data()
{
    QTest::addColumn<bool>("agentSaved");
    QTest::newRow("agent saved") << true;
    QTest::newRow("program ended there") << false;
}

void TstDoKonfigModel::okOpensTheAgentDataAndCloses()
{
    QFETCH(bool, agentSaved);
    // init has already built the callback, but it reads this member only when called, so setting
    // it here still takes effect.
    m_agentSaved = agentSaved;
    fieldflow::FormModel &form = m_model->form();
    m_model->open();
    tick({2});
    m_s->prompter.expect(onePort(QStringLiteral("PLGDY")));
    form.click(QStringLiteral("Zatwierdz"));
    QCOMPARE(form.current(), QStringLiteral("OK"));
    // Confirming the ports must not open the agent data yet; that is left to OK.
    QCOMPARE(m_agentRuns, 0);

    form.click(QStringLiteral("OK"));
    QCOMPARE(m_agentRuns, 1);
    QVERIFY(form.isClosed());
    // The window closes in both cases, and the callback's answer becomes its result. The
    // configuration below is stored either way, since it is written by OK and not by the agent
    // data.
    QCOMPARE(form.isAccepted(), agentSaved);
    QCOMPARE(Table(m_s->db(), u"konfigur").first(Query())->text(u"kod_portu"), QStringLiteral("PLGDY"));
}

void TstDoKonfigModel::anulujAndEscapeCloseTheWindow_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Anuluj") << false;
    QTest::newRow("Esc") << true;
}

void TstDoKonfigModel::anulujAndEscapeCloseTheWindow()
{
    QFETCH(bool, escape);
    fieldflow::FormModel &form = m_model->form();
    m_model->open();
    tick({0, 3});
    m_s->prompter.expect(ChooseDefault);
    form.click(QStringLiteral("Zatwierdz"));
    // The window is left in the middle of the work, with two ports already stored and the default
    // still open, so that there is something to clean up.
    QCOMPARE(form.current(), QStringLiteral("kod_portu"));

    // press() reports whether the form has handled the key, so the Escape row also checks that it
    // was not ignored.
    if (escape)
        QVERIFY(form.press(Qt::Key_Escape));
    else
        form.click(QStringLiteral("Anuluj"));
    QVERIFY(form.isClosed());
    QVERIFY(!form.isAccepted());
    QCOMPARE(m_agentRuns, 0);
    QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 0);
    QCOMPARE(Table(m_s->db(), u"konfigur").count(), 0);
}

// The model and its form need no widgets, so an application object without a GUI will do.
QTEST_GUILESS_MAIN(TstDoKonfigModel)
#include "tst_do_konfigmodel.moc"
