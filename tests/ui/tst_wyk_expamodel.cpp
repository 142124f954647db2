/*
 * Runs the dispatch window's model against a real database and real package files, with no screen.
 * Each test gets a new session with fresh tables, one agent, one row in sprawozd and a fixed
 * clock; it then adds reports, opens the model and drives it through its form by control name.
 * Prompts are scripted before the click or keystroke that raises them, while two fakes stand in
 * for the file and date dialogs and the mail client. Results are read back from the form, the
 * statki rows, the folder on disk and the package's own members. Context values and rows have to
 * be in place before open(), since the model takes its proposals from them.
 */
#include "formats/cab/cabinet.h"
#include "formats/dbf/reader.h"
#include "formats/package/package.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/filebytes.h"
#include "testsession.h"
#include "ui/wyk_expa/wyk_expamodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::wyk_expaModel;

namespace {

// The same ten digits twice: with hyphens as the agenci row and the context hold them, and
// without, as the model is expected to report them and use them in file names.
const QString Agent = QStringLiteral("586-000-12-34");
const QString SymbAgent = QStringLiteral("5860001234");
const QString IdA = QStringLiteral("1234567890123456");
// The regon of the one sprawozd row that init() loads; the model has to find it there, as no test
// hands it over.
const QString SymbSpraw = QStringLiteral("12345678901234");
const QString Gdynia = QStringLiteral("PLGDY");

// The form addresses its controls by these texts, so they have to match the model's own control
// names exactly.
const QString Options = QStringLiteral("wybor");
const QString Year = QStringLiteral("rok");
const QString Month = QStringLiteral("miesiac");
const QString DateBox = QStringLiteral("data_wys");
const QString Calendar = QStringLiteral("kalendarz");
const QString Name = QStringLiteral("nazwa");
const QString SaveAs = QStringLiteral("zapisz");
const QString Build = QStringLiteral("Wykonaj");
const QString Mail = QStringLiteral("Email");
const QString Leave = QStringLiteral("Wyjscie");

// Message is filled by position: text, title, buttons, icon and a last number. The prompter is
// given whole messages, so title, buttons and icon are part of what a test expects.
Message quirande(const QString &text)
{
    return Message{text, QStringLiteral("Quirande"), Buttons::Ok, Icon::None, 0};
}

Message question(const QString &text)
{
    return Message{text, QStringLiteral("Quirande"), Buttons::YesNoCancel, Icon::Question, 0};
}

// Shared by the tests that get past the checks. It is built during static initialization, from a
// function defined above it in the same file.
const Message Confirm = question(QStringLiteral("Czy na pewno wykonać wysyłkę danych ?"));

// How a test makes the package's writing fail.
enum Fault { FolderInTheWay, FolderGone, CommitRefused };

// A report of the agent at Gdynia unless the fields say otherwise.
struct Report
{
    // Tests fill the fields by position, as in {number, month, sent, deleted, port, agent}, so a
    // field added or moved in the middle would shift the values of existing calls. Number and
    // month have no default and are given in each report.
    QString number;
    QString month;
    QString sent = {}; // wyslany
    bool deleted = false; // removed in the register and not yet packed
    QString port = Gdynia;
    QString agent = Agent;
    QString year = QStringLiteral("2027");
};

// The dialogs with the user's answers given by the test.
class FakeDialogs final : public ui::DispatchDialogs
{
public:
    // Keeps the date the model offered as a start and answers at once with the test's choice;
    // nothing waits for a user.
    std::optional<QDate> pickDate(const QDate &date) override
    {
        shownDates << date;
        return picked;
    }
    QString chooseFile(const QString &proposed) override
    {
        proposals << proposed;
        return chosen;
    }

    // Left unset, it plays a calendar closed without a day.
    std::optional<QDate> picked;
    // Left empty, it plays a cancelled file dialog.
    QString chosen;
    QList<QDate> shownDates;
    QStringList proposals;
};

// Records the mail instead of starting a mail client, and hands back whatever the test put into
// told; by default that is nothing, and then no prompt is expected.
class FakeMailer final : public ui::Mailer
{
public:
    std::optional<Message> compose(const QString &to, const QString &subject, const QString &body,
                                   const QString &attachment) override
    {
        // The order is receiver, subject, text, attachment; mail() compares against a list built
        // in this same order.
        mails << QStringList{to, subject, body, attachment};
        return told;
    }

    QList<QStringList> mails;
    std::optional<Message> told; // what the mail client's side has to tell
};

// The rows of a dBase file, each as the texts of the fields named.
QStringList dbfRows(const QByteArray &file, const QStringList &fields)
{
    // The reader takes a path and not bytes, so the content goes through a file in a folder that
    // is removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    QFile out(path);
    // A failed or short write gives a row that no expected list holds, so the caller's comparison
    // fails and shows why.
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return {QStringLiteral("not written")};
    // Closing flushes the buffered bytes; the reader opens the file anew by its path and would
    // otherwise see it incomplete.
    out.close();
    QStringList rows;
    try {
        dbf::Reader reader(path);
        while (reader.next()) {
            QStringList values;
            for (const QString &field : fields)
                values << reader.value(field).toString();
            // The star comes straight after the last field. A deleted report 0000427 with a blank
            // second field gives "0000427|" plus "*", so "0000427|*", while a sent one that is not
            // deleted ends in "|X".
            rows << values.join(u'|') + (reader.isDeleted() ? QStringLiteral("*") : QString());
        }
    } catch (const dbf::Error &e) {
        // A read error becomes one more row after those already read, so it shows up in the
        // caller's comparison instead of ending the test with an exception.
        rows << e.message();
    }
    return rows;
}

// A member of a package file, its Base64 text decoded.
QByteArray member(const QString &path, const QString &name)
{
    // A file that does not open and a package without a member of that name give the same empty
    // result. The name is compared exactly, case included: "STATKI.TXT" but "wyk_exp.txt".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const cab::Member &found : cab::read(file.readAll())) {
        if (found.name == name)
            return QByteArray::fromBase64(found.data);
    }
    return {};
}

// A report number of the sequence in 2027.
QString number(int sequence)
{
    // Pads the sequence to five digits and adds the two of the year: 10 becomes "00010" and then
    // "0001027". Multiples of ten therefore stay clear of the hand-written numbers 0000127 to
    // 0000927.
    return QStringLiteral("%1").arg(sequence, 5, 10, QLatin1Char('0')) + QStringLiteral("27");
}

} // namespace

