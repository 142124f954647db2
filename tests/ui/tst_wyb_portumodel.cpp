/*
 * Checks the rules of the processed ports window on its model alone, with no widgets. Each test
 * calls start, which fills the tables, sets the session's user and port and opens the model; it
 * then picks a row, queues the messages it expects in the order they come, and calls an action or
 * clicks a button of the form. Afterwards it compares port_meld, and where it matters konfigur,
 * uzyt, the session's context and the form's state. Locking is tested through a second lock
 * service on the same folder, which stands for another workstation.
 */
#include "core/failure.h"
#include "store/installationrepository.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "store/worktable.h"
#include "testsession.h"
#include "ui/wyb_portu/wyb_portumodel.h"

#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::wyb_portuModel;

namespace {

// Shared by the removal question and by the refusal that can follow a yes.
const QString Correcting = QStringLiteral("KORYGOWANIE LISTY PRZETWARZANYCH PORTÓW");
// Comes in place of the removal question, not after it: the port that carries the mark is refused
// before anything is asked.
const Message CurrentRefused{QStringLiteral("\rNie można usunąć obecnie przetwarzanego portu!\r"),
                             QStringLiteral("PRZETWARZANE PORTY"), Buttons::Ok, Icon::None, 0};
// Comes after a yes to the removal question, when another window still has the processed ports in
// use.
const Message InUse{QStringLiteral("Nie można usunąć portu. Plik jest używany! \r"), Correcting, Buttons::Ok,
                    Icon::None, 0};
// The answer to an acceptance with nothing usable chosen: an empty list, or a chosen port that was
// processed in the meantime.
const Message ChoosePort{QStringLiteral("   Wybierz port!   "), QStringLiteral("VELDORAN"), Buttons::Ok, Icon::None, 0};
// Expected when every Polish port is processed, the two that are never offered included. If just
// those two are left over, the list is empty too, but ChoosePort comes instead.
const Message NothingToAdd{QStringLiteral("Brak portów do dopisania!"), QString(), Buttons::Ok, Icon::None, 0};
// Reports that the row which should lose the mark is gone. It does not stop the change of port.
const Message FileDamaged{QStringLiteral("Błędy w zbiorze - zgłoś do autora systemu"), QStringLiteral(" B Ł Ę D Y !"),
                          Buttons::Ok, Icon::None, 0};

// Takes the port's name, while addQuestion takes its code; a test that mixes them up waits for a
// message that does not come.
Message removeQuestion(const QString &name)
{
    return Message{QStringLiteral("\r    Czy chcesz usunąć port ") + name
                       + QStringLiteral("   \r   z listy przetwarzanych portów?\r"),
                   Correcting, Buttons::YesNo, Icon::Question, 0};
}

Message changeQuestion(const QString &name)
{
    return Message{QStringLiteral("ZMIANA  AKTUALNIE PRZETWARZANEGO  PORTU  NA  ") + name + QStringLiteral("? "),
                   QStringLiteral("DORVENTA"), Buttons::YesNo, Icon::Question, 0};
}

Message addQuestion(const QString &code)
{
    return Message{QStringLiteral("Czy chcesz dopisać ") + code, QStringLiteral(" "), Buttons::YesNo, Icon::Question,
                   0};
}

// Polish ports in no code order, two of them never offered; processed ports with the mark on
// another port than the user's; two users sharing a port, the one later in id order stored first.
void fill(Database &db, const QByteArray &processedPorts)
{
    // The tables have to exist before their rows are loaded, and all of it is committed together
    // at the end.
    Transaction t(db);
    createAllTables(db);
    loadCsv(db, QStringLiteral("pl_porty"),
            "kod_portu,nazwa_port\nPLSZZ,Szczecin\nPL881,Porty rzeczne Odry\nPLKOL,Kołobrzeg\nPLGDY,Gdynia\n"
            "PL889,Pozostałe porty polskie\nPLGDN,Gdańsk\nPLDAR,Darłowo\n");
    // zenon is stored before bartek and both have PLSZZ. A message that names bartek therefore
    // shows that the users were taken in id order, not as stored.
    loadCsv(db, QStringLiteral("uzyt"),
            "id,nazwisko,imie,kod_portu\nzenon,ZIELIŃSKI,ZENON,PLSZZ\nadam,ADAMSKI,ADAM,PLGDY\n"
            "bartek,BARTKOWSKI,BARTŁOMIEJ,PLSZZ\n");
    // PLGDN differs from adam's PLGDY and from PLSZZ, the port the change tests pick first, so the
    // value found here later tells whether a change wrote it.
    loadCsv(db, QStringLiteral("konfigur"), "rok,mc,kod_portu\n2027,09,PLGDN\n");
    loadCsv(db, QStringLiteral("port_meld"), processedPorts);
    t.commit();
}

// The mark stands on PLGDN while the session reports for PLGDY, so each start with these rows has
// already moved it: the tests begin from PLGDN N, PLGDY T, PLSZZ N.
const QByteArray Processed = "kod_portu,wybrany_port\nPLGDN,T\nPLGDY,N\nPLSZZ,N\n";

// Rows marked deleted are listed too, with a word of their own at the end. A row merely marked
// would read "PLGDN N usunięty" and fail a comparison that expects it gone, or expects it
// untouched.
QStringList processed(Database &db)
{
    QStringList rows;
    for (const Record &row : Table(db, u"port_meld").select(Query().withDeleted()))
        rows.append(row.text(u"kod_portu") + (row.flag(u"wybrany_port") ? QStringLiteral(" T") : QStringLiteral(" N"))
                    + (row.isDeleted() ? QStringLiteral(" usunięty") : QString()));
    return rows;
}

// The rows as the grid or the list shows them, " T" after the one in the current port's colour.
QStringList shown(const WorkTable &table)
{
    // 0x800040 is red 128, green 0, blue 64, the dark red that the window's own test looks for in
    // the grid.
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row)
        rows.append(table.cell(row, 0).toString() + u' ' + table.cell(row, 1).toString()
                    + (table.colour(row) == 0x800040u ? QStringLiteral(" T") : QString()));
    return rows;
}

