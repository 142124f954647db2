/*
 * Runs the users window's model against a small seeded database, with scripted answers standing in
 * for its message boxes. Before each test row a session with a fixed clock is built, the tables
 * are filled and the model is opened. A test then queues the questions it expects, drives the form
 * as a user would, and checks the form state, the grid and the stored records. Every user in
 * `uzyt` except the bare administrator has a matching agent in `agenci`, so most tests look at
 * both tables. Cleanup finally asks the prompter whether the script was kept.
 */
#include "core/identifiers.h"
#include "core/password.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/uzytkow/uzytkowmodel.h"

#include <QDir>
#include <QTest>
#include <memory>

// Both types travel through QTest data tables by way of QVariant, which needs them as metatypes.
// The macro has to stand at global scope, hence before the using directives and with qualified
// names.
Q_DECLARE_METATYPE(kalvestra::Answer)
Q_DECLARE_METATYPE(kalvestra::Message)

using namespace kalvestra;
using namespace kalvestra::store;
using ui::uzytkowModel;

namespace {

// These constants are initialised from top to bottom, so Title, Warning and AnotherNip must stay
// above the messages built from them.
const QString Title = QStringLiteral("DORVENTA");
const QString Warning = QStringLiteral("U W A G A !");
// Its hash goes into the settings in init(), and the password stored for a newly added user must
// verify against it.
const QString InitialPassword = QStringLiteral("poczatek1");
// Shared ending of the two NIP questions: Yes returns to an emptied NIP field, No gives up typing
// and has a NIS generated.
const QString AnotherNip
    = QStringLiteral("Czy chcesz wprowadzić nowy (jeśli NIE zostanie wygenerowany automatycznie)? ");
const Message NipQuestion{QStringLiteral("Czy chcesz wprowdzić nr NIP/NIS (nr identyfikacji statystycznej)?\r"
                                         "Jeśli NIE numer NIS zostanie wygenerowany automatycznie.\r"
                                         "UWAGA:\r"
                                         "Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                                         "na każdym z nich MUSI MIEĆ INNY numer NIS - wygenerowany automatycznie! "),
                          Title, Buttons::YesNo, Icon::Question, 0};
// JAN KOWALSKI is the agent seeded with 111-111-11-11, so this text matches only when that number
// is typed.
const Message HeldNip{QStringLiteral("Taki symbol NIP/NIS posiada użytkownik: JAN KOWALSKI\r") + AnotherNip, Title,
                      Buttons::YesNo, Icon::Question, 0};
const Message BadNip{QStringLiteral("Błędny symbol NIP/NIS \r") + AnotherNip, Title, Buttons::YesNo, Icon::Question, 0};
// The question forms of the duplicate checks come up while a field is being left and offer a
// choice. LoginTaken and NamesTaken below are the final refusals at acceptance, with an Ok button
// only.
const Message LoginQuestion{QStringLiteral("\r Taki login już istnieje!!!\r Czy chcesz kontynuować ? "), Title,
                            Buttons::YesNo, Icon::Exclamation, 0};
const Message NamesQuestion{
    QStringLiteral("\r Użytkownik o tym imieniu i nazwisku już istnieje!!!\r Czy chcesz kontynuować ? "), Title,
    Buttons::YesNo, Icon::Exclamation, 0};
const Message LoginTaken{QStringLiteral("\r  Taki login już istnieje!!!\r"), Title, Buttons::Ok, Icon::Exclamation, 0};
const Message NamesTaken{QStringLiteral("\r Użytkownik o tym imieniu i nazwisku już istnieje!!!\r"), Title, Buttons::Ok,
                         Icon::Exclamation, 0};
const Message BadEmail{QStringLiteral("Popraw ADRES E-mail !"), QString(), Buttons::Ok, Icon::None, 0};
const Message Unsent{QStringLiteral("Nie można usunąć agenta jeśli w danych znajdują się\r"
                                    "wprowadzone przez niego zestawienia wejścia/wyjścia,\r"
                                    "które nie zostały jeszcze wysłane do kapitanatu ."),
                     Warning, Buttons::Ok, Icon::None, 0};
const Message NotAdmin{QStringLiteral("Nie można usunąć administratora."), Warning, Buttons::Ok, Icon::None, 0};
const Message NotSelf{QStringLiteral("Nie można usunąć samego siebie."), Warning, Buttons::Ok, Icon::None, 0};

// The names are expected as surname, blank, first name, taken from the user's record and not from
// the agent's, whose first name may be longer.
Message deleteQuestion(const QString &names)
{
    return Message{QStringLiteral("Czy chcesz usunąć użytkownika: ") + names, Warning, Buttons::OkCancel,
                   Icon::Exclamation, 0};
}

// Users whose physical order is not their id order, one of them with names in mixed case as old
// data may hold them; agents whose first in name order carries a REGON of its own; reports of
// the agents in two ports, sent, unsent and deleted.
void fill(Database &db)
{
    // The tables and their rows are written in one transaction, so a seed that stops half way is
    // not committed.
    Transaction t(db);
    createAllTables(db);
    // In id order the rows become admin 0, admin2 1, basia 2, jan 3, janek 4, piotr 5 and zofia 6.
    // The tests select users by these positions, so adding or renaming a user here shifts them.
    // The ids admin2 and janek begin with another id on purpose, for the prefix cases of deletion.
    loadCsv(db, QStringLiteral("uzyt"),
            "id,nazwisko,imie,haslo,kod_portu\n"
            "jan,KOWALSKI,JAN,x,PLGDY\nzofia,Zając,Zofia,x,PLGDY\nadmin,Administrator,,x,PLGDY\n"
            "piotr,PIOTROWSKI,PIOTR,x,PLGDN\nbasia,NOWICKA,BARBARA-MAGDALE,x,PLGDY\njanek,NOWAK,JANEK,x,PLGDY\n"
            "admin2,ADAMSKA,ADA,x,PLGDY\n");
    // There is no row for the plain administrator, which gives the case of a user without an
    // agent. ADAMSKA comes first by surname and alone has 12345678500000, the value that the model
    // and each new agent must show.
    loadCsv(db, QStringLiteral("agenci"),
            "id_a,imie_a,nazwisko_a,nip_a\n"
            "99999999900000,JAN,KOWALSKI,111-111-11-11\n99999999900000,PIOTR,PIOTROWSKI,222-222-22-22\n"
            "12345678500000,ADA,ADAMSKA,333-333-33-33\n99999999900000,BARBARA-MAGDALENA,NOWICKA,444-444-44-44\n"
            "99999999900000,Zofia,Zając,555-555-55-55\n99999999900000,JANEK,NOWAK,666-666-66-66\n");
    // Only PIOTROWSKI is held back by a report: his is unsent and lies in PLSZZ, neither his own
    // port nor the session's. Zając has one sent and one deleted, NOWICKA one sent, so both can be
    // removed.
    loadCsv(db, QStringLiteral("statki"),
            "kod_portu,nr_form,nip_a,wyslany,usuniety\n"
            "PLSZZ,0000127,222-222-22-22, , \nPLGDY,0000227,555-555-55-55,X, \n"
            "PLGDY,0000327,555-555-55-55, ,*\nPLGDY,0000427,444-444-44-44,X, \n");
    // The row already has its `usuniety` column set by the load. This also marks the record itself
    // as deleted, the state that queries without withDeleted() skip.
    Table(db, u"statki").markDeleted(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000327")));
    t.commit();
}

QStringList ids(const QList<Record> &users)
{
    QStringList listed;
    for (const Record &user : users)
        listed.append(user.text(u"id"));
    return listed;
}

// Looks among the deleted records too, so that a test can tell a record marked as deleted from one
// that was never stored.
std::optional<Record> storedUser(Database &db, const QString &id)
{
    return Table(db, u"uzyt").first(Query().eq(QStringLiteral("id"), id).withDeleted());
}

std::optional<Record> storedAgent(Database &db, const QString &nip)
{
    return Table(db, u"agenci").first(Query().eq(QStringLiteral("nip_a"), nip).withDeleted());
}

} // namespace

// The users window's rules: browsing, adding a user with his agent (NIP typed or NIS generated),
// the duplicate and completeness checks, and the guards of deletion.
class TstUzytkowModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order declared, with init() and cleanup() around each
    // test and each data row. A slot ending in _data supplies the rows for the slot of the same
    // name without that ending.
    void initTestCase();
    void init();
    void cleanup();
    void opensBrowsingTheFirstUserInIdOrder();
    void movingInTheGridShowsTheUser();
    void theGridShowsLoginAndNames();
    void entryRules_data();
    void entryRules();
    void newUserWithAGeneratedNis();
    void nipField_data();
    void nipField();
    void takenLoginAskedThenRefused();
    void takenNamesAskedThenRefused();
    void incompleteEntry_data();
    void incompleteEntry();
    void emailNeedsAnAtSign();
    void buttonsFromABadEmail_data();
    void buttonsFromABadEmail();
    void acceptWhileBrowsingStoresNothing();
    void deletionRefused_data();
    void deletionRefused();
    void deletionMarksTheUserAndHisAgent();
    void cancelledDeletionKeepsBoth();
    void unsentReportInAnotherPortUntilSent();

private:
    // The helpers stay out of the slots section, since Qt Test would otherwise take an
    // argumentless one for a test.
    void startAdding(Answer nip);
    void typeAndLeave(const QString &text);
    void fillNames(const QString &login, const QString &surname, const QString &firstName);
    fieldflow::FormModel &form() { return m_model->form(); }
    QString value(const QString &field) { return form().value(field).toString(); }
    // Counts deleted records as well. An unchanged total therefore shows that nothing was
    // inserted, while a deletion does not alter it.
    qint64 count(QStringView table) { return Table(m_s->db(), table).count(Query().withDeleted()); }

    // The model is built on the session held here, so m_s is declared first and is destroyed last.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<uzytkowModel> m_model;
};

void TstUzytkowModel::initTestCase()
{
    // A skip in initTestCase() skips every test of the class, so a machine without a database
    // reports a skip and not a row of failures.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstUzytkowModel::init()
{
    // The time of day matters: 10:20:30 is second 37230 of the day, and a generated NIS is
    // computed from it. Another time here would break the expected 372-30 prefix.
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 9, 14), QTime(10, 20, 30)));
    fill(m_s->db());
    // The data folder has to exist before the settings are written, and the settings are in place
    // before the model is created.
    QVERIFY(QDir().mkpath(m_s->session.installation.dataFolder()));
    m_s->session.installation.writeSettings(m_s->database.settings(), hashPassword(InitialPassword));
    // The signed-in user decides whom the model refuses to delete as himself, and the port is the
    // one given to a new user.
    m_s->context.peluser = QStringLiteral("jan");
    m_s->context.pelport = QStringLiteral("PLGDY");
    m_model = std::make_unique<uzytkowModel>(m_s->session);
    m_model->open();
}

