/*
 * Drives the agent data form through its model, with a fixed clock and a prompter that holds the
 * expected messages and their answers. Each test starts from freshly filled tables and an open
 * form with the focus in the REGON field, types and leaves fields as a user would, and then looks
 * at the focus, the REGON flag, the marks and the stored rows. A message has to be queued before
 * the step that raises it, and cleanup() checks that none is left over. Saving and leaving are
 * followed down to the tables and the session's context.
 */
#include "core/failure.h"
#include "core/identifiers.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/wpr_a/wpr_amodel.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::wpr_aModel;

namespace {

// Has to stay above the messages that use it: objects at this level are initialised in the order
// of their definition.
const QString Title = QStringLiteral("DORVENTA");
const Message BadRegon{QStringLiteral("BŁĘDNY IDENTYFIKATOR REGON"), Title, Buttons::RetryCancel, Icon::Stop, 0};
const Message EmptyRegon{QStringLiteral("IDENTYFIKATOR REGON MUSI BYĆ WYPEŁNIONY"), Title, Buttons::RetryCancel,
                         Icon::Stop, 0};
// The whole message is expected as written, including the carriage returns, the runs of blanks and
// a title in mixed case, unlike Title.
const Message NisGenerated{
    QStringLiteral("Numer NIS (nr identyfikacji statystycznej) został wygenerowany automatycznie.\rUWAGA:\r"
                   "  Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                   "               na każdym z nich MUSI MIEĆ INNY numer NIS !!! "),
    QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0};
const Message LeaveQuestion{QStringLiteral("Czy chcesz zakończyć pracę z aplikacją?"), Title, Buttons::YesNo,
                            Icon::Question, 0};

// The form of the messages shown on leaving a name or the e-mail: no title and no icon.
Message plain(const QString &text)
{
    return Message{text, QString(), Buttons::Ok, Icon::None, 0};
}

// The form of the message with which "Zapisz" lists what is missing; unlike plain() it has the
// title and an icon.
Message missing(const QString &text)
{
    return Message{text, Title, Buttons::Ok, Icon::Information, 0};
}

// The state the configuration window leaves: a configuration, processed ports, and users whose
// physical order is not their id order.
void fill(Database &db)
{
    // The tests count on these rows: one configuration, two ports, two users and no agent. The
    // user "zenon" is loaded before "admin", so code that took the first stored row instead of the
    // lowest id would rename the wrong user.
    Transaction t(db);
    createAllTables(db);
    loadCsv(db, QStringLiteral("uzyt"),
            "id,nazwisko,imie,kod_portu\nzenon,ZIELIŃSKI,ZENON,PLSZZ\nadmin,Administrator,,PLGDY\n");
    loadCsv(db, QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu,do_wyboru\n2027,01,,PLGDY,\n");
    loadCsv(db, QStringLiteral("port_meld"), "kod_portu,wybrany_port\nPLGDY,T\nPLGDN,F\n");
    t.commit();
}

} // namespace

// The agent data of the first configuration: the REGON check and its flag, the names and the
// e-mail, the completeness of "Zapisz", what it stores, and "Cofnij".
class TstWprAModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void regon_data();
    void regon();
    void retryKeepsTheRegonCancelMovesOn_data();
    void retryKeepsTheRegonCancelMovesOn();
    void enterInTheRegonClearsItsBadFlag();
    void badRegonMarksItsLabelUntilAGoodOne();
    void entryKeepsTheFieldsForm_data();
    void entryKeepsTheFieldsForm();
    void namesAndEmail_data();
    void namesAndEmail();
    void saveAsksForWhatIsMissing_data();
    void saveAsksForWhatIsMissing();
    void saveStoresTheAgentAndNamesTheFirstUser();
    void leaveEndsTheProgramOnYes_data();
    void leaveEndsTheProgramOnYes();
    void leaveNeedsTheTablesForItself();
    void cofnijAsksWithoutTheRegonCheck_data();
    void cofnijAsksWithoutTheRegonCheck();

private:
    // Declared before the model, which is built on this session and so has to be destroyed before
    // it.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<wpr_aModel> m_model;
};

void TstWprAModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstWprAModel::init()
{
    // The time matters: 10:20:30 is 37230 seconds after midnight, and the generated NIS number is
    // expected to begin with these digits.
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 9, 14), QTime(10, 20, 30)));
    fill(m_s->db());
    m_model = std::make_unique<wpr_aModel>(m_s->session);
    // Opening puts the focus in id_a, which is where the tests start typing.
    m_model->open();
}

