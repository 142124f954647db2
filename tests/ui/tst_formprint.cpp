/*
 * Checks what ui::formPrint makes of a stored shipping report, on a database built anew for each
 * test. The helpers build child rows by field name, init() fills the dictionary tables, and the
 * tests store a report, sometimes edit or correct it, and ask for its print job by port and form
 * number. Most tests look at the job itself: named values, row sets and the choice of layouts. The
 * last two run the job through the delivered layouts and compare the text of the pages. Expected
 * texts thus depend on the rows of init(), the fields of report() and the layout files together,
 * so a change in one can call for changes in the others.
 */
#include "reports/layout.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "ui/dane_sszua/formprint.h"

#include <QTest>

using namespace kalvestra;
using store::Record;
using store::Report;

namespace {

// Code of the port the reports are filed under. init() gives it a row in pl_porty, and formPrint
// and find() need it beside the form number to pick out a report.
const QString Port = QStringLiteral("PLGDY");

// One row of the world port dictionary, held as plain literals. The texts are UTF-8 because of
// letters such as ö and Ł and must be decoded as such, while the ids are pure ASCII.
struct WorldPort
{
    // Key by which ballast, passenger and cargo rows refer to a port. Its first five characters
    // are also the port code the form prints, so SEGOT0001 gives SEGOT.
    const char *id;
    const char *name;
    // Country name expected on forms whose slownik is "1" or empty.
    const char *polish;
    // Country name expected on forms whose slownik is "2".
    const char *english;
};

// clang-format off
const QList<WorldPort> WorldPorts{
    {"SEGOT0001", "Göteborg",      "Szwecja",   "Sweden"},
    {"SEMMA0001", "Malmö",         "Szwecja",   "Sweden"},
    {"DKAAR0001", "Århus",         "Dania",     "Denmark"},
    {"DEHAM0001", "Hamburg",       "Niemcy",    "Germany"},
    {"DEKEL0001", "Kilonia",       "Niemcy",    "Germany"},
    {"NLRTM0001", "Rotterdam",     "Holandia",  "Netherlands"},
    {"BEANR0001", "Antwerpia",     "Belgia",    "Belgium"},
    {"FIHEL0001", "Helsinki",      "Finlandia", "Finland"},
    {"EETLL0001", "Tallinn",       "Estonia",   "Estonia"},
    {"LVRIX0001", "Ryga",          "Łotwa",     "Latvia"},
    {"LTKLJ0001", "Kłajpeda",      "Litwa",     "Lithuania"},
    {"NOOSL0001", "Oslo",          "Norwegia",  "Norway"},
};
// clang-format on

// A stored child row's fields by name.
using Fields = QList<std::pair<QString, QVariant>>;

// Builds a record of the given table and sets just the listed fields; the others keep what the
// Record constructor gave them. The field names have to be columns of that table.
Record row(QStringView table, const Fields &fields)
{
    Record r(store::schema::table(table));
    for (const auto &[field, value] : fields)
        r.set(field, value);
    return r;
}

// Passenger row for a port. With ballast set, the count is printed the way ballast calls are, so a
// count of 2 gives "(bal.)  2" instead of a right-aligned passenger number. The tourists go into
// the form's total and not into the port's line.
Record passengers(const char *port, qint64 count, bool ballast = false, qint64 tourists = 0)
{
    return row(u"pasazero",
               {{QStringLiteral("id_kod_por"), QString::fromLatin1(port)},
                {QStringLiteral("liczba_pas"), count},
                {QStringLiteral("bal"), ballast},
                {QStringLiteral("liczba_4a"), tourists}});
}

// Passenger row that has no port and carries a tourist count alone. It adds to the total
// pliczba_4a but takes up none of the nine port lines.
Record tourists(qint64 count)
{
    return row(u"pasazero", {{QStringLiteral("liczba_4a"), count}});
}

// Ballast row: the number of calls is printed after "(bal.)" and padded to two places, so 2 gives
// "(bal.)  2" and 12 gives "(bal.) 12".
Record ballast(const char *port, qint64 calls)
{
    return row(u"balasty",
               {{QStringLiteral("id_kod_por"), QString::fromLatin1(port)}, {QStringLiteral("liczba"), calls}});
}

// Cargo row. The loaded units are worked out as all units less the empty ones, so 12 units with 2
// empty store 10 in l_jed_wyp and the three figures agree. Goods that are not in units leave all
// three at 0.
Record cargo(const char *port, const char *goods, qint64 weight, const char *group, qint64 units = 0, qint64 empty = 0)
{
    return row(u"przewozy",
               {{QStringLiteral("id_kod_por"), QString::fromLatin1(port)},
                {QStringLiteral("kod_tow"), QString::fromLatin1(goods)},
                {QStringLiteral("waga_tow"), weight},
                {QStringLiteral("kod_lad"), QString::fromLatin1(group)},
                {QStringLiteral("l_jed_o"), units},
                {QStringLiteral("l_jed_pus"), empty},
                {QStringLiteral("l_jed_wyp"), units - empty}});
}

// The rows of a row set as texts, in their order.
QList<QStringList> texts(const reports::RowSet *rows)
{
    QList<QStringList> all;
    // An absent row set gives the same empty list as one without rows. Tests for which the
    // difference matters check the pointer first.
    if (!rows)
        return all;
    for (const QVariantList &r : rows->rows) {
        QStringList line;
        // Going through toString() drops the type, so a number and its text look alike here.
        // cargoRows() compares the raw variants for that reason.
        for (const QVariant &value : r)
            line << value.toString();
        all << line;
    }
    return all;
}

// Fills the expected port table up to the nine lines of the form with rows of four empty texts,
// one per column. Two ports thus get seven empty rows; a list that already has nine or more is
// returned unchanged.
QList<QStringList> withEmptyRows(QList<QStringList> rows)
{
    while (rows.size() < 9)
        rows << QStringList{QString(), QString(), QString(), QString()};
    return rows;
}

QString value(const ui::ReportJob &job, const QString &name)
{
    return job.data.value(name).value_or(QVariant(QStringLiteral("<none>"))).toString();
}

// The document of a job from the layouts delivered with the program, as the output dialog makes
// it: with the agent's values the dialog adds.
reports::Document printed(ui::ReportJob job)
{
    // The job was taken by value, so these additions stay in this copy. They have to be set before
    // the loop, since each layout is rendered from job.data.
    job.data.setValue(QStringLiteral("pel_agent"), QStringLiteral("Anna Żurawska"));
    job.data.setValue(QStringLiteral("agenci.telefon"), QStringLiteral("58 620 11 22"));
    job.data.setValue(QStringLiteral("sprawozd.nazwa"), QStringLiteral("Agencja Morska Bałtyk"));
    job.data.setValue(QStringLiteral("sprawozd.miasto"), QStringLiteral("Gdynia"));
    reports::Document document;
    bool first = true;
    for (const QString &name : std::as_const(job.layouts)) {
        // The directory macro has to expand to a string literal, as it is joined to "/" at compile
        // time. Each layout is rendered on its own from the same data.
        const reports::Document part
            = reports::Layout::load(QStringLiteral(KALVESTRA_REPORTS_DIR "/") + reports::layoutFileName(name))
                  .render(job.data);
        // The first part becomes the document itself, and later parts are appended in the order of
        // job.layouts, which therefore decides the order of the pages.
        if (first)
            document = part;
        else
            document.append(part);
        first = false;
    }
    return document;
}

// Reduces a page to the texts of its lines, keeping their order and padding.
QStringList pageLines(const reports::Page &page)
{
    QStringList lines;
    for (const reports::Line &line : page)
        lines << line.text;
    return lines;
}

} // namespace