// QtTest keeps the columns of its data tables as QVariant, so a type used in addColumn or QFETCH
// has to be known to the meta-type system. With Report declared, QList<Report> works as a column
// too.
Q_DECLARE_METATYPE(kalvestra::Message)
Q_DECLARE_METATYPE(kalvestra::Answer)
Q_DECLARE_METATYPE(Report)

// The dispatch window over the real report tables: the date and name it proposes, the checks
// before a build, the package it writes and the reports it marks, all or nothing, and the mail.
class TstWykExpaModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opening();
    void withoutAgentRow();
    void monthTyped_data();
    void monthTyped();
    void yearTyped_data();
    void yearTyped();
    void boxExits_data();
    void boxExits();
    void byDate_data();
    void byDate();
    void calendar();
    void calendarClosedWithoutDay();
    void saveAs_data();
    void saveAs();
    void checks_data();
    void checks();
    void folderQuestion_data();
    void folderQuestion();
    void nameWithoutDot();
    void build_data();
    void build();
    void packageWithoutReports();
    void failedWrite_data();
    void failedWrite();
    void aLinkAtTheWorkFileIsRefused_data();
    void aLinkAtTheWorkFileIsRefused();
    void mail_data();
    void mail();
    void packageGone();
    void mailerTellsTheUser();
    void leaving();

private:
    // Valid only between init() and cleanup(), as the session behind it is made anew for each
    // test.
    Database &db() { return m_s->db(); }
    QString root() const { return m_s->database.folder(); }
    QString wyslij() const { return root() + QStringLiteral("/Wyslij"); }
    void add(const Report &report);
    // Every report as "number port wyslany" ('-' for blank, '*' after a deleted one), by number.
    QStringList marks();
    void open();
    fieldflow::FormModel &form() { return m_model->form(); }
    // "Wykonaj" with the confirmation answered Yes and the closing message expected.
    void build(const QString &closing);
    QString closing(const QString &path, int count) const;

    // The order of these members matters: they are destroyed from last to first, so the model goes
    // before the dialogs, mailer and session it was given by reference. cleanup() keeps the same
    // order by hand.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<FakeMailer> m_mailer;
    std::unique_ptr<wyk_expaModel> m_model;
    QString m_startFolder;
};

void TstWykExpaModel::initTestCase()
{
    // Without a usable database the skip here ends the whole run as skipped, with the reason
    // shown, and not as failed.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // leaving() changes the current folder of the whole process, so the one at the start is kept
    // for cleanup() to go back to.
    m_startFolder = QDir::currentPath();
}

void TstWykExpaModel::init()
{
    // The clock stands at 14 May 2027, 10:11:12, which makes the time in a proposed file name
    // predictable: "10-11-12".
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 14), QTime(10, 11, 12)));
    {
        // Tables and seed rows are committed together, and the block ends the transaction before
        // the model starts its own work on the same database.
        Transaction t(db());
        createAllTables(db());
        // The agent's row carries the number that the context names below; withoutAgentRow()
        // breaks this link by changing the context only.
        loadCsv(db(), QStringLiteral("agenci"),
                "id_a,imie_a,nazwisko_a,nip_a\n" + IdA.toUtf8() + ",Jan,Żuraw," + Agent.toUtf8() + "\n");
        loadCsv(db(), QStringLiteral("sprawozd"), "regon,nazwa,miasto\n12345678901234,Żegluga Sp. z o.o.,Gdynia\n");
        t.commit();
    }
    // The processed month is April 2027 while the clock is in May, so a date wrongly taken from
    // today would show up in the tests.
    Context &context = m_s->context;
    context.pelport = Gdynia;
    context.pelport_naz = QStringLiteral("Gdynia");
    context.pelrok = QStringLiteral("2027");
    context.pelmies = QStringLiteral("04");
    context.pel_nipag = Agent;
    // Both folders are made beforehand: leaving() ends in kat_glow, and a build into a folder that
    // does not exist would first ask whether to create it.
    QVERIFY(QDir().mkpath(context.kat_glow));
    QVERIFY(QDir().mkpath(wyslij()));
    m_dialogs = std::make_unique<FakeDialogs>();
    m_mailer = std::make_unique<FakeMailer>();
}

void TstWykExpaModel::cleanup()
{
    // The prompter's verdict is taken here for every test, so the tests do not have to ask for it
    // themselves. The check for null covers a test whose session was never made.
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    // The model goes first because it works on the mailer, the dialogs and the session.
    m_model.reset();
    m_mailer.reset();
    m_dialogs.reset();
    // Done while the session still exists, so that the process no longer stands in one of its
    // folders when it is destroyed.
    QDir::setCurrent(m_startFolder);
    m_s.reset();
}

// Writes one statki row. The date data_r is the 10th of the report's month, so a report of "02" is
// dated 10.02.2027; byDate() relies on this to tell which report is the last.
void TstWykExpaModel::add(const Report &report)
{
    Table statki(db(), u"statki");
    Record row(statki.def());
    row.set(u"kod_portu", report.port)
        .set(u"nr_form", report.number)
        .set(u"rok", report.year)
        .set(u"mc", report.month)
        .set(u"nip_a", report.agent)
        .set(u"id_a", IdA)
        .set(u"nazwa_stat", QStringLiteral("ŁADA ŚWINOUJŚCIE"))
        .set(u"data_r", QDate(report.year.toInt(), report.month.toInt(), 10))
        .set(u"wyslany", report.sent)
        .set(u"usuniety", report.deleted ? QStringLiteral("*") : QString());
    // The record number is read from the row only after the insert, as markDeleted() needs the
    // number of the stored row. A deleted report thus carries both the star in usuniety and the
    // table's own deletion mark.
    statki.insert(row);
    if (report.deleted)
        statki.markDeleted(Query().record(row.recno()));
}

// Gives the register as plain texts such as "0000427 PLGDY X*" for a deleted report marked as
// sent. Tests take it before and after an action: equal lists prove that no mark, no row and no
// deletion changed.
QStringList TstWykExpaModel::marks()
{
    QStringList all;
    for (const Record &row :
         Table(db(), u"statki")
             .select(Query().withDeleted().order({QStringLiteral("nr_form"), QStringLiteral("kod_portu")}))) {
        const QString sent = row.text(u"wyslany");
        all << row.text(u"nr_form") + u' ' + row.text(u"kod_portu") + u' '
                + (sent.isEmpty() ? QStringLiteral("-") : sent) + (row.isDeleted() ? QStringLiteral("*") : QString());
    }
    return all;
}

