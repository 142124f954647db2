/*
 * Runs the login logic of logowModel without a window, over a small database of users, agents,
 * ports and one configuration row. init() builds that data with a clock in March 2023; a test then
 * changes rows, scripts the expected messages on the prompter, makes a model with makeModel() and
 * plays the user with logIn(). Leaving the password field runs the whole login at once, so data,
 * clock and script must be ready before it. The tests then compare the outcome, the session
 * context, the user's lock and the stored rows.
 */
#include "core/password.h"
#include "store/database.h"
#include "store/dispatchjournal.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/logow/logowmodel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Lets Message be a column of test data, for addColumn() and QFETCH. The macro has to stand
// outside any namespace and before the first use, hence the full type name above the using lines.
Q_DECLARE_METATYPE(kalvestra::Message)

using namespace kalvestra;
using namespace kalvestra::store;
using namespace kalvestra::ui;
using namespace std::chrono_literals;

namespace {

// Title of the two messages about a wrong login or password; those about a missing login or an
// empty user table come under the other title.
const QString LoginTitle = QStringLiteral("L O G O W A N I E ");

const Message NoLoginMessage{QStringLiteral("Użytkownik nie został wybrany ! "), Dorventa, Buttons::Ok,
                             Icon::Exclamation, 0};
const Message NoUsersMessage{QStringLiteral("Pusty zbior użytkowników!!!"), Dorventa, Buttons::Ok, Icon::Exclamation,
                             0};
const Message WrongLoginMessage{QStringLiteral("Błędny login"), LoginTitle, Buttons::Ok, Icon::Exclamation, 0};
// Asks a question, unlike the messages above: Yes leaves the form open for another password, No
// ends the program.
const Message WrongPasswordMessage{QStringLiteral("Błędne hasło\rCzy chcesz wprowadzić powtórnie ?"), LoginTitle,
                                   Buttons::YesNo, Icon::Question, 0};

// Expected when the configured month is the month of the clock. The name is that of the port the
// login settles on, for example "Gdynia" for PLGDY.
Message portMessage(const QString &portName)
{
    return {QStringLiteral("Port meldunkowy - ") + portName
                + QStringLiteral("\rZmiana przetwarzanego portu dostępna jest w opcji ADMINISTRACJA"),
            QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0};
}

// Takes the place of portMessage() when the configured month is not the clock's. The month is
// given as a name in capitals, so "03" appears as "MARZEC".
Message monthMessage(const QString &month, const QString &portName)
{
    return {QStringLiteral("Przetwarzany miesiąc - ") + month + QStringLiteral("\rport meldunkowy - ") + portName
                + QStringLiteral("\rZmiana miesiąca i portu dostępna jest w opcji ADMINISTRACJA"),
            QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0};
}

// The name is the user's first name, a blank and the surname. With an empty first name the blank
// stays in front, as in " Administrator".
Message agentMismatchMessage(const QString &name)
{
    return {QStringLiteral("Niezgodne dane dla agenta - ") + name
                + QStringLiteral("\rProszę skontaktować się z autorami systemu"),
            QString(), Buttons::Ok, Icon::None, 0};
}

// The icon tells the cases apart: Information for a package that was completed, Exclamation for
// one undone, lost or not writable.
Message interruptedMessage(const QString &text, Icon icon)
{
    return {QStringLiteral("Poprzednia wysyłka danych została przerwana.\r") + text, QStringLiteral("Quirande"),
            Buttons::Ok, icon, 0};
}

// A dispatch of the user's on this workstation stopped with the marks committed or not, its
// work file written or not; returns the package's path.
QString interruptedDispatch(Database &db, const QString &folder, const QString &user, const QString &name,
                            bool committed, bool written)
{
    const QString package = folder + u'/' + name;
    DispatchJournal journal(db, user, DispatchJournal::thisWorkstation());
    // The entry outlives the journal object, as it would a program that stopped halfway. Committed
    // and written gives a dispatch to finish, written alone one to undo, and committed alone one
    // whose file is lost.
    const qint64 entry = journal.begin(package);
    if (committed)
        journal.commit(entry);
    if (written) {
        // The work file lies beside the package under its name with ".tmp" added, so d.pak has
        // d.pak.tmp. The folder must already exist, or no file is written. The text names the
        // package, so a test can recognise it after the move.
        QFile work(DispatchJournal::workFileOf(package));
        if (work.open(QIODevice::WriteOnly))
            work.write("paczka " + name.toLatin1());
    }
    return package;
}

// A clock in March, the month of the fixture's configuration.
const QDateTime InMarch(QDate(2023, 3, 20), QTime(9, 15, 30));

} // namespace

// The tests share the fixture of init() and the replaceable configuration callback. The fixture is
// rebuilt before each test and each data row, so a test may delete or change rows freely.
class TestLogowModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loginList_data();
    void loginList();
    void cancelRunsNoCheck_data();
    void cancelRunsNoCheck();
    void refusedLogin_data();
    void refusedLogin();
    void loginByPrefix_data();
    void loginByPrefix();
    void wrongPasswordAgain();
    void wrongPasswordEnds();
    void userAlreadyWorking();
    void contextFilled();
    void administratorRule_data();
    void administratorRule();
    void agentMismatchEnds();
    void tonnageCorrectedOnce();
    void tonnageLeftWhenNotOld();
    void firstConfiguration_data();
    void firstConfiguration();
    void firstConfigurationNamesTheAgent();
    void processedMonthMessage_data();
    void processedMonthMessage();
    void interruptedDispatchesResumed();
    void anInterruptedDispatchThatCannotBeFinishedWaits();
    void clockBehindTheLatestReport_data();
    void clockBehindTheLatestReport();