void TstUzytkowModel::cleanup()
{
    // Fails the test when the prompter reports that its script was not kept. This must be read
    // before the session, which owns the prompter, is released.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    // The model goes before the session it was built on.
    m_model.reset();
    m_s.reset();
}

void TstUzytkowModel::startAdding(Answer nip)
{
    // The question comes up inside nowaPozycja(), so the expectation has to be queued before the
    // call. Yes opens the NIP field, No goes straight to the login with the field hidden.
    m_s->prompter.expect(NipQuestion, nip);
    m_model->nowaPozycja();
}

void TstUzytkowModel::typeAndLeave(const QString &text)
{
    // Typing applies the entry rules, and leaving runs the field's check and moves the focus. A
    // question raised by the check must therefore be expected before this helper is called.
    form().type(text);
    form().leave();
}

void TstUzytkowModel::fillNames(const QString &login, const QString &surname, const QString &firstName)
{
    // The three values go to whichever field has the focus, so the helper works only from the
    // login field. It ends on `telefon` when no duplicate is found.
    QCOMPARE(form().current(), QStringLiteral("id"));
    typeAndLeave(login);
    typeAndLeave(surname);
    typeAndLeave(firstName);
}

void TstUzytkowModel::opensBrowsingTheFirstUserInIdOrder()
{
    // P is the browsing mode and D, seen in later tests, the adding mode.
    QCOMPARE(m_model->ctryb(), QChar(u'P'));
    QCOMPARE(m_model->regonek(), QStringLiteral("12345678500000"));
    QCOMPARE(ids(m_model->users().live()), (QStringList{"admin", "admin2", "basia", "jan", "janek", "piotr", "zofia"}));
    QCOMPARE(m_model->users().current(), 0);
    QCOMPARE(form().current(), QStringLiteral("uzyt"));
    QCOMPARE(value("id"), QStringLiteral("admin"));
    QCOMPARE(value("nazwisko"), QStringLiteral("Administrator"));
    for (const char *field : {"nip", "id", "nazwisko", "imie", "telefon", "fax", "email"})
        QVERIFY2(!form().isEnabled(field), field);
    // The agent's fields are hidden while browsing, whereas login and names stay visible but
    // disabled.
    for (const char *field : {"nip", "telefon", "fax", "email"})
        QVERIFY2(!form().isVisible(field), field);
    QVERIFY(form().isVisible("id"));
    QVERIFY(form().isEnabled("NowaPozycja"));
    QVERIFY(form().isEnabled("Usun"));
}