void TstWprAModel::cleanup()
{
    // The session is missing if init() did not get as far as making it.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_model.reset();
    m_s.reset();
}

void TstWprAModel::regon_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("message"); // empty: accepted

    // clang-format off
    QTest::newRow("9 digits and five blanks") << "123456785     " << "12345678500000" << "";
    // Nine digits are filled up with five zeros. By the 9-digit rule the weights 8, 9, 2, 3, 4, 5,
    // 6, 7 give 192 for 12345678, and 192 mod 11 = 5 is the last digit. The 14-digit rule would
    // give 211 mod 11 = 2 for the filled number and refuse its final 0, so the short rule has to
    // be the one that decides.
    QTest::newRow("9 digits alone")           << "123456785"      << "12345678500000" << "";
    // The 14-digit rule with the weights 2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8 gives 260, and 260
    // mod 11 = 7 matches the last digit. The next row ends in 8 and fails.
    QTest::newRow("14 digits")                << "12345678512347" << "12345678512347" << "";
    QTest::newRow("14 digits, bad check")     << "12345678512348" << "12345678512348" << "BŁĘDNY IDENTYFIKATOR REGON";
    // Ending "00000", so the 9-digit rule decides: 123456786 fails it.
    QTest::newRow("14 digits ending 00000")   << "12345678600000" << "12345678600000" << "BŁĘDNY IDENTYFIKATOR REGON";
    // A bad number is filled up as well, so the field holds 14 digits even when the check refuses
    // it.
    QTest::newRow("9 digits, bad check")      << "123456789"      << "12345678900000" << "BŁĘDNY IDENTYFIKATOR REGON";
    // The sum of nine zeros is 0 and so is the check digit: the arithmetic alone would accept this
    // number, so it has to be refused separately.
    QTest::newRow("nine zeros")               << "000000000"      << "00000000000000" << "BŁĘDNY IDENTYFIKATOR REGON";
    // Only nine digits are filled up; eight stay as typed.
    QTest::newRow("8 digits")                 << "12345678"       << "12345678"       << "BŁĘDNY IDENTYFIKATOR REGON";
    QTest::newRow("empty")                    << ""               << ""               << "IDENTYFIKATOR REGON MUSI BYĆ WYPEŁNIONY";
    // Blanks count as no entry: the field ends up empty and the message is the one for an empty
    // REGON.
    QTest::newRow("blanks only")              << "     "          << ""               << "IDENTYFIKATOR REGON MUSI BYĆ WYPEŁNIONY";
    // clang-format on
}

void TstWprAModel::regon()
{
    QFETCH(QString, typed);
    QFETCH(QString, held);
    QFETCH(QString, message);
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.current(), QStringLiteral("id_a"));
    // A refused number is answered with Retry, which is why the focus is expected to stay in id_a
    // below; an accepted one must raise no message.
    if (!message.isEmpty())
        m_s->prompter.expect(Message{message, Title, Buttons::RetryCancel, Icon::Stop, 0}, Answer::Retry);

    form.type(typed);
    form.leave();
    QCOMPARE(form.value(QStringLiteral("id_a")).toString(), held);
    QCOMPARE(form.current(), message.isEmpty() ? QStringLiteral("imie_a") : QStringLiteral("id_a"));
    QCOMPARE(m_model->regonGood(), message.isEmpty());
}

void TstWprAModel::retryKeepsTheRegonCancelMovesOn_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("focus");

    // Either answer leaves the bad number, its flag and its mark in place; the answer decides only
    // where the focus goes. Cancel jumps past the remaining fields to "Zapisz".
    QTest::newRow("Retry") << Answer::Retry << "id_a";
    QTest::newRow("Cancel") << Answer::Cancel << "Zapisz";
}

