/*
 * Tests the form model behind the password change without a window: text is typed and fields are
 * left through the model's FormModel, then accept() is called and its message, the open fields,
 * the kept texts and the stored hash are compared. init() gives each test a new session and three
 * users with the same hash, so a change to the wrong row shows. Tests with a _data() partner run
 * once for each of its rows. A message has to be announced to the prompter before accept(), and
 * cleanup() checks that it came.
 */
#include "core/password.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/zmhasla/zmhaslamodel.h"

#include <QTest>
#include <memory>
#include <sodium.h>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::zmhaslaModel;

namespace {

// Has 8 characters and so passes the length check: typed again as the new password, it is refused
// as unchanged and not as too short.
const QString Old = QStringLiteral("kapitan1");
const QString Title = QStringLiteral("P E R L O X");
// The three field names, in the order in which the form is filled; enter(), enabledFields() and
// the loops over the fields keep to this order.
const QString Current = QStringLiteral("dotychczasowe");
const QString New = QStringLiteral("nowe");
const QString Repeat = QStringLiteral("powtorzone");
const Message Changed{QStringLiteral("\r  HASŁO  ZOSTAŁO  ZMIENIONE.  \r"), QStringLiteral("DORVENTA"), Buttons::Ok,
                      Icon::Information, 0};
// Has neither a title nor an icon, unlike the refusals, so refusal() cannot build it.
const Message NotFound{QStringLiteral("\rNie znaleziono użytkownika!\r"), QString(), Buttons::Ok, Icon::None, 0};

// Builds the message that the checks of the typed fields share; just the text differs from one to
// the next.
Message refusal(const QString &text)
{
    return Message{text, Title, Buttons::Ok, Icon::Exclamation, 0};
}

// Looks among deleted rows too, since "ola" is marked deleted and her hash is compared as well.
// The row must exist, as the result is used without a test.
QString storedHash(Database &db, const QString &id)
{
    return Table(db, u"uzyt").first(Query().eq(QStringLiteral("id"), id).withDeleted())->text(u"haslo");
}

// Checks the stored hash against the exact bytes, without the blank stripping of verifyPassword.
bool hashesExactly(const QString &hash, const QByteArray &secret)
{
    // The stored text carries its own salt and cost, so it is verified and not compared with a new
    // hash; 0 means a match. The length is passed with the secret, so blanks count: had "
    // abcdefgh  " been hashed as typed, "abcdefgh" would fail here.
    const QByteArray stored = hash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size()))
        == 0;
}

} // namespace

// The password change: the fields entered one after another, every refusal of "Akceptacja" in
// its order with the fields it leaves open, and the stored hash.
class TstZmhaslaModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fieldsAreEnteredOneAfterAnother();
    void emptyFieldsAreNamed_data();
    void emptyFieldsAreNamed();
    void wrongCurrentPasswordEmptiesEverything();
    void refusedNewPasswordIsTypedAgain_data();
    void refusedNewPasswordIsTypedAgain();
    void newPasswordIsStoredWithoutBlanks_data();
    void newPasswordIsStoredWithoutBlanks();
    void missingUserChangesNothing_data();
    void missingUserChangesNothing();
    void typingKeepsWhatAPasswordFieldHolds_data();
    void typingKeepsWhatAPasswordFieldHolds();
    void closingRunsNoCheck_data();
    void closingRunsNoCheck();

private:
    // The user's way through the form: each field typed and left, ending on "Akceptacja".
    void enter(const QString &current, const QString &password, const QString &repeat);
    // Lists the open fields in form order, whatever the order in which they were opened, so the
    // results compare directly with a fixed list.
    QStringList enabledFields() const;

    // Made once for the class, because password hashing is slow on purpose, and put into the table
    // anew by each init().
    QString m_hash;
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<zmhaslaModel> m_model;
};

void TstZmhaslaModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_hash = hashPassword(Old);
}