void TstUzytkowModel::movingInTheGridShowsTheUser()
{
    m_model->users().setCurrent(6);
    QCOMPARE(value("id") + u'/' + value("nazwisko") + u'/' + value("imie"), QStringLiteral("zofia/Zając/Zofia"));
    // A user whose agent has a longer first name is bound to him as the login binds.
    m_model->users().setCurrent(2);
    // The user holds BARBARA-MAGDALE, cut to 15 characters, and the agent BARBARA-MAGDALENA, so
    // whole-name equality would find no agent.
    QCOMPARE(m_model->agentOf(m_model->users().live()[2])->text(u"nip_a"), QStringLiteral("444-444-44-44"));
    QCOMPARE(m_model->agentOf(m_model->users().live()[0]), std::nullopt);
}

void TstUzytkowModel::theGridShowsLoginAndNames()
{
    const store::WorkTable &grid = m_model->users();
    // Compares addresses: the form's field must show the model's own table and not a copy, or
    // moving in one would not be seen in the other.
    QCOMPARE(form().field("uzyt").grid, &grid);
    QStringList headers;
    QList<int> widths;
    for (const fieldflow::GridColumn &column : grid.columns()) {
        headers.append(column.header);
        widths.append(column.width);
        QVERIFY(!column.tickable);
    }
    QCOMPARE(headers, (QStringList{"Login", "Nazwisko", "Imię"}));
    // Login and first name have the same limits as their entry fields, 8 and 15; the surname has
    // 24.
    QCOMPARE(widths, (QList<int>{8, 24, 15}));
    QCOMPARE(grid.rowCount(), 7);
    QCOMPARE(grid.cell(6, 0).toString() + u'/' + grid.cell(6, 1).toString() + u'/' + grid.cell(6, 2).toString(),
             QStringLiteral("zofia/Zając/Zofia"));
}