void TstWprAModel::retryKeepsTheRegonCancelMovesOn()
{
    QFETCH(Answer, answer);
    QFETCH(QString, focus);
    m_s->prompter.expect(BadRegon, answer);

    m_model->form().type(QStringLiteral("987654321"));
    m_model->form().press(Qt::Key_Tab);
    QCOMPARE(m_model->form().current(), focus);
    // 98765432 gives 248 by the 9-digit rule, and 248 mod 11 = 6, not 1, so the number is refused,
    // but it is still filled up to 14 digits.
    QCOMPARE(m_model->form().value(QStringLiteral("id_a")).toString(), QStringLiteral("98765432100000"));
    QVERIFY(!m_model->regonGood());
    QVERIFY(m_model->form().isMarked(QStringLiteral("id_a")));
}

void TstWprAModel::enterInTheRegonClearsItsBadFlag()
{
    fieldflow::FormModel &form = m_model->form();
    // Nothing has been typed yet, so leaving the field brings the message for an empty REGON;
    // Cancel then lets the focus out with the flag set to bad.
    m_s->prompter.expect(EmptyRegon, Answer::Cancel);
    form.leave();
    QCOMPARE(form.current(), QStringLiteral("Zapisz"));
    QVERIFY(!m_model->regonGood());

    // Back into the field, a valid REGON and Enter.
    QVERIFY(form.enter(QStringLiteral("id_a")));
    form.type(QStringLiteral("123456785"));
    // Return takes the same way out as leave(): the check runs, passes without a message and moves
    // the focus to the first name.
    QVERIFY(form.press(Qt::Key_Return));
    QVERIFY(m_model->regonGood());
    QCOMPARE(form.current(), QStringLiteral("imie_a"));
}

void TstWprAModel::badRegonMarksItsLabelUntilAGoodOne()
{
    fieldflow::FormModel &form = m_model->form();
    // A mark is kept under the field's name, id_a, while the label it belongs to has a name of its
    // own.
    QCOMPARE(form.labelsOf(QStringLiteral("id_a")), QStringList{"lbl_id_a"});
    QVERIFY(form.marks().isEmpty());
    m_s->prompter.expect(BadRegon, Answer::Cancel);
    // The weights add up to 44, and 44 mod 11 = 0, so a last digit of 1 is wrong.
    form.type(QStringLiteral("111111111"));
    form.leave();
    QCOMPARE(form.current(), QStringLiteral("Zapisz"));
    QCOMPARE(form.marks(), QStringList{"id_a"});

    // Coming back clears the flag, not the mark: the REGON is still the bad one.
    QVERIFY(form.enter(QStringLiteral("id_a")));
    QVERIFY(m_model->regonGood());
    QVERIFY(form.isMarked(QStringLiteral("id_a")));
    form.type(QStringLiteral("123456785"));
    form.leave();
    QCOMPARE(form.current(), QStringLiteral("imie_a"));
    QVERIFY(form.marks().isEmpty());
}

void TstWprAModel::entryKeepsTheFieldsForm_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");

    // clang-format off
    QTest::newRow("REGON: digits and blanks")   << "id_a"       << "12 3x4-5"               << "12 345";
    QTest::newRow("REGON: 14 digits at most")   << "id_a"       << "1234567890123456"       << "12345678901234";
    QTest::newRow("phone: digits and blanks")   << "telefon"    << "+48 58-123x"            << "48 58123";
    // The limit counts the characters that are kept, blanks included: "48 58 " takes six of the 15
    // places and leaves nine for digits.
    QTest::newRow("fax: 15 at most")            << "fax"        << "48 58 1234567890123"    << "48 58 123456789";
    QTest::newRow("first name: capitals, 20")   << "imie_a"     << "żaneta-małgorzata-ola"  << "ŻANETA-MAŁGORZATA-OL";
    QTest::newRow("surname: 35 at most")        << "nazwisko_a" << QString(40, u'k')        << QString(35, u'K');
    QTest::newRow("e-mail: capitals, 40")       << "email"      << QString(45, u'a')        << QString(40, u'A');
    // clang-format on
}

void TstWprAModel::entryKeepsTheFieldsForm()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, held);

    // Reads the text the field shows and never leaves the field, so this covers the filter on
    // entry and not the checks on leaving.
    m_model->form().input(field, typed);
    QCOMPARE(m_model->form().text(field), held);
}