// The code of the grid's or the list's current row.
QString currentCode(const WorkTable &table)
{
    // Needs a table with a current row, so the tests ask for it where the list has something in
    // it.
    return table.cell(table.current(), 0).toString();
}

QString userPort(Database &db, const QString &id)
{
    // The record is used without a check, so the id has to be one that fill stores.
    return Table(db, u"uzyt").first(Query().eq(QStringLiteral("id"), id))->text(u"kod_portu");
}

} // namespace

// The processed ports: the current-port mark on opening, adding, removing with its refusals and
// its lock, and the change of the reporting port.
class TstWybPortuModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void openingMovesTheMarkToTheReportingPort_data();
    void openingMovesTheMarkToTheReportingPort();
    void addingOffersOnlyPortsNotProcessed_data();
    void addingOffersOnlyPortsNotProcessed();
    void acceptanceWithoutAChoiceIsRefused_data();
    void acceptanceWithoutAChoiceIsRefused();
    void acceptanceWhenEveryPortIsProcessed();
    void removalRefusals_data();
    void removalRefusals();
    void removalDropsTheRowForGood();
    void removalFailsWhileAnotherWindowIsOpen();
    void changeOnTheCurrentPortAsksNothing();
    void changeMakesTheSelectedPortCurrent_data();
    void changeMakesTheSelectedPortCurrent();
    void changeWithThePreviousRowGone();
    void buttonsThatCloseTheWindow_data();
    void buttonsThatCloseTheWindow();

private:
    // Called by the tests themselves instead of an init, because some of them need other processed
    // ports than the usual three.
    void start(const QByteArray &processedPorts = Processed);
    void select(const QString &code);
    bool exclusiveElsewhere();

    // Declared before the model, which is built on its session: members are destroyed in reverse
    // order, so the model goes first.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<wyb_portuModel> m_model;
};

void TstWybPortuModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstWybPortuModel::start(const QByteArray &processedPorts)
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 9, 14), QTime(8, 15, 0)));
    fill(m_s->db(), processedPorts);
    // The context has to be complete before the model opens, since opening moves the mark to the
    // port named here.
    m_s->context.peluser = QStringLiteral("adam");
    m_s->context.pelport = QStringLiteral("PLGDY");
    m_s->context.pelport_naz = QStringLiteral("Gdynia");
    m_model = std::make_unique<wyb_portuModel>(m_s->session);
    m_model->open();
}

void TstWybPortuModel::cleanup()
{
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    // The model is built on the session and holds a lock in its folder, so it has to go before the
    // session does.
    m_model.reset();
    m_s.reset();
}

// Moves the grid's current row as the cursor would. A code that is not in the grid leaves the row
// where it was, and the comparison at the end records the failure.
void TstWybPortuModel::select(const QString &code)
{
    WorkTable &ports = m_model->ports();
    for (int row = 0; row < ports.rowCount(); ++row) {
        if (ports.cell(row, 0).toString() == code)
            ports.setCurrent(row);
    }
    QCOMPARE(currentCode(ports), code);
}

// Whether a second workstation could have the processed ports for itself now.
bool TstWybPortuModel::exclusiveElsewhere()
{
    // The service lives for this call only, so asking does not stand in the way of what the test
    // does next.
    const LockService other(m_s->database.folder(), m_s->database.settings());
    return other.lockGroup(TableGroup::PortMeld, LockMode::Exclusive).isHeld();
}

// The second case starts with two marks and no row for PLGDY: both marks have to go, and the
// missing port is added at the end with the mark on it.
void TstWybPortuModel::openingMovesTheMarkToTheReportingPort_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("after");

    // clang-format off
    QTest::newRow("mark on another port")
        << Processed << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"};
    QTest::newRow("reporting port missing")
        << QByteArray("kod_portu,wybrany_port\nPLSZZ,T\nPLGDN,T\n") << QStringList{"PLSZZ N", "PLGDN N", "PLGDY T"};
    // clang-format on
}

void TstWybPortuModel::openingMovesTheMarkToTheReportingPort()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, after);
    start(before);
    fieldflow::FormModel &form = m_model->form();

    QCOMPARE(processed(m_s->db()), after);
    QCOMPARE(m_model->currentName(), QStringLiteral("Gdynia"));
    QCOMPARE(form.caption(QStringLiteral("aktualny")), QStringLiteral("Aktualnie przetwarzany port: Gdynia"));
    // The grid starts on its first row, the name box with it.
    QCOMPARE(m_model->ports().current(), 0);
    QCOMPARE(form.value(QStringLiteral("nazwa_port")).toString(), m_model->ports().cell(0, 1).toString());
    QCOMPARE(form.current(), QStringLiteral("port_meld"));
    QVERIFY(form.isVisible(QStringLiteral("Usun")));
    QVERIFY(!form.isVisible(QStringLiteral("lista")));
    QVERIFY(!form.isVisible(QStringLiteral("Akceptacja")));
    // The open window keeps the processed ports from being taken whole elsewhere.
    QVERIFY(!exclusiveElsewhere());
    // Destroying the model is enough to give the ports back, even when the form was not closed
    // first.
    m_model.reset();
    QVERIFY(exclusiveElsewhere());
}

void TstWybPortuModel::addingOffersOnlyPortsNotProcessed_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("yes") << Answer::Yes << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N", "PLKOL N"};
    QTest::newRow("no") << Answer::No << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"};
}