// Lets lists of records travel through QTest's data columns, which hold their values as
// meta-types. The macro specializes a Qt template and so has to stand outside the namespaces.
Q_DECLARE_METATYPE(QList<Record>)

// What the register prints for a report: the values and rows the form's layouts are given, and
// the form itself as the delivered layouts make it of them.
class TstFormPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void reportValues();
    void missingDictionaryRowsLeaveNamesEmpty();
    void portsOfTheForm_data();
    void portsOfTheForm();
    void dictionaryLanguage_data();
    void dictionaryLanguage();
    void secondPage_data();
    void secondPage();
    void cargoRows();
    void unknownReportIsRefused();
    void printedForm_data();
    void printedForm();
    void cargoTableRunsOnFollowingPages();

private:
    // Dereferences m_test, so it may be called only between init() and cleanup().
    store::Database &db() { return m_test->db(); }
    void insert(QStringView table, const Fields &fields);
    // A report of Gdynia: a ship of Marshall Islands' flag, type 10, operated from Germany.
    Report report(const QString &slownik = QStringLiteral("1"), const QString &kierunek = QStringLiteral("1"));
    QString store(Report report);

    // Replaced by init() before each test function and each of its data rows, so form numbers
    // start over and no report is left from an earlier case.
    std::unique_ptr<TestDatabase> m_test;
};

