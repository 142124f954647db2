/*
 * Drives the control's model through its form alone, with no widgets, against a test database, and
 * compares the messages, verdict, stored rows and files it leaves. For each test init builds the
 * chain from database to session; the test then stores reports, calls open, queues the expected
 * messages in the prompter and calls run, which types a month and clicks the control button. The
 * messages must be queued before the click, because the control asks them while the click is being
 * handled. Printing ends in a callback that only collects the jobs in m_printed. cleanup checks
 * that the prompter's script was used up and takes the chain down in reverse.
 */
#include "reports/layout.h"
#include "store/dbfimport.h"
#include "store/installation.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schema.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/lockholder.h"
#include "support/scriptedprompter.h"
#include "ui/kontrol_weja/kontrol_wejamodel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::kontrol_wejaModel;
using ui::ReportJob;

namespace {

// Both the context and the nip_a of addReport's rows take this number, so a plain report belongs
// to the agent at work. The tests for a foreign report change its last digit.
const QString Agent = QStringLiteral("586-000-12-34");
const QString Gdynia = QStringLiteral("PLGDY");
// The id_kod_por of the one row that init loads into porty; the passenger, ballast and cargo rows
// name it as their port.
const QString Hamburg = QStringLiteral("DEHAM0001");
// The names under which the form knows its month box and its three buttons. Without widgets they
// are the tests' only handle on the controls.
const QString Month = QStringLiteral("miesiac");
const QString Control = QStringLiteral("Kontrola");
const QString PrintButton = QStringLiteral("Wydruk");
const QString Leave = QStringLiteral("Wyjscie");

// Ship A, the fixture's default: its name, flag and operator country are longer than the lists
// keep and carry Polish letters.
const QString NameA = QStringLiteral("ŁADA GDAŃSKA Z PORTU ŚWINOUJŚCIE");
// Ship B.
const QVariantMap ShipB{{QStringLiteral("nr_statku"), QStringLiteral("9300002")},
                        {QStringLiteral("nr_wywolaw"), QStringLiteral("SQCD2")},
                        {QStringLiteral("nazwa_stat"), QStringLiteral("BALTIC DAWN")},
                        {QStringLiteral("kod_ban4"), QStringLiteral("MLT")},
                        {QStringLiteral("nosnosc"), 7000},
                        {QStringLiteral("kod_ban2"), QStringLiteral("DE")}};

// The order matters: kontWejFile joins its values in it, the printed row sets must have their
// columns in it, and RowA and RowB are written out in it. In RowA the name is cut from 32
// characters to 30 and the two country names to 25, a Polish letter counting as one character.
const QStringList ShipColumns{QStringLiteral("nr_statku"),    QStringLiteral("nr_wywolaw"), QStringLiteral("nazwa"),
                              QStringLiteral("bandera"),      QStringLiteral("typ_statku"), QStringLiteral("nosnosc"),
                              QStringLiteral("kraj_przewoz"), QStringLiteral("suma1"),      QStringLiteral("suma2")};
// The rows of ships A and B in the lists of the balance, as "|"-joined texts.
const QString RowA = QStringLiteral(
    "9300001|SQAB1|ŁADA GDAŃSKA Z PORTU ŚWINOUJŚC|Demokratyczna Republika K|10|5000|Republika Środkowoafrykań|3|1");
// The last two values are arrivals and departures in the month. Ship B has 1 and 0 and still
// counts as balanced, while ship A with 3 and 1 does not.
const QString RowB = QStringLiteral("9300002|SQCD2|BALTIC DAWN|Malta|10|7000|Niemcy|1|0");

// Adds the button and icon that these messages share. The whole message is compared, so blanks at
// the end of a text and before a "\r" belong to it.
Message exclamation(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Exclamation);
}

