/*
 * Checks the listing's rows, orders, caption and printout on the model alone, with no window.
 * Tests store reports, build the model on a new session and then work its form by field name, the
 * way the buttons would: an option is entered first and takes effect with the click on Wykonaj.
 * Rows are told apart by their code numbers, read back in list order. Printing ends in a callback
 * that collects the jobs in a list, so a test can look at the data meant for the layout, or see
 * that nothing was handed over.
 */
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "testsession.h"
#include "ui/listow/listowmodel.h"

#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;
using ui::listowModel;
using ui::ReportJob;

namespace {

// Used both for the context and for the stored rows; the two must agree or the listing would leave
// the rows out.
const QString Agent = QStringLiteral("111-111-11-11");
// These three are the form's own field names, through which the tests enter values and click.
const QString Sort = QStringLiteral("sortuj");
const QString Execute = QStringLiteral("Wykonaj");
const QString PrintButton = QStringLiteral("Wydrukuj");
// The space at the end is part of the expected text; the window test expects it as well.
const Message NoData = dorventa(QStringLiteral("Brak danych do listowania "), Buttons::Ok, Icon::Exclamation);

// A report of Gdynia's April by the agent, live and not corrected, unless the fields say otherwise.
struct Report
{
    // Tests fill this struct by position, so the order of the members matters. The last two have
    // defaults and may be left out of the braces.
    QString number; // nr_form
    QString ship;
    QString code; // nr_statku, which tells the rows apart in the tests
    QString flag;
    QDate date;
    QString direction;
    // Column and value pairs that override what add() writes by default, such as another month or
    // agent.
    QList<std::pair<QString, QVariant>> fields{};
    bool marked = false; // the deletion mark
};

} // namespace

// The month listing's rows, their order by each option and their printout.
class TstListowModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void caption_data();
    void caption();
    void listsTheMonthsLiveReports();
    void order_data();
    void order();
    void executeReadsTheTablesAgain();
    void emptyMonthHasNothingToPrint();
    void printHandsTheListToTheLayout();
    void leaveCloses();

private:
    void add(const Report &report);
    void open();
    // The code numbers of the list's rows, in the list's order.
    QStringList shown() const;

    // The model is built on this session, so the session is declared first and destroyed last of
    // the two.
    std::unique_ptr<TestSession> m_s;
    std::unique_ptr<listowModel> m_model;
    // Filled by the callback given to the model in open() and emptied in init(), so a count covers
    // one test run only.
    QList<ReportJob> m_printed;
};

void TstListowModel::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstListowModel::init()
{
    m_s = std::make_unique<TestSession>(QDateTime(QDate(2027, 5, 14), QTime(10, 0, 0)));
    {
        Transaction t(m_s->db());
        createAllTables(m_s->db());
        t.commit();
    }
    // The context names April while the session is given a day in May, so rows and captions can be
    // seen to follow the context. The caption test overwrites month and year before it opens the
    // model.
    Context &context = m_s->context;
    context.pelport = QStringLiteral("PLGDY");
    context.pelrok = QStringLiteral("2027");
    context.pelmies = QStringLiteral("04");
    context.pel_nipag = Agent;
    m_printed.clear();
}

void TstListowModel::cleanup()
{
    if (m_s)
        QVERIFY2(m_s->prompter.done(), qPrintable(m_s->prompter.problems()));
    // The model goes before the session it works on.
    m_model.reset();
    m_s.reset();
}

void TstListowModel::add(const Report &report)
{
    Table statki(m_s->db(), u"statki");
    Record row(statki.def());
    row.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", report.number)
        .set(u"rok", QStringLiteral("2027"))
        .set(u"mc", QStringLiteral("04"))
        .set(u"nip_a", Agent)
        .set(u"nazwa_stat", report.ship)
        .set(u"nr_statku", report.code)
        .set(u"kod_ban4", report.flag)
        .set(u"data_r", report.date)
        .set(u"kierunek", report.direction);
    // Applied after the defaults, so the later value wins: {"mc", "05"} turns the April report
    // into one of May.
    for (const auto &[field, value] : report.fields)
        row.set(field, value);
    statki.insert(row);
    // The mark is set on the stored row, found by its record number, so the insert has to come
    // first. It is separate from the usuniety column, which a test sets through the extra fields.
    if (report.marked)
        statki.markDeleted(Query().record(row.recno()));
}