// A skip in initTestCase() makes QTest skip the whole class, so on a machine without a test
// database the tests are reported as skipped, not failed.
void TstFormPrint::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

// Runs before each data row as well as each plain test. The codes inserted here are the ones
// report() and the row helpers use; a code left out of them makes the matching name on the form
// empty.
void TstFormPrint::init()
{
    // Has to come first, because db() in the lines below goes through m_test.
    m_test = std::make_unique<TestDatabase>();
    store::Transaction t(db());
    // The tables must exist before the first insert, which builds its record from the table's
    // schema and writes to it at once.
    store::createAllTables(db());
    insert(u"pl_porty",
           {{QStringLiteral("kod_portu"), Port}, {QStringLiteral("nazwa_port"), QStringLiteral("Gdynia")}});
    insert(u"bandery",
           {{QStringLiteral("kod_ban4"), QStringLiteral("MH")},
            {QStringLiteral("kraj"), QStringLiteral("Wyspy Marshalla")},
            {QStringLiteral("country"), QStringLiteral("Marshall Islands")}});
    insert(u"typystat",
           {{QStringLiteral("typ_statku"), QStringLiteral("10")},
            {QStringLiteral("opis"), QStringLiteral("drobnicowiec")}});
    insert(u"kraje",
           {{QStringLiteral("kod_ban2"), QStringLiteral("DE")},
            {QStringLiteral("kraj_pol"), QStringLiteral("Niemcy")},
            {QStringLiteral("kraj_ang"), QStringLiteral("Germany")}});
    // The port code is cut from the id here, so the dictionary row holds it in a column of its
    // own, and the form can take it from there.
    for (const WorldPort &p : WorldPorts)
        insert(u"porty",
               {{QStringLiteral("id_kod_por"), QString::fromLatin1(p.id)},
                {QStringLiteral("port"), QString::fromUtf8(p.name)},
                {QStringLiteral("kod_portu"), QString::fromLatin1(p.id).left(5)},
                {QStringLiteral("kraj_pol"), QString::fromUtf8(p.polish)},
                {QStringLiteral("kraj_ang"), QString::fromUtf8(p.english)}});
    insert(u"towary",
           {{QStringLiteral("kod_tow"), QStringLiteral("111")},
            {QStringLiteral("opis"), QStringLiteral("maszyny rolnicze i leśne")}});
    insert(u"towary",
           {{QStringLiteral("kod_tow"), QStringLiteral("031")}, {QStringLiteral("opis"), QStringLiteral("węgiel")}});
    insert(
        u"grupylad",
        {{QStringLiteral("kod_lad"), QStringLiteral("31")}, {QStringLiteral("opis"), QStringLiteral("kontenery 20'")}});
    insert(
        u"grupylad",
        {{QStringLiteral("kod_lad"), QStringLiteral("11")}, {QStringLiteral("opis"), QStringLiteral("masowe ciekłe")}});
    // Commits the tables and the dictionary rows together, before a test reads them through the
    // same database.
    t.commit();
}

void TstFormPrint::cleanup()
{
    m_test.reset();
}

// Writes a single row at once. init() calls it inside its transaction, so those rows last only if
// the commit at its end is reached.
void TstFormPrint::insert(QStringView table, const Fields &fields)
{
    Record r = row(table, fields);
    store::Table(db(), table).insert(r);
}

Report TstFormPrint::report(const QString &slownik, const QString &kierunek)
{
    Report r;
    // Only one voyage kind, lad_bal, is set; reportValues() relies on bal_lad coming out false. No
    // form number is given either, since append() assigns it when the report is stored.
    r.statki.set(u"kod_portu", Port)
        .set(u"rok", QStringLiteral("2026"))
        .set(u"mc", QStringLiteral("12"))
        .set(u"nr_statku", QStringLiteral("9123456"))
        .set(u"nr_wywolaw", QStringLiteral("V7AB3"))
        .set(u"nazwa_stat", QStringLiteral("NORDIC STAR"))
        .set(u"kod_ban4", QStringLiteral("MH"))
        .set(u"typ_statku", QStringLiteral("10"))
        .set(u"nosnosc", 12500)
        .set(u"poj_brutto", 9800)
        .set(u"poj_netto", 5400)
        .set(u"kod_ban2", QStringLiteral("DE"))
        .set(u"kierunek", kierunek)
        .set(u"lad_bal", true)
        .set(u"liczba_lad", 1)
        .set(u"data_r", QDate(2026, 12, 14))
        .set(u"slownik", slownik)
        .set(u"nip_a", QStringLiteral("123-456-78-90"));
    return r;
}

