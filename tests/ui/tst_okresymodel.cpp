/*
 * Checks the rules for changing the processed month on the form model alone, without a window.
 * Each test calls start() with a stored period and a day, types into the month field, and then
 * leaves it, accepts, or presses a button or key. The results are read back from the form, the
 * konfigur table and the context, which must agree. Messages are queued on the prompter
 * beforehand, and cleanup() verifies that the script was used up.
 */
#include "core/caption.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "testsession.h"
#include "ui/okresy/okresymodel.h"

#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::okresyModel;

namespace {

const QString Title = QStringLiteral(" DORVENTA ");
const Message FixMonth{QStringLiteral("P O P R A W  M I  E S I Ą C"), QStringLiteral(" VELDORAN"), Buttons::Ok,
                       Icon::None, 0};
const Message LaterRefused{QStringLiteral("\rNIE  MOŻNA ZMIENIĆ MIESIĄCA  NA  WIĘKSZY  NIŻ  BIEŻĄCY\r"), Title,
                           Buttons::Ok, Icon::None, 0};
const Message Unchanged{QStringLiteral("\r     OKRESU  NIE  ZMIENIONO!     \r"), Title, Buttons::Ok, Icon::None, 0};

// The month goes in as the field shows it, with two digits: typing 3 leads to a question about 03.
Message confirmation(const QString &month)
{
    return Message{QStringLiteral("\r        CHCESZ ZMIENIĆ OKRES NA  ") + month
                       + QStringLiteral(" ?         \r\r        CZY POTWIERDZASZ WYBÓR?     \r"),
                   Title, Buttons::YesNo, Icon::None, 0};
}

// What "OK" leads to.
enum class Outcome { Confirmed, Declined, Refused, Same };

} // namespace

// Lets Outcome travel through the test data as a QVariant. It must stand at global scope and
// before the first column that uses the type.
Q_DECLARE_METATYPE(Outcome)

// The change of the processed month: the month field's check, the allowed months by the
// calendar, the stored configuration, the context and the caption.
class TstOkresyModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void opensOnTheProcessedYearAndMonth();
    void monthFieldCheck_data();
    void monthFieldCheck();
    void ok_data();
    void ok();
    void mayAcceptsFiveAndTheCaptionSaysMaj();
    void buttonsAndEscape_data();
    void buttonsAndEscape();

private:
    // The processed year and month of the configuration and of the context, on the day.
    void start(const QString &rok, const QString &mies, const QDate &today);
    QString storedMonth();

    // Declared before the model, so that the session outlives the model built on it.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<okresyModel> m_model;
};

void TstOkresyModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

// The session is null when a test ended before calling start(). The model is released before the
// session it refers to.
void TstOkresyModel::cleanup()
{
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    m_model.reset();
    m_s.reset();
}

// Called by the tests themselves rather than from init(), because the period and the day differ
// from row to row. The table and the context get the same values, so a later difference comes from
// the model.
void TstOkresyModel::start(const QString &rok, const QString &mies, const QDate &today)
{
    // Only the date varies; the time of day is the same in every test.
    m_s = std::make_unique<TestSession>(QDateTime(today, QTime(9, 30, 0)));
    {
        // The inner block ends the transaction before the model is created, so the model opens on
        // committed data.
        Transaction t(m_s->db());
        createAllTables(m_s->db());
        loadCsv(m_s->db(), QStringLiteral("konfigur"),
                "rok,mc,kapitanat,kod_portu,do_wyboru\n" + rok.toUtf8() + ',' + mies.toUtf8() + ",,PLGDY,1\n");
        t.commit();
    }
    m_s->context.pelrok = rok;
    m_s->context.pelmies = mies;
    // The port and agent names are there for the caption, which is built from the context.
    m_s->context.pelport_naz = QStringLiteral("Gdynia");
    m_s->context.pel_agent = QStringLiteral("JAN KOWALSKI");
    m_model = std::make_unique<okresyModel>(m_s->session);
    m_model->open();
}

// Counts deleted rows too and returns a text such as "2 rows" unless exactly one exists. A change
// that deleted the row and added another would therefore fail the comparison, even with the right
// month in the new row.
QString TstOkresyModel::storedMonth()
{
    const QList<Record> rows = Table(m_s->db(), u"konfigur").select(Query().withDeleted());
    if (rows.size() != 1)
        return QStringLiteral("%1 rows").arg(rows.size());
    return rows.first().text(u"mc");
}

void TstOkresyModel::opensOnTheProcessedYearAndMonth()
{
    // The day is in May while April is processed, so the field must show the processed month and
    // not the current one.
    start(QStringLiteral("2027"), QStringLiteral("04"), QDate(2027, 5, 10));
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(form.value(QStringLiteral("rok")).toString(), QStringLiteral("2027"));
    QVERIFY(!form.isEnabled(QStringLiteral("rok")));
    QCOMPARE(form.value(QStringLiteral("mc")).toString(), QStringLiteral("04"));
    QCOMPARE(form.current(), QStringLiteral("mc"));
}