void TstWprAModel::namesAndEmail_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("message"); // empty: accepted, the focus moves on

    // clang-format off
    QTest::newRow("first name")        << "imie_a"     << "łucja"  << "ŁUCJA" << "";
    QTest::newRow("first name empty")  << "imie_a"     << ""       << ""      << "Podaj imię!";
    // The blanks stay in the field although they are refused: the check ignores them but does not
    // remove them.
    QTest::newRow("first name blanks") << "imie_a"     << "   "    << "   "   << "Podaj imię!";
    QTest::newRow("surname")           << "nazwisko_a" << "żak"    << "ŻAK"   << "";
    QTest::newRow("surname empty")     << "nazwisko_a" << ""       << ""      << "Podaj nazwisko!";
    // Accepted with its blanks, which are also kept. The three characters "a@b" are enough, while
    // "a@" below is refused although it has its @.
    QTest::newRow("e-mail")            << "email"      << " a@b "  << " A@B " << "";
    QTest::newRow("e-mail empty")      << "email"      << ""       << ""      << "Wprowadź ADRES E-mail !";
    QTest::newRow("e-mail without @")  << "email"      << "abc"    << "ABC"   << "Popraw ADRES E-mail !";
    QTest::newRow("e-mail too short")  << "email"      << "a@"     << "A@"    << "Popraw ADRES E-mail !";
    // clang-format on
}

void TstWprAModel::namesAndEmail()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    QFETCH(QString, message);
    fieldflow::FormModel &form = m_model->form();
    // Moves straight to the field under test. No REGON message is expected although id_a is still
    // empty, so focus() must not set off the check of the field it leaves.
    QVERIFY(form.focus(field));
    if (!message.isEmpty())
        m_s->prompter.expect(plain(message));

    form.type(typed);
    // The check runs on leaving; after a message the focus stays in the refused field.
    form.leave();
    QCOMPARE(form.value(field).toString(), held);
    if (message.isEmpty())
        QVERIFY(form.current() != field);
    else
        QCOMPARE(form.current(), field);
}

void TstWprAModel::saveAsksForWhatIsMissing_data()
{
    // The first column chooses between a REGON refused and cancelled and a valid one; the last is
    // the field that gets the focus after the refusal.
    QTest::addColumn<bool>("badRegon");
    QTest::addColumn<QStringList>("filled"); // fields filled without their checks
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // clang-format off
    QTest::newRow("REGON cancelled")
        << true << QStringList{"imie_a", "nazwisko_a", "email"} << "Podaj\r   Nr REGON." << "id_a";
    // The phone and the fax are empty here too, yet the message names only the e-mail, so neither
    // of them is required.
    QTest::newRow("only the e-mail")
        << false << QStringList{"imie_a", "nazwisko_a"} << "Podaj\r   E-mail AGENTA." << "email";
    QTest::newRow("names")
        << false << QStringList{"email"} << "Podaj\r   Imię AGENTA,\r   nazwisko AGENTA." << "imie_a";
    // Missing items are listed in the order of the fields, one to a line with commas between and a
    // full stop at the end, and the focus goes to the first of them.
    QTest::newRow("everything")
        << true << QStringList{}
        << "Podaj\r   Nr REGON,\r   Imię AGENTA,\r   nazwisko AGENTA,\r   E-mail AGENTA." << "id_a";
    // clang-format on
}

void TstWprAModel::saveAsksForWhatIsMissing()
{
    QFETCH(bool, badRegon);
    QFETCH(QStringList, filled);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    fieldflow::FormModel &form = m_model->form();
    // input() fills the fields without moving the focus, so the REGON typed next still goes into
    // id_a.
    for (const QString &field : filled)
        form.input(field, field == QStringLiteral("email") ? QStringLiteral("A@B.PL") : QStringLiteral("NOWAK"));
    if (badRegon) {
        m_s->prompter.expect(BadRegon, Answer::Cancel);
        form.type(QStringLiteral("111111111"));
    } else {
        form.type(QStringLiteral("123456785"));
    }
    form.leave();
    // After a valid REGON the focus is in the first name, which may be empty; focus() passes over
    // its check, so the gap is first reported by the save.
    QVERIFY(form.focus(QStringLiteral("Zapisz")));
    m_s->prompter.expect(missing(message));

    // A refused save must leave no trace: no agent row, not even a deleted one, the first user
    // still without a first name, no agent in the context and no new caption.
    QVERIFY(!m_model->save());
    QCOMPARE(form.current(), focus);
    QCOMPARE(Table(m_s->db(), u"agenci").count(Query().withDeleted()), 0);
    QCOMPARE(Table(m_s->db(), u"uzyt").first(Query().eq(QStringLiteral("id"), QStringLiteral("admin")))->text(u"imie"),
             QString());
    QCOMPARE(m_s->context.pel_agent, QString());
    QCOMPARE(m_s->captions, 0);
}