void TstUzytkowModel::entryRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // clang-format off
    QTest::newRow("login as typed, 8")       << "id"       << "Anna.Maj-01"                    << "Anna.Maj";
    // The cut falls after 24 characters: 19 of the first part, the hyphen and NOWA. Letters with
    // Polish marks must be raised to capitals as well.
    QTest::newRow("surname in capitals, 24") << "nazwisko" << "brzęczyszczykiewicz-nowakowski" << "BRZĘCZYSZCZYKIEWICZ-NOWA";
    QTest::newRow("first name in capitals")  << "imie"     << "barbara-magdalena"              << "BARBARA-MAGDALE";
    // Blanks are kept, while the plus sign and the hyphens are dropped.
    QTest::newRow("phone, digits and blanks") << "telefon" << "+48 58 123-45-67"               << "48 58 1234567";
    QTest::newRow("fax, 15")                 << "fax"      << "1234567890123456789"            << "123456789012345";
    QTest::newRow("e-mail in capitals")      << "email"    << "anna.maj@example.com"           << "ANNA.MAJ@EXAMPLE.COM";
    // Blanks are dropped before the limit applies, leaving 12345678901, of which the first ten
    // digits remain.
    QTest::newRow("NIP, ten digits")         << "nip"      << "123 456 78 90 1"                << "1234567890";
    // clang-format on
}

void TstUzytkowModel::entryRules()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    // Yes is needed here because one of the rows fills the NIP field, which is not shown after No.
    startAdding(Answer::Yes);
    form().input(field, typed);
    QCOMPARE(value(field), kept);
}