const Message LaterMonth = exclamation(QStringLiteral("Proszę poprawić - miesiąc nie może być większy od bieżącego !"));
const Message NothingToPrint = exclamation(QStringLiteral("Brak danych do utworzenia wydruku - wykonaj kontrolę "));
const Message TablesBusy = dorventa(
    QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników."), Buttons::Ok, Icon::Stop);

// `numbers` has a "\r" after each number, the last one too, as in "0000526\r0000227\r". Together
// with the "\r" that opens the closing sentence this leaves an empty line between the list and the
// sentence.
Message hardErrors(const QString &numbers)
{
    return exclamation(QStringLiteral("W formularzach o podanych poniżej numerach wystąpiły błędy nie do uznania: \r")
                       + numbers + QStringLiteral("\rBłędy należy poprawić przed wysyłką !"));
}

// `period` is the month in two digits and the year, such as "04/2027", even when the month was
// typed as "4".
Message balanceErrors(const QString &period)
{
    return exclamation(QStringLiteral("W danych za miesiąc ") + period
                       + QStringLiteral("  \rwystąpiły błędy wejścia/ wyjścia \rWykonaj opcję WYDRUK PO KONTROLI"));
}

Message noBalanceErrors(const QString &period)
{
    return exclamation(QStringLiteral("W danych za miesiąc ") + period
                       + QStringLiteral("  \rnie wykryto błędów wejścia/ wyjścia "));
}

// The closing sentence has no "\r" of its own here: it relies on the one that ends the last
// number.
Message noBalanceErrorsBut(const QString &period, const QString &numbers)
{
    return exclamation(QStringLiteral("W danych za miesiąc ") + period
                       + QStringLiteral("  \rnie wykryto błędów wejścia/ wyjścia. \r"
                                        "Wystąpiły jednak błędy nie do uznania w formul. nr:\r")
                       + numbers + QStringLiteral("Należy je koniecznie poprawić ! "));
}

Message noData(const QString &period)
{
    return exclamation(QStringLiteral("Brak danych za miesiąc ") + period);
}

// Going through toString makes the comparison independent of how a number is stored: 5000 as an
// integer and 5000.0 as a double both read "5000".
QString joined(const QVariantList &row)
{
    QStringList texts;
    for (const QVariant &value : row)
        texts << value.toString();
    return texts.join(u'|');
}

QStringList joined(const reports::RowSet &set)
{
    QStringList rows;
    for (const QVariantList &row : set.rows)
        rows << joined(row);
    return rows;
}

// Resolves links and "..", so that two spellings of one folder compare equal. A path that does not
// exist gives an empty string, so it is of use only for folders that are there.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// Lets cleanControl_data keep a Message in a column of test data. The macro specializes a Qt
// template and therefore has to stand outside the namespaces.
Q_DECLARE_METATYPE(kalvestra::Message)

// The entry/exit control window over the real report tables: the month box, the outcome of
// "Kontrola" (messages, verdict, marks, packing, the file of unbalanced ships), its refusal while
// another workstation uses the report tables, the printout and leaving.
class TstKontrolWejaModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init and cleanup around each test function and, where there is a _data
    // function, around each of its rows. Every row therefore starts from a fresh database and
    // context.
    void init();
    void cleanup();
    void openingInvalidatesTheVerdict();
    void monthRules_data();
    void monthRules();
    void refusedMonthRunsNoControl();
    void unbalancedShipIsKeptForThePrintout();
    void hardErrorsAndUnbalancedShip();
    void aLinkAtTheWorkFileIsRefused();
    void cleanControl_data();
    void cleanControl();
    void hardErrorsWithoutBalanceErrors();
    void marksOfTheCheck();
    void packingRemovesMarkedRows();
    void progress_data();
    void progress();
    void busyReportTablesStopTheControl();
    void printWithoutFile();
    void printHandsBothListsToTheLayout();
    void leaving_data();
    void leaving();

private:
    Database &db() { return m_test->db(); }
    // A clean report of Gdynia's April 2027 by the agent: ship A's arrival with one call in
    // ballast and its passenger row; `fields` change any of it.
    Record addReport(const QString &number, const QVariantMap &fields = {}, bool marked = false);
    // The row takes its port and number from `report`, which is what ties it to that report.
    // `fields` are set afterwards and can override both.
    Record addChild(QStringView table, const Record &report, const QVariantMap &fields, bool marked = false);
    // Each report's number with its marks `uznany_k` and `bledny` ("-" for blank), physical order.
    QStringList marks();
    // Each row of a report table by number and port ('*' after a marked one), physical order.
    QStringList rows(QStringView table);
    // The month's calls for the balance tests: ship A 3 arrivals (one report of two calls) and 1
    // departure, ship B 1 arrival.
    void addUnbalancedMonth();
    void open();
    void run(const QString &month);
    QStringList kontWejFile();

    // Declared in the order in which they are built. The lock service refers to the installation,
    // the session to the objects before it and the model to the session, so cleanup resets them
    // from the last to the first.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<LockService> m_locks;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<test::ScriptedPrompter> m_prompter;
    std::unique_ptr<test::FixedClock> m_clock;
    std::unique_ptr<ui::Session> m_session;
    std::unique_ptr<kontrol_wejaModel> m_model;
    // The jobs handed over by the model of the running test; nothing is printed.
    QList<ReportJob> m_printed;
    QString m_startFolder;
};

void TstKontrolWejaModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Taken once, before a test can change the current folder of the process.
    m_startFolder = QDir::currentPath();
}

void TstKontrolWejaModel::init()
{
    m_test = std::make_unique<TestDatabase>();
    // An installation whose locks a second process can take: its settings name the test's database.
    m_installation = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
    // The folders have to exist before the settings are written and before the tests put files
    // into the program folder.
    QVERIFY(QDir().mkpath(m_installation->dataFolder()));
    QVERIFY(QDir().mkpath(m_installation->programFolder()));
    m_installation->writeSettings(m_test->settings(), {});
    m_locks = std::make_unique<LockService>(*m_installation);
    {
        // The scope ends the transaction before any test opens the model on the same database.
        Transaction t(db());
        createAllTables(db());
        loadCsv(db(), QStringLiteral("pl_porty"), "kod_portu,nazwa_port,dwt_k,gt_k\nPLGDY,Gdynia,300000,300000\n");
        // COD and CF, the defaults of addReport, have names longer than the 25 characters the
        // lists keep, while ship B's MLT and DE fit whole.
        loadCsv(db(), QStringLiteral("bandery"), "kod_ban4,kraj\nMLT,Malta\nCOD,Demokratyczna Republika Konga\n");
        loadCsv(db(), QStringLiteral("kraje"), "kod_ban2,kraj_pol\nDE,Niemcy\nCF,Republika Środkowoafrykańska\n");
        // Type 10 is what addReport gives a ship; 41 is the tug of cleanControl_data.
        loadCsv(db(), QStringLiteral("typystat"), "typ_statku,opis\n10,Drobnicowiec\n41,Holownik\n");
        loadCsv(db(), QStringLiteral("porty"), "port,id_kod_por,kod_portu\nHamburg,DEHAM0001,DEHAM\n");
        // The packing test uses group 11 for its cargo. Group 53, with a figure of its own in
        // waga_jed_k, is the one whose weight the check resets in marksOfTheCheck.
        loadCsv(db(), QStringLiteral("grupylad"), "kod_lad,opis,waga_jed_k\n11,Masowe,0\n53,Kontenery puste,30\n");
        t.commit();
    }
    m_context = std::make_unique<Context>(m_installation->programFolder());
    // Port, year, month and agent agree with the defaults of addReport, so a report added without
    // `fields` is one that the control looks at.
    m_context->pelport = Gdynia;
    m_context->pelrok = QStringLiteral("2027");
    m_context->pelmies = QStringLiteral("04");
    m_context->pel_nipag = Agent;
    // Starts as Clean so that the tests can see opening the window turn it into NotValid.
    m_context->pel_kontr = ControlVerdict::Clean;
    m_prompter = std::make_unique<test::ScriptedPrompter>();
    // In mid-May 2027 April is past, May is the current month and June is still to come, which the
    // month rules depend on.
    m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2027, 5, 14), QTime(10, 0)));
    m_session.reset(new ui::Session{*m_context, *m_installation, db(), *m_locks, *m_prompter, *m_clock});
    // Qt Test runs all test functions on one object, so jobs of an earlier test would otherwise
    // still be here.
    m_printed.clear();
}