// Goes once through the adding: the list takes the place of the remove button, and either answer
// to the question puts the grid back. The answers differ only in whether the port is stored.
void TstWybPortuModel::addingOffersOnlyPortsNotProcessed()
{
    QFETCH(Answer, answer);
    QFETCH(QStringList, after);
    start();
    fieldflow::FormModel &form = m_model->form();

    m_model->add();
    // Seven Polish ports, less three processed, less PL881 and PL889, leave two. PLKOL is stored
    // before PLDAR, so their order here is by code.
    QCOMPARE(shown(m_model->additions()), (QStringList{"PLDAR Darłowo", "PLKOL Kołobrzeg"}));
    QCOMPARE(currentCode(m_model->additions()), QStringLiteral("PLDAR"));
    QCOMPARE(form.current(), QStringLiteral("lista"));
    QVERIFY(form.isVisible(QStringLiteral("Akceptacja")));
    QVERIFY(!form.isVisible(QStringLiteral("Usun")));

    // Moves off the first row, so that the question shows the current row was taken and not simply
    // the first.
    m_model->additions().setCurrent(1);
    m_s->prompter.expect(addQuestion(QStringLiteral("PLKOL")), answer);
    m_model->acceptAddition();
    QCOMPARE(processed(m_s->db()), after);
    QCOMPARE(m_model->ports().rowCount(), after.size());
    QVERIFY(!form.isVisible(QStringLiteral("lista")));
    QVERIFY(!form.isVisible(QStringLiteral("Akceptacja")));
    QVERIFY(form.isVisible(QStringLiteral("Usun")));
    QCOMPARE(form.current(), QStringLiteral("port_meld"));

    // The list is made anew each time: after a yes only PLDAR is left, after a no both ports are
    // offered again.
    m_model->add();
    QCOMPARE(m_model->additions().rowCount(), answer == Answer::Yes ? 1 : 2);
    QCOMPARE(m_model->additions().cell(0, 0).toString(), QStringLiteral("PLDAR"));
}

void TstWybPortuModel::acceptanceWithoutAChoiceIsRefused_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("addedElsewhere");
    QTest::addColumn<QStringList>("after");

    // clang-format off
    // Every port processed but those never offered: the list is empty, nothing is chosen.
    QTest::newRow("nothing to choose")
        << QByteArray("kod_portu,wybrany_port\nPLSZZ,N\nPLKOL,N\nPLGDY,T\nPLGDN,N\nPLDAR,N\n") << false
        << QStringList{"PLSZZ N", "PLKOL N", "PLGDY T", "PLGDN N", "PLDAR N"};
    // Another workstation added the chosen port after the list was made.
    QTest::newRow("the chosen port processed meanwhile")
        << Processed << true << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N", "PLDAR N"};
    // clang-format on
}

void TstWybPortuModel::acceptanceWithoutAChoiceIsRefused()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, addedElsewhere);
    QFETCH(QStringList, after);
    start(before);
    m_model->add();
    // Writes to the table past the model, so its list still offers a port that is processed by
    // now. PLDAR must then appear once in the table, not twice.
    if (addedElsewhere)
        InstallationRepository(m_s->db()).addProcessedPort(currentCode(m_model->additions()));
    m_s->prompter.expect(ChoosePort);
    m_model->acceptAddition();
    QCOMPARE(processed(m_s->db()), after);
    // Nothing else: the list stays for another choice.
    QVERIFY(m_model->form().isVisible(QStringLiteral("lista")));
    QVERIFY(!m_model->form().isVisible(QStringLiteral("Usun")));
}

void TstWybPortuModel::acceptanceWhenEveryPortIsProcessed()
{
    // Unlike the empty list in the test before, PL881 and PL889 are processed here too, so no port
    // at all is left and the other message comes.
    start("kod_portu,wybrany_port\nPLSZZ,N\nPL881,N\nPLKOL,N\nPLGDY,T\nPL889,N\nPLGDN,N\nPLDAR,N\n");
    m_model->add();
    QCOMPARE(m_model->additions().rowCount(), 0);
    m_s->prompter.expect(NothingToAdd);
    m_model->acceptAddition();
    // Seven rows before and seven after, counting rows marked deleted, so nothing was added.
    QCOMPARE(Table(m_s->db(), u"port_meld").count(Query().withDeleted()), 7);
}