private:
    // A login model over the fixture, with a short pause between lock attempts.
    std::unique_ptr<logowModel> makeModel();
    // Types the login and the password and leaves the password field: the login runs.
    void logIn(logowModel &model, const QString &login, const QString &password);
    // Rows are id, surname, first name, password word and port. The password is given as the plain
    // word tajne or inne and stored as its hash.
    void loadUsers(const QByteArray &rows);
    void loadAgents(const QByteArray &rows);
    // Reads one limit of a port from the table itself, so it shows what the login has stored. The
    // port has to be among the fixture's rows.
    qint64 stored(const QString &port, const QString &field);

    QString m_secret; // hash of "tajne"
    QString m_other; // hash of "inne"
    std::unique_ptr<TestSession> m_s;
    // Counts the runs of the default callback below; a test that puts in its own callback and
    // wants the count has to raise it there.
    int m_configurations = 0;
    // Stands for the configuration window. Its result says whether the configuration was finished;
    // false ends the program.
    std::function<bool()> m_firstConfiguration;
};

void TestLogowModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Hashed once for the whole run; init() puts the same two hashes into the user rows of each
    // test.
    m_secret = hashPassword(QStringLiteral("tajne"));
    m_other = hashPassword(QStringLiteral("inne"));
}

void TestLogowModel::init()
{
    m_s = std::make_unique<TestSession>(InMarch);
    Database &db = m_s->db();
    {
        Transaction t(db);
        createAllTables(db);
        // Table order differs from id order: "admiral" comes first in the table.
        loadUsers("admiral,KOWALSKA,ANNA,inne,PLSZZ\n"
                  "admin,NOWAK,JAN,tajne,PLGDY\n"
                  "adam,WIŚNIEWSKI,ADAM,tajne,PLGDY\n");
        // The agent has the names of the user admin, JAN NOWAK. The login compares the two, so
        // with the fixture unchanged admin is the user who gets in.
        loadAgents("12345678900000,JAN,NOWAK,586-000-11-22\n");
        // Year and month agree with the clock, so a plain login shows portMessage(). The port,
        // Szczecin, is deliberately not admin's Gdynia: that shows which values come from the user
        // and which from the configuration.
        loadCsv(db, QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu\n2023,03,Gdynia,PLSZZ\n");
        // These are the limits before the correction made at login; tonnageCorrectedOnce() lists
        // them afterwards. A changed figure here can keep the correction from running at all, as
        // tonnageLeftWhenNotOld() shows.
        loadCsv(db, QStringLiteral("pl_porty"),
                "kod_portu,nazwa_port,do_wyboru,dwt_u,dwt_k,gt_u,gt_k\n"
                "PLDAR,Darłowo,3,2000,4000,1500,2500\n"
                "PLELB,Elbląg,3,3000,4000,800,3000\n"
                "PLGDY,Gdynia,1,150000,200000,100000,200000\n"
                "PLKOL,Kołobrzeg,3,3000,5000,2000,4000\n"
                "PLSZZ,Szczecin,2,40000,50000,30000,40000\n"
                "PLTBZ,Trzebież,3,5000,8000,3000,5000\n"
                "PLUST,Ustka,3,2000,2500,1500,2000\n");
        t.commit();
    }
    m_configurations = 0;
    // Reports a finished configuration without touching the context. While konfigur has its row
    // the callback must not run, which contextFilled() checks by the count.
    m_firstConfiguration = [this] {
        ++m_configurations;
        return true;
    };
}

void TestLogowModel::cleanup()
{
    m_s.reset();
}

void TestLogowModel::loadUsers(const QByteArray &rows)
{
    // The words are replaced together with the commas on both sides, so just a whole field
    // matches: admin,NOWAK,JAN,tajne,PLGDY keeps its other fields and gets the quoted hash in the
    // fourth.
    QByteArray csv = "id,nazwisko,imie,haslo,kod_portu\n" + rows;
    // A hash holds commas: it goes in quotes.
    csv.replace(",tajne,", ",\"" + m_secret.toLatin1() + "\",");
    csv.replace(",inne,", ",\"" + m_other.toLatin1() + "\",");
    loadCsv(m_s->db(), QStringLiteral("uzyt"), csv);
}

void TestLogowModel::loadAgents(const QByteArray &rows)
{
    loadCsv(m_s->db(), QStringLiteral("agenci"), "id_a,imie_a,nazwisko_a,nip_a\n" + rows);
}

qint64 TestLogowModel::stored(const QString &port, const QString &field)
{
    return Table(m_s->db(), u"pl_porty").first(Query().eq(QStringLiteral("kod_portu"), port))->integer(field);
}

std::unique_ptr<logowModel> TestLogowModel::makeModel()
{
    // The member is called through a lambda and not copied, so the model runs whatever callback
    // the member holds at the moment of the login.
    auto model = std::make_unique<logowModel>(m_s->session, [this] { return m_firstConfiguration(); });
    // A user who is locked elsewhere is refused only after the lock attempts; the short pause
    // keeps such a test quick.
    model->setLockRetryInterval(1ms);
    // The form is started here so that each test gets a model ready for input.
    model->form().start();
    return model;
}

void TestLogowModel::logIn(logowModel &model, const QString &login, const QString &password)
{
    model.form().input(QStringLiteral("Login"), login);
    // If the password field cannot be entered, the helper returns here: nothing is typed and no
    // login runs.
    QVERIFY(model.form().enter(QStringLiteral("Haslo")));
    model.form().type(password);
    // This is the step that starts the check. cancelRunsNoCheck() therefore repeats the steps
    // above by hand and stops short of it.
    model.form().leave();
}

void TestLogowModel::loginList_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QStringList>("ids");

    // An empty "deleted" leaves the table as it is. The fixture stores admiral, admin, adam, so
    // the expected adam, admin, admiral can only come from sorting by id.
    QTest::newRow("every user") << QString() << QStringList{"adam", "admin", "admiral"};
    QTest::newRow("a user marked deleted") << "admin" << QStringList{"adam", "admiral"};
}