void TstKontrolWejaModel::cleanup()
{
    // An expected message that never came fails the test here. The prompter is null when init
    // stopped before creating it.
    if (m_prompter)
        QVERIFY2(m_prompter->done(), qPrintable(m_prompter->problems()));
    m_model.reset();
    m_session.reset();
    m_clock.reset();
    m_prompter.reset();
    m_context.reset();
    m_locks.reset();
    m_installation.reset();
    m_test.reset();
    // "Wyjście" makes the program folder current; it goes with the test's folders.
    QDir::setCurrent(m_startFolder);
}

// Stores a report that passes the check as it stands, so a test names only what it wants to be
// different. The returned row carries the record number that insert gave it, which later lookups
// and marking need.
Record TstKontrolWejaModel::addReport(const QString &number, const QVariantMap &fields, bool marked)
{
    Table statki(db(), u"statki");
    Record row(statki.def());
    row.set(u"kod_portu", Gdynia)
        .set(u"nr_form", number)
        .set(u"rok", QStringLiteral("2027"))
        .set(u"mc", QStringLiteral("04"))
        .set(u"nip_a", Agent)
        .set(u"nr_statku", QStringLiteral("9300001"))
        .set(u"nr_wywolaw", QStringLiteral("SQAB1"))
        .set(u"nazwa_stat", NameA)
        .set(u"kod_ban4", QStringLiteral("COD"))
        .set(u"typ_statku", QStringLiteral("10"))
        .set(u"nosnosc", 5000)
        .set(u"poj_brutto", 4000)
        .set(u"poj_netto", 2000)
        .set(u"kod_ban2", QStringLiteral("CF"))
        .set(u"kierunek", QStringLiteral("1"))
        .set(u"bal_lad", true)
        .set(u"liczba_lad", 0)
        .set(u"liczba_bal", 1)
        .set(u"data_r", QDate(2027, 4, 10));
    // Set after the defaults, so a field given by the test wins.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        row.set(field.key(), field.value());
    statki.insert(row);
    // The mark on the row is separate from the field `usuniety`; a test that wants a properly
    // deleted report passes both.
    if (marked)
        statki.markDeleted(Query().record(row.recno()));
    // Built from the finished row, so it follows changed fields: with liczba_bal 2 it has 2 in
    // liczba_pas, and with another kod_portu it goes to that port. It shares the report's mark, so
    // packing removes both.
    addChild(u"pasazero", row,
             {{QStringLiteral("id_kod_por"), Hamburg},
              {QStringLiteral("liczba_pas"), row.integer(u"liczba_bal")},
              {QStringLiteral("bal"), true}},
             marked);
    return row;
}

Record TstKontrolWejaModel::addChild(QStringView table, const Record &report, const QVariantMap &fields, bool marked)
{
    Table child(db(), table);
    Record row(child.def());
    row.set(u"kod_portu", report.value(u"kod_portu")).set(u"nr_form", report.value(u"nr_form"));
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        row.set(field.key(), field.value());
    child.insert(row);
    if (marked)
        child.markDeleted(Query().record(row.recno()));
    return row;
}

QStringList TstKontrolWejaModel::marks()
{
    // Without the "-" a blank mark would vanish between the spaces, and "X" alone would not tell
    // which of the two marks is set.
    const auto shown = [](const QString &mark) { return mark.isEmpty() ? QStringLiteral("-") : mark; };
    QStringList all;
    for (const Record &row : Table(db(), u"statki").select(Query().withDeleted()))
        all << row.text(u"nr_form") + u' ' + shown(row.text(u"uznany_k")) + u' ' + shown(row.text(u"bledny"));
    return all;
}

QStringList TstKontrolWejaModel::rows(QStringView table)
{
    QStringList all;
    // Marked rows are asked for as well, so a row that is only marked cannot pass for one that has
    // been packed away.
    for (const Record &row : Table(db(), table).select(Query().withDeleted()))
        all << row.text(u"nr_form") + u' ' + row.text(u"kod_portu")
                + (row.isDeleted() ? QStringLiteral("*") : QString());
    return all;
}

// Reports 0000127 and 0000427 bring ship A in 1 + 2 = 3 times and 0000327, with kierunek "2",
// takes it out once, so it ends up in the work file as RowA. Ship B comes in once with 0000227 and
// is left out of that file.
void TstKontrolWejaModel::addUnbalancedMonth()
{
    addReport(QStringLiteral("0000127"));
    addReport(QStringLiteral("0000227"), ShipB);
    addReport(QStringLiteral("0000327"), {{QStringLiteral("kierunek"), QStringLiteral("2")}});
    addReport(QStringLiteral("0000427"), {{QStringLiteral("liczba_bal"), 2}});
}

// Called by each test rather than by init, because the rows, the context and the clock have to be
// ready before the model reads them.
void TstKontrolWejaModel::open()
{
    m_model = std::make_unique<kontrol_wejaModel>(*m_session, [this](ReportJob job) { m_printed << job; });
    m_model->open();
}

// Works on the month box, which has the focus after opening. The rules of the box apply before the
// control starts: "4" is controlled as "04", and "13" keeps the control from running.
void TstKontrolWejaModel::run(const QString &month)
{
    fieldflow::FormModel &form = m_model->form();
    form.type(month);
    form.click(Control);
}

// Reads the file back through the schema of the work table and picks the values by column name, so
// the result can be compared with RowA whatever the order of columns in the file.
QStringList TstKontrolWejaModel::kontWejFile()
{
    QStringList texts;
    for (const Record &row : readTableFile(schema::workTable(u"kont_wej"), m_model->kontWejPath())) {
        QVariantList values;
        for (const QString &column : ShipColumns)
            values << row.value(column);
        texts << joined(values);
    }
    return texts;
}