// Stores a copy and returns the form number it was given. Whatever append() writes into its
// argument does not reach the caller, so tests go on with the returned number. Before "::" the
// name store still means the namespace, since lookup there ignores the member function.
QString TstFormPrint::store(Report r)
{
    return store::ReportRepository(db()).append(r, QStringLiteral("2026"));
}

void TstFormPrint::reportValues()
{
    const QString number = store(report());
    const ui::ReportJob job = ui::formPrint(db(), Port, number);

    // The first report in a fresh database gets running number 00001, followed by 26 for the year
    // 2026.
    QCOMPARE(value(job, QStringLiteral("pnr_form")), QStringLiteral("0000126"));
    QCOMPARE(value(job, QStringLiteral("pkod_portu")), Port);
    QCOMPARE(value(job, QStringLiteral("pnazwa_portum")), QStringLiteral("Gdynia"));
    QCOMPARE(value(job, QStringLiteral("pkraj1")), QStringLiteral("Wyspy Marshalla"));
    QCOMPARE(value(job, QStringLiteral("popis")), QStringLiteral("drobnicowiec"));
    QCOMPARE(value(job, QStringLiteral("pkraj")), QStringLiteral("Niemcy"));
    QCOMPARE(value(job, QStringLiteral("pslownik")), QStringLiteral("1"));
    // Comparing optionals demands that the value be present; an absent one would be an empty
    // optional and fail.
    QCOMPARE(job.data.value(QStringLiteral("pnazs1")), std::optional<QVariant>(QString()));
    // Every field of the report under its own name, in its own type.
    QCOMPARE(value(job, QStringLiteral("nr_form")), number);
    QCOMPARE(value(job, QStringLiteral("nazwa_stat")), QStringLiteral("NORDIC STAR"));
    QCOMPARE(job.data.value(QStringLiteral("data_r")), std::optional<QVariant>(QDate(2026, 12, 14)));
    QCOMPARE(job.data.value(QStringLiteral("lad_bal")), std::optional<QVariant>(true));
    // report() never sets this kind, so the form has to receive a definite false for it and not
    // lack the value.
    QCOMPARE(job.data.value(QStringLiteral("bal_lad")), std::optional<QVariant>(false));
    QCOMPARE(job.data.value(QStringLiteral("nosnosc"))->toLongLong(), 12500);
    QCOMPARE(value(job, QStringLiteral("nip_a")), QStringLiteral("123-456-78-90"));
    QCOMPARE(value(job, QStringLiteral("nr_forkor")), QString());
}

// A code without a dictionary row must not stop the printing. The codes as stored stay on the form
// and only what the dictionaries would add is empty.
void TstFormPrint::missingDictionaryRowsLeaveNamesEmpty()
{
    Report r = report();
    // None of these codes has a row in init(). The report's port changes as well, so formPrint
    // below has to be asked for PLSZZ and not for Port.
    r.statki.set(u"kod_portu", QStringLiteral("PLSZZ"))
        .set(u"kod_ban4", QStringLiteral("XX"))
        .set(u"typ_statku", QStringLiteral("99"))
        .set(u"kod_ban2", QStringLiteral("ZZ"));
    r.balasty << ballast("XXXXX0001", 2);
    r.przewozy << cargo("XXXXX0001", "999", 10, "99");
    const ui::ReportJob job = ui::formPrint(db(), QStringLiteral("PLSZZ"), store(r));

    for (const char *name : {"pnazwa_portum", "pkraj1", "popis", "pkraj"})
        QCOMPARE(value(job, QString::fromLatin1(name)), QString());
    QCOMPARE(value(job, QStringLiteral("pkod_portu")), QStringLiteral("PLSZZ"));
    // The port code is empty too, not XXXXX, because it comes from the dictionary row and is not
    // cut from the stored id.
    QCOMPARE(texts(job.data.rows(QStringLiteral("tabm"))).first(),
             (QStringList{QString(), QString(), QString(), QStringLiteral("(bal.)  2")}));
    QCOMPARE(texts(job.data.rows(QStringLiteral("przewozy"))),
             (QList<QStringList>{{"", "", "", "999", "", "10", "99", "", "0", "0", "0"}}));
}