void TstWprAModel::saveStoresTheAgentAndNamesTheFirstUser()
{
    fieldflow::FormModel &form = m_model->form();
    // Each leave() moves the focus to the next field, so the order of these entries is the order
    // of the fields: REGON, first name, surname, phone, fax, e-mail. A new field between them
    // would shift every entry after it.
    form.type(QStringLiteral("123456785     "));
    form.leave();
    form.type(QStringLiteral("Konstantynopolis"));
    form.leave();
    form.type(QStringLiteral("Brzęczyszczykiewicz-Grzegorzewski"));
    form.leave();
    form.type(QStringLiteral("58-1234567x"));
    form.leave();
    form.type(QStringLiteral("587654321"));
    form.leave();
    form.type(QStringLiteral("biuro@agent.pl"));
    form.leave();
    QCOMPARE(form.current(), QStringLiteral("Zapisz"));
    // The number is made up during the save, so its message has to be queued before the click.
    m_s->prompter.expect(NisGenerated);

    form.click(QStringLiteral("Zapisz"));
    QVERIFY(form.isClosed());
    QVERIFY(form.isAccepted());

    // The agent's row holds the entries as the fields keep them: the REGON filled up, the letters
    // in capitals and the phone without the - and x that were typed.
    const QList<Record> agents = Table(m_s->db(), u"agenci").select();
    QCOMPARE(agents.size(), 1);
    const Record &agent = agents[0];
    QCOMPARE(agent.text(u"id_a"), QStringLiteral("12345678500000"));
    QCOMPARE(agent.text(u"imie_a"), QStringLiteral("KONSTANTYNOPOLIS"));
    QCOMPARE(agent.text(u"nazwisko_a"), QStringLiteral("BRZĘCZYSZCZYKIEWICZ-GRZEGORZEWSKI"));
    QCOMPARE(agent.text(u"telefon"), QStringLiteral("581234567"));
    QCOMPARE(agent.text(u"fax"), QStringLiteral("587654321"));
    QCOMPARE(agent.text(u"email"), QStringLiteral("BIURO@AGENT.PL"));
    const QString nis = agent.text(u"nip_a");
    static const QRegularExpression form999(QStringLiteral("^\\d{3}-\\d{3}-\\d{2}-\\d{2}$"));
    QVERIFY2(form999.match(nis).hasMatch(), qPrintable(nis));
    QVERIFY2(nis.startsWith(QStringLiteral("372-30")), qPrintable(nis)); // 37230 seconds since midnight
    // spr_nip() returns its argument followed by T here, which is how the test knows that the
    // generated number passes that check.
    QCOMPARE(spr_nip(nis), nis + u'T');
    QCOMPARE(form.value(QStringLiteral("nip_a")).toString(), nis);

    // The first user in id order is named after the agent, cut to the user's fields.
    const Record admin = *Table(m_s->db(), u"uzyt").first(Query().eq(QStringLiteral("id"), QStringLiteral("admin")));
    // The user's fields are shorter than the agent's: 16 letters are cut to 15 for the first name
    // and 33 characters to 24 for the surname.
    QCOMPARE(admin.text(u"imie"), QStringLiteral("KONSTANTYNOPOLI"));
    QCOMPARE(admin.text(u"nazwisko"), QStringLiteral("BRZĘCZYSZCZYKIEWICZ-GRZE"));
    QCOMPARE(admin.text(u"kod_portu"), QStringLiteral("PLGDY"));
    // The other user keeps his name, although his row was stored first.
    const Record zenon = *Table(m_s->db(), u"uzyt").first(Query().eq(QStringLiteral("id"), QStringLiteral("zenon")));
    QCOMPARE(zenon.text(u"nazwisko"), QStringLiteral("ZIELIŃSKI"));

    // The context gets the full name, not the one cut for the user.
    QCOMPARE(m_s->context.pel_agent, QStringLiteral("KONSTANTYNOPOLIS BRZĘCZYSZCZYKIEWICZ-GRZEGORZEWSKI"));
    QCOMPARE(m_s->context.pel_nipag, nis);
    QCOMPARE(m_s->captions, 1);
}