// Changes to the context have to come before this call. Tests that need another month, year or
// agent set them first, and a later change would not reach the proposals checked right after
// opening.
void TstWykExpaModel::open()
{
    m_model = std::make_unique<wyk_expaModel>(m_s->session, *m_dialogs, *m_mailer);
    m_model->open();
}

// Both prompts are queued before the click, because the click runs the whole build and comes back
// only when it is over. The confirmation has to be queued first, as it is asked before anything is
// written.
void TstWykExpaModel::build(const QString &closingText)
{
    m_s->prompter.expect(Confirm, Answer::Yes);
    m_s->prompter.expect(quirande(closingText));
    form().click(Build);
}

// Builds the text expected at the end of a build. A count of 0 has a wording of its own; 1 to 4
// end in "pozycje" and 5 or more in "pozycji", which is why build_data() has the rows 4 and 5.
QString TstWykExpaModel::closing(const QString &path, int count) const
{
    // The package's real path, as it can be found on disk.
    const QString shown = QDir::toNativeSeparators(path);
    if (count == 0)
        return QStringLiteral("BRAK DANYCH.\rMożna jednak powstały plik ") + shown
            + QStringLiteral(" wysłać w celach kontrolnych.");
    return QStringLiteral("Powstał plik do wysyłki ") + shown + QStringLiteral("\rPrzygotowano ")
        + QString::number(count) + (count < 5 ? QStringLiteral(" pozycje.") : QStringLiteral(" pozycji."));
}

// The window opens on the month option: year and month are shown, while the date box is hidden but
// already filled, since the date is worked out from them.
void TstWykExpaModel::opening()
{
    open();
    QCOMPARE(form().value(Options).toInt(), int(wyk_expaModel::ByMonth));
    QCOMPARE(form().text(Year), QStringLiteral("2027"));
    QCOMPARE(form().text(Month), QStringLiteral("04"));
    // The 28th of the processed month, moved to the month's end.
    QCOMPARE(form().text(DateBox), QStringLiteral("30.04.2027"));
    QCOMPARE(m_model->dat_wyp(), QDate(2027, 4, 30));
    // The long form of the name: agent's digits, port in lower case, date as yyyymmdd, and the
    // clock's time with hyphens.
    QCOMPARE(form().text(Name),
             QDir::toNativeSeparators(wyslij() + QStringLiteral("/5860001234_plgdy_20270430_10-11-12.pak")));
    QCOMPARE(m_model->symb_agent(), SymbAgent);
    QCOMPARE(m_model->symb_spraw(), SymbSpraw);
    QCOMPARE(m_model->czy_sa_dane(), false);
    QVERIFY(form().isVisible(Year));
    QVERIFY(form().isVisible(Month));
    QVERIFY(!form().isVisible(DateBox));
    QVERIFY(!form().isVisible(Calendar));
    QVERIFY(!form().isVisible(Mail));
    QVERIFY(form().isVisible(Build));
    QCOMPARE(form().current(), Options);
    QCOMPARE(form().caption(QStringLiteral("lbl_kod_portu")), Gdynia);
    QCOMPARE(form().caption(QStringLiteral("lbl_nazwa_portu")), QStringLiteral("Gdynia"));
}

// With no agenci row for the number in the context both symbols are empty, even though the
// sprawozd row is still there. The name is proposed all the same and begins with the underscore
// that follows the empty agent part.
void TstWykExpaModel::withoutAgentRow()
{
    m_s->context.pel_nipag = QStringLiteral("999-999-99-99");
    open();
    QCOMPARE(m_model->symb_agent(), QString());
    QCOMPARE(m_model->symb_spraw(), QString());
    QCOMPARE(form().text(Name), QDir::toNativeSeparators(wyslij() + QStringLiteral("/_plgdy_20270430_10-11-12.pak")));
}

// One row per kind of month end: 31, 30, 29 and 28 days. Months are typed with one digit and with
// two, and both have to give the same kind of date.
void TstWykExpaModel::monthTyped_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("date");

    // clang-format off
    QTest::newRow("February of a year divisible by 4") << "2028" << "2" << "29.02.2028";
    QTest::newRow("February of another year") << "2027" << "2" << "28.02.2027";
    QTest::newRow("June") << "2027" << "6" << "30.06.2027";
    QTest::newRow("September") << "2027" << "09" << "30.09.2027";
    QTest::newRow("December") << "2027" << "12" << "31.12.2027";
    QTest::newRow("January typed as one digit") << "2027" << "1" << "31.01.2027";
    // clang-format on
}

// The date follows the typing at once, without leaving the box. For "2" in 2028 it becomes
// 29.02.2028 and the name 586000123420280229.pak, with agent and date joined directly.
void TstWykExpaModel::monthTyped()
{
    QFETCH(QString, year);
    QFETCH(QString, typed);
    QFETCH(QString, date);
    // The year comes from the context and not from typing, as a year typed into its box would
    // raise a message of its own.
    m_s->context.pelrok = year;
    open();
    QVERIFY(form().enter(Month));
    form().type(typed);
    QCOMPARE(form().text(DateBox), date);
    QCOMPARE(m_model->dat_wyp(), QDate::fromString(date, QStringLiteral("dd.MM.yyyy")));
    // The short name: no port, no time.
    QCOMPARE(form().text(Name),
             QDir::toNativeSeparators(wyslij() + u'/' + SymbAgent
                                      + m_model->dat_wyp().toString(QStringLiteral("yyyyMMdd"))
                                      + QStringLiteral(".pak")));
}

void TstWykExpaModel::yearTyped_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("date"); // empty: the date stays

    // clang-format off
    QTest::newRow("February into a year divisible by 4") << "02" << "2028" << "29.02.2028";
    QTest::newRow("February into another year") << "02" << "2029" << "28.02.2029";
    QTest::newRow("April into another year") << "04" << "2030" << "30.04.2030";
    // Three digits are no complete year: no message is expected, and the date and name stay as
    // they were.
    QTest::newRow("three digits") << "04" << "203" << "";
    // clang-format on
}