void TstFormPrint::portsOfTheForm_data()
{
    // The columns are the ballast rows, the passenger rows, the port table expected of them and
    // the expected tourist total. In the first case the total is 340 + 4 + 2 = 346, though the
    // ports with the 4 and the 2 are not printed.
    QTest::addColumn<QList<Record>>("balasty");
    QTest::addColumn<QList<Record>>("pasazero");
    QTest::addColumn<QList<QStringList>>("tabm");
    QTest::addColumn<qint64>("tourists");

    // clang-format off
    // Twelve ports: the four ballast ports first, then the passenger rows with a port, of which
    // the ninth port is the last printed; the tourists of every passenger row are counted,
    // those of a row without a port and of one beyond the ninth port too.
    QTest::newRow("12 ports")
        << QList<Record>{ballast("SEGOT0001", 2), ballast("SEMMA0001", 12), ballast("DKAAR0001", 1),
                         ballast("DEHAM0001", 3)}
        << QList<Record>{passengers("DEKEL0001", 120), tourists(340), passengers("NLRTM0001", 2, true),
                         passengers("BEANR0001", 4500), passengers("FIHEL0001", 7), passengers("EETLL0001", 1, true),
                         passengers("LVRIX0001", 55), passengers("LTKLJ0001", 66, false, 4),
                         passengers("NOOSL0001", 77, false, 2)}
        << QList<QStringList>{
               {"Göteborg",  "Szwecja",   "SEGOT", "(bal.)  2"},
               {"Malmö",     "Szwecja",   "SEMMA", "(bal.) 12"},
               {"Århus",     "Dania",     "DKAAR", "(bal.)  1"},
               {"Hamburg",   "Niemcy",    "DEHAM", "(bal.)  3"},
               {"Kilonia",   "Niemcy",    "DEKEL", "       120"},
               {"Rotterdam", "Holandia",  "NLRTM", "(bal.)  2"},
               {"Antwerpia", "Belgia",    "BEANR", "      4500"},
               {"Helsinki",  "Finlandia", "FIHEL", "         7"},
               {"Tallinn",   "Estonia",   "EETLL", "(bal.)  1"}}
        << qint64(346);
    // The rows the form has no ports for stay empty.
    QTest::newRow("2 ports")
        << QList<Record>{}
        << QList<Record>{tourists(15), passengers("LVRIX0001", 1, true), passengers("NOOSL0001", 30)}
        << withEmptyRows({{"Ryga", "Łotwa",    "LVRIX", "(bal.)  1"},
                          {"Oslo", "Norwegia", "NOOSL", "        30"}})
        << qint64(15);
    // Without a single port the table still has its nine lines, all empty, and the total is 0
    // rather than absent.
    QTest::newRow("no ports")
        << QList<Record>{} << QList<Record>{} << withEmptyRows({}) << qint64(0);
    // clang-format on
}

// Stores a report with other rows first and then rewrites it with those of the case, so that each
// case also shows that replaced rows stay off the form.
void TstFormPrint::portsOfTheForm()
{
    QFETCH(QList<Record>, balasty);
    QFETCH(QList<Record>, pasazero);
    QFETCH(QList<QStringList>, tabm);
    QFETCH(qint64, tourists);
    Report r = report();
    // The rows of an earlier version of the report, replaced by an edit: they keep the deletion
    // mark and are no part of the form.
    r.balasty = {ballast("NOOSL0001", 9)};
    // Chosen to be noticed: if this row were still read, the "no ports" case would get 999
    // tourists instead of 0 and a line for Göteborg.
    r.pasazero = {passengers("SEGOT0001", 999, false, 999)};
    const QString number = store(r);
    // Loads the stored report again, so that the rewrite works on the report as the database holds
    // it, with its form number.
    r = *store::ReportRepository(db()).find(Port, number);
    r.balasty = balasty;
    r.pasazero = pasazero;
    store::ReportRepository(db()).rewrite(r);

    const ui::ReportJob job = ui::formPrint(db(), Port, number);

    const reports::RowSet *rows = job.data.rows(QStringLiteral("tabm"));
    // Stops the test before the pointer is used below if the job has no port table.
    QVERIFY(rows);
    QCOMPARE(rows->columns, (QStringList{"port", "kraj", "kod_portu", "liczba"}));
    QCOMPARE(texts(rows), tabm);
    QCOMPARE(job.data.value(QStringLiteral("pliczba_4a"))->toLongLong(), tourists);
}

void TstFormPrint::dictionaryLanguage_data()
{
    QTest::addColumn<QString>("slownik");
    QTest::addColumn<QString>("operatorCountry");
    QTest::addColumn<QString>("portCountry");

    QTest::newRow("Polish") << "1"
                            << "Niemcy"
                            << "Szwecja";
    QTest::newRow("English") << "2"
                             << "Germany"
                             << "Sweden";
    // An empty slownik gives the Polish names, the same as "1", but is itself passed on empty in
    // pslownik.
    QTest::newRow("not stated") << ""
                                << "Niemcy"
                                << "Szwecja";
}