// Padding comes before the check, so refused input is shown padded as well: 0 and an empty field
// both become 00, which lies below 01. The accepted range is 01 to 12, and the day plays no part
// at this stage.
void TstOkresyModel::monthFieldCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");

    // clang-format off
    QTest::newRow("3 becomes 03")     << "3"  << "03" << false;
    QTest::newRow("05 stays")         << "05" << "05" << false;
    QTest::newRow("10")               << "10" << "10" << false;
    QTest::newRow("12")               << "12" << "12" << false;
    QTest::newRow("13")               << "13" << "13" << true;
    QTest::newRow("99")               << "99" << "99" << true;
    QTest::newRow("00")               << "00" << "00" << true;
    QTest::newRow("0 becomes 00")     << "0"  << "00" << true;
    QTest::newRow("empty becomes 00") << ""   << "00" << true;
    // The x is dropped and the 2 still fits, giving 12.
    QTest::newRow("letters are not taken") << "1x2" << "12" << false;
    QTest::newRow("two digits at most")    << "123" << "12" << false;
    // clang-format on
}

void TstOkresyModel::monthFieldCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    start(QStringLiteral("2027"), QStringLiteral("04"), QDate(2027, 5, 10));
    fieldflow::FormModel &form = m_model->form();
    // Queued only for refused rows, so an accepted month that raised a message would not match the
    // script.
    if (refused)
        m_s->prompter.expect(FixMonth);

    form.type(typed);
    form.leave();

    QCOMPARE(form.value(QStringLiteral("mc")).toString(), shown);
    // A refused month keeps the cursor in the field; an accepted one passes it to OK.
    QCOMPARE(form.current(), refused ? QStringLiteral("mc") : QStringLiteral("OK"));
    // Leaving the field stores nothing, even when the month is valid.
    QCOMPARE(storedMonth(), QStringLiteral("04"));
    QCOMPARE(m_s->context.pelmies, QStringLiteral("04"));
}

// Year and month together are compared with the day's: a past year allows any month, the current
// year allows months up to the present one. The processed month itself is no change and brings no
// question.
void TstOkresyModel::ok_data()
{
    QTest::addColumn<QString>("rok");
    QTest::addColumn<QString>("mies");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Outcome>("outcome");

    const QDate may2027(2027, 5, 10);
    // clang-format off
    QTest::newRow("5 in May")                   << "2027" << "04" << may2027 << "5"  << Outcome::Confirmed;
    QTest::newRow("6 in May")                   << "2027" << "04" << may2027 << "06" << Outcome::Refused;
    QTest::newRow("12 in May")                  << "2027" << "04" << may2027 << "12" << Outcome::Refused;
    QTest::newRow("an earlier month")           << "2027" << "04" << may2027 << "1"  << Outcome::Confirmed;
    QTest::newRow("the month processed")        << "2027" << "04" << may2027 << "04" << Outcome::Same;
    // The 4 becomes 04 before the comparison, so it counts as the same month.
    QTest::newRow("the month processed, typed 4") << "2027" << "04" << may2027 << "4" << Outcome::Same;
    QTest::newRow("No to the question")         << "2027" << "04" << may2027 << "03" << Outcome::Declined;
    // December 2026 is earlier than January 2027. Comparing the months alone, 12 against 1, would
    // refuse it.
    QTest::newRow("past year, 12 in January")   << "2026" << "11" << QDate(2027, 1, 5)  << "12" << Outcome::Confirmed;
    QTest::newRow("past year, 12 in May")       << "2026" << "04" << may2027 << "12" << Outcome::Confirmed;
    // The current month is allowed from its first day.
    QTest::newRow("December, 12 allowed")       << "2027" << "11" << QDate(2027, 12, 1) << "12" << Outcome::Confirmed;
    QTest::newRow("a later year, 6 in May")     << "2028" << "01" << may2027 << "06" << Outcome::Refused;
    // clang-format on
}