// A complete year moves the date to the end of the same month in that year and announces it in a
// plain message. February is the telling case: 28.02.2027 becomes 29.02.2028 and not the 28th.
void TstWykExpaModel::yearTyped()
{
    QFETCH(QString, month);
    QFETCH(QString, typed);
    QFETCH(QString, date);
    m_s->context.pelmies = month;
    open();
    const QString before = form().text(Name);
    const QString beforeDate = form().text(DateBox);
    QVERIFY(form().enter(Year));
    // Queued before the typing, since the message comes with the fourth digit and not on leaving
    // the box.
    if (!date.isEmpty())
        m_s->prompter.expect(plainMessage(date));
    form().type(typed);
    // The incomplete year is compared with the texts taken before the typing; the function ends
    // here, as there is no new date to check.
    if (date.isEmpty()) {
        QCOMPARE(form().text(DateBox), beforeDate);
        QCOMPARE(form().text(Name), before);
        return;
    }
    QCOMPARE(form().text(DateBox), date);
    QCOMPARE(m_model->dat_wyp(), QDate::fromString(date, QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(form().text(Name),
             QDir::toNativeSeparators(wyslij() + u'/' + SymbAgent
                                      + m_model->dat_wyp().toString(QStringLiteral("yyyyMMdd"))
                                      + QStringLiteral(".pak")));
}

// Month and year boxes refuse to be left with a value out of range. An accepted month is left
// silently, while an accepted year has already shown its new date during the typing.
void TstWykExpaModel::boxExits_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice"); // empty: the box is left
    QTest::addColumn<QString>("shown"); // the plain notice of a new year, if any

    // clang-format off
    QTest::newRow("month 13") << Month << "13" << "Niewłaściwy Miesiąc" << "";
    QTest::newRow("month 00") << Month << "00" << "Niewłaściwy Miesiąc" << "";
    QTest::newRow("month empty") << Month << "" << "Niewłaściwy Miesiąc" << "";
    QTest::newRow("month 7") << Month << "7" << "" << "";
    QTest::newRow("year of three digits") << Year << "202" << "Niewłaściwy Rok" << "";
    QTest::newRow("year empty") << Year << "" << "Niewłaściwy Rok" << "";
    QTest::newRow("year 0000") << Year << "0000" << "Niewłaściwy Rok" << "";
    QTest::newRow("year 2029") << Year << "2029" << "" << "30.04.2029";
    // clang-format on
}

// The two kinds of prompt belong to different moments: the plain date message to the typing, the
// notice to leave(). A refused box keeps the focus; otherwise year goes on to month, and month to
// the name box.
void TstWykExpaModel::boxExits()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, notice);
    QFETCH(QString, shown);
    open();
    QVERIFY(form().enter(box));
    if (!shown.isEmpty())
        m_s->prompter.expect(plainMessage(shown));
    form().type(typed);
    if (!notice.isEmpty())
        m_s->prompter.expectNotice(notice, 0);
    form().leave();
    // Past the month box the hidden date box and calendar are skipped.
    QCOMPARE(form().current(), notice.isEmpty() ? (box == Year ? Month : Name) : box);
}

void TstWykExpaModel::byDate_data()
{
    QTest::addColumn<QList<Report>>("reports");
    QTest::addColumn<QString>("typed"); // into the date box before the option is clicked again
    QTest::addColumn<QString>("date");

    // The latest report, of March, belongs to another port and must not count. The last one at
    // Gdynia is dated 10.02.2027, which moved to its month's end gives 28.02.2027.
    const QList<Report> reports{{QStringLiteral("0000127"), QStringLiteral("01")},
                                {QStringLiteral("0000227"), QStringLiteral("02")},
                                {QStringLiteral("0000927"), QStringLiteral("03"), {}, false, QStringLiteral("DEHAM")}};
    // Only the other port's report is left, so there is nothing to go by and the date falls back
    // to the processed month, 30.04.2027.
    const QList<Report> otherPort{reports.at(2)};
    // clang-format off
    QTest::newRow("empty: the port's last report") << reports << "" << "28.02.2027";
    QTest::newRow("empty, no report of the port: the processed month") << otherPort << "" << "30.04.2027";
    QTest::newRow("a day typed: its month's end") << reports << "15.03.2027" << "31.03.2027";
    // clang-format on
}