// Both ports used here are Swedish, so one expected country serves the port table and the cargo
// table. Index 1 is the country column in both.
void TstFormPrint::dictionaryLanguage()
{
    QFETCH(QString, slownik);
    QFETCH(QString, operatorCountry);
    QFETCH(QString, portCountry);
    Report r = report(slownik);
    r.balasty << ballast("SEGOT0001", 1);
    r.przewozy << cargo("SEMMA0001", "111", 40, "11");

    const ui::ReportJob job = ui::formPrint(db(), Port, store(r));

    QCOMPARE(value(job, QStringLiteral("pkraj")), operatorCountry);
    QCOMPARE(value(job, QStringLiteral("pslownik")), slownik);
    QCOMPARE(texts(job.data.rows(QStringLiteral("tabm"))).first().at(1), portCountry);
    QCOMPARE(texts(job.data.rows(QStringLiteral("przewozy"))).first().at(1), portCountry);
    // The flag is named from its Polish column whatever the language.
    QCOMPARE(value(job, QStringLiteral("pkraj1")), QStringLiteral("Wyspy Marshalla"));
}

// The layout must follow the cargo left after the edit, not the cargo first stored. In "cargo
// removed by an edit" the old row would otherwise bring in formularz_s2.
void TstFormPrint::secondPage_data()
{
    QTest::addColumn<QList<Record>>("stored");
    QTest::addColumn<QList<Record>>("edited"); // the cargo after an edit of the report
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rows");

    const QList<Record> one{cargo("DEHAM0001", "111", 40, "11")};
    QTest::newRow("no cargo") << QList<Record>{} << QList<Record>{} << "formularz_s2_0" << 0;
    QTest::newRow("cargo") << one << one << "formularz_s2" << 1;
    QTest::newRow("cargo removed by an edit") << one << QList<Record>{} << "formularz_s2_0" << 0;
    QTest::newRow("cargo added by an edit") << QList<Record>{} << one << "formularz_s2" << 1;
}

void TstFormPrint::secondPage()
{
    QFETCH(QList<Record>, stored);
    QFETCH(QList<Record>, edited);
    QFETCH(QString, layout);
    QFETCH(int, rows);
    Report r = report();
    r.przewozy = stored;
    const QString number = store(r);
    r = *store::ReportRepository(db()).find(Port, number);
    r.przewozy = edited;
    store::ReportRepository(db()).rewrite(r);

    const ui::ReportJob job = ui::formPrint(db(), Port, number);

    QCOMPARE(job.layouts, (QStringList{QStringLiteral("formularz_s1"), layout}));
    // The row set has to exist even when there is no cargo; it is then empty, not absent.
    QVERIFY(job.data.rows(QStringLiteral("przewozy")));
    QCOMPARE(job.data.rows(QStringLiteral("przewozy"))->rows.size(), rows);
}

// Fixes the column names, by which the layout finds its values, and the order of the rows, which
// is that of the report: NLRTM stays before DEHAM. The type is checked separately because QVariant
// compares numbers of different types by value, so an int would pass the comparison of the rows.
void TstFormPrint::cargoRows()
{
    Report r = report();
    r.przewozy << cargo("NLRTM0001", "031", 5000, "11") << cargo("DEHAM0001", "111", 260, "31", 12, 2);
    const ui::ReportJob job = ui::formPrint(db(), Port, store(r));

    const reports::RowSet *rows = job.data.rows(QStringLiteral("przewozy"));
    QVERIFY(rows);
    QCOMPARE(rows->columns,
             (QStringList{"port", "kraj", "kod_portu", "kod_tow", "opis_tow", "waga_tow", "kod_lad", "opis_lad",
                          "l_jed_o", "l_jed_pus", "l_jed_wyp"}));
    // clang-format off
    QCOMPARE(rows->rows, (QList<QVariantList>{
        {"Rotterdam", "Holandia", "NLRTM", "031", "węgiel", qint64(5000), "11", "masowe ciekłe", qint64(0), qint64(0),
         qint64(0)},
        {"Hamburg", "Niemcy", "DEHAM", "111", "maszyny rolnicze i leśne", qint64(260), "31", "kontenery 20'", qint64(12),
         qint64(2), qint64(10)}}));
    // clang-format on
    // Numbers are numbers, so that the layout can add them up.
    QCOMPARE(rows->rows.first().at(5).typeId(), QMetaType::LongLong);
}