void TstUzytkowModel::newUserWithAGeneratedNis()
{
    startAdding(Answer::No);
    QCOMPARE(m_model->ctryb(), QChar(u'D'));
    QVERIFY(!form().isVisible("nip"));
    QVERIFY(!form().isEnabled("NowaPozycja"));
    QVERIFY(!form().isEnabled("Usun"));
    QCOMPARE(value("id"), QString());
    // Typed in small letters; the names must arrive in capitals while the login keeps its case.
    fillNames("anna", "maj", "anna");
    QCOMPARE(value("nazwisko"), QStringLiteral("MAJ"));
    QCOMPARE(form().current(), QStringLiteral("telefon"));
    typeAndLeave("58 12a3");
    typeAndLeave("5899");
    typeAndLeave("anna@maj.pl");
    QCOMPARE(form().current(), QStringLiteral("Akceptacja"));

    QVERIFY(m_model->akceptacja());

    // No seeded agent is called ANNA, so the first name alone picks out the new record. Its number
    // cannot be used for the search, being what is checked next.
    const Record agent
        = *Table(m_s->db(), u"agenci").first(Query().eq(QStringLiteral("imie_a"), QStringLiteral("ANNA")));
    // Recomputed from the fixed clock, 36000 + 1200 + 30 = 37230, and from the names with their
    // field widths. The names are given in capitals, as the form stores them.
    const QString nis = generateNis(10 * 3600 + 20 * 60 + 30, "ANNA", 15, "MAJ", 24);
    QCOMPARE(agent.text(u"nip_a"), nis);
    QVERIFY(nis.startsWith(QStringLiteral("372-30")));
    // A generated number passes through the same check function as a typed one, which hands it
    // back with T appended.
    QCOMPARE(spr_nip(nis), nis + u'T');
    // The new agent takes over the value the model read at opening, not the 99999999900000 that
    // the other agents carry.
    QCOMPARE(agent.text(u"id_a"), QStringLiteral("12345678500000"));
    QCOMPARE(agent.text(u"nazwisko_a"), QStringLiteral("MAJ"));
    QCOMPARE(agent.text(u"telefon"), QStringLiteral("58 123"));
    QCOMPARE(agent.text(u"fax"), QStringLiteral("5899"));
    QCOMPARE(agent.text(u"email"), QStringLiteral("ANNA@MAJ.PL"));
    const Record user = *storedUser(m_s->db(), "anna");
    QCOMPARE(user.text(u"nazwisko") + u' ' + user.text(u"imie"), QStringLiteral("MAJ ANNA"));
    QCOMPARE(user.text(u"kod_portu"), QStringLiteral("PLGDY"));
    // The stored text must not contain the password itself, yet must verify against it. Comparing
    // with a freshly made hash would be no substitute if hashes are salted.
    QVERIFY(!user.text(u"haslo").contains(InitialPassword));
    QVERIFY(verifyPassword(InitialPassword, user.text(u"haslo")));

    // Browsing again, on the new user.
    QCOMPARE(m_model->ctryb(), QChar(u'P'));
    // In id order anna falls after admin2 and before basia, so the grid was sorted again and the
    // new row selected.
    QCOMPARE(ids(m_model->users().live()).indexOf("anna"), 2);
    QCOMPARE(m_model->users().current(), 2);
    QCOMPARE(form().current(), QStringLiteral("uzyt"));
    QVERIFY(!form().isEnabled("id"));
    QVERIFY(!form().isVisible("email"));
    QVERIFY(form().isEnabled("NowaPozycja"));
    QCOMPARE(m_model->agentOf(user)->recno(), agent.recno());
}

void TstUzytkowModel::nipField_data()
{
    QTest::addColumn<QString>("typed");
    // A code of 0 goes with Answer::Ok, which is never given to the prompter and only keeps the
    // Yes branch of the test from running.
    QTest::addColumn<int>("question"); // 0 none, 1 held by another agent, 2 invalid
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("retyped"); // after Yes
    QTest::addColumn<QString>("stored"); // empty: a generated NIS

    // clang-format off
    QTest::newRow("free, remainder ten")   << "1234567890" << 0 << Answer::Ok  << QString()    << "123-456-78-90";
    // The digits are valid in themselves, 45 mod 11 being 1, so the question comes from the number
    // being held already.
    QTest::newRow("held, No")              << "1111111111" << 1 << Answer::No  << QString()    << QString();
    QTest::newRow("held, Yes, another")    << "1111111111" << 1 << Answer::Yes << "1234567890" << "123-456-78-90";
    // Same nine digits as the free number, so the remainder is again 10 and a final 1 does not
    // match.
    QTest::newRow("bad check digit, No")   << "1234567891" << 2 << Answer::No  << QString()    << QString();
    QTest::newRow("left blank, No")        << ""           << 2 << Answer::No  << QString()    << QString();
    QTest::newRow("nine digits, No")       << "123456789"  << 2 << Answer::No  << QString()    << QString();
    QTest::newRow("dashes never typed")    << "123-456-78-90" << 0 << Answer::Ok << QString()  << "123-456-78-90";
    // clang-format on
}