// Switching to the date option swaps the visible boxes but keeps the date. Only a second click on
// the option takes up what was typed: it settles the date, moves it to the month's end and
// proposes a new long name.
void TstWykExpaModel::byDate()
{
    QFETCH(QList<Report>, reports);
    QFETCH(QString, typed);
    QFETCH(QString, date);
    for (const Report &report : reports)
        add(report);
    open();
    form().input(Options, int(wyk_expaModel::ByDate));
    QVERIFY(form().isVisible(DateBox));
    QVERIFY(form().isVisible(Calendar));
    QVERIFY(!form().isVisible(Year));
    QVERIFY(!form().isVisible(Month));
    // The date of the first option stays, moved to its month's end.
    QCOMPARE(form().text(DateBox), QStringLiteral("30.04.2027"));

    // Taken after the switch of options, so the comparison below concerns the typing alone.
    const QString name = form().text(Name);
    form().input(DateBox, typed);
    // A date typed by hand proposes no name.
    QCOMPARE(form().text(Name), name);
    // A later time makes the new name differ from the old one, which proves that it was proposed
    // again: "_11-00-05" in place of "10-11-12".
    m_s->clock.set(QDateTime(QDate(2027, 5, 14), QTime(11, 0, 5)));
    m_model->optionClickedAgain();
    QCOMPARE(form().text(DateBox), date);
    QCOMPARE(m_model->dat_wyp(), QDate::fromString(date, QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(form().text(Name),
             QDir::toNativeSeparators(wyslij() + QStringLiteral("/5860001234_plgdy_")
                                      + m_model->dat_wyp().toString(QStringLiteral("yyyyMMdd"))
                                      + QStringLiteral("_11-00-05.pak")));
}

// A day picked in the calendar is taken exactly, unlike one typed and settled by the option:
// 17.03.2027 stays the 17th and is not moved to the 31st. The calendar itself starts at the typed
// 15.03.2027.
void TstWykExpaModel::calendar()
{
    open();
    form().input(Options, int(wyk_expaModel::ByDate));
    form().input(DateBox, QStringLiteral("15.03.2027"));
    m_dialogs->picked = QDate(2027, 3, 17);
    m_s->clock.set(QDateTime(QDate(2027, 5, 14), QTime(9, 8, 7)));
    form().click(Calendar);
    QCOMPARE(m_dialogs->shownDates, QList<QDate>{QDate(2027, 3, 15)});
    // The picked day stays; the long name with the time of the pick.
    QCOMPARE(form().text(DateBox), QStringLiteral("17.03.2027"));
    QCOMPARE(m_model->dat_wyp(), QDate(2027, 3, 17));
    QCOMPARE(form().text(Name),
             QDir::toNativeSeparators(wyslij() + QStringLiteral("/5860001234_plgdy_20270317_09-08-07.pak")));
}

// The fake has no picked date, so the calendar closes without a result and must leave box, date
// and name alone.
void TstWykExpaModel::calendarClosedWithoutDay()
{
    open();
    form().input(Options, int(wyk_expaModel::ByDate));
    form().input(DateBox, QStringLiteral("15.03.2027"));
    const QString name = form().text(Name);
    form().click(Calendar);
    QCOMPARE(form().text(DateBox), QStringLiteral("15.03.2027"));
    // The typed day is in the box only; the model's own date is still the one from opening, since
    // typing by itself does not settle it.
    QCOMPARE(m_model->dat_wyp(), QDate(2027, 4, 30));
    QCOMPARE(form().text(Name), name);
}

// A missing extension is completed with ".pak", while one the user gave is kept, whatever it is.
void TstWykExpaModel::saveAs_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the root folder; empty: cancelled
    QTest::addColumn<QString>("name"); // the same, as the name box has it then; empty: unchanged

    // clang-format off
    QTest::newRow("without a dot") << "inne/paczka" << "inne/paczka.pak";
    QTest::newRow("with an extension") << "inne/paczka.zip" << "inne/paczka.zip";
    QTest::newRow("cancelled") << "" << "";
    // clang-format on
}

void TstWykExpaModel::saveAs()
{
    QFETCH(QString, chosen);
    QFETCH(QString, name);
    open();
    const QString proposed = form().text(Name);
    // A cancelled dialog gives a null string; joining it with the root folder would turn it into a
    // real path.
    m_dialogs->chosen = chosen.isEmpty() ? QString() : root() + u'/' + chosen;
    form().click(SaveAs);
    // The dialog starts at the proposed name without its extension.
    QCOMPARE(m_dialogs->proposals,
             QStringList{QDir::toNativeSeparators(wyslij() + QStringLiteral("/5860001234_plgdy_20270430_10-11-12"))});
    QCOMPARE(form().text(Name), name.isEmpty() ? proposed : QDir::toNativeSeparators(root() + u'/' + name));
    // The focus goes to the name box after a cancelled dialog as well.
    QCOMPARE(form().current(), Name);
}

// One row for each reason to refuse a build, with the message and the control that gets the focus.
// The bad folder paths are a bare file name, a file directly in the top folder and a folder with a
// dot in its name.
void TstWykExpaModel::checks_data()
{
    QTest::addColumn<bool>("reports");
    QTest::addColumn<QString>("date"); // typed into the date box with the second option; null: left
    QTest::addColumn<QString>("name"); // "ROOT" stands for the root folder; null: left
    QTest::addColumn<Message>("message");
    QTest::addColumn<QString>("focus");

    // Null means that the box is not touched, which differs from the empty text "": that one is
    // typed in and clears the box. The test tells them apart with isNull().
    const QString untouched;
    const Message noReports = plainMessage(QStringLiteral("Nie masz danych do wysyłki"));
    const Message noDate = quirande(QStringLiteral("Data wysyłki musi być podana"));
    const Message noName = quirande(QStringLiteral("Nazwa Archiwum musi być podana"));
    const Message badPath = quirande(QStringLiteral("Niewłaściwa ścieżka Nazwy Archiwum"));
    // clang-format off
    QTest::newRow("no report of the agent") << false << untouched << untouched << noReports << Build;
    QTest::newRow("no date") << true << "" << untouched << noDate << DateBox;
    // A complete but impossible date is treated like an empty box.
    QTest::newRow("a date that is none") << true << "31.02.2027" << untouched << noDate << DateBox;
    // Blanks alone do not count as a name.
    QTest::newRow("no name") << true << untouched << "  " << noName << Name;
    QTest::newRow("no folder") << true << untouched << "paczka.pak" << badPath << Name;
    QTest::newRow("the top folder") << true << untouched << "/paczka.pak" << badPath << Name;
    QTest::newRow("a dot in the folder") << true << untouched << "ROOT/Wys.lij/paczka.pak" << badPath << Name;
    // clang-format on
}

// Only the refusal is queued and no confirmation, so the checks have to come before the question
// whether to send. Afterwards the marks and the folder are unchanged, and the build can be tried
// again.
void TstWykExpaModel::checks()
{
    QFETCH(bool, reports);
    QFETCH(QString, date);
    QFETCH(QString, name);
    QFETCH(Message, message);
    QFETCH(QString, focus);
    if (reports)
        add({QStringLiteral("0000127"), QStringLiteral("04")});
    // A report of another agent does not count.
    add({QStringLiteral("0000227"), QStringLiteral("04"), {}, false, Gdynia, QStringLiteral("111-111-11-11")});
    const QStringList before = marks();
    open();
    if (!date.isNull()) {
        form().input(Options, int(wyk_expaModel::ByDate));
        form().input(DateBox, date);
    }
    // The root folder differs from run to run and is not known when the table is filled, so the
    // placeholder is replaced here.
    if (!name.isNull())
        form().input(Name, QString(name).replace(QStringLiteral("ROOT"), root()));
    m_s->prompter.expect(message);
    form().click(Build);
    QCOMPARE(form().current(), focus);
    QCOMPARE(marks(), before);
    QCOMPARE(QDir(wyslij()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QVERIFY(form().isEnabled(Build));
    QVERIFY(!form().isVisible(Mail));
}

// No and Cancel have the same effect: no folder, and the focus back on the name.
void TstWykExpaModel::folderQuestion_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("created");

    // clang-format off
    QTest::newRow("Yes") << Answer::Yes << true;
    QTest::newRow("No") << Answer::No << false;
    QTest::newRow("Cancel") << Answer::Cancel << false;
    // clang-format on
}

void TstWykExpaModel::folderQuestion()
{
    QFETCH(Answer, answer);
    QFETCH(bool, created);
    add({QStringLiteral("0000127"), QStringLiteral("04")});
    const QStringList before = marks();
    open();
    // Two levels are missing, so a Yes has to create the parent folder as well.
    const QString folder = root() + QStringLiteral("/nowy/podkatalog");
    form().input(Name, QDir::toNativeSeparators(folder + QStringLiteral("/paczka.pak")));
    m_s->prompter.expect(question(QStringLiteral("Podany katalog \"") + QDir::toNativeSeparators(folder)
                                  + QStringLiteral("\" nie istnieje.\rCzy utworzyć ?")),
                         answer);
    // Past the folder, the dispatch is still to be confirmed.
    if (created)
        m_s->prompter.expect(Confirm, Answer::No);
    form().click(Build);
    // The folder is made as soon as its question is answered. It stays, empty, even though the
    // dispatch itself is then declined.
    QCOMPARE(QFileInfo(folder).isDir(), created);
    if (created)
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    else
        QCOMPARE(form().current(), Name);
    QCOMPARE(marks(), before);
}

// The file name is put in lower case and completed: "Paczka_Kwietnia" becomes
// "paczka_kwietnia.pak", while the folder "Wyslij" keeps its capital. The name box then shows the
// name really used.
void TstWykExpaModel::nameWithoutDot()
{
    add({QStringLiteral("0000127"), QStringLiteral("04")});
    open();
    form().input(Name, QDir::toNativeSeparators(wyslij() + QStringLiteral("/Paczka_Kwietnia")));
    const QString path = wyslij() + QStringLiteral("/paczka_kwietnia.pak");
    build(closing(path, 1));
    QCOMPARE(form().text(Name), QDir::toNativeSeparators(path));
    // Hidden entries are listed too, so a work file left beside the package would be noticed.
    QCOMPARE(QDir(wyslij()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("paczka_kwietnia.pak")});
    // A finished build leaves no row in wysylki behind.
    QCOMPARE(Table(db(), u"wysylki").count(), 0);
}

void TstWykExpaModel::build_data()
{
    QTest::addColumn<int>("count");

    // clang-format off
    QTest::newRow("4 reports") << 4;
    QTest::newRow("5 reports") << 5;
    // clang-format on
}

// Follows one build through all its traces: the marks in the register, the package's members,
// variables and lists, the form's controls, and the progress and busy signals. The surrounding
// reports each break one condition, to show which of them are listed, only marked, only copied or
// left alone.
void TstWykExpaModel::build()
{
    QFETCH(int, count);
    // April's own, one of them sent before and sent again; March's unsent one goes with them.
    QStringList listed;
    // Makes count - 1 reports of April; the March one put in front completes the number. For 4
    // these are 0001027, 0002027 and 0003027 after 0000327, which is also the order expected in
    // the package's list.
    for (int i = 1; i < count; ++i) {
        listed << number(10 * i);
        add({listed.last(), QStringLiteral("04"), i == 1 ? QStringLiteral("X") : QString()});
    }
    listed.prepend(QStringLiteral("0000327"));
    add({listed.first(), QStringLiteral("03")});
    // Sent in January: stays sent and is not listed. Deleted: marked sent, not listed. Another
    // agent's and another port's reports are no part of it.
    add({QStringLiteral("0000127"), QStringLiteral("01"), QStringLiteral("X")});
    add({QStringLiteral("0000427"), QStringLiteral("04"), {}, true});
    add({QStringLiteral("0000527"), QStringLiteral("04"), {}, false, Gdynia, QStringLiteral("111-111-11-11")});
    add({QStringLiteral("0000627"), QStringLiteral("04"), {}, false, QStringLiteral("PLSZZ")});

    open();
    // Read before the build and turned back to forward slashes, so that it can be used for file
    // access and passed to closing().
    const QString path = QDir::fromNativeSeparators(form().text(Name));
    // The spy keeps the percentages, the second connection the prompter's busy count at the same
    // moments; the two lists are compared entry by entry below.
    QSignalSpy progress(m_model.get(), &wyk_expaModel::progressChanged);
    QList<int> busy;
    const QMetaObject::Connection heard
        = connect(m_model.get(), &wyk_expaModel::progressChanged, this, [&] { busy << m_s->prompter.busy(); });
    build(closing(path, count));
    // The handler writes into a local list, while the model lives on until cleanup(); the
    // connection must not outlast this function.
    disconnect(heard);

    QStringList expected{QStringLiteral("0000127 PLGDY X"), QStringLiteral("0000327 PLGDY X"),
                         QStringLiteral("0000427 PLGDY X*"), QStringLiteral("0000527 PLGDY -"),
                         QStringLiteral("0000627 PLSZZ -")};
    for (int i = 1; i < count; ++i)
        expected << number(10 * i) + QStringLiteral(" PLGDY X");
    expected.sort();
    QCOMPARE(marks(), expected);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList names;
    for (const cab::Member &member : cab::read(file.readAll()))
        names << member.name;
    QCOMPARE(names,
             (QStringList{"AGENCI.TXT", "BALASTY.TXT", "PASAZERO.TXT", "PORT_MELD.TXT", "PRZEWOZY.TXT", "SPRAWOZD.TXT",
                          "STATKI.TXT", "wyk_exp.txt", "wyk_plik.txt", "agent.mem"}));

    const package::Reading reading = package::read(path, Gdynia);
    QCOMPARE(reading.status, package::Reading::Status::Sound);
    // The fifth value is the count as text after four blanks, "    4" for four reports. An empty
    // dispatch has "BRAK DANYCH" in that place, as packageWithoutReports() shows.
    QCOMPARE(
        reading.variables,
        (package::Variables{Gdynia, SymbAgent, QDate(2027, 4, 30), 8, QStringLiteral("    %1").arg(count), SymbSpraw}));
    QStringList rows;
    // The list shows "X" for each of its reports, including those that this very build marks.
    for (const QString &number : std::as_const(listed))
        rows << number + QStringLiteral("|PLGDY|X");
    QCOMPARE(dbfRows(member(path, QStringLiteral("wyk_exp.txt")), {"Nr_form", "Kod_portu", "Wyslany"}), rows);
    // The copy shows the agent's reports as they were before this dispatch marked them.
    QStringList copied{QStringLiteral("0000127|X"), QStringLiteral("0000327|"), QStringLiteral("0000427|*"),
                       QStringLiteral("0000627|")};
    for (int i = 1; i < count; ++i)
        copied << number(10 * i) + (i == 1 ? QStringLiteral("|X") : QStringLiteral("|"));
    // The copy is wider than the list: 0000627 of the other port, the deleted 0000427 and the
    // January report are in it. Only the other agent's 0000527 is missing.
    QStringList copy = dbfRows(member(path, QStringLiteral("STATKI.TXT")), {"nr_form", "wyslany"});
    // Both sides are sorted, so the order of rows within the copy is left open.
    copy.sort();
    copied.sort();
    QCOMPARE(copy, copied);

    QCOMPARE(m_model->czy_sa_dane(), true);
    QVERIFY(form().isVisible(Mail));
    QVERIFY(!form().isVisible(Build));
    QVERIFY(form().isEnabled(Leave));
    QCOMPARE(form().current(), Leave);
    for (const QString &control : {Options, Year, Month, DateBox, Calendar, Name, SaveAs})
        QVERIFY2(!form().isEnabled(control), qPrintable(control));
    // The indicator moves with each step of the build, up to the package in place, then goes; within
    // the copies a step per table: agenci, balasty, pasazero, port_meld, przewozy, sprawozd, statki.
    QList<int> shown;
    for (const QList<QVariant> &signal : std::as_const(progress))
        shown << signal.first().toInt();
    // The seven tables take 2 to 20 in steps of three; the later steps go by twenties, 100 is the
    // package in place and -1 hides the indicator.
    QCOMPARE(shown, (QList<int>{0, 2, 5, 8, 11, 14, 17, 20, 40, 60, 80, 100, -1}));
    // At work from the first step of the build to the package in place, not while the message
    // says it is done.
    QCOMPARE(busy, (QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));

    // One window, one package.
    form().click(Build);
    // The second click finds the button hidden: no prompt is queued for it, and the folder still
    // holds the one package.
    QCOMPARE(QDir(wyslij()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QFileInfo(path).fileName()});
}

// A January report already sent belongs neither to the processed month nor to the unsent ones, so
// nothing is listed. A package is made all the same: it carries the copy of the register, and it
// can be mailed, although czy_sa_dane() stays false.
void TstWykExpaModel::packageWithoutReports()
{
    add({QStringLiteral("0000127"), QStringLiteral("01"), QStringLiteral("X")});
    open();
    const QString path = QDir::fromNativeSeparators(form().text(Name));
    build(closing(path, 0));
    QCOMPARE(marks(), QStringList{QStringLiteral("0000127 PLGDY X")});
    const package::Reading reading = package::read(path, Gdynia);
    QCOMPARE(reading.variables.zm__wys5, QStringLiteral("BRAK DANYCH"));
    QCOMPARE(dbfRows(member(path, QStringLiteral("STATKI.TXT")), {"nr_form", "wyslany"}),
             QStringList{QStringLiteral("0000127|X")});
    QCOMPARE(m_model->czy_sa_dane(), false);
    QVERIFY(form().isVisible(Mail));
}

// What is left in the folder differs by case: the blocking folder was made by the test and has to
// survive, while a package already in place has to be taken away again when the commit fails.
void TstWykExpaModel::failedWrite_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("left"); // in the package's folder afterwards

    // clang-format off
    QTest::newRow("a folder in the way") << int(FolderInTheWay) << QStringList{QStringLiteral("paczka.pak")};
    QTest::newRow("the folder gone after the checks") << int(FolderGone) << QStringList();
    QTest::newRow("the commit refused once the file is there") << int(CommitRefused) << QStringList();
    // clang-format on
}

// Each fault strikes at another stage of the build, yet the result has to be the same: register as
// before, no wysylki row, controls usable again. Sent and unsent reports are mixed, so both a mark
// left behind and a mark lost would be noticed.
void TstWykExpaModel::failedWrite()
{
    QFETCH(int, fault);
    QFETCH(QStringList, left);
    add({QStringLiteral("0000127"), QStringLiteral("01"), QStringLiteral("X")});
    add({QStringLiteral("0000227"), QStringLiteral("03")});
    add({QStringLiteral("0000327"), QStringLiteral("04"), QStringLiteral("X")});
    add({QStringLiteral("0000427"), QStringLiteral("04")});
    const QStringList before = marks();
    open();
    const QString path = wyslij() + QStringLiteral("/paczka.pak");
    form().input(Name, QDir::toNativeSeparators(path));
    switch (fault) {
    case FolderInTheWay:
        // A folder with the package's own name stands where the file has to go.
        QVERIFY(QDir().mkpath(path));
        break;
    case FolderGone:
        // Once the build has begun, past every check.
        connect(m_model.get(), &wyk_expaModel::progressChanged, this, [this](int percent) {
            // The signal for 0 percent is the first of the build, so the folder disappears before
            // anything can be written into it.
            if (percent == 0)
                QDir(wyslij()).removeRecursively();
        });
        break;
    case CommitRefused:
        // With the package made and about to be written, the transaction gets a row that breaks a
        // deferred constraint: its commit fails after the file was put in place.
        connect(m_model.get(), &wyk_expaModel::progressChanged, this, [this](int percent) {
            // The other steps pass untouched; by 80 percent the marks are written but not yet
            // committed.
            if (percent != 80)
                return;
            db().exec(QStringLiteral("CREATE TEMP TABLE parent_row (id INTEGER PRIMARY KEY)"));
            db().exec(QStringLiteral("CREATE TEMP TABLE child_row (parent INTEGER REFERENCES parent_row (id) "
                                     "DEFERRABLE INITIALLY DEFERRED)"));
            // There is no parent row 1. The deferred foreign key lets the insert through and is
            // checked only at the commit.
            db().exec(QStringLiteral("INSERT INTO child_row VALUES (1)"));
        });
        break;
    }
    QSignalSpy progress(m_model.get(), &wyk_expaModel::progressChanged);
    // No closing message is queued, as a failed build must not claim success; the error reaches
    // the caller of click() as an exception.
    m_s->prompter.expect(Confirm, Answer::Yes);
    QVERIFY_THROWS_EXCEPTION(kalvestra::Error, form().click(Build));

    QCOMPARE(marks(), before);
    // Nothing left for the next login to finish or undo.
    QCOMPARE(Table(db(), u"wysylki").count(), 0);
    if (fault == FolderGone)
        QVERIFY(!QFileInfo::exists(wyslij()));
    else
        QCOMPARE(QDir(wyslij()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System), left);
    // The controls back for another try, the focus on "Wyjście", the indicator gone.
    for (const QString &control : {Options, Year, Month, Name, SaveAs, Build, Leave})
        QVERIFY2(form().isEnabled(control), qPrintable(control));
    QVERIFY(form().isVisible(Build));
    QVERIFY(!form().isVisible(Mail));
    QCOMPARE(form().current(), Leave);
    // Even after an error the last signal is -1, so the indicator does not stay on the screen.
    QCOMPARE(progress.last().first().toInt(), -1);
    QCOMPARE(m_s->prompter.busy(), 0); // no longer at work once the build failed
}

void TstWykExpaModel::aLinkAtTheWorkFileIsRefused_data()
{
    QTest::addColumn<bool>("duringBuild"); // planted once the marks are written, before the file
    QTest::newRow("planted before") << false;
    QTest::newRow("planted during the build") << true;
}

// The work file's name is foreseeable: a link planted there by someone who can write Wyslij is
// refused naming it, the file it leads to keeps its bytes, and no report is marked sent.
void TstWykExpaModel::aLinkAtTheWorkFileIsRefused()
{
    // In both cases a link stands at the work file's name before writing begins. The later one
    // shows that looking at the start of the build is not enough, as the link appears only at 80
    // percent.
    QFETCH(bool, duringBuild);
    add({QStringLiteral("0000327"), QStringLiteral("04")});
    add({QStringLiteral("0000427"), QStringLiteral("04")});
    const QStringList before = marks();
    const QString target = root() + QStringLiteral("/cudzy.txt");
    QFile foreign(target);
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    QCOMPARE(foreign.write("cudze dane\n"), qint64(11));
    foreign.close();
    open();
    const QString path = wyslij() + QStringLiteral("/paczka.pak");
    // The package is first written under its own name with ".tmp" added, which is where the link
    // has to stand.
    const QString link = path + QStringLiteral(".tmp");
    form().input(Name, QDir::toNativeSeparators(path));
    if (duringBuild) {
        connect(m_model.get(), &wyk_expaModel::progressChanged, this, [&](int percent) {
            if (percent == 80) // the package made, about to be written
                QVERIFY(QFile::link(target, link));
        });
    } else {
        QVERIFY(QFile::link(target, link));
    }
    m_s->prompter.expect(Confirm, Answer::Yes);
    // Caught by hand and not with the exception macro, because the message has to be compared as
    // well; it names the link and not the file behind it.
    try {
        form().click(Build);
        QFAIL("the package was written");
    } catch (const kalvestra::Error &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Plik %1 jest dowiązaniem symbolicznym; program go nie użyje.")
                     .arg(QDir::toNativeSeparators(link)));
    }

    QCOMPARE(marks(), before);
    QCOMPARE(Table(db(), u"wysylki").count(), 0);
    QFile after(target);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("cudze dane\n"));
    // The link itself is left alone too: it still leads to the same file and is the only entry in
    // the folder, so no package was made beside it.
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(QDir(wyslij()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("paczka.pak.tmp")});
}