void TstZmhaslaModel::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 4), QTime(12, 0)));
    Database &db = m_s->db();
    Transaction t(db);
    createAllTables(db);
    // "janek" begins with "jan": only the exact id may change. A hash holds commas: in quotes.
    const QByteArray hash = '"' + m_hash.toLatin1() + '"';
    // "janek" stands before "jan", so a search that took a mere beginning of the id would meet the
    // wrong row first.
    loadCsv(db, QStringLiteral("uzyt"),
            "id,nazwisko,imie,haslo,kod_portu\njanek,NOWAK,JANEK," + hash + ",PLGDY\njan,KOWALSKI,JAN," + hash
                + ",PLGDY\nola,WIŚNIEWSKA,ALEKSANDRA," + hash + ",PLGDY\n");
    // The row keeps its hash and is just marked, which lets a test tell a deleted user from one
    // who was never there.
    Table(db, u"uzyt").markDeleted(Query().eq(QStringLiteral("id"), QStringLiteral("ola")));
    t.commit();
    // The user is set before the model is built and reset, because the form's caption shows the
    // name.
    m_s->context.peluser = QStringLiteral("jan");
    m_model = std::make_unique<zmhaslaModel>(m_s->session);
    m_model->reset();
}

void TstZmhaslaModel::cleanup()
{
    // m_s is null when init() did not get as far as making the session.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    // The model was built over the session and goes first.
    m_model.reset();
    m_s.reset();
}

// Leaves each field even when its text is empty or wrong, since the form checks nothing until
// accept(). A QCOMPARE that fails in here marks the test as failed but returns from this helper
// alone; the calling test runs on.
void TstZmhaslaModel::enter(const QString &current, const QString &password, const QString &repeat)
{
    fieldflow::FormModel &form = m_model->form();
    for (const QString &text : {current, password, repeat}) {
        form.type(text);
        form.leave();
    }
    QCOMPARE(form.current(), QStringLiteral("Akceptacja"));
}

QStringList TstZmhaslaModel::enabledFields() const
{
    QStringList enabled;
    for (const QString &field : {Current, New, Repeat}) {
        if (m_model->form().isEnabled(field))
            enabled.append(field);
    }
    return enabled;
}

void TstZmhaslaModel::fieldsAreEnteredOneAfterAnother()
{
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.caption(QStringLiteral("lbl_uzytkownik")), QStringLiteral("Użytkownik: jan"));
    QCOMPARE(form.current(), Current);
    QCOMPARE(enabledFields(), QStringList{Current});

    form.type(Old);
    form.leave();
    QCOMPARE(form.current(), New);
    QCOMPARE(enabledFields(), QStringList{New});
    form.type(QStringLiteral("nowehaslo"));
    form.back();
    // Shift+Tab leaves the field as well; the current password cannot be entered again.
    QCOMPARE(enabledFields(), QStringList{Repeat});
    // Going back from the new password finds the current one closed, so the focus passes round to
    // "Zamknij".
    QCOMPARE(form.current(), QStringLiteral("Zamknij"));
    QVERIFY(form.enter(Repeat));
    QCOMPARE(form.value(New).toString(), QStringLiteral("nowehaslo"));
    QCOMPARE(form.value(Current).toString(), Old);
}

// The message names the empty fields in form order and the focus goes to the first of them. With
// the current password missing, the repeat is open beside it while the new password stays closed;
// otherwise just the first missing field is open.
void TstZmhaslaModel::emptyFieldsAreNamed_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("enabled");

    // clang-format off
    QTest::newRow("all three")
        << "" << "" << ""
        << "Podaj: \r   dotychczasowe hasło \r   nowe hasło \r   powtórzone hasło. "
        << Current << QStringList{Current, Repeat};
    // Three blanks count as empty, and the filled new password and repeat are not named in the
    // message.
    QTest::newRow("current, blanks only")
        << "   " << "nowehaslo" << "nowehaslo"
        << "Podaj: \r   dotychczasowe hasło. " << Current << QStringList{Current, Repeat};
    QTest::newRow("new and repeat")
        << Old << "" << ""
        << "Podaj: \r   nowe hasło \r   powtórzone hasło. " << New << QStringList{New};
    QTest::newRow("repeat")
        << Old << "nowehaslo" << ""
        << "Podaj: \r   powtórzone hasło. " << Repeat << QStringList{Repeat};
    // clang-format on
}