void TstUzytkowModel::nipField()
{
    QFETCH(QString, typed);
    QFETCH(int, question);
    QFETCH(Answer, answer);
    QFETCH(QString, retyped);
    QFETCH(QString, stored);

    startAdding(Answer::Yes);
    QVERIFY(form().isVisible("nip"));
    QCOMPARE(form().current(), QStringLiteral("nip"));
    if (question != 0)
        m_s->prompter.expect(question == 1 ? HeldNip : BadNip, answer);
    typeAndLeave(typed);
    // After Yes the field is emptied and keeps the focus, and the second number must pass without
    // a further question.
    if (answer == Answer::Yes) {
        QCOMPARE(form().current(), QStringLiteral("nip"));
        QCOMPARE(value("nip"), QString());
        typeAndLeave(retyped);
    }
    QCOMPARE(form().current(), QStringLiteral("id"));
    // The field stays only while a typed number is in use; once a NIS is to be generated it
    // disappears.
    QCOMPARE(form().isVisible("nip"), stored.size() > 0);
    fillNames("anna", "maj", "anna");
    // Phone and fax are left blank, which neither raises a question nor prevents acceptance.
    form().leave();
    form().leave();
    typeAndLeave("anna@maj.pl");
    QVERIFY(m_model->akceptacja());

    const QString nip = Table(m_s->db(), u"agenci")
                            .first(Query().eq(QStringLiteral("imie_a"), QStringLiteral("ANNA")))
                            ->text(u"nip_a");
    QCOMPARE(nip, stored.isEmpty() ? generateNis(37230, "ANNA", 15, "MAJ", 24) : stored);
    QVERIFY(!form().isVisible("nip"));
}

void TstUzytkowModel::takenLoginAskedThenRefused()
{
    startAdding(Answer::No);
    // Yes means trying another login: the field is emptied and keeps the focus. No keeps the login
    // and jumps to the accept button.
    m_s->prompter.expect(LoginQuestion, Answer::Yes);
    typeAndLeave("janek");
    QCOMPARE(form().current(), QStringLiteral("id"));
    QCOMPARE(value("id"), QString());
    m_s->prompter.expect(LoginQuestion, Answer::No);
    typeAndLeave("janek");
    QCOMPARE(form().current(), QStringLiteral("Akceptacja"));
    QCOMPARE(value("id"), QStringLiteral("janek"));
    // The rest is filled in properly so that the taken login is the only reason left for the
    // refusal.
    form().focus("nazwisko");
    typeAndLeave("maj");
    typeAndLeave("anna");
    form().focus("email");
    typeAndLeave("anna@maj.pl");

    m_s->prompter.expect(LoginTaken);
    QVERIFY(!m_model->akceptacja());
    QCOMPARE(count(u"uzyt"), 7);
    QCOMPARE(count(u"agenci"), 6);
    QCOMPARE(m_model->ctryb(), QChar(u'D'));
}

void TstUzytkowModel::takenNamesAskedThenRefused()
{
    startAdding(Answer::No);
    typeAndLeave("zosia");
    // The stored names are Zając and Zofia in mixed case, while the form raises entries to
    // capitals and here carries an outer blank. The match must hold in spite of both.
    typeAndLeave("zając ");
    // Names are checked as a pair, on leaving the first name, so the surname alone raises nothing.
    // Yes empties both fields and goes back to the first of them.
    m_s->prompter.expect(NamesQuestion, Answer::Yes);
    typeAndLeave("zofia");
    QCOMPARE(form().current(), QStringLiteral("nazwisko"));
    QCOMPARE(value("nazwisko") + value("imie"), QString());
    typeAndLeave("zając");
    m_s->prompter.expect(NamesQuestion, Answer::No);
    typeAndLeave(" zofia");
    QCOMPARE(form().current(), QStringLiteral("Akceptacja"));
    form().focus("email");
    typeAndLeave("z@z");

    m_s->prompter.expect(NamesTaken);
    QVERIFY(!m_model->akceptacja());
    QCOMPARE(count(u"uzyt"), 7);
    QCOMPARE(count(u"agenci"), 6);
    QCOMPARE(storedUser(m_s->db(), "zosia"), std::nullopt);
}

void TstUzytkowModel::incompleteEntry_data()
{
    QTest::addColumn<QStringList>("entered"); // login, surname, first name, e-mail; blank: left empty
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("nothing")
        << QStringList{"", "", "", ""} << "Podaj: \r   login \r   nazwisko \r   imię \r   e-mail. ";
    QTest::newRow("only the e-mail missing")
        << QStringList{"anna", "maj", "anna", ""} << "Podaj: \r   e-mail. ";
    // Values made up of blanks count as missing, and the fields that are filled leave no gap in
    // the list.
    QTest::newRow("login and first name, blanks only")
        << QStringList{"   ", "maj", " ", "a@b"} << "Podaj: \r   login \r   imię. ";
    // clang-format on
}