// The month number takes two places, with a blank in front of a single digit: " 4" but "10". The
// bracket stays open here and is closed by the text that mail() adds.
void TstWykExpaModel::mail_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<bool>("reports"); // the month has an unsent report
    QTest::addColumn<QString>("period");

    // clang-format off
    QTest::newRow("April with data") << "04" << true << " 4 (kwiecień 2027";
    QTest::newRow("April without data") << "04" << false << " 4 (kwiecień 2027";
    QTest::newRow("January") << "01" << true << " 1 (Styczeń 2027";
    QTest::newRow("September") << "09" << false << " 9 (Wrzesień 2027";
    QTest::newRow("October") << "10" << true << "10 (Październik 2027";
    QTest::newRow("December") << "12" << true << "12 (Grudzień 2027";
    // clang-format on
}

// Subject and text are the same sentence when there were reports; without them only the text
// changes, from "Dane" to "Brak Danych". For April it reads "... z miesiąca  4 (kwiecień 2027) dla
// portu Gdynia.", with two blanks before the 4.
void TstWykExpaModel::mail()
{
    QFETCH(QString, month);
    QFETCH(bool, reports);
    QFETCH(QString, period);
    m_s->context.pelmies = month;
    // The port's name has a blank in front here, and the finished sentence still has just one
    // before it.
    m_s->context.pelport_naz = QStringLiteral(" Gdynia");
    // For a month without data the report is one of January that was already sent, so neither the
    // month nor a missing mark brings it into the list.
    add({QStringLiteral("0000127"), reports ? month : QStringLiteral("01"), reports ? QString() : QStringLiteral("X")});
    open();
    const QString path = QDir::fromNativeSeparators(form().text(Name));
    build(closing(path, reports ? 1 : 0));
    form().click(Mail);
    const QString tail
        = QStringLiteral(" z systemu QUIRANDE z miesiąca ") + period + QStringLiteral(") dla portu Gdynia.");
    const QString subject = QStringLiteral("Agent (5860001234). Dane") + tail;
    const QStringList mail{QStringLiteral("wpisz-adres-odbiorcy@kapitanat"), subject,
                           reports ? subject : QStringLiteral("Agent (5860001234). Brak Danych") + tail, path};
    QCOMPARE(m_mailer->mails, QList<QStringList>{mail});
}