void TestLogowModel::loginList()
{
    QFETCH(QString, deleted);
    QFETCH(QStringList, ids);

    // Done before the model is made, so the list is built with the mark in place. The record stays
    // in the table and must still not be offered.
    if (!deleted.isEmpty())
        Table(m_s->db(), u"uzyt").markDeleted(Query().eq(QStringLiteral("id"), deleted));
    auto model = makeModel();

    // In id order, whatever the table's order: id, surname, first name; the id is the value.
    const QList<fieldflow::Choice> &rows = model->form().choices(QStringLiteral("Login"));
    QStringList keys;
    for (const fieldflow::Choice &row : rows)
        keys.append(row.key.toString());
    QCOMPARE(keys, ids);
    // First and last are the same users in both data rows, since the only one taken out is admin,
    // from the middle.
    QCOMPARE(rows.first().columns, (QStringList{"adam", "WIŚNIEWSKI", "ADAM"}));
    QCOMPARE(rows.last().columns, (QStringList{"admiral", "KOWALSKA", "ANNA"}));
    QCOMPARE(model->form().field(QStringLiteral("Login")).columnWidths, (QList<int>{80, 100, 80}));
}

void TestLogowModel::cancelRunsNoCheck_data()
{
    QTest::addColumn<bool>("byEscape");

    QTest::newRow("Anuluj") << false;
    QTest::newRow("Esc") << true;
}

void TestLogowModel::cancelRunsNoCheck()
{
    QFETCH(bool, byEscape);

    // No message: leaving is no attempt to log in, whatever the password typed.
    auto model = makeModel();
    // A valid login with a wrong password: had the check run, it would have asked the question
    // about the password, which is not scripted here.
    fieldflow::FormModel &form = model->form();
    form.input(QStringLiteral("Login"), QStringLiteral("admin"));
    QVERIFY(form.enter(QStringLiteral("Haslo")));
    form.type(QStringLiteral("zle"));
    if (byEscape)
        QVERIFY(form.press(Qt::Key_Escape));
    else
        form.click(QStringLiteral("Anuluj"));

    // Closed but not accepted, and no trace of the user: neither a lock nor a name in the context.
    QVERIFY(form.isClosed());
    QVERIFY(!form.isAccepted());
    QCOMPARE(model->outcome(), LoginOutcome::EndProgram);
    QCOMPARE(model->userLock(), nullptr);
    QCOMPARE(m_s->context.peluser, QString());
}

// The last column tells what becomes of the typed login. It stays after the messages about a
// missing login or an empty user table, even when it is just blanks, and is cleared after "Błędny
// login". The focus returns to the login field in each row.
void TestLogowModel::refusedLogin_data()
{
    QTest::addColumn<bool>("withUsers");
    QTest::addColumn<QString>("login");
    QTest::addColumn<Message>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("loginAfter");

    // clang-format off
    QTest::newRow("no login")      << true  << QString()        << NoLoginMessage    << "Login" << QString();
    QTest::newRow("blanks only")   << true  << QStringLiteral("   ") << NoLoginMessage << "Login" << "   ";
    QTest::newRow("no users")      << false << QStringLiteral("admin") << NoUsersMessage << "Login" << "admin";
    QTest::newRow("no such user")  << true  << QStringLiteral("zbych") << WrongLoginMessage << "Login" << QString();
    // Without regard to case ADM would be a prefix of admin, and the login would be found.
    QTest::newRow("case matters")  << true  << QStringLiteral("ADM") << WrongLoginMessage << "Login" << QString();
    // clang-format on
}

void TestLogowModel::refusedLogin()
{
    QFETCH(bool, withUsers);
    QFETCH(QString, login);
    QFETCH(Message, message);
    QFETCH(QString, focus);
    QFETCH(QString, loginAfter);

    // A query without conditions takes in every user. The records are still in the table, but
    // marked ones count as none.
    if (!withUsers)
        Table(m_s->db(), u"uzyt").markDeleted(Query());
    m_s->prompter.expect(message);
    auto model = makeModel();
    // The password is the right one for admin, so a refusal has its cause in the login or the user
    // table.
    logIn(*model, login, QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::Stay);
    QVERIFY(!model->form().isClosed());
    QCOMPARE(model->form().current(), focus);
    QCOMPARE(model->form().value(QStringLiteral("Login")).toString(), loginAfter);
    QCOMPARE(model->userLock(), nullptr);
    QCOMPARE(m_s->context.peluser, QString());
    // The program's caption is renewed only on the way to a successful login, so a refusal leaves
    // the count at zero.
    QCOMPARE(m_s->captions, 0);
}

// A login may be the beginning of an id. "adm" fits both admin and admiral; admiral comes first in
// the table, so getting admin proves the choice by id order. "adam" does not begin with "adm" and
// does not compete.
void TestLogowModel::loginByPrefix_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("user");

    // clang-format off
    QTest::newRow("adm: first in id order")  << "adm"          << "tajne"      << "admin";
    QTest::newRow("blanks around the login") << "  adm "       << "tajne"      << "admin";
    // Blanks are dropped inside the password as well as around it: " taj ne " counts as "tajne".
    QTest::newRow("blanks in the password")  << "admin"        << " taj ne "   << "admin";
    QTest::newRow("the longer id")           << "admir"        << "inne"       << "admiral";
    QTest::newRow("chosen from the list")    << "adam"         << "tajne"      << "adam";
    // clang-format on
}