void TstFormPrint::unknownReportIsRefused()
{
    // The database holds no report at this point. If formPrint returned, QFAIL would record the
    // failure; an exception of another type would leave the test function. The message is checked
    // whole, as it has to name both the form number and the port.
    try {
        ui::formPrint(db(), Port, QStringLiteral("0000426"));
        QFAIL("printed a report that is not there");
    } catch (const store::StoreError &e) {
        QCOMPARE(e.kind(), store::StoreError::Kind::NotFound);
        QCOMPARE(e.message(), QStringLiteral("Nie znaleziono formularza nr 0000426 portu PLGDY."));
    }
}

void TstFormPrint::printedForm_data()
{
    // "1" is an arrival and "2" a departure, which changes the ticked box, the heading of the port
    // column and the cargo heading on page 2. The expected lines are a selection, not the full
    // page. In the first case the totals are 5000 + 260 = 5260 for the weight and 0 + 12 = 12 for
    // the units.
    QTest::addColumn<QString>("kierunek");
    QTest::addColumn<QStringList>("kinds"); // the voyage kinds ticked
    QTest::addColumn<bool>("withCargo");
    QTest::addColumn<bool>("correction");
    QTest::addColumn<QStringList>("page1"); // lines each page holds, as printed
    QTest::addColumn<QStringList>("page2");

    // clang-format off
    QTest::newRow("arrival with cargo") << "1" << QStringList{"lad_bal"} << true << false
        << QStringList{
               "|   PLGDY  Gdynia                                      |   0000126                                             |",
               "|   Nazwa statku ........................: NORDIC STAR                                                         |",
               "|   Kierunek ............................: [X] wejście          [ ] wyjście                                    |",
               "|   Dotyczy ruchu statku ................: [ ] balast / ładunek   [X] ładunek / balast                         |",
               "|                                          [ ] ładunek / ładunek  [ ] balast / balast                          |",
               "| Port z którego statek przybył           | Kraj                                  | Kod portu | Pasażerowie /  |",
               "| Göteborg                                | Szwecja                               | SEGOT     |      (bal.)  2 |",
               "| Hamburg                                 | Niemcy                                | DEHAM     |            120 |",
               "|   na statek po zejściu na ląd w celach turystycznych ..:       0                                             |"}
        << QStringList{
               "| Port meldunkowy: PLGDY  Gdynia                                               Numer formularza: 0000126       |",
               "| Kierunek: [X] wejście  [ ] wyjście          Wyładunek w porcie meldunkowym (wejście statku)                  |",
               "| Port załadunku towarów, kraj, kod portu                   |    Waga    |    Liczba jednostek ładunkowych     |",
               "| Rotterdam                      Holandia             NLRTM |      5 000 |         0 |         0 |           0 |",
               "|   towar 031 węgiel                                                                                           |",
               "|   grupa 31  kontenery 20'                                                                                    |",
               "| RAZEM  (pozycji:    2)                                    |      5 260 |        12 |         2 |          10 |"};
    QTest::newRow("departure without cargo, a correction") << "2" << QStringList{"bal_lad", "lad_lad"} << false << true
        << QStringList{
               "|   PLGDY  Gdynia                                      |   0000226   korekta formularza nr 0000126             |",
               "|   Kierunek ............................: [ ] wejście          [X] wyjście                                    |",
               "|   Dotyczy ruchu statku ................: [X] balast / ładunek   [ ] ładunek / balast                         |",
               "|                                          [X] ładunek / ładunek  [ ] balast / balast                          |",
               "| Port przeznaczenia                      | Kraj                                  | Kod portu | Pasażerowie /  |",
               "|   na statek po zejściu na ląd w celach turystycznych ..:      35                                             |"}
        << QStringList{
               "| Port meldunkowy: PLGDY  Gdynia                                               Numer formularza: 0000226       |",
               "| Kierunek: [ ] wejście  [X] wyjście          Załadunek w porcie meldunkowym (wyjście statku)                  |",
               "|                                                BRAK ŁADUNKÓW                                                 |",
               "|                        Statek bez ładunku - formularz nie zawiera przewozów ładunków.                        |"};
    // clang-format on
}