void TstZmhaslaModel::emptyFieldsAreNamed()
{
    QFETCH(QString, current);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QStringList, enabled);
    enter(current, password, repeat);

    m_s->prompter.expect(refusal(message));
    // After this refusal the new password keeps its text, unlike after the refusals of
    // refusedNewPasswordIsTypedAgain().
    QVERIFY(!m_model->accept());
    QCOMPARE(m_model->form().current(), focus);
    QCOMPARE(enabledFields(), enabled);
    QCOMPARE(m_model->form().value(New).toString(), password);
    QCOMPARE(storedHash(m_s->db(), QStringLiteral("jan")), m_hash);
}

// The new password is valid and repeated exactly, so the capital K alone causes the refusal. All
// three fields are emptied and the form stands as it did at the start.
void TstZmhaslaModel::wrongCurrentPasswordEmptiesEverything()
{
    // Letter case counts.
    enter(QStringLiteral("Kapitan1"), QStringLiteral("nowehaslo"), QStringLiteral("nowehaslo"));
    m_s->prompter.expect(refusal(QStringLiteral("Błędne dotychczasowe hasło ")));

    QVERIFY(!m_model->accept());
    fieldflow::FormModel &form = m_model->form();
    for (const QString &field : {Current, New, Repeat})
        QCOMPARE(form.value(field).toString(), QString());
    QCOMPARE(enabledFields(), QStringList{Current});
    QCOMPARE(form.current(), Current);
    QCOMPARE(storedHash(m_s->db(), QStringLiteral("jan")), m_hash);
}

// Rows in which the current password is right and the new one is refused. A new password that is
// bad in itself (too short, too long, a control character) leaves the repeat as typed; one that
// differs from the repeat or equals the current password empties the repeat too, which repeatAfter
// records.
void TstZmhaslaModel::refusedNewPasswordIsTypedAgain_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("repeatAfter");
    // A text the fields refuse at typing: it reaches the check only when the program sets it.
    QTest::addColumn<bool>("set");

    const QString tooShort = QStringLiteral("\rHasło musi mieć co najmniej 8 znaków !\r");
    const QString differs = QStringLiteral("\rPowtórzone hasło różni się od nowego hasła !\r");
    const QString unchanged = QStringLiteral("\rHASŁO  NIE  ZOSTAŁO  ZMIENIONE!!!\r");
    // clang-format off
    QTest::newRow("7 characters")
        << Old << "abcdefg" << "abcdefg" << tooShort << "abcdefg" << false;
    // 12 characters are typed, but 7 remain without the 2 leading and 3 trailing blanks, one short
    // of the 8 required.
    QTest::newRow("7 characters inside blanks")
        << Old << "  abcdefg   " << "  abcdefg   " << tooShort << "  abcdefg   " << false;
    // The blank inside is not hashed: the password would be "abcdefg".
    QTest::newRow("7 characters and a blank inside")
        << Old << "abc defg" << "abc defg" << tooShort << "abc defg" << false;
    QTest::newRow("21 characters")
        << Old << "abcdefghijklmnopqrstu" << "abcdefghijklmnopqrstu"
        << "\rHasło może mieć najwyżej 20 znaków.\r" << "abcdefghijklmnopqrstu" << true;
    // Typing would drop the tab and leave "abcdefgh", a valid password, so the text has to be set
    // by the program to reach this check.
    QTest::newRow("a control character")
        << Old << "abcd\tefgh" << "abcd\tefgh"
        << "\rHasło nie może zawierać znaków sterujących.\r" << "abcd\tefgh" << true;
    QTest::newRow("repeat differs in its last letter")
        << Old << "nowehaslo1" << "nowehaslo2" << differs << "" << false;
    QTest::newRow("repeat longer")
        << Old << "nowehaslo" << "nowehaslo12" << differs << "" << false;
    QTest::newRow("repeat shorter")
        << Old << "nowehaslo12" << "nowehaslo" << differs << "" << false;
    // A leading blank makes the repeat differ although blanks are not hashed; trailing ones do
    // not, as newPasswordIsStoredWithoutBlanks_data() shows.
    QTest::newRow("repeat with a leading blank")
        << Old << "nowehaslo" << " nowehaslo" << differs << "" << false;
    QTest::newRow("repeat in capitals")
        << Old << "nowehaslo" << "NOWEHASLO" << differs << "" << false;
    QTest::newRow("the current password")
        << Old << Old << Old << unchanged << "" << false;
    // Without its blanks this is "kapitan1" again, so the comparison with the current password is
    // made on the text without blanks.
    QTest::newRow("the current password with blanks")
        << Old << " kapi tan1 " << " kapi tan1 " << unchanged << "" << false;
    // clang-format on
}