void TestLogowModel::loginByPrefix()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, user);

    // Every user of the fixture may be the agent's.
    Table(m_s->db(), u"agenci").markDeleted(Query());
    // One agent for each user, with the same first name and surname; with the fixture's single
    // agent adam and admiral would end in the mismatch message.
    loadAgents("1,JAN,NOWAK,586-000-11-22\n2,ANNA,KOWALSKA,586-000-11-33\n3,ADAM,WIŚNIEWSKI,586-000-11-44\n");
    // The port comes from the user's own row: PLSZZ for admiral, PLGDY for the two others.
    m_s->prompter.expect(
        portMessage(user == QLatin1String("admiral") ? QStringLiteral("Szczecin") : QStringLiteral("Gdynia")));
    auto model = makeModel();
    logIn(*model, login, password);

    QCOMPARE(model->outcome(), LoginOutcome::Success);
    // The context and the lock take the full id found, not the text typed: "adm" becomes "admin".
    QCOMPARE(m_s->context.peluser, user);
    QVERIFY(model->userLock());
    QCOMPARE(model->userLock()->userId(), user);
    QVERIFY(model->userLock()->isLocked());
}

// Both admin and admiral begin with "adm", and "inne" is admiral's password. The user is settled
// by the login first; the password must not lead the search on to the next match.
void TestLogowModel::wrongPasswordAgain()
{
    m_s->prompter.expect(WrongPasswordMessage, Answer::Yes);
    auto model = makeModel();
    // "adm" is admin, whose password is not admiral's.
    logIn(*model, QStringLiteral("adm"), QStringLiteral("inne"));

    // After Yes the password is emptied and has the focus, while the login stays as typed, "adm"
    // and not "admin".
    QCOMPARE(model->outcome(), LoginOutcome::Stay);
    QCOMPARE(model->form().current(), QStringLiteral("Haslo"));
    QCOMPARE(model->form().value(QStringLiteral("Haslo")).toString(), QString());
    QCOMPARE(model->form().value(QStringLiteral("Login")).toString(), QStringLiteral("adm"));
    QCOMPARE(model->userLock(), nullptr);

    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    // No logIn() here: the focus is already in the password field, so typing and leaving it is
    // enough for the second attempt.
    model->form().type(QStringLiteral("tajne"));
    model->form().leave();
    QCOMPARE(model->outcome(), LoginOutcome::Success);
    QCOMPARE(m_s->context.peluser, QStringLiteral("admin"));
}

void TestLogowModel::wrongPasswordEnds()
{
    m_s->prompter.expect(WrongPasswordMessage, Answer::No);
    auto model = makeModel();
    // Set up before the login, since the request to close comes while logIn() runs. Exactly one is
    // expected.
    QSignalSpy closing(&model->form(), &fieldflow::FormModel::closeRequested);
    // The right password in capitals is a wrong one: case counts here as it does in the login.
    logIn(*model, QStringLiteral("admin"), QStringLiteral("TAJNE"));

    QCOMPARE(model->outcome(), LoginOutcome::EndProgram);
    QCOMPARE(closing.count(), 1);
    QCOMPARE(model->userLock(), nullptr);
    QCOMPARE(m_s->context.peluser, QString());
}

void TestLogowModel::userAlreadyWorking()
{
    // Another workstation: a second lock service, as a second program over the same data.
    LockService elsewhere(m_s->database.folder(), m_s->database.settings());
    // This lock must be held until the refusal has been checked; a UserLock given up earlier would
    // let the login through.
    UserLock working = elsewhere.userLock(QStringLiteral("admin"));
    QVERIFY(working.tryLock(1));

    m_s->prompter.expect(
        {QStringLiteral("Użytkownik admin już pracuje. "), Dorventa, Buttons::Ok, Icon::Exclamation, 0});
    auto model = makeModel();
    logIn(*model, QStringLiteral("adm"), QStringLiteral("tajne"));

    // The password was right, yet the form goes back to the login field with the password cleared,
    // so that another user can be chosen.
    QCOMPARE(model->outcome(), LoginOutcome::Stay);
    QCOMPARE(model->form().current(), QStringLiteral("Login"));
    QCOMPARE(model->form().value(QStringLiteral("Haslo")).toString(), QString());
    QCOMPARE(model->userLock(), nullptr);
    QCOMPARE(m_s->context.peluser, QString());
    // A refused login must not stamp the time of login: czas1 is still null, as the fixture left
    // it.
    QVERIFY(Table(m_s->db(), u"uzyt")
                .first(Query().eq(QStringLiteral("id"), QStringLiteral("admin")))
                ->dateTime(u"czas1")
                .isNull());

    // Once the other workstation has ended, the same user gets in.
    working.unlock();
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    // The same model serves again; a refusal leaves nothing behind that would stop a later login.
    logIn(*model, QStringLiteral("adm"), QStringLiteral("tajne"));
    QCOMPARE(model->outcome(), LoginOutcome::Success);

    // And now the user works here: the other workstation is refused.
    QVERIFY(!elsewhere.userLock(QStringLiteral("admin")).tryLock(2, 1ms));
}