void TstWybPortuModel::removalRefusals_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QList<Message>>("messages");
    QTest::addColumn<QList<Answer>>("answers");

    // The surname comes first and the port's code stands in brackets. bartek is named and not
    // zenon, who has the same port but a later id.
    const QString user = QStringLiteral("Użytkownik BARTKOWSKI BARTŁOMIEJ\rma przypisany ten port (PLSZZ)");
    // clang-format off
    QTest::newRow("the current port")
        << "PLGDY" << QList<Message>{CurrentRefused} << QList<Answer>{Answer::Ok};
    QTest::newRow("answered no")
        << "PLGDN" << QList<Message>{removeQuestion(QStringLiteral("Gdańsk"))} << QList<Answer>{Answer::No};
    QTest::newRow("a user's port, the first user in id order named")
        << "PLSZZ"
        << QList<Message>{removeQuestion(QStringLiteral("Szczecin")), Message{user, QString(), Buttons::Ok, Icon::None, 0}}
        << QList<Answer>{Answer::Yes, Answer::Ok};
    // clang-format on
}

// Each case ends with remove returning false and the rows as opening left them, whether the
// refusal came before the question, from the answer or from a user who has the port.
void TstWybPortuModel::removalRefusals()
{
    QFETCH(QString, port);
    QFETCH(QList<Message>, messages);
    QFETCH(QList<Answer>, answers);
    start();
    select(port);

    // Messages and answers are paired by position, so both lists of a case need the same length,
    // in the order the messages appear.
    for (int i = 0; i < messages.size(); ++i)
        m_s->prompter.expect(messages[i], answers[i]);
    QVERIFY(!m_model->remove());
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"}));
    // A refusal, even one after a yes, must leave the window with its shared use of the ports.
    QVERIFY(!exclusiveElsewhere());
}

void TstWybPortuModel::removalDropsTheRowForGood()
{
    start();
    select(QStringLiteral("PLGDN"));
    m_s->prompter.expect(removeQuestion(QStringLiteral("Gdańsk")), Answer::Yes);
    QVERIFY(m_model->remove());
    // processed lists rows marked deleted as well, so PLGDN missing here means that its row left
    // the table and was not just marked.
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDY T", "PLSZZ N"}));
    // The window has its shared use back until it closes.
    QVERIFY(m_model->isOpen());
    QVERIFY(!exclusiveElsewhere());
}

// Removal needs the ports exclusively, so another window's shared use has to stop it with nothing
// changed. Once that window is gone the same removal has to succeed.
void TstWybPortuModel::removalFailsWhileAnotherWindowIsOpen()
{
    start();
    {
        // The same window open on another workstation.
        LockService otherLocks(m_s->database.folder(), m_s->database.settings());
        // Shares the context, the database and the prompter with the first session; only the lock
        // service is its own, so the refusal can come from nothing but the lock.
        ui::Session other{m_s->context, m_s->session.installation, m_s->db(), otherLocks, m_s->prompter, m_s->clock};
        wyb_portuModel otherWindow(other);
        otherWindow.open();

        select(QStringLiteral("PLGDN"));
        // The question comes first and the refusal after it: the lock is found taken only once the
        // user has said yes.
        m_s->prompter.expect(removeQuestion(QStringLiteral("Gdańsk")), Answer::Yes);
        m_s->prompter.expect(InUse);
        QVERIFY(!m_model->remove());
        // No row carries the word for deleted, so the attempt stopped before it marked anything.
        QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"}));
        QCOMPARE(shown(m_model->ports()), (QStringList{"PLGDN Gdańsk", "PLGDY Gdynia T", "PLSZZ Szczecin"}));
        QVERIFY(m_model->isOpen());
    }
    // The other window closed: the window still holds its own shared use, which does not stand in
    // its own way.
    QVERIFY(!exclusiveElsewhere());
    // PLGDN is still the current row after the failed attempt, so it is not selected again.
    m_s->prompter.expect(removeQuestion(QStringLiteral("Gdańsk")), Answer::Yes);
    QVERIFY(m_model->remove());
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDY T", "PLSZZ N"}));
}