void TstKontrolWejaModel::openingInvalidatesTheVerdict()
{
    // Differs from the month set by init, so that the text found in the box must come from the
    // context.
    m_context->pelmies = QStringLiteral("03");
    // Work files of an earlier program's control go; other files of the folder stay.
    const QDir program(m_context->kat_glow);
    const QStringList leftovers{QStringLiteral("liczydlo.dbf"), QStringLiteral("liczy.idx"),
                                QStringLiteral("liczydlo2.dbf"), QStringLiteral("liczy2.idx"),
                                QStringLiteral("pomo.dbf")};
    // zesta.dbf is the file that has to survive. Each file is closed at the end of its turn of the
    // loop, before the model tries to delete it.
    for (const QString &name : leftovers + QStringList{QStringLiteral("zesta.dbf")}) {
        QFile file(program.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    open();
    for (const QString &name : leftovers)
        QVERIFY2(!program.exists(name), qPrintable(name));
    QVERIFY(program.exists(QStringLiteral("zesta.dbf")));
    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(m_context->pel_kontr, ControlVerdict::NotValid);
    QCOMPARE(form.text(Month), QStringLiteral("03"));
    QCOMPARE(form.current(), Month);
    QVERIFY(form.field(Month).input.selectAll);
    QCOMPARE(form.caption(QStringLiteral("lbl_rok")), QStringLiteral("2027"));
    QCOMPARE(form.caption(QStringLiteral("lbl_miesiac")), QStringLiteral("Numer miesiąca:"));
    QVERIFY(form.isEnabled(Control));
    // There is nothing to print until a control has found an unbalanced ship.
    QVERIFY(!form.isEnabled(PrintButton));
    QCOMPARE(kontrol_wejaModel::caption(), QStringLiteral("Kontrola wejścia/ wyjścia"));

    // Activating the window brings the focus back to the month box.
    form.leave();
    // Leaving the box moves the focus on, which gives activated() something to bring back.
    QCOMPARE(form.current(), Control);
    m_model->activated();
    QCOMPARE(form.current(), Month);
}

void TstKontrolWejaModel::monthRules_data()
{
    QTest::addColumn<QString>("year"); // pelrok
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Whether the focus is still in the month box after an attempt to leave it.
    QTest::addColumn<bool>("stays");
    // Whether the LaterMonth message appears. A month above 12 is held back without it.
    QTest::addColumn<bool>("told");

    const QDate may(2027, 5, 14);
    // clang-format off
    QTest::newRow("13 stays, untold")      << "2027" << may << "13" << "13" << true  << false;
    QTest::newRow("99 stays, untold")      << "2027" << may << "99" << "99" << true  << false;
    // The limit of 12 does not depend on the year, unlike the comparison with the current month.
    QTest::newRow("13 in a past year")     << "2026" << may << "13" << "13" << true  << false;
    QTest::newRow("5 becomes 05")          << "2027" << may << "5"  << "05" << false << false;
    QTest::newRow("05")                    << "2027" << may << "05" << "05" << false << false;
    QTest::newRow("1 becomes 01")          << "2027" << may << "1"  << "01" << false << false;
    // An empty box takes the month from the context, which init set to "04".
    QTest::newRow("empty: processed month") << "2027" << may << ""  << "04" << false << false;
    // Zero may leave the box; a control of month "00" then finds no data, as a row of
    // cleanControl_data shows.
    QTest::newRow("0 becomes 00")          << "2027" << may << "0"  << "00" << false << false;
    QTest::newRow("6 after May")           << "2027" << may << "6"  << "06" << true  << true;
    QTest::newRow("12 after May")          << "2027" << may << "12" << "12" << true  << true;
    // The current month itself is allowed; only a later one is refused.
    QTest::newRow("12 in December")        << "2027" << QDate(2027, 12, 1) << "12" << "12" << false << false;
    QTest::newRow("12 of a past year")     << "2026" << may << "12" << "12" << false << false;
    // The letter is dropped as it is typed, which leaves "3" to be padded to "03".
    QTest::newRow("digits only")           << "2027" << may << "x3" << "03" << false << false;
    // The third digit is not taken. The year is a past one, so that month 12 is not refused for
    // being later than May.
    QTest::newRow("two digits at most")    << "2026" << may << "123" << "12" << false << false;
    // The month is held against the clock only when the year being processed is the clock's own.
    // June 2028 therefore passes in May 2027, and so does December 2026 above.
    QTest::newRow("6 of a later year")     << "2028" << may << "6"  << "06" << false << false;
    // clang-format on
}

void TstKontrolWejaModel::monthRules()
{
    QFETCH(QString, year);
    QFETCH(QDate, today);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, stays);
    QFETCH(bool, told);
    m_context->pelrok = year;
    // The year and the clock are set before opening, so the model never sees the values from init.
    m_clock->set(QDateTime(today, QTime(10, 0)));
    open();
    fieldflow::FormModel &form = m_model->form();
    // For the other rows nothing is queued, as no message is due.
    if (told)
        m_prompter->expect(LaterMonth);

    form.type(typed);
    form.leave();

    QCOMPARE(form.text(Month), shown);
    QCOMPARE(form.current(), stays ? Month : Control);
    // Leaving the box does not touch the verdict; only a control that runs does.
    QCOMPARE(m_context->pel_kontr, ControlVerdict::NotValid);
}

void TstKontrolWejaModel::refusedMonthRunsNoControl()
{
    // The number ends in 26 while the year is 2027, which the check would mark "X X" (see 0000326
    // in marksOfTheCheck). Blank marks afterwards prove that it did not run.
    addReport(QStringLiteral("0000126"));
    open();

    run(QStringLiteral("13"));

    QCOMPARE(m_model->form().current(), Month);
    QVERIFY(!m_model->form().isClosed());
    QCOMPARE(m_context->pel_kontr, ControlVerdict::NotValid);
    QCOMPARE(marks(), QStringList{QStringLiteral("0000126 - -")});
}

void TstKontrolWejaModel::unbalancedShipIsKeptForThePrintout()
{
    addUnbalancedMonth();
    open();
    m_prompter->expect(balanceErrors(QStringLiteral("04/2027")));

    run(QStringLiteral("4"));

    fieldflow::FormModel &form = m_model->form();
    QCOMPARE(m_context->pel_kontr, ControlVerdict::Errors);
    QVERIFY(!form.isClosed());
    QVERIFY(form.isEnabled(PrintButton));
    // The focus goes straight to the printout, which the message has just told the user to make.
    QCOMPARE(form.current(), PrintButton);
    QCOMPARE(m_model->kontWejPath(), m_context->kat_glow + QStringLiteral("/kont_wej.dbf"));
    QCOMPARE(kontWejFile(), QStringList{RowA});
    // mojciag holds the numbers of reports with errors that cannot be accepted; an unbalanced ship
    // adds none.
    QCOMPARE(m_model->mojciag(), QString());
}

// The program folder is shared: a link planted under the work file's name is refused naming it,
// and the file it leads to keeps its bytes.
void TstKontrolWejaModel::aLinkAtTheWorkFileIsRefused()
{
    // Ship A has to be unbalanced, since the work file is only written when there is a ship to put
    // in it.
    addUnbalancedMonth();
    const QString target = m_context->kat_glow + QStringLiteral("/../cudzy.txt");
    QFile foreign(target);
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    QCOMPARE(foreign.write("cudze dane\n"), qint64(11));
    // Closed so that the bytes are on disk before the control runs and before they are read back.
    foreign.close();
    // The model has to exist before the link, because it gives the path at which the link is
    // planted.
    open();
    QVERIFY(QFile::link(target, m_model->kontWejPath()));

    try {
        // The refusal comes as an exception, not as a message, so nothing is queued in the
        // prompter.
        run(QStringLiteral("4"));
        QFAIL("the work file was written through the link");
    } catch (const kalvestra::Error &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Plik %1 jest dowiązaniem symbolicznym; program go nie użyje.")
                     .arg(QDir::toNativeSeparators(m_model->kontWejPath())));
    }

    QFile after(target);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("cudze dane\n"));
    // The link itself has to be left in place too, not replaced by a new file.
    QCOMPARE(QFileInfo(m_model->kontWejPath()).symLinkTarget(), QFileInfo(target).absoluteFilePath());
}