void TestLogowModel::contextFilled()
{
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    auto model = makeModel();
    // Each entry joins the signal with the number of caption renewals so far. "hide0" then "in1"
    // thus proves in one comparison both the order of the signals and that the caption changed
    // between them.
    QStringList events;
    connect(model.get(), &logowModel::hideRequested, this,
            [&] { events << QStringLiteral("hide") + QString::number(m_s->captions); });
    connect(model.get(), &logowModel::loggedIn, this,
            [&] { events << QStringLiteral("in") + QString::number(m_s->captions); });
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::Success);
    // Success does not close the form. It is asked to hide, with the password already emptied.
    QVERIFY(!model->form().isClosed());
    QCOMPARE(model->form().value(QStringLiteral("Haslo")).toString(), QString());
    // Hidden before the caption is renewed, reported as logged in after it.
    QCOMPARE(events, (QStringList{QStringLiteral("hide0"), QStringLiteral("in1")}));
    QCOMPARE(m_configurations, 0);
    QCOMPARE(m_s->context.peluser, QStringLiteral("admin"));
    // Port code and name are the user's, PLGDY, while year, month and kapitanat below come from
    // the row of konfigur.
    QCOMPARE(m_s->context.pelport, QStringLiteral("PLGDY"));
    QCOMPARE(m_s->context.pelport_naz, QStringLiteral("Gdynia"));
    QCOMPARE(m_s->context.pelrok, QStringLiteral("2023"));
    QCOMPARE(m_s->context.pelmies, QStringLiteral("03"));
    QCOMPARE(m_s->context.pelkapitanat, QStringLiteral("Gdynia"));
    // The selection group is the configured port's (Szczecin), not the user's.
    QCOMPARE(m_s->context.peldo_wyboru, QStringLiteral("2"));
    QCOMPARE(m_s->context.pel_agent, QStringLiteral("JAN NOWAK"));
    QCOMPARE(m_s->context.pel_nipag, QStringLiteral("586-000-11-22"));
    const Record user = *Table(m_s->db(), u"uzyt").first(Query().eq(QStringLiteral("id"), QStringLiteral("admin")));
    // The time stamped on the user's row is that of the session's clock, which the test holds
    // still, so it can be compared exactly.
    QCOMPARE(user.dateTime(u"czas1"), InMarch);
    QCOMPARE(user.text(u"nazwisko"), QStringLiteral("NOWAK"));
}

// A user with the surname "Administrator" takes over the agent's names at login, but only while
// the table holds a single agent. Otherwise the names are compared as they stand, and the mismatch
// ends the program.
void TestLogowModel::administratorRule_data()
{
    QTest::addColumn<QByteArray>("agents");
    QTest::addColumn<bool>("secondDeleted");
    QTest::addColumn<bool>("renamed");

    // The agent's names are wider than the user's fields (15 and 24 characters).
    const QByteArray agent = "1,MARIA-MAGDALENA ALA,BRZĘCZYSZCZYKIEWICZ-KOWALSKA,586-000-11-22\n";
    // clang-format off
    QTest::newRow("one agent")                 << agent << false << true;
    QTest::newRow("two agents")                << agent + "2,JAN,NOWAK,586-000-11-33\n" << false << false;
    // A record marked deleted still counts: two agents are found, so the user is not renamed
    // although one agent is left in use.
    QTest::newRow("second one marked deleted") << agent + "2,JAN,NOWAK,586-000-11-33\n" << true << false;
    // clang-format on
}

void TestLogowModel::administratorRule()
{
    QFETCH(QByteArray, agents);
    QFETCH(bool, secondDeleted);
    QFETCH(bool, renamed);

    Table agenci(m_s->db(), u"agenci");
    agenci.markDeleted(Query());
    // Marking alone is not enough here. The fixture's agent has to leave the table, or the "one
    // agent" row would find two records.
    agenci.pack();
    loadAgents(agents);
    if (secondDeleted)
        agenci.markDeleted(Query().eq(QStringLiteral("id_a"), QStringLiteral("2")));
    Table uzyt(m_s->db(), u"uzyt");
    // Makes admin the user still to be named. The first name is empty, hence the leading blank in
    // the mismatch message expected below.
    uzyt.setFields(
        Query().eq(QStringLiteral("id"), QStringLiteral("admin")),
        {{QStringLiteral("nazwisko"), QStringLiteral("Administrator")}, {QStringLiteral("imie"), QString()}});

    if (renamed)
        m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    else
        m_s->prompter.expect(agentMismatchMessage(QStringLiteral(" Administrator")));
    auto model = makeModel();
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    const Record user = *uzyt.first(Query().eq(QStringLiteral("id"), QStringLiteral("admin")));
    if (renamed) {
        QCOMPARE(model->outcome(), LoginOutcome::Success);
        // Names are cut to the field's width, counted in characters. "MARIA-MAGDALENA" is exactly
        // 15, so " ALA" falls away; 19 letters, the hyphen and "KOWA" make the 24 of the surname.
        QCOMPARE(user.text(u"imie"), QStringLiteral("MARIA-MAGDALENA"));
        QCOMPARE(user.text(u"nazwisko"), QStringLiteral("BRZĘCZYSZCZYKIEWICZ-KOWA"));
        // The agent's own names, whole.
        QCOMPARE(m_s->context.pel_agent, QStringLiteral("MARIA-MAGDALENA ALA BRZĘCZYSZCZYKIEWICZ-KOWALSKA"));
        QCOMPARE(m_s->context.pel_nipag, QStringLiteral("586-000-11-22"));
    } else {
        // The refusal must leave the user's row as it was and put no agent into the context.
        QCOMPARE(model->outcome(), LoginOutcome::EndProgram);
        QVERIFY(model->form().isClosed());
        QCOMPARE(user.text(u"nazwisko"), QStringLiteral("Administrator"));
        QCOMPARE(user.text(u"imie"), QString());
        QCOMPARE(m_s->context.pel_agent, QString());
    }
}

// The agent JANUSZ begins with the user's JAN, so a comparison by prefix would pass; the names
// have to be equal. The message gives the user's name, not the agent's.
void TestLogowModel::agentMismatchEnds()
{
    Table(m_s->db(), u"agenci").setFields(Query(), {{QStringLiteral("imie_a"), QStringLiteral("JANUSZ")}});
    m_s->prompter.expect(agentMismatchMessage(QStringLiteral("JAN NOWAK")));
    auto model = makeModel();
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::EndProgram);
    QVERIFY(model->form().isClosed());
    QCOMPARE(m_s->captions, 0);
    // The program ends: the user's lock is given back.
    QCOMPARE(model->userLock(), nullptr);
    // Tried from a second lock service while the model is still alive, so the lock was released by
    // the login itself and not by the model's end.
    QVERIFY(LockService(m_s->database.folder(), m_s->database.settings()).userLock(QStringLiteral("admin")).tryLock(1));
}