void TstOkresyModel::ok()
{
    QFETCH(QString, rok);
    QFETCH(QString, mies);
    QFETCH(QDate, today);
    QFETCH(QString, typed);
    QFETCH(Outcome, outcome);
    start(rok, mies, today);
    fieldflow::FormModel &form = m_model->form();
    form.type(typed);
    form.leave();
    // Every row types a month that passes the field check, so what follows depends on accept()
    // alone.
    QCOMPARE(form.current(), QStringLiteral("OK"));
    // Read after leaving the field, so it is the padded value: 5 is expected in the question and
    // in the table as 05.
    const QString month = form.value(QStringLiteral("mc")).toString();

    // Messages are queued in the order they appear: the question or the refusal first, then the
    // notice that nothing changed. A confirmed change ends without a notice.
    switch (outcome) {
    case Outcome::Confirmed:
        m_s->prompter.expect(confirmation(month), Answer::Yes);
        break;
    case Outcome::Declined:
        m_s->prompter.expect(confirmation(month), Answer::No);
        m_s->prompter.expect(Unchanged);
        break;
    case Outcome::Refused:
        m_s->prompter.expect(LaterRefused);
        m_s->prompter.expect(Unchanged);
        break;
    case Outcome::Same:
        m_s->prompter.expect(Unchanged);
        break;
    }
    const bool changed = m_model->accept();

    QCOMPARE(changed, outcome == Outcome::Confirmed);
    // The table and the context move together: both take the new month, or both keep the old one.
    const QString expected = changed ? month : mies;
    QCOMPARE(storedMonth(), expected);
    QCOMPARE(m_s->context.pelmies, expected);
    // The caption is refreshed once for a change and not at all otherwise.
    QCOMPARE(m_s->captions, changed ? 1 : 0);
    // The year is not the window's to change.
    QCOMPARE(Table(m_s->db(), u"konfigur").first(Query())->text(u"rok"), rok);
    QCOMPARE(m_s->context.pelrok, rok);
}

void TstOkresyModel::mayAcceptsFiveAndTheCaptionSaysMaj()
{
    // The last day of May still counts as May.
    start(QStringLiteral("2027"), QStringLiteral("04"), QDate(2027, 5, 31));
    m_model->form().type(QStringLiteral("5"));
    m_model->form().leave();
    m_s->prompter.expect(confirmation(QStringLiteral("05")), Answer::Yes);

    QVERIFY(m_model->accept());

    const Record configuration = *Table(m_s->db(), u"konfigur").first(Query());
    // Only the month may change in the row; the port code and the choice flag must survive the
    // update.
    QCOMPARE(configuration.text(u"mc"), QStringLiteral("05"));
    QCOMPARE(configuration.text(u"kod_portu"), QStringLiteral("PLGDY"));
    QCOMPARE(configuration.text(u"do_wyboru"), QStringLiteral("1"));
    // The caption takes its month from the context, so MAJ appears only if accept() has updated
    // it. The port name given as Gdynia comes out in capitals.
    QCOMPARE(NaglG(m_s->context, m_s->prompter), QStringLiteral("KALVESTRA v.1.10 -  GDYNIA - MAJ 2027 JAN KOWALSKI"));
}

// Messages and answers are parallel lists, one answer for each message. A row uses either the key
// or the button, and a key of 0 selects the button.
void TstOkresyModel::buttonsAndEscape_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key"); // 0: the button is clicked
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<Message>>("messages");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");

    // clang-format off
    QTest::newRow("OK, confirmed")
        << "5" << 0 << "OK" << QList<Message>{confirmation(QStringLiteral("05"))} << QList<Answer>{Answer::Yes}
        << true << true << "05";
    // A refusal leaves the form open and not accepted, so the user can type another month.
    QTest::newRow("OK, refused")
        << "6" << 0 << "OK" << QList<Message>{LaterRefused, Unchanged} << QList<Answer>{Answer::Ok, Answer::Ok}
        << false << false << "04";
    // Cancelling runs no check of the month: 13 is not refused first.
    QTest::newRow("Anuluj after 13")
        << "13" << 0 << "Anuluj" << QList<Message>{} << QList<Answer>{} << true << false << "04";
    QTest::newRow("Esc after 13")
        << "13" << int(Qt::Key_Escape) << "" << QList<Message>{} << QList<Answer>{} << true << false << "04";
    // clang-format on
}

void TstOkresyModel::buttonsAndEscape()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QList<Message>, messages);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, closed);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    start(QStringLiteral("2027"), QStringLiteral("04"), QDate(2027, 5, 10));
    fieldflow::FormModel &form = m_model->form();
    // The field is not left explicitly. Clicking OK must do that itself, which is how 5 ends up
    // stored as 05.
    form.type(typed);
    for (int i = 0; i < messages.size(); ++i)
        m_s->prompter.expect(messages[i], answers[i]);

    // The form must report that it handled the key.
    if (key != 0)
        QVERIFY(form.press(key));
    else
        form.click(button);

    // Closed and accepted are checked apart, because cancelling closes the form without accepting
    // it.
    QCOMPARE(form.isClosed(), closed);
    QCOMPARE(form.isAccepted(), accepted);
    QCOMPARE(storedMonth(), stored);
    QCOMPARE(m_s->context.pelmies, stored);
}

// The model needs no widgets, so the tests run without a graphical application.
QTEST_GUILESS_MAIN(TstOkresyModel)
#include "tst_okresymodel.moc"