void TstZmhaslaModel::refusedNewPasswordIsTypedAgain()
{
    QFETCH(QString, current);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QString, repeatAfter);
    QFETCH(bool, set);
    enter(current, password, repeat);
    fieldflow::FormModel &form = m_model->form();
    // The fields are typed first, so that they are opened and left in their order, and are then
    // overwritten with the text that typing would have cut or filtered.
    if (set) {
        form.setValue(New, password);
        form.setValue(Repeat, repeat);
    }

    m_s->prompter.expect(refusal(message));
    QVERIFY(!m_model->accept());
    QCOMPARE(form.current(), New);
    QCOMPARE(enabledFields(), QStringList{New});
    // The current password was right and stays, so the user types the new one alone.
    QCOMPARE(form.value(Current).toString(), current);
    QCOMPARE(form.value(New).toString(), QString());
    QCOMPARE(form.value(Repeat).toString(), repeatAfter);
    QCOMPARE(storedHash(m_s->db(), QStringLiteral("jan")), m_hash);
}

// The column hashed holds the exact bytes expected to go into the hash, apart from the text typed.
void TstZmhaslaModel::newPasswordIsStoredWithoutBlanks_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QByteArray>("hashed");

    // clang-format off
    QTest::newRow("8 characters")
        << Old << "abcdefgh" << "abcdefgh" << QByteArray("abcdefgh");
    QTest::newRow("8 characters inside blanks")
        << Old << "  abcdefgh  " << "  abcdefgh  " << QByteArray("abcdefgh");
    QTest::newRow("current inside blanks")
        << "  kapitan1 " << "abcdefgh" << "abcdefgh" << QByteArray("abcdefgh");
    // The fields hold 20 characters padded with blanks: trailing blanks are no difference.
    QTest::newRow("repeat with trailing blanks")
        << Old << "abcdefgh" << "abcdefgh    " << QByteArray("abcdefgh");
    // The limit counts characters, not bytes: these 20 take 33 bytes in UTF-8, as 13 of them are
    // Polish letters of two bytes.
    QTest::newRow("20 characters, Polish letters")
        << Old << "zażółćgęśląjaźńŻÓŁĆ1" << "zażółćgęśląjaźńŻÓŁĆ1" << QStringLiteral("zażółćgęśląjaźńŻÓŁĆ1").toUtf8();
    // clang-format on
}