// The list gives all four limits of the seven ports, those left alone too. PLDAR, for instance,
// goes from 2000 to 3500 in dwt_u and keeps 1500 in gt_u, while nothing changes for PLSZZ.
void TestLogowModel::tonnageCorrectedOnce()
{
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    // The model lives just for this statement, so the second login further down starts with a new
    // one.
    logIn(*makeModel(), QStringLiteral("admin"), QStringLiteral("tajne"));

    // clang-format off
    const QList<std::tuple<QString, QString, qint64>> expected{
        {"PLDAR", "dwt_u", 3500},  {"PLDAR", "dwt_k", 5000},  {"PLDAR", "gt_u", 1500},    {"PLDAR", "gt_k", 2500},
        {"PLELB", "dwt_u", 3000},  {"PLELB", "dwt_k", 4000},  {"PLELB", "gt_u", 1000},    {"PLELB", "gt_k", 3000},
        {"PLGDY", "dwt_u", 150000}, {"PLGDY", "dwt_k", 200000}, {"PLGDY", "gt_u", 100000}, {"PLGDY", "gt_k", 300000},
        {"PLKOL", "dwt_u", 3200},  {"PLKOL", "dwt_k", 6000},  {"PLKOL", "gt_u", 2000},    {"PLKOL", "gt_k", 5000},
        {"PLSZZ", "dwt_u", 40000}, {"PLSZZ", "dwt_k", 50000}, {"PLSZZ", "gt_u", 30000},   {"PLSZZ", "gt_k", 40000},
        {"PLTBZ", "dwt_u", 5000},  {"PLTBZ", "dwt_k", 10000}, {"PLTBZ", "gt_u", 3000},    {"PLTBZ", "gt_k", 6000},
        {"PLUST", "dwt_u", 2000},  {"PLUST", "dwt_k", 3000},  {"PLUST", "gt_u", 1500},    {"PLUST", "gt_k", 2000},
    };
    // clang-format on
    for (const auto &[port, field, value] : expected)
        QCOMPARE(stored(port, field), value);

    // A limit changed after the correction stays as it is at the next login.
    Table(m_s->db(), u"pl_porty")
        .setFields(Query().eq(QStringLiteral("kod_portu"), QStringLiteral("PLKOL")), {{QStringLiteral("dwt_u"), 1234}});
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    logIn(*makeModel(), QStringLiteral("admin"), QStringLiteral("tajne"));
    // The value 1234 is neither the old 3000 nor the corrected 3200: a correction run again would
    // have overwritten it.
    QCOMPARE(stored(QStringLiteral("PLKOL"), QStringLiteral("dwt_u")), 1234);
    QCOMPARE(stored(QStringLiteral("PLDAR"), QStringLiteral("dwt_u")), 3500);
}