void TstFormPrint::printedForm()
{
    QFETCH(QString, kierunek);
    QFETCH(QStringList, kinds);
    QFETCH(bool, withCargo);
    QFETCH(bool, correction);
    QFETCH(QStringList, page1);
    QFETCH(QStringList, page2);
    Report r = report(QStringLiteral("1"), kierunek);
    // Clears the kind report() sets by default, so that only the boxes named in the data row are
    // ticked.
    r.statki.set(u"lad_bal", false);
    for (const QString &kind : std::as_const(kinds))
        r.statki.set(kind, true);
    r.balasty << ballast("SEGOT0001", 2);
    // The departure case has 35 tourists in a row without a port, which must show in the total but
    // not add a port line.
    r.pasazero << passengers("DEHAM0001", 120) << tourists(kierunek == QLatin1String("2") ? 35 : 0);
    if (withCargo)
        r.przewozy << cargo("NLRTM0001", "031", 5000, "31") << cargo("DEHAM0001", "111", 260, "31", 12, 2);
    QString number = store(r);
    // A correction is a report of its own with the next number. The test goes on with that number,
    // so the form printed is 0000226, which names 0000126 as the one it corrects.
    if (correction)
        number = store::ReportRepository(db()).correct(r, number, QStringLiteral("2026"));

    const reports::Document document = printed(ui::formPrint(db(), Port, number));

    // Page 2 starts a page of its own.
    QCOMPARE(document.pages().size(), 2);
    const QStringList first = pageLines(document.pages().at(0));
    const QStringList second = pageLines(document.pages().at(1));
    // QStringList::contains() looks for an equal element, so a line has to match in full, with its
    // spaces and borders.
    for (const QString &line : std::as_const(page1))
        QVERIFY2(first.contains(line), qPrintable(line));
    for (const QString &line : std::as_const(page2))
        QVERIFY2(second.contains(line), qPrintable(line));
    QVERIFY(first.contains(
        QStringLiteral("|   Sporządził(a) ...: Anna Żurawska                                              "
                       "tel. 58 620 11 22            |")));
    // The reporting party is the agent's company.
    QVERIFY(first.contains(QStringLiteral("|   Nazwa ...........: Agencja Morska Bałtyk").leftJustified(111)
                           + QLatin1Char('|')));
    // Joined into one text because the word is searched for inside lines. It may appear on page 1
    // only when the report is a correction.
    QCOMPARE(first.join(QLatin1Char('\n')).contains(QStringLiteral("korekta")), correction);
    QVERIFY(!second.join(QLatin1Char('\n')).contains(QStringLiteral("Dział 1.")));
    for (const reports::Page &page : document.pages()) {
        // A page holds at most 66 lines, and a line at most 112 characters, borders included.
        QVERIFY(page.size() <= 66);
        for (const reports::Line &line : page)
            QVERIFY2(line.text.size() <= 112, qPrintable(line.text));
    }
}

void TstFormPrint::cargoTableRunsOnFollowingPages()
{
    Report r = report();
    // Thirty rows are too many for one page of cargo. The twelve ports are used in turn, and each
    // row weighs one more than the last, so the total would show a lost or repeated row.
    for (int i = 0; i < 30; ++i)
        r.przewozy << cargo(WorldPorts.at(i % WorldPorts.size()).id, "111", 100 + i, "31", 4, 1);
    const QString number = store(r);

    const reports::Document document = printed(ui::formPrint(db(), Port, number));

    // The front page and at least two pages of cargo.
    QVERIFY(document.pages().size() >= 3);
    const QString heads = QStringLiteral("|   towar: kod, nazwa towaru");
    // Starts at 1 to pass over the front page, so p is also the sheet number printed, padded to
    // two places. Each sheet repeats the column heads and the ship's name, while the totals may
    // stand only on the last one.
    for (qsizetype p = 1; p < document.pages().size(); ++p) {
        const QString page = pageLines(document.pages().at(p)).join(QLatin1Char('\n'));
        QVERIFY2(page.contains(heads), qPrintable(QString::number(p)));
        QVERIFY(page.contains(QStringLiteral("NORDIC STAR")));
        QVERIFY(page.contains(QStringLiteral("Dział 3 - arkusz %1").arg(p, 2)));
        QCOMPARE(page.contains(QStringLiteral("RAZEM")), p == document.pages().size() - 1);
    }
    // 30 rows of 100 to 129 tonnes.
    const QString last = pageLines(document.pages().last()).join(QLatin1Char('\n'));
    // The totals cover all the sheets, not the last one alone: 30 × 100 + (0 + 1 + … + 29) = 3000
    // + 435 = 3435.
    QVERIFY(last.contains(QStringLiteral("RAZEM  (pozycji:   30)")));
    QVERIFY(last.contains(QStringLiteral("|      3 435 |")));
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file, and it has to follow the class.
QTEST_GUILESS_MAIN(TstFormPrint)
#include "tst_formprint.moc"