void TstWybPortuModel::changeOnTheCurrentPortAsksNothing()
{
    start();
    select(QStringLiteral("PLGDY"));
    // The focus is put on the button first, so that its return to the grid at the end can be seen.
    m_model->form().focus(QStringLiteral("Zmien"));
    m_model->change();
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"}));
    // konfigur still holds PLGDN although the current port is PLGDY: with no change to make, it is
    // not brought into line either.
    QCOMPARE(Table(m_s->db(), u"konfigur").first(Query())->text(u"kod_portu"), QStringLiteral("PLGDN"));
    QCOMPARE(userPort(m_s->db(), QStringLiteral("adam")), QStringLiteral("PLGDY"));
    QCOMPARE(m_s->context.pelport, QStringLiteral("PLGDY"));
    QCOMPARE(m_s->captions, 0);
    QCOMPARE(m_model->form().current(), QStringLiteral("port_meld"));
}

// After a yes PLSZZ is expected in the mark, the user's row and the context. After a no these stay
// with PLGDY, the port that opening had marked.
void TstWybPortuModel::changeMakesTheSelectedPortCurrent_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");

    // clang-format off
    QTest::newRow("yes") << Answer::Yes << QStringList{"PLGDN N", "PLGDY N", "PLSZZ T"} << "PLSZZ" << "Szczecin";
    QTest::newRow("no") << Answer::No << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"} << "PLGDY" << "Gdynia";
    // clang-format on
}

void TstWybPortuModel::changeMakesTheSelectedPortCurrent()
{
    QFETCH(Answer, answer);
    QFETCH(QStringList, after);
    QFETCH(QString, port);
    QFETCH(QString, name);
    start();
    fieldflow::FormModel &form = m_model->form();
    select(QStringLiteral("PLSZZ"));
    QCOMPARE(form.value(QStringLiteral("nazwa_port")).toString(), QStringLiteral("Szczecin"));
    form.focus(QStringLiteral("Zmien"));

    m_s->prompter.expect(changeQuestion(QStringLiteral("Szczecin")), answer);
    m_model->change();
    QCOMPARE(processed(m_s->db()), after);
    // konfigur began with PLGDN, not with the current port, so after a no it must still hold that
    // and not the PLGDY of the other places.
    QCOMPARE(Table(m_s->db(), u"konfigur").first(Query())->text(u"kod_portu"),
             answer == Answer::Yes ? port : QStringLiteral("PLGDN"));
    QCOMPARE(userPort(m_s->db(), QStringLiteral("adam")), port);
    QCOMPARE(userPort(m_s->db(), QStringLiteral("zenon")), QStringLiteral("PLSZZ"));
    QCOMPARE(m_s->context.pelport, port);
    QCOMPARE(m_s->context.pelport_naz, name);
    // Counts up once per change made and stays at 0 when the answer is no.
    QCOMPARE(m_s->captions, answer == Answer::Yes ? 1 : 0);
    QCOMPARE(form.caption(QStringLiteral("aktualny")), QStringLiteral("Aktualnie przetwarzany port: ") + name);
    QCOMPARE(form.current(), QStringLiteral("port_meld"));
    // Whatever the answer, the row picked stays current; only the mark depends on it, as the next
    // line checks.
    QCOMPARE(currentCode(m_model->ports()), QStringLiteral("PLSZZ"));
    QCOMPARE(m_model->ports().at(m_model->ports().currentRecord()).flag(u"wybrany_port"), answer == Answer::Yes);

    if (answer == Answer::Yes) {
        // The new port is the one a next change takes the mark from.
        select(QStringLiteral("PLGDN"));
        // From PLSZZ to PLGDN: the mark has to leave PLSZZ, which a model still holding PLGDY as
        // the current port would miss, leaving two marks.
        m_s->prompter.expect(changeQuestion(QStringLiteral("Gdańsk")), Answer::Yes);
        m_model->change();
        QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN T", "PLGDY N", "PLSZZ N"}));
        QCOMPARE(m_s->captions, 2);
    }
}