void TstListowModel::open()
{
    // The callback stands in the place of the output dialog and only keeps the job. Context and
    // reports have to be ready before this point, since opening the model reads them.
    m_model = std::make_unique<listowModel>(m_s->session, [this](ReportJob job) { m_printed << job; });
    m_model->open();
}

QStringList TstListowModel::shown() const
{
    QStringList codes;
    const WorkTable &list = m_model->list();
    // Column 1 holds the code number, which is unique among the reports of one test, while ship
    // names may repeat.
    for (int row = 0; row < list.rowCount(); ++row)
        codes << list.cell(row, 1).toString();
    return codes;
}

void TstListowModel::caption_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("caption");

    // Plain literals enter the QString columns as UTF-8, which the Polish letters in the captions
    // depend on.
    QTest::newRow("April") << "04"
                           << "2027"
                           << "Listowanie zgłoszeń wejścia/ wyjścia - kwiecień 2027";
    // Year and month both differ from those set in init(), so a caption that ignored either one
    // would fail.
    QTest::newRow("October") << "10"
                             << "2026"
                             << "Listowanie zgłoszeń wejścia/ wyjścia - październik 2026";
    QTest::newRow("December") << "12"
                              << "2030"
                              << "Listowanie zgłoszeń wejścia/ wyjścia - grudzień 2030";
}

void TstListowModel::caption()
{
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QString, caption);

    m_s->context.pelmies = month;
    m_s->context.pelrok = year;
    open();
    QCOMPARE(m_model->caption(), caption);
}

void TstListowModel::listsTheMonthsLiveReports()
{
    const auto other = [](const QString &field, const QVariant &value) {
        return QList<std::pair<QString, QVariant>>{{field, value}};
    };
    // clang-format off
    add({"0000127", "LISTED", "1000001", "PL", QDate(2027, 4, 3), "1"});
    // Three reports cover deletion: star and mark together, the star alone and the mark alone.
    // None of them is expected in the list, so either sign is enough to leave a report out.
    add({"0000227", "DELETED", "1000002", "PL", QDate(2027, 4, 3), "1", other("usuniety", "*"), true});
    add({"0000327", "STAR ONLY", "1000003", "PL", QDate(2027, 4, 3), "1", other("usuniety", "*")});
    add({"0000427", "MARK ONLY", "1000004", "PL", QDate(2027, 4, 3), "1", {}, true});
    // A report with a correction count of 1 drops out, while the next one, which names it in
    // nr_forkor, stays in the list.
    add({"0000527", "CORRECTED", "1000005", "PL", QDate(2027, 4, 3), "1", other("il_kor", 1)});
    add({"0000627", "CORRECTION", "1000006", "PL", QDate(2027, 4, 3), "1", other("nr_forkor", "0000527")});
    // This one stays, although its year is 2026 and the context says 2027: the month has to match,
    // the year does not.
    add({"0000726", "LAST YEAR", "1000007", "PL", QDate(2026, 4, 9), "2", other("rok", "2026")});
    // From here on one column at a time breaks the match: the month (with its date), then the
    // port, then the agent.
    add({"0000827", "MAY", "1000008", "PL", QDate(2027, 5, 3), "1", other("mc", "05")});
    add({"0000927", "SZCZECIN", "1000009", "PL", QDate(2027, 4, 3), "1", other("kod_portu", "PLSZZ")});
    add({"0001027", "OTHER AGENT", "1000010", "PL", QDate(2027, 4, 3), "1", other("nip_a", "222-222-22-22")});
    // clang-format on
    open();

    // With no option chosen the rows stand by ship name: CORRECTION, LAST YEAR, LISTED.
    QCOMPARE(m_model->form().value(Sort).toInt(), int(listowModel::Unsorted));
    QCOMPARE(m_model->form().current(), Sort);
    QCOMPARE(shown(), (QStringList{QStringLiteral("1000006"), QStringLiteral("1000007"), QStringLiteral("1000001")}));

    const QList<fieldflow::GridColumn> columns = m_model->list().columns();
    QStringList headers;
    for (const fieldflow::GridColumn &column : columns)
        headers << column.header;
    QCOMPARE(headers,
             (QStringList{QStringLiteral("Nazwa statku"), QStringLiteral("Nr kodowy"), QStringLiteral("Bandera"),
                          QStringLiteral("Data"), QStringLiteral("Kierunek: 1-wejście 2-wyjście")}));
    // The row of last year's report as the list shows it.
    const WorkTable &list = m_model->list();
    // Row 1 is LAST YEAR. Its date cell holds finished text: a QDate turned into a string by
    // QVariant would read 2026-04-09.
    QStringList cells;
    for (int column = 0; column < columns.size(); ++column)
        cells << list.cell(1, column).toString();
    QCOMPARE(cells,
             (QStringList{QStringLiteral("LAST YEAR"), QStringLiteral("1000007"), QStringLiteral("PL"),
                          QStringLiteral("09.04.2026"), QStringLiteral("2")}));
}