void TstZmhaslaModel::newPasswordIsStoredWithoutBlanks()
{
    QFETCH(QString, current);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QByteArray, hashed);
    enter(current, password, repeat);

    m_s->prompter.expect(Changed);
    QVERIFY(m_model->accept());
    const QString hash = storedHash(m_s->db(), QStringLiteral("jan"));
    // The exact check comes beside verifyPassword(), which strips blanks and would accept the
    // typed text even if the blanks had been hashed.
    QVERIFY(hashesExactly(hash, hashed));
    QVERIFY(verifyPassword(password, hash));
    QVERIFY(!verifyPassword(Old, hash));
    QCOMPARE(storedHash(m_s->db(), QStringLiteral("janek")), m_hash);
    // The window stays open with every field closed; the texts stay as typed.
    QCOMPARE(enabledFields(), QStringList());
    QCOMPARE(m_model->form().value(New).toString(), password);
    QCOMPARE(m_model->form().current(), QStringLiteral("Akceptacja"));
}

void TstZmhaslaModel::missingUserChangesNothing_data()
{
    QTest::addColumn<QString>("user");

    // "ja" is the beginning of "jan" and "janek", so a search by prefix would wrongly find a user.
    QTest::newRow("no such id") << QStringLiteral("ja");
    QTest::newRow("row marked deleted") << QStringLiteral("ola");
}

// The user is changed after init() has built the model, so accept() has to go by the name at the
// moment of accepting. The current password is right for all three rows: a search that found a
// wrong one would change it, and the loop would show that.
void TstZmhaslaModel::missingUserChangesNothing()
{
    QFETCH(QString, user);
    m_s->context.peluser = user;
    enter(Old, QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh"));

    m_s->prompter.expect(NotFound);
    QVERIFY(!m_model->accept());
    for (const QString &id : {QStringLiteral("jan"), QStringLiteral("janek"), QStringLiteral("ola")})
        QCOMPARE(storedHash(m_s->db(), id), m_hash);
}

// Typing drops characters that a field does not take and then stops at 20. In the row with blanks,
// 3 blanks and 18 letters make 21 characters, so the last letter, "r", is lost.
void TstZmhaslaModel::typingKeepsWhatAPasswordFieldHolds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // clang-format off
    QTest::newRow("a control character")      << "abcd\tefgh"            << "abcdefgh";
    QTest::newRow("a letter of no code page") << "abcdжefgh"             << "abcdefgh";
    QTest::newRow("21 characters")            << "abcdefghijklmnopqrstu" << "abcdefghijklmnopqrst";
    QTest::newRow("blanks take room too")     << "   abcdefghijklmnopqr" << "   abcdefghijklmnopq";
    QTest::newRow("20 Polish letters")        << "zażółćgęśląjaźńŻÓŁĆ1"  << "zażółćgęśląjaźńŻÓŁĆ1";
    // clang-format on
}

void TstZmhaslaModel::typingKeepsWhatAPasswordFieldHolds()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    // Each field in its turn, as the user reaches it.
    fieldflow::FormModel &form = m_model->form();
    // Leaving a field is what opens the next one, so the three have to be taken in this order.
    for (const QString &field : {Current, New, Repeat}) {
        QCOMPARE(form.current(), field);
        form.type(typed);
        QCOMPARE(form.value(field).toString(), kept);
        form.leave();
    }
}

void TstZmhaslaModel::closingRunsNoCheck_data()
{
    QTest::addColumn<bool>("byEscape");

    QTest::newRow("Zamknij") << false;
    QTest::newRow("Esc") << true;
}

// The current password is typed but not left, then the form is closed by the button or by Esc. No
// message is announced to the prompter, as closing is to ask and check nothing.
void TstZmhaslaModel::closingRunsNoCheck()
{
    QFETCH(bool, byEscape);

    fieldflow::FormModel &form = m_model->form();
    form.type(Old);
    if (byEscape)
        QVERIFY(form.press(Qt::Key_Escape));
    else
        form.click(QStringLiteral("Zamknij"));

    QVERIFY(form.isClosed());
    QVERIFY(!form.isAccepted());
    // The current password was not left: the new one never opened.
    QCOMPARE(enabledFields(), QStringList{Current});
    QCOMPARE(storedHash(m_s->db(), QStringLiteral("jan")), m_hash);
}

// The model needs no widgets, so an application object without a GUI is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TstZmhaslaModel)
#include "tst_zmhaslamodel.moc"