// One limit that differs from its old value, 2001 instead of 2000, is enough to stop the
// correction for all ports, not just for this field or port.
void TestLogowModel::tonnageLeftWhenNotOld()
{
    Table(m_s->db(), u"pl_porty")
        .setFields(Query().eq(QStringLiteral("kod_portu"), QStringLiteral("PLDAR")), {{QStringLiteral("dwt_u"), 2001}});
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    logIn(*makeModel(), QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(stored(QStringLiteral("PLDAR"), QStringLiteral("dwt_u")), 2001);
    // With the correction these two would read 5000 and 300000; they keep the fixture's figures.
    QCOMPARE(stored(QStringLiteral("PLDAR"), QStringLiteral("dwt_k")), 4000);
    QCOMPARE(stored(QStringLiteral("PLGDY"), QStringLiteral("gt_k")), 200000);
}

void TestLogowModel::firstConfiguration_data()
{
    QTest::addColumn<bool>("finished");
    QTest::newRow("configured") << true;
    QTest::newRow("cancelled") << false;
}

void TestLogowModel::firstConfiguration()
{
    QFETCH(bool, finished);

    // Packing leaves the table without records, as before the first configuration; this is what
    // makes the login call the callback.
    Table konfigur(m_s->db(), u"konfigur");
    konfigur.markDeleted(Query());
    konfigur.pack();
    // The configuration window sets the context itself; the login goes on with its choice.
    QString userSeen;
    // Holds references to locals of this test, so it may run only while the test does. init() puts
    // the default back before the next one.
    m_firstConfiguration = [&] {
        ++m_configurations;
        // Kept to prove the order: the user is already in the context when the configuration
        // opens.
        userSeen = m_s->context.peluser;
        m_s->context.pelrok = QStringLiteral("2023");
        m_s->context.pelmies = QStringLiteral("01");
        m_s->context.pelport = QStringLiteral("PLSZZ");
        m_s->context.pelport_naz = QStringLiteral("Szczecin");
        return finished;
    };
    // The callback chooses January while the clock stands in March, hence the message with the
    // month. A cancelled configuration ends the program before any message.
    if (finished)
        m_s->prompter.expect(monthMessage(QStringLiteral("STYCZEŃ"), QStringLiteral("Szczecin")));
    auto model = makeModel();
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(m_configurations, 1);
    QCOMPARE(userSeen, QStringLiteral("admin"));
    QCOMPARE(model->outcome(), finished ? LoginOutcome::Success : LoginOutcome::EndProgram);
    QCOMPARE(model->form().isClosed(), !finished);
    // The port chosen in the configuration stands, in both cases. It is not replaced by PLGDY from
    // admin's own row, as it would be in a login with a stored configuration.
    QCOMPARE(m_s->context.pelport_naz, QStringLiteral("Szczecin"));
    QCOMPARE(m_s->captions, finished ? 1 : 0);
}

void TestLogowModel::firstConfigurationNamesTheAgent()
{
    // A fresh installation: no configuration, no agent, the first user still "Administrator".
    for (const char *table : {"konfigur", "agenci"}) {
        // Both tables are emptied for good, since a merely marked agent would still count in the
        // rule about the single agent.
        Table t(m_s->db(), QString::fromLatin1(table));
        t.markDeleted(Query());
        t.pack();
    }
    Table(m_s->db(), u"uzyt")
        .setFields(
            Query().eq(QStringLiteral("id"), QStringLiteral("adam")),
            {{QStringLiteral("imie"), QString()}, {QStringLiteral("nazwisko"), QStringLiteral("Administrator")}});
    // What the configuration and its agent window do: store the agent, rename the first user.
    m_firstConfiguration = [this] {
        loadAgents("12345678500000,EWA,ZIELIŃSKA,123-456-32-18\n");
        Table(m_s->db(), u"uzyt")
            .setFields(Query().eq(QStringLiteral("id"), QStringLiteral("adam")),
                       {{QStringLiteral("imie"), QStringLiteral("EWA")},
                        {QStringLiteral("nazwisko"), QStringLiteral("ZIELIŃSKA")}});
        // The month is the clock's, so the login goes on to portMessage() and not to the one
        // naming the month.
        m_s->context.pelrok = QStringLiteral("2023");
        m_s->context.pelmies = QStringLiteral("03");
        m_s->context.pelport = QStringLiteral("PLGDY");
        m_s->context.pelport_naz = QStringLiteral("Gdynia");
        return true;
    };
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    auto model = makeModel();
    logIn(*model, QStringLiteral("adam"), QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::Success);
    // There was no agent when the login began, so these values show that the agent is looked up
    // after the callback has returned.
    QCOMPARE(m_s->context.pel_agent, QStringLiteral("EWA ZIELIŃSKA"));
    QCOMPARE(m_s->context.pel_nipag, QStringLiteral("123-456-32-18"));
}

// Only the month is compared, not the year. A configuration for March 2023 is taken as current in
// March 2026, while December 2023 in January 2024 brings the message with the month's name.
void TestLogowModel::processedMonthMessage_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Message>("message");

    const QString port = QStringLiteral("Gdynia");
    // clang-format off
    QTest::newRow("March in March")              << "03" << InMarch << portMessage(port);
    QTest::newRow("March in a later year's March") << "03" << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << portMessage(port);
    QTest::newRow("March in April")              << "03" << QDateTime(QDate(2023, 4, 1), QTime(8, 0)) << monthMessage("MARZEC", port);
    QTest::newRow("December in January")         << "12" << QDateTime(QDate(2024, 1, 2), QTime(8, 0)) << monthMessage("GRUDZIEŃ", port);
    // clang-format on
}

void TestLogowModel::processedMonthMessage()
{
    QFETCH(QString, month);
    QFETCH(QDateTime, now);
    QFETCH(Message, message);

    Table(m_s->db(), u"konfigur").setFields(Query(), {{QStringLiteral("mc"), month}});
    // Set before the model is made, so that the whole login sees this time.
    m_s->clock.set(now);
    m_s->prompter.expect(message);
    auto model = makeModel();
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::Success);
    // The context takes the configured month even when the clock shows another; the clock's time
    // goes only into czas1 of the user.
    QCOMPARE(m_s->context.pelmies, month);
    const Record user = *Table(m_s->db(), u"uzyt").first(Query().eq(QStringLiteral("id"), QStringLiteral("admin")));
    QCOMPARE(user.dateTime(u"czas1"), now);
}

// At the next login on the workstation: a dispatch stopped after its marks' commit is finished,
// one stopped before it undone, one whose files are gone told; another user's left alone.
void TestLogowModel::interruptedDispatchesResumed()
{
    Database &db = m_s->db();
    const QString folder = m_s->database.folder() + QStringLiteral("/Wyslij");
    // The folder must exist before interruptedDispatch() is asked to write work files in it.
    QVERIFY(QDir().mkpath(folder));
    // The four entries cover the cases: a.pak to finish, b.pak to undo, c.pak with its file lost,
    // and d.pak that could be finished but belongs to adam.
    const QString finished
        = interruptedDispatch(db, folder, QStringLiteral("admin"), QStringLiteral("a.pak"), true, true);
    const QString undone
        = interruptedDispatch(db, folder, QStringLiteral("admin"), QStringLiteral("b.pak"), false, true);
    const QString lost = interruptedDispatch(db, folder, QStringLiteral("admin"), QStringLiteral("c.pak"), true, false);
    const QString others = interruptedDispatch(db, folder, QStringLiteral("adam"), QStringLiteral("d.pak"), true, true);

    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    // The usual message of the login comes first, then one for each of admin's entries in the
    // order they were begun. Nothing is expected about d.pak.
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    m_s->prompter.expect(
        interruptedMessage(QStringLiteral("Powstał plik do wysyłki ") + shown(finished), Icon::Information));
    m_s->prompter.expect(
        interruptedMessage(QStringLiteral("Plik ") + shown(undone)
                               + QStringLiteral(" nie powstał - formularze nie zostały oznaczone jako wysłane."),
                           Icon::Exclamation));
    m_s->prompter.expect(interruptedMessage(
        QStringLiteral("Brak pliku ") + shown(lost)
            + QStringLiteral(" - formularze zostały oznaczone jako wysłane.\rProszę ponownie wykonać wysyłkę."),
        Icon::Exclamation));
    auto model = makeModel();
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::Success);
    // a.pak.tmp has become a.pak, b.pak.tmp is gone, and c.pak never had a file. Only the work
    // file of the other user is left under its temporary name.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("a.pak"), QStringLiteral("d.pak.tmp")}));
    QFile package(finished);
    QVERIFY(package.open(QIODevice::ReadOnly));
    // The text written into the work file proves that the package is that file and not a new one.
    QCOMPARE(package.readAll(), QByteArray("paczka a.pak"));
    const QList<Record> left = Table(db, u"wysylki").select();
    // An entry goes once its user has been told, even that of the lost file; adam's waits for his
    // own login.
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().text(u"plik"), others);
}