void TstListowModel::order_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("codes");

    // Ties of an option stand by ship name and date.
    // clang-format off
    QTest::newRow("none: ship name, then date")
        << int(listowModel::Unsorted) << QStringList{"7000005", "7000001", "7000002", "7000003", "7000004"};
    QTest::newRow("nazwy statku")
        << int(listowModel::ByName) << QStringList{"7000005", "7000001", "7000002", "7000003", "7000004"};
    // The codes run against the names on purpose: 7000005 is an ATLANTIC, first by name and last
    // by number.
    QTest::newRow("numeru kodowego")
        << int(listowModel::ByNumber) << QStringList{"7000001", "7000002", "7000003", "7000004", "7000005"};
    // DE comes first, then MT with ATLANTIC before BALTIC, then PL with ATLANTIC before CORAL.
    QTest::newRow("bandery")
        << int(listowModel::ByFlag) << QStringList{"7000002", "7000005", "7000003", "7000001", "7000004"};
    // Dates have to be compared as dates. 30.04.2026 is the earliest of the five, but as text it
    // would come after 20.04.2027.
    QTest::newRow("daty")
        << int(listowModel::ByDate) << QStringList{"7000005", "7000004", "7000002", "7000001", "7000003"};
    // Entries (1) are ATLANTIC and BALTIC; the exits (2) follow, again by name: ATLANTIC, BALTIC,
    // CORAL.
    QTest::newRow("kierunku")
        << int(listowModel::ByDirection) << QStringList{"7000001", "7000002", "7000005", "7000003", "7000004"};
    // clang-format on
}

void TstListowModel::order()
{
    QFETCH(int, option);
    QFETCH(QStringList, codes);

    // Stored in none of the orders.
    // clang-format off
    add({"0000127", "BALTIC", "7000003", "MT", QDate(2027, 4, 20), "2"});
    add({"0000227", "CORAL", "7000004", "PL", QDate(2027, 4, 1), "2"});
    add({"0000327", "ATLANTIC", "7000001", "PL", QDate(2027, 4, 15), "1"});
    add({"0000427", "BALTIC", "7000002", "DE", QDate(2027, 4, 5), "1"});
    // Shares its name with 7000001 but is a year older, so the date has to decide between the two:
    // 7000005 comes first.
    add({"0000526", "ATLANTIC", "7000005", "MT", QDate(2026, 4, 30), "2", {{"rok", "2026"}}});
    // clang-format on
    open();
    fieldflow::FormModel &form = m_model->form();
    // Entering the option alone does not reorder the list; the click below does.
    form.input(Sort, option);
    form.click(Execute);
    QCOMPARE(shown(), codes);
    QCOMPARE(m_model->list().current(), 0);
}