void TstUzytkowModel::incompleteEntry()
{
    QFETCH(QStringList, entered);
    QFETCH(QString, message);

    startAdding(Answer::No);
    const char *fields[] = {"id", "nazwisko", "imie", "email"};
    for (int i = 0; i < 4; ++i)
        form().input(fields[i], entered[i]);
    form().focus("Akceptacja");
    m_s->prompter.expect(Message{message, Title, Buttons::Ok, Icon::Exclamation, 0});

    QVERIFY(!m_model->akceptacja());
    // The focus returns to the login whatever is missing, even when only the e-mail is.
    QCOMPARE(form().current(), QStringLiteral("id"));
    QCOMPARE(count(u"uzyt"), 7);
    QCOMPARE(count(u"agenci"), 6);
}

void TstUzytkowModel::emailNeedsAnAtSign()
{
    startAdding(Answer::No);
    form().focus("email");
    m_s->prompter.expect(BadEmail);
    typeAndLeave("abc");
    QCOMPARE(form().current(), QStringLiteral("email"));
    m_s->prompter.expect(BadEmail);
    // An @ followed by nothing but blanks is refused just as a missing one is.
    typeAndLeave(" a@ ");
    QCOMPARE(form().current(), QStringLiteral("email"));
    // A blank e-mail may be left; its absence is reported only at acceptance.
    typeAndLeave("  ");
    QCOMPARE(form().current(), QStringLiteral("Akceptacja"));
}

void TstUzytkowModel::buttonsFromABadEmail_data()
{
    QTest::addColumn<QString>("button"); // empty: Esc
    QTest::addColumn<bool>("closes");

    QTest::newRow("Akceptacja checks the e-mail first") << "Akceptacja" << false;
    QTest::newRow("Zakończ closes unchecked") << "Zakoncz" << true;
    QTest::newRow("Esc closes as Zakończ") << QString() << true;
}

void TstUzytkowModel::buttonsFromABadEmail()
{
    QFETCH(QString, button);
    QFETCH(bool, closes);

    startAdding(Answer::No);
    fillNames("anna", "maj", "anna");
    form().focus("email");
    form().type("abc");
    // Only the accept button makes the field check run, so the closing rows queue no message and
    // would fail if one appeared.
    if (!closes)
        m_s->prompter.expect(BadEmail);
    if (button.isEmpty())
        QVERIFY(form().press(Qt::Key_Escape));
    else
        form().click(button);

    QCOMPARE(form().isClosed(), closes);
    QVERIFY(!form().isAccepted());
    // A closed form has no current field; a refused click leaves the focus on the bad e-mail.
    QCOMPARE(form().current(), closes ? QString() : QStringLiteral("email"));
    QCOMPARE(count(u"uzyt"), 7);
    QCOMPARE(count(u"agenci"), 6);
}

void TstUzytkowModel::acceptWhileBrowsingStoresNothing()
{
    // The fields of a user browsed hold no e-mail until one was entered.
    m_model->users().setCurrent(3);
    m_s->prompter.expect(Message{"Podaj: \r   e-mail. ", Title, Buttons::Ok, Icon::Exclamation, 0});
    QVERIFY(!m_model->akceptacja());

    // Adding a user puts an e-mail into the form, which gets the later acceptance past the
    // completeness check and on to the mode itself.
    startAdding(Answer::No);
    fillNames("anna", "maj", "anna");
    form().focus("email");
    typeAndLeave("anna@maj.pl");
    QVERIFY(m_model->akceptacja());
    // With anna at row 2, jan has moved from row 3 to row 4.
    m_model->users().setCurrent(4);
    QCOMPARE(value("id"), QStringLiteral("jan"));
    // No message is expected this time, and the totals of 8 and 7 include only the single user
    // added above.
    QVERIFY(!m_model->akceptacja());
    QCOMPARE(form().current(), QStringLiteral("uzyt"));
    QCOMPARE(count(u"uzyt"), 8);
    QCOMPARE(count(u"agenci"), 7);
}