void TstWprAModel::leaveEndsTheProgramOnYes_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Yes") << Answer::Yes;
    QTest::newRow("No") << Answer::No;
}

void TstWprAModel::leaveEndsTheProgramOnYes()
{
    QFETCH(Answer, answer);
    m_s->prompter.expect(LeaveQuestion, answer);

    // leave() returns true only for Yes, and only then are the configuration and the ports
    // emptied.
    QCOMPARE(m_model->leave(), answer == Answer::Yes);
    // Deleted rows are counted as well, so 0 means that the tables are really empty and not just
    // marked as deleted.
    const qint64 configurations = Table(m_s->db(), u"konfigur").count(Query().withDeleted());
    const qint64 ports = Table(m_s->db(), u"port_meld").count(Query().withDeleted());
    QCOMPARE(configurations, answer == Answer::Yes ? 0 : 1);
    QCOMPARE(ports, answer == Answer::Yes ? 0 : 2);
    // The users stay in either case.
    QCOMPARE(Table(m_s->db(), u"uzyt").count(), 2);
}

void TstWprAModel::leaveNeedsTheTablesForItself()
{
    // A second lock service on the same folder plays the part of another workstation.
    const LockService other(m_s->database.folder(), m_s->database.settings());
    // A shared lock is enough to get in the way, because leaving needs the table for itself. It
    // has to be held until the end of the test, so the variable must not become a temporary.
    const GroupLock held = other.lockGroup(TableGroup::PortMeld, LockMode::Shared);
    QVERIFY(held);
    m_s->prompter.expect(LeaveQuestion, Answer::Yes);

    // The question is answered with Yes first, so the failure comes from the lock and not from the
    // user's choice.
    QVERIFY_THROWS_EXCEPTION(ExclusiveUseNeeded, m_model->leave());
    // Neither table is emptied: the configuration is locked first, but emptied only with both.
    QCOMPARE(Table(m_s->db(), u"konfigur").count(), 1);
    QCOMPARE(Table(m_s->db(), u"port_meld").count(), 2);
}

void TstWprAModel::cofnijAsksWithoutTheRegonCheck_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<Answer>("answer");

    // The button and Esc must behave alike; the rows differ in the way out and the answer.
    QTest::newRow("Cofnij, Yes") << false << Answer::Yes;
    QTest::newRow("Cofnij, No") << false << Answer::No;
    QTest::newRow("Esc, Yes") << true << Answer::Yes;
}

void TstWprAModel::cofnijAsksWithoutTheRegonCheck()
{
    QFETCH(bool, escape);
    QFETCH(Answer, answer);
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.current(), QStringLiteral("id_a"));
    // The REGON is empty: its check would ask first.
    m_s->prompter.expect(LeaveQuestion, answer);

    if (escape)
        QVERIFY(form.press(Qt::Key_Escape));
    else
        form.click(QStringLiteral("Cofnij"));
    // Yes closes the form without accepting it, and No leaves it open with the focus where it was.
    QCOMPARE(form.isClosed(), answer == Answer::Yes);
    QVERIFY(!form.isAccepted());
    // A good flag and no marks show that the check of the empty REGON did not run on the way to
    // the question.
    QVERIFY(m_model->regonGood());
    QVERIFY(form.marks().isEmpty());
    if (answer == Answer::No)
        QCOMPARE(form.current(), QStringLiteral("id_a"));
    // A Yes given through the form empties the configuration just as a direct call of leave()
    // does.
    QCOMPARE(Table(m_s->db(), u"konfigur").count(Query().withDeleted()), answer == Answer::Yes ? 0 : 1);
}

// The main function without a GUI suffices, since the form is driven through its model and no
// window is made.
QTEST_GUILESS_MAIN(TstWprAModel)
#include "tst_wpr_amodel.moc"