void TstKontrolWejaModel::hardErrorsAndUnbalancedShip()
{
    addUnbalancedMonth();
    // Last year's number: not acceptable. Ship B's departure balances its arrival.
    QVariantMap departure = ShipB;
    // Inserting under an existing key replaces the value; the other fields stay those of ship B.
    departure.insert(QStringLiteral("kierunek"), QStringLiteral("2"));
    addReport(QStringLiteral("0000526"), departure);
    open();
    // Two messages in this order: first the numbers that cannot be accepted, then the result of
    // the balance.
    m_prompter->expect(hardErrors(QStringLiteral("0000526\r")));
    m_prompter->expect(balanceErrors(QStringLiteral("04/2027")));

    run(QStringLiteral("04"));

    QCOMPARE(m_context->pel_kontr, ControlVerdict::Errors);
    // Errors alone do not keep the window open, as hardErrorsWithoutBalanceErrors shows. It stays
    // because there is a list of ships to print.
    QVERIFY(!m_model->form().isClosed());
    QCOMPARE(m_model->form().current(), PrintButton);
    QCOMPARE(kontWejFile(), QStringList{RowA});
}

// All these cases end with a Clean verdict. They differ in whether a report counts for the month
// typed, which decides between "no errors found" and "no data".
void TstKontrolWejaModel::cleanControl_data()
{
    QTest::addColumn<bool>("report"); // one report of the fields below
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Message>("outcome");

    const QString april = QStringLiteral("04/2027");
    // clang-format off
    QTest::newRow("a report of the month")
        << true << QVariantMap() << false << "04" << noBalanceErrors(april);
    QTest::newRow("no report at all")
        << false << QVariantMap() << false << "04" << noData(april);
    // The report is of April, the month typed is March.
    QTest::newRow("a report of another month")
        << true << QVariantMap() << false << "3" << noData(QStringLiteral("03/2027"));
    QTest::newRow("month 0 matches no report")
        << true << QVariantMap() << false << "0" << noData(QStringLiteral("00/2027"));
    // Counted, though its calls are never balanced.
    QTest::newRow("a tug")
        << true << QVariantMap({{"typ_statku", "41"}}) << false << "04" << noBalanceErrors(april);
    // Counted by its month although its rok is 2026 and the period shown is 04/2027.
    QTest::newRow("a sent report of last year's April")
        << true << QVariantMap({{"nr_form", "0000126"}, {"rok", "2026"}, {"wyslany", "X"}}) << false << "04"
        << noBalanceErrors(april);
    // The same sent report without il_kor would be counted; the correction count of 1 takes it
    // out.
    QTest::newRow("a corrected report")
        << true << QVariantMap({{"wyslany", "X"}, {"il_kor", 1}}) << false << "04" << noData(april);
    QTest::newRow("a deleted report")
        << true << QVariantMap({{"usuniety", "*"}}) << true << "04" << noData(april);
    // The field `usuniety` is enough to leave a report out, even while its row is unmarked and so
    // survives the packing.
    QTest::newRow("deleted, not yet marked")
        << true << QVariantMap({{"usuniety", "*"}}) << false << "04" << noData(april);
    QTest::newRow("another agent's report")
        << true << QVariantMap({{"nip_a", "586-000-12-35"}}) << false << "04" << noData(april);
    QTest::newRow("another port's report")
        << true << QVariantMap({{"kod_portu", "PLGDN"}}) << false << "04" << noData(april);
    // clang-format on
}