// A package that cannot be put in place is told, the login goes on, and its entry waits.
void TestLogowModel::anInterruptedDispatchThatCannotBeFinishedWaits()
{
    Database &db = m_s->db();
    const QString folder = m_s->database.folder() + QStringLiteral("/Wyslij");
    // Begun without a work file because the folder does not exist yet; the file follows below.
    const QString package
        = interruptedDispatch(db, folder, QStringLiteral("admin"), QStringLiteral("a.pak"), true, false);
    // Puts a directory where the package should go, with another inside so that it is not empty
    // and cannot give way to the file. The same call creates the folder for the work files.
    QVERIFY(QDir().mkpath(package + QStringLiteral("/w_drodze")));
    QFile work(DispatchJournal::workFileOf(package));
    QVERIFY(work.open(QIODevice::WriteOnly));
    work.close();
    // The next one is finished all the same.
    const QString next = interruptedDispatch(db, folder, QStringLiteral("admin"), QStringLiteral("b.pak"), true, true);

    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    // The failure is told in its turn and does not stop the loop: the message about the next
    // package follows it.
    m_s->prompter.expect(interruptedMessage(
        QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(package), Icon::Exclamation));
    m_s->prompter.expect(interruptedMessage(QStringLiteral("Powstał plik do wysyłki ") + QDir::toNativeSeparators(next),
                                            Icon::Information));
    auto model = makeModel();
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::Success);
    const QList<Record> left = Table(db, u"wysylki").select();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().text(u"plik"), package);
    // Work file and entry both remain, which is what a later login needs to try again.
    QVERIFY(QFileInfo::exists(DispatchJournal::workFileOf(package)));
    QVERIFY(QFileInfo(next).isFile());
}

void TestLogowModel::clockBehindTheLatestReport_data()
{
    QTest::addColumn<QByteArray>("reports"); // nr_form,data_r of `statki`
    QTest::addColumn<QString>("deleted"); // a report marked deleted, by number
    QTest::addColumn<QString>("latest"); // as the warning shows it; empty: no warning

    // clang-format off
    QTest::newRow("no report")                  << QByteArray() << QString() << QString();
    // The clock stands at 20 March 2023. A report of the same day is not ahead of it, so no
    // warning comes.
    QTest::newRow("the latest report today")    << QByteArray("0000123,2023-03-01\n0000223,2023-03-20\n") << QString() << QString();
    // The later date belongs to the first row with the lower number, so the latest report is found
    // by its date and not by number or position.
    QTest::newRow("the latest report tomorrow") << QByteArray("0000123,2023-03-21\n0000223,2023-03-01\n") << QString() << "21.03.2023";
    // Of two dates after the clock the warning names the later. The third report has no date and
    // must not disturb the search.
    QTest::newRow("the latest of two after")    << QByteArray("0000123,2023-04-02\n0000223,2024-01-15\n0000323,\n") << QString() << "15.01.2024";
    // Without the deleted report of 1 May the latest is 19 March, a day before the clock.
    QTest::newRow("the later one deleted")      << QByteArray("0000123,2023-03-19\n0000223,2023-05-01\n") << "0000223" << QString();
    // clang-format on
}

// On SQLite the workstation's own clock dates the reports: a clock behind the latest report
// (from a workstation whose clock is ahead) is told at the login. The server's clock of
// PostgreSQL is every workstation's: no warning there.
void TestLogowModel::clockBehindTheLatestReport()
{
    QFETCH(QByteArray, reports);
    QFETCH(QString, deleted);
    QFETCH(QString, latest);

    Database &db = m_s->db();
    if (!reports.isEmpty())
        loadCsv(db, QStringLiteral("statki"), "nr_form,data_r\n" + reports);
    if (!deleted.isEmpty())
        Table(db, u"statki").markDeleted(Query().eq(QStringLiteral("nr_form"), deleted));
    // The warning is scripted ahead of the port message, as it appears first. On the other engine
    // the same data must bring the port message alone.
    if (!latest.isEmpty() && db.engine() == Engine::Sqlite) {
        m_s->prompter.expect(dorventa(QStringLiteral("Data ustawiona na tym komputerze (20.03.2023) jest wcześniejsza "
                                                     "niż data ostatniego zapisanego formularza (")
                                          + latest
                                          + QStringLiteral(").\rProszę sprawdzić ustawienie zegara komputera."),
                                      Buttons::Ok, Icon::Exclamation));
    }
    m_s->prompter.expect(portMessage(QStringLiteral("Gdynia")));
    auto model = makeModel();
    logIn(*model, QStringLiteral("admin"), QStringLiteral("tajne"));

    QCOMPARE(model->outcome(), LoginOutcome::Success);
    // Catches a warning that was scripted but never shown, which the successful outcome alone
    // would not reveal.
    QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
}

// Runs on a plain QCoreApplication: the model and its form need no widgets, so the tests work
// without a display.
QTEST_GUILESS_MAIN(TestLogowModel)
#include "tst_logowmodel.moc"