// The file is looked for when the mail button is clicked, not remembered from the build. Once it
// is gone the user gets its name in a warning, and the mailer is not called at all.
void TstWykExpaModel::packageGone()
{
    add({QStringLiteral("0000127"), QStringLiteral("04")});
    open();
    const QString name = form().text(Name);
    build(closing(QDir::fromNativeSeparators(name), 1));
    QVERIFY(QFile::remove(QDir::fromNativeSeparators(name)));
    m_s->prompter.expect(plainMessage(QStringLiteral("Brak podanego pliku ") + name, {}, Icon::Exclamation));
    form().click(Mail);
    QCOMPARE(m_mailer->mails, QList<QStringList>());
}

// What the mail client's side reports (the draft written, a failure) reaches the user as it is.
void TstWykExpaModel::mailerTellsTheUser()
{
    add({QStringLiteral("0000127"), QStringLiteral("04")});
    open();
    build(closing(QDir::fromNativeSeparators(form().text(Name)), 1));
    // Set after the build and before the click, as the fake hands back whatever told holds at the
    // moment it is called.
    m_mailer->told
        = Message{QStringLiteral("Nie znaleziono programu pocztowego."), {}, Buttons::Ok, Icon::Information, 0};
    m_s->prompter.expect(*m_mailer->told);
    form().click(Mail);
    QCOMPARE(m_mailer->mails.size(), 1);
}

// Month 13 would be refused by leave() with a notice, as boxExits() shows. None is queued here, so
// the window has to close without asking.
void TstWykExpaModel::leaving()
{
    open();
    QVERIFY(form().enter(Month));
    form().type(QStringLiteral("13"));
    // Starting from another folder makes the change to kat_glow visible.
    QDir::setCurrent(root());
    // "Wyjście" leaves without the month box's check.
    form().click(Leave);
    QVERIFY(form().isClosed());
    QCOMPARE(QDir::currentPath(), m_s->context.kat_glow);
}

// The guiless main creates only a QCoreApplication, which is enough because the form is a model
// without widgets. The generated moc file is included after it, since the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstWykExpaModel)
#include "tst_wyk_expamodel.moc"