void TstKontrolWejaModel::cleanControl()
{
    QFETCH(bool, report);
    QFETCH(QVariantMap, fields);
    QFETCH(bool, marked);
    QFETCH(QString, typed);
    QFETCH(Message, outcome);
    if (report)
        addReport(QStringLiteral("0000127"), fields, marked);
    open();
    // The file of an earlier run with errors.
    {
        // The scope closes the file before the control has to delete it. Its content is no valid
        // table, so the control must get rid of it without reading it.
        QFile stale(m_model->kontWejPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    m_prompter->expect(outcome);

    run(typed);

    QCOMPARE(m_context->pel_kontr, ControlVerdict::Clean);
    // With nothing to correct or print the window closes by itself.
    QVERIFY(m_model->form().isClosed());
    QVERIFY(!m_model->form().isEnabled(PrintButton));
    QVERIFY(!QFile::exists(m_model->kontWejPath()));
    QCOMPARE(m_model->mojciag(), QString());
}

void TstKontrolWejaModel::hardErrorsWithoutBalanceErrors()
{
    // Physical order differs from number order.
    addReport(QStringLiteral("0000526"));
    // Ship A goes out here and comes in with 0000526, 1 against 1, so no ship is unbalanced. The
    // numbers are listed as the rows are stored, 0000526 before 0000227.
    addReport(QStringLiteral("0000127"), {{QStringLiteral("kierunek"), QStringLiteral("2")}});
    addReport(QStringLiteral("0000227"), {{QStringLiteral("nr_statku"), QStringLiteral("12345")}});
    open();
    m_prompter->expect(hardErrors(QStringLiteral("0000526\r0000227\r")));
    // The second message repeats the list that the first one gave.
    m_prompter->expect(noBalanceErrorsBut(QStringLiteral("04/2027"), QStringLiteral("0000526\r0000227\r")));

    run(QStringLiteral("04"));

    QCOMPARE(m_context->pel_kontr, ControlVerdict::Errors);
    // The window closes although the verdict is Errors: no ship is unbalanced, so there is no list
    // to print.
    QVERIFY(m_model->form().isClosed());
    QVERIFY(!m_model->form().isEnabled(PrintButton));
    // The numbers stay available after the window has closed, each still followed by its "\r".
    QCOMPARE(m_model->mojciag(), QStringLiteral("0000526\r0000227\r"));
    QVERIFY(!QFile::exists(m_model->kontWejPath()));
}

void TstKontrolWejaModel::marksOfTheCheck()
{
    const QString cross = QStringLiteral("X");
    // Both marks set beforehand show which reports are checked again: 0000127 loses them, the sent
    // 0000627 keeps them.
    const QVariantMap oldMarks{{QStringLiteral("uznany_k"), cross}, {QStringLiteral("bledny"), cross}};
    QVariantMap sentClean = oldMarks;
    sentClean.insert(QStringLiteral("wyslany"), cross);
    const QVariantMap cargo{{QStringLiteral("liczba_lad"), 1}};
    const QVariantMap group53{{QStringLiteral("id_kod_por"), Hamburg},
                              {QStringLiteral("kod_tow"), QStringLiteral("121")},
                              {QStringLiteral("kod_lad"), QStringLiteral("53")},
                              {QStringLiteral("waga_tow"), 12}};

    addReport(QStringLiteral("0000127"), oldMarks);
    // A zero nosnosc is only a warning: it sets `bledny` but not `uznany_k`, and the number is
    // missing from the message.
    addReport(QStringLiteral("0000227"), {{QStringLiteral("nosnosc"), 0}});
    addReport(QStringLiteral("0000326"));
    addReport(QStringLiteral("0000427"),
              {{QStringLiteral("mc"), QStringLiteral("03")}, {QStringLiteral("nr_statku"), QStringLiteral("93A0001")}});
    // The ship's number is too short, yet a sent report is left as it is.
    addReport(QStringLiteral("0000527"),
              {{QStringLiteral("wyslany"), cross}, {QStringLiteral("nr_statku"), QStringLiteral("123")}});
    addReport(QStringLiteral("0000627"), sentClean);
    // Without `usuniety` the zero nosnosc would earn it the mark of 0000227, so the blank marks
    // show that it was passed over.
    addReport(QStringLiteral("0000727"),
              {{QStringLiteral("usuniety"), QStringLiteral("*")}, {QStringLiteral("nosnosc"), 0}});
    addReport(QStringLiteral("0000827"), {{QStringLiteral("kod_portu"), QStringLiteral("PLGDN")}});
    addReport(QStringLiteral("0000927"),
              {{QStringLiteral("nip_a"), QStringLiteral("586-000-12-35")}, {QStringLiteral("nosnosc"), 0}});
    // Its weight goes; without units the row then carries nothing.
    const Record reset = addChild(u"przewozy", addReport(QStringLiteral("0001027"), cargo), group53);
    // The same cargo row under a sent report, to show that its weight of 12 is not reset.
    QVariantMap sentCargo = cargo;
    sentCargo.insert(QStringLiteral("wyslany"), cross);
    const Record kept = addChild(u"przewozy", addReport(QStringLiteral("0001127"), sentCargo), group53);
    open();
    // May has no report at all, yet three numbers come out: the check covers the agent's unsent
    // reports of any month, and only the balance is limited to the month typed.
    m_prompter->expect(hardErrors(QStringLiteral("0000326\r0000427\r0001027\r")));
    m_prompter->expect(noBalanceErrorsBut(QStringLiteral("05/2027"), QStringLiteral("0000326\r0000427\r0001027\r")));

    run(QStringLiteral("05"));

    QCOMPARE(marks(),
             (QStringList{
                 QStringLiteral("0000127 - -"), // clean: the old marks go
                 QStringLiteral("0000227 - X"), // a warning only
                 QStringLiteral("0000326 X X"), // not acceptable
                 QStringLiteral("0000427 X X"), // of March, checked all the same
                 QStringLiteral("0000527 - -"), // sent: not checked again
                 QStringLiteral("0000627 X X"),
                 QStringLiteral("0000727 - -"), // deleted
                 QStringLiteral("0000827 - -"), // another port's
                 QStringLiteral("0000927 - -"), // another agent's
                 QStringLiteral("0001027 X X"),
                 QStringLiteral("0001127 - -"),
             }));
    Table przewozy(db(), u"przewozy");
    // Looked up by record number, which the packing must have left as it was, there being no
    // marked rows here.
    QCOMPARE(przewozy.first(Query().record(reset.recno()))->number(u"waga_tow"), 0.0);
    QCOMPARE(przewozy.first(Query().record(kept.recno()))->number(u"waga_tow"), 12.0);
    QCOMPARE(m_context->pel_kontr, ControlVerdict::Errors);
}

void TstKontrolWejaModel::packingRemovesMarkedRows()
{
    const QVariantMap cargoRow{{QStringLiteral("id_kod_por"), Hamburg},
                               {QStringLiteral("kod_tow"), QStringLiteral("111")},
                               {QStringLiteral("kod_lad"), QStringLiteral("11")},
                               {QStringLiteral("waga_tow"), 100}};
    const QVariantMap ballastRow{{QStringLiteral("id_kod_por"), Hamburg}, {QStringLiteral("liczba"), 1}};
    const Record live = addReport(QStringLiteral("0000127"));
    addChild(u"balasty", live, ballastRow);
    addChild(u"przewozy", live, cargoRow);
    // Marked and flagged as deleted; addReport marks its passenger row as well, so each of the
    // four tables has something to remove.
    const Record deleted
        = addReport(QStringLiteral("0000227"), {{QStringLiteral("usuniety"), QStringLiteral("*")}}, true);
    addChild(u"balasty", deleted, ballastRow, true);
    addChild(u"przewozy", deleted, cargoRow, true);
    // A row deleted from a live report.
    addChild(u"przewozy", live, cargoRow, true);
    open();
    m_prompter->expect(noBalanceErrors(QStringLiteral("04/2027")));

    run(QStringLiteral("04"));

    // One row has to remain in each table. In przewozy that is one of three: the others belong to
    // the deleted report or were deleted singly.
    const QStringList kept{QStringLiteral("0000127 PLGDY")};
    QCOMPARE(rows(u"statki"), kept);
    QCOMPARE(rows(u"pasazero"), kept);
    QCOMPARE(rows(u"balasty"), kept);
    QCOMPARE(rows(u"przewozy"), kept);
    QCOMPARE(m_context->pel_kontr, ControlVerdict::Clean);
}

void TstKontrolWejaModel::progress_data()
{
    QTest::addColumn<int>("unsent");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("deleted"); // marked, gone when the check starts
    // The step is 90 divided by the number of reports stored, and there is one step more than
    // there are unsent reports. Values stop at 99, and -1 ends the display. One report gives 90 /
    // 1 = 90, then 180 cut down to 99.
    QTest::addColumn<QList<int>>("shown");

    // clang-format off
    QTest::newRow("one report: never above 99") << 1 << 0 << 0 << QList<int>{90, 99, -1};
    // The deleted report still counts for the step: 90 / (3 + 1) = 22.5. Four steps make 22.5, 45,
    // 67.5 and 90, shown as 23, 45, 68 and 90.
    QTest::newRow("steps of 22.5, rounded up")  << 3 << 0 << 1 << QList<int>{23, 45, 68, 90, -1};
    // 90 / 3 = 30, and with one unsent report there are two steps, so the bar gets no further than
    // 60.
    QTest::newRow("sent reports make the step") << 1 << 2 << 0 << QList<int>{30, 60, -1};
    // 90 / 2 = 45, and the single step is the one that is there without any unsent report.
    QTest::newRow("nothing to check")           << 0 << 2 << 0 << QList<int>{45, -1};
    // clang-format on
}

void TstKontrolWejaModel::progress()
{
    QFETCH(int, unsent);
    QFETCH(int, sent);
    QFETCH(int, deleted);
    QFETCH(QList<int>, shown);
    // Each report of a ship of its own.
    int number = 0;
    // The first call stores report "0000127" of ship "9300001"; the ending 27 matches the year, so
    // the number is accepted.
    const auto add = [this, &number](QVariantMap fields, bool marked) {
        ++number;
        fields.insert(QStringLiteral("nr_statku"), QStringLiteral("93%1").arg(number, 5, 10, QLatin1Char('0')));
        addReport(QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')) + QStringLiteral("27"), fields, marked);
    };
    for (int i = 0; i < unsent; ++i)
        add({}, false);
    for (int i = 0; i < sent; ++i)
        add({{QStringLiteral("wyslany"), QStringLiteral("X")}}, false);
    for (int i = 0; i < deleted; ++i)
        add({{QStringLiteral("usuniety"), QStringLiteral("*")}}, true);
    open();
    // Attached after opening, so only the signals of the control itself are recorded.
    QSignalSpy spy(m_model.get(), &kontrol_wejaModel::progressChanged);
    // The reports are of April, so a control of March ends in one known message whatever the
    // numbers of reports.
    m_prompter->expect(noData(QStringLiteral("03/2027")));

    run(QStringLiteral("03"));

    QList<int> values;
    for (const QList<QVariant> &signal : std::as_const(spy))
        values << signal.at(0).toInt();
    QCOMPARE(values, shown);
}

void TstKontrolWejaModel::busyReportTablesStopTheControl()
{
    const QVariantMap oldMarks{{QStringLiteral("uznany_k"), QStringLiteral("X")},
                               {QStringLiteral("bledny"), QStringLiteral("X")}};
    addUnbalancedMonth();
    // Each of these three reports would be changed by a control: old marks cleared, a number of
    // last year marked, a deleted row packed away.
    addReport(QStringLiteral("0000527"), oldMarks);
    addReport(QStringLiteral("0000626"));
    addReport(QStringLiteral("0000727"), {{QStringLiteral("usuniety"), QStringLiteral("*")}}, true);

    // Another workstation has a window on the report tables open.
    test::LockHolder holder;
    // The lock has to be confirmed as held before the control starts, or the test would prove
    // nothing.
    QCOMPARE(holder.hold(m_installation->root(), QStringLiteral("raporty")), QByteArray("locked"));

    open();
    QSignalSpy spy(m_model.get(), &kontrol_wejaModel::progressChanged);
    m_prompter->expect(TablesBusy);
    run(QStringLiteral("04"));

    fieldflow::FormModel &form = m_model->form();
    // The refusal closes the window, so the user has to open it again to retry.
    QVERIFY(form.isClosed());
    QVERIFY(!form.isEnabled(Control));
    QVERIFY(!form.isEnabled(PrintButton));
    QCOMPARE(m_context->pel_kontr, ControlVerdict::NotValid);
    // No progress at all: the refusal comes before the first step.
    QVERIFY(spy.isEmpty());
    QCOMPARE(marks(),
             (QStringList{QStringLiteral("0000127 - -"), QStringLiteral("0000227 - -"), QStringLiteral("0000327 - -"),
                          QStringLiteral("0000427 - -"), QStringLiteral("0000527 X X"), QStringLiteral("0000626 - -"),
                          QStringLiteral("0000727 - -")}));
    const QStringList stored{QStringLiteral("0000127 PLGDY"), QStringLiteral("0000227 PLGDY"),
                             QStringLiteral("0000327 PLGDY"), QStringLiteral("0000427 PLGDY"),
                             QStringLiteral("0000527 PLGDY"), QStringLiteral("0000626 PLGDY"),
                             QStringLiteral("0000727 PLGDY*")};
    QCOMPARE(rows(u"statki"), stored);
    // The same list fits both tables, because addReport gives each report one passenger row with
    // the same number, port and mark.
    QCOMPARE(rows(u"pasazero"), stored);
    QVERIFY(!QFile::exists(m_model->kontWejPath()));

    QVERIFY(holder.release());
}

void TstKontrolWejaModel::printWithoutFile()
{
    addUnbalancedMonth();
    open();
    m_prompter->expect(balanceErrors(QStringLiteral("04/2027")));
    run(QStringLiteral("04"));
    // Gone meanwhile (the next run of another window in this program folder).
    QVERIFY(QFile::remove(m_model->kontWejPath()));
    m_prompter->expect(NothingToPrint);

    m_model->form().click(PrintButton);

    QVERIFY(m_printed.isEmpty());
    QVERIFY(!m_model->form().isClosed());
}

void TstKontrolWejaModel::printHandsBothListsToTheLayout()
{
    addUnbalancedMonth();
    open();
    m_prompter->expect(balanceErrors(QStringLiteral("04/2027")));
    run(QStringLiteral("04"));

    m_model->form().click(PrintButton);

    QCOMPARE(m_printed.size(), 1);
    // A copy, as the values added below are not part of what the model delivered.
    ReportJob job = m_printed.first();
    QCOMPARE(job.layouts, QStringList{QStringLiteral("kontrol_wej")});
    // kont_wej has only the unbalanced ships, list_wej the ships of the whole month.
    const reports::RowSet *errors = job.data.rows(QStringLiteral("kont_wej"));
    const reports::RowSet *ships = job.data.rows(QStringLiteral("list_wej"));
    QVERIFY(errors);
    QVERIFY(ships);
    QCOMPARE(errors->columns, ShipColumns);
    QCOMPARE(ships->columns, ShipColumns);
    QCOMPARE(joined(*errors), QStringList{RowA});
    // Neither the ship's number nor the order of storing decides here: BALTIC DAWN comes before
    // ŁADA GDAŃSKA, though ship A has the lower number and was stored first.
    QCOMPARE(joined(*ships), (QStringList{RowB, RowA}));
    QCOMPARE(job.data.value(QStringLiteral("mc")).value_or(QVariant()).toString(), QStringLiteral("04"));
    QCOMPARE(job.data.value(QStringLiteral("rok")).value_or(QVariant()).toString(), QStringLiteral("2027"));
    QVERIFY(!m_model->form().isClosed());

    // What the delivered layout makes of it, with the values the output dialog adds.
    job.data.setValue(QStringLiteral("pelport"), Gdynia);
    job.data.setValue(QStringLiteral("pelport_naz"), QStringLiteral("Gdynia"));
    job.data.setValue(QStringLiteral("pel_agent"), QStringLiteral("Anna Żurawska"));
    job.data.setValue(QStringLiteral("dzisiaj"), QDate(2027, 5, 14));
    // Names and values are matched by position, so the two lists must stay equally long and in
    // step; the telephone and the e-mail are left empty.
    job.data.setValues({QStringLiteral("agenci.imie_a"), QStringLiteral("agenci.nazwisko_a"),
                        QStringLiteral("agenci.telefon"), QStringLiteral("agenci.email"),
                        QStringLiteral("sprawozd.nazwa")},
                       {QStringLiteral("Anna"), QStringLiteral("Żurawska"), QString(), QString(),
                        QStringLiteral("Agencja Morska Bałtyk")});
    const reports::Document document = reports::Layout::load(QStringLiteral(KALVESTRA_REPORTS_DIR "/")
                                                             + reports::layoutFileName(job.layouts.first()))
                                           .render(job.data);
    QStringList lines;
    for (const reports::Line &line : document.pages().first())
        lines << line.text;
    // value() gives an empty text when the page has fewer than three lines, so the comparison
    // fails instead of reading past the end.
    QCOMPARE(lines.value(2),
             QStringLiteral("Port: PLGDY Gdynia                                        Miesiąc kontroli: 04/2027"
                            "                  Strona:   1"));
    // The layout cuts further than the lists do: both country names go from 25 characters to 20.
    // The 5000 is printed with a blank between the thousands.
    QVERIFY2(lines.contains(QStringLiteral("9300001 SQAB1     ŁADA GDAŃSKA Z PORTU ŚWINOUJŚC Demokratyczna Republ 10 "
                                           "   5 000 Republika Środkowoaf    3    1")),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("Statków z błędami: 1, wszystkich statków w miesiącu: 2")),
             qPrintable(lines.join(u'\n')));
}

void TstKontrolWejaModel::leaving_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Wyjście") << false;
    QTest::newRow("Esc") << true;
}

void TstKontrolWejaModel::leaving()
{
    QFETCH(bool, escape);
    addUnbalancedMonth();
    open();
    m_prompter->expect(balanceErrors(QStringLiteral("04/2027")));
    run(QStringLiteral("04"));
    // Any folder other than the program folder will do; otherwise the check of the current folder
    // below would pass without the window doing anything.
    QDir::setCurrent(m_installation->root());

    if (escape)
        QVERIFY(m_model->form().press(Qt::Key_Escape));
    else
        m_model->form().click(Leave);

    QVERIFY(m_model->form().isClosed());
    // The work file outlives the window; leaving neither deletes nor changes it.
    QCOMPARE(kontWejFile(), QStringList{RowA});
    QCOMPARE(canonical(QDir::currentPath()), canonical(m_context->kat_glow));
    QVERIFY(m_printed.isEmpty());
    QCOMPARE(m_context->pel_kontr, ControlVerdict::Errors);
}

// The model needs no widgets, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TstKontrolWejaModel)
#include "tst_kontrol_wejamodel.moc"