void TstListowModel::executeReadsTheTablesAgain()
{
    add({"0000127", "BALTIC", "7000003", "MT", QDate(2027, 4, 20), "2"});
    open();
    add({"0000227", "ATLANTIC", "7000001", "PL", QDate(2027, 4, 15), "1"});
    Table(m_s->db(), u"statki")
        .setFields(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000127")), {{QStringLiteral("il_kor"), 1}});
    // The list still shows what was read at opening, although one report has been added and the
    // other corrected since.
    QCOMPARE(shown(), QStringList{QStringLiteral("7000003")});
    m_model->form().click(Execute);
    // The second reading drops 7000003, whose correction count is now 1, and takes in 7000001.
    QCOMPARE(shown(), QStringList{QStringLiteral("7000001")});
}

void TstListowModel::emptyMonthHasNothingToPrint()
{
    add({"0000127", "MAY", "7000001", "PL", QDate(2027, 5, 3), "1", {{"mc", "05"}}});
    open();
    QVERIFY(shown().isEmpty());
    // Has to be set before the click, because the message comes up while the click is handled.
    m_s->prompter.expect(NoData);
    m_model->form().click(PrintButton);
    QVERIFY(m_printed.isEmpty());
    QVERIFY(!m_model->form().isClosed());
}

void TstListowModel::printHandsTheListToTheLayout()
{
    add({"0000127", "BALTIC", "7000003", "MT", QDate(2027, 4, 20), "2"});
    add({"0000227", "ATLANTIC", "7000001", "PL", QDate(2027, 4, 15), "1"});
    open();
    m_model->form().input(Sort, int(listowModel::ByDirection));
    m_model->form().click(Execute);
    // Moves off the first row so that the check at the end can tell that printing moved the list
    // back.
    m_model->list().setCurrent(1);
    m_model->form().click(PrintButton);

    QCOMPARE(m_printed.size(), 1);
    // The size check above returns on failure, so first() is not reached with an empty list.
    const ReportJob &job = m_printed.first();
    QCOMPARE(job.layouts, QStringList{QStringLiteral("zestawik")});
    const reports::RowSet *rows = job.data.rows(QStringLiteral("zesta"));
    QVERIFY(rows);
    // The layout gets one column more than the list shows: a1 comes first and holds "1" in both
    // rows.
    QCOMPARE(rows->columns,
             (QStringList{QStringLiteral("a1"), QStringLiteral("nazwa_stat"), QStringLiteral("nr_statku"),
                          QStringLiteral("kod_ban4"), QStringLiteral("data_r"), QStringLiteral("kierunek")}));
    const QList<QVariantList> expected{
        {QStringLiteral("1"), QStringLiteral("ATLANTIC"), QStringLiteral("7000001"), QStringLiteral("PL"),
         QDate(2027, 4, 15), QStringLiteral("1")},
        {QStringLiteral("1"), QStringLiteral("BALTIC"), QStringLiteral("7000003"), QStringLiteral("MT"),
         QDate(2027, 4, 20), QStringLiteral("2")},
    };
    QCOMPARE(rows->rows, expected);
    // The layout receives a real date, unlike the list, whose cells hold the date as text.
    QCOMPARE(rows->rows.at(0).at(4).metaType(), QMetaType::fromType<QDate>());
    // The list is put on its first row.
    QCOMPARE(m_model->list().current(), 0);
}

void TstListowModel::leaveCloses()
{
    open();
    m_model->form().click(QStringLiteral("Wyjscie"));
    QVERIFY(m_model->form().isClosed());
    QVERIFY(m_printed.isEmpty());
}

// No widgets are created here, so the application object is a plain QCoreApplication and no
// display is needed.
QTEST_GUILESS_MAIN(TstListowModel)
#include "tst_listowmodel.moc"