void TstWybPortuModel::changeWithThePreviousRowGone()
{
    start();
    // The row of the current port vanished while the window was open.
    Table portMeld(m_s->db(), u"port_meld");
    // Marking alone would leave the row in the table; pack takes it out, so the change finds no
    // PLGDY to take the mark from.
    portMeld.markDeleted(Query().eq(QStringLiteral("kod_portu"), QStringLiteral("PLGDY")));
    portMeld.pack();
    select(QStringLiteral("PLSZZ"));

    // The question comes before the message about the file, because the missing row matters only
    // once the change is agreed.
    m_s->prompter.expect(changeQuestion(QStringLiteral("Szczecin")), Answer::Yes);
    m_s->prompter.expect(FileDamaged);
    m_model->change();
    // The change goes on all the same.
    QCOMPARE(processed(m_s->db()), (QStringList{"PLGDN N", "PLSZZ T"}));
    QCOMPARE(Table(m_s->db(), u"konfigur").first(Query())->text(u"kod_portu"), QStringLiteral("PLSZZ"));
    QCOMPARE(userPort(m_s->db(), QStringLiteral("adam")), QStringLiteral("PLSZZ"));
    QCOMPARE(m_s->context.pelport, QStringLiteral("PLSZZ"));
    QCOMPARE(m_s->context.pelport_naz, QStringLiteral("Szczecin"));
    QCOMPARE(m_s->captions, 1);
}

// closed says whether the click should end the window. Wyjscie closes it without a question, while
// Usun closes it only if the port was really removed.
void TstWybPortuModel::buttonsThatCloseTheWindow_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<Message>>("messages");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("after");

    // clang-format off
    QTest::newRow("Wyjście")
        << "PLGDN" << "Wyjscie" << QList<Message>{} << QList<Answer>{} << true
        << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"};
    QTest::newRow("Usuń port, removed")
        << "PLGDN" << "Usun" << QList<Message>{removeQuestion(QStringLiteral("Gdańsk"))} << QList<Answer>{Answer::Yes}
        << true << QStringList{"PLGDY T", "PLSZZ N"};
    QTest::newRow("Usuń port, answered no")
        << "PLGDN" << "Usun" << QList<Message>{removeQuestion(QStringLiteral("Gdańsk"))} << QList<Answer>{Answer::No}
        << false << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"};
    QTest::newRow("Usuń port on the current port")
        << "PLGDY" << "Usun" << QList<Message>{CurrentRefused} << QList<Answer>{Answer::Ok} << false
        << QStringList{"PLGDN N", "PLGDY T", "PLSZZ N"};
    // clang-format on
}

// Clicks the button through the form instead of calling the action. That is what closes the window
// after a removal: remove called directly leaves the model open.
void TstWybPortuModel::buttonsThatCloseTheWindow()
{
    QFETCH(QString, port);
    QFETCH(QString, button);
    QFETCH(QList<Message>, messages);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, closed);
    QFETCH(QStringList, after);
    start();
    select(port);
    for (int i = 0; i < messages.size(); ++i)
        m_s->prompter.expect(messages[i], answers[i]);

    m_model->form().click(button);
    QCOMPARE(m_model->form().isClosed(), closed);
    // Each closing here counts as accepted, the one after a removal as well as Wyjscie, so one
    // flag serves both checks.
    QCOMPARE(m_model->form().isAccepted(), closed);
    QCOMPARE(processed(m_s->db()), after);
    // A closed window has given the processed ports back; an open one keeps them.
    QCOMPARE(m_model->isOpen(), !closed);
    // The model object still exists, so a lock that is free here was released by the closing
    // itself.
    QCOMPARE(exclusiveElsewhere(), closed);
}

// No widget is made, so this main goes without a GUI application and the tests need no display.
QTEST_GUILESS_MAIN(TstWybPortuModel)
#include "tst_wyb_portumodel.moc"