void TstUzytkowModel::deletionRefused_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("peluser");
    QTest::addColumn<Message>("message");

    // clang-format off
    QTest::newRow("unsent report in another port") << "piotr"  << "jan"    << Unsent;
    QTest::newRow("the administrator")             << "admin"  << "jan"    << NotAdmin;
    // The comparison goes by the beginning of the id, so admin2 is covered by the rule for admin,
    // and janek by the one for jan.
    QTest::newRow("an id beginning with admin")    << "admin2" << "jan"    << NotAdmin;
    QTest::newRow("himself")                       << "jan"    << "jan"    << NotSelf;
    QTest::newRow("an id beginning with his own")  << "janek"  << "jan"    << NotSelf;
    // Here both the report and the own-account rule apply, and the report message has to win.
    QTest::newRow("unsent reports come first")     << "piotr"  << "piotr"  << Unsent;
    // clang-format on
}

void TstUzytkowModel::deletionRefused()
{
    QFETCH(QString, login);
    QFETCH(QString, peluser);
    QFETCH(Message, message);

    m_s->context.peluser = peluser;
    m_model->users().setCurrent(static_cast<int>(ids(m_model->users().live()).indexOf(login)));
    m_s->prompter.expect(message);

    QVERIFY(!m_model->usun());
    QVERIFY(!storedUser(m_s->db(), login)->isDeleted());
    // Counts without deleted records, so a mark set by mistake would lower these totals.
    QCOMPARE(Table(m_s->db(), u"uzyt").count(), 7);
    QCOMPARE(Table(m_s->db(), u"agenci").count(), 6);
}

void TstUzytkowModel::deletionMarksTheUserAndHisAgent()
{
    // Her reports are sent or deleted; her agent's names are longer than her fields.
    m_model->users().setCurrent(2);
    // The question shows the 15-character first name of the user's record, although the agent
    // being deleted carries the longer one.
    m_s->prompter.expect(deleteQuestion("NOWICKA BARBARA-MAGDALE"), Answer::Ok);

    QVERIFY(m_model->usun());
    QVERIFY(storedUser(m_s->db(), "basia")->isDeleted());
    QVERIFY(storedAgent(m_s->db(), "444-444-44-44")->isDeleted());
    QCOMPARE(Table(m_s->db(), u"uzyt").count(), 6);
    QCOMPARE(Table(m_s->db(), u"agenci").count(), 5);
    // The grid on the row before.
    QCOMPARE(ids(m_model->users().live()), (QStringList{"admin", "admin2", "jan", "janek", "piotr", "zofia"}));
    // Row 2 is gone and the selection steps back to row 1, with the form following it. Deleting
    // the last row below likewise goes from 5 to 4.
    QCOMPARE(m_model->users().current(), 1);
    QCOMPARE(value("id"), QStringLiteral("admin2"));
    QCOMPARE(form().current(), QStringLiteral("uzyt"));

    m_model->users().setCurrent(5);
    m_s->prompter.expect(deleteQuestion("Zając Zofia"), Answer::Ok);
    QVERIFY(m_model->usun());
    QVERIFY(storedAgent(m_s->db(), "555-555-55-55")->isDeleted());
    QCOMPARE(m_model->users().current(), 4);
    QCOMPARE(value("id"), QStringLiteral("piotr"));
}

void TstUzytkowModel::cancelledDeletionKeepsBoth()
{
    m_model->users().setCurrent(6);
    m_s->prompter.expect(deleteQuestion("Zając Zofia"), Answer::Cancel);

    QVERIFY(!m_model->usun());
    QVERIFY(!storedUser(m_s->db(), "zofia")->isDeleted());
    QVERIFY(!storedAgent(m_s->db(), "555-555-55-55")->isDeleted());
    QCOMPARE(m_model->users().current(), 6);
}

void TstUzytkowModel::unsentReportInAnotherPortUntilSent()
{
    m_model->users().setCurrent(5);
    m_s->prompter.expect(Unsent);
    QVERIFY(!m_model->usun());

    // Marking the report as sent directly in the table, with the model still open, lifts the
    // refusal. The reports must therefore be read anew at each attempt.
    Table(m_s->db(), u"statki")
        .setFields(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000127")), {{"wyslany", "X"}});
    m_s->prompter.expect(deleteQuestion("PIOTROWSKI PIOTR"), Answer::Ok);
    QVERIFY(m_model->usun());
    QVERIFY(storedUser(m_s->db(), "piotr")->isDeleted());
    QVERIFY(storedAgent(m_s->db(), "222-222-22-22")->isDeleted());
    // He was at row 5, so the selection moves to janek at row 4.
    QCOMPARE(value("id"), QStringLiteral("janek"));
}

// The model needs no widgets, so a core application without a display is enough. The moc file is
// included because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstUzytkowModel)
#include "tst_uzytkowmodel.moc"
