/*
 * Checks how a dispatch reads the report tables and marks reports as sent, and what table copies
 * it puts into a package. Each test starts from new, empty tables, stores reports under short
 * fixture names through report() and then compares whole lists of rows as text, so that a wrong
 * row, order or value type shows in the failure. The sent marks are checked by those names and all
 * other fields by a listing taken before and after. The copies are read back with the program's
 * own dBase reader, compared with the database, and read once more with GDAL's ogrinfo where it is
 * installed. Marks are set inside a Transaction, which takes them back unless it is committed.
 */
#include "formats/cab/cabinet.h"
#include "formats/dbf/reader.h"
#include "store/dbfexport.h"
#include "store/dispatchrepository.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/tablerows.h"
#include "testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString gdynia = QStringLiteral("PLGDY");
const QString gdansk = QStringLiteral("PLGDN");
const QString agentNip = QStringLiteral("586-000-12-34");
// Differs from the agent's number in the last digit alone, so "586-000-12" is a beginning of both
// and a comparison of beginnings would mix the two agents.
const QString otherNip = QStringLiteral("586-000-12-35");
// Serves both as the value of the field `usuniety` and as the sign for a deletion-marked record in
// the texts built below.
const QString star = QStringLiteral("*");
const QString cross = QStringLiteral("X");

using kalvestra::test::Fields;
using kalvestra::test::insert;

// A value as a test line shows it: texts in quotes, numbers bare, dates as yyyy-MM-dd ("-" when
// missing), so that a value of the wrong type shows as well as a wrong value.
QString shown(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QMetaType::QDate:
        return value.toDate().isValid() ? value.toDate().toString(Qt::ISODate) : QStringLiteral("-");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    // Any other type shows its name, so a number held as an int reads "<int 1>" and not 1, and the
    // comparison fails.
    default:
        return QStringLiteral("<%1 %2>").arg(QString::fromLatin1(value.typeName()), value.toString());
    }
}

QString shown(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values)
        parts << shown(v);
    return parts.join(QLatin1Char(' '));
}

// Values of a dBase row: as shown above, logicals T / F, empty values "null".
QString cells(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values) {
        // Tested before the type, because an empty QVariant has none that shown() could print as a
        // plain value.
        if (v.isNull())
            parts << QStringLiteral("null");
        else if (v.typeId() == QMetaType::Bool)
            parts << (v.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
        else
            parts << shown(v);
    }
    return parts.join(QLatin1Char(' '));
}

// A table's rows as a dBase file of it holds them, in physical order, marked ones with '*' first:
// the values in the types Reader gives back (empty dates null, logicals bool).
QStringList dbfRows(Database &db, const TableDef &table, const Query &query)
{
    QStringList rows;
    // Whether deletion-marked rows come along depends on the query; callers who want them pass
    // withDeleted().
    for (const Record &r : Table(db, table).select(query)) {
        QVariantList values;
        for (int i = 0; i < table.fields.size(); ++i) {
            const QVariant v = r.value(i);
            // A missing date comes from the database as an invalid QDate, while Reader gives a
            // null; without this change the two lists would differ on each empty date.
            values << (table.fields[i].type == FieldType::Date && !v.toDate().isValid() ? QVariant() : v);
        }
        rows << (r.isDeleted() ? star : QString()) + cells(values);
    }
    return rows;
}

// A dBase file read back by Reader, in the same form.
QStringList fileRows(const QString &path)
{
    QStringList rows;
    // Reader also steps through the marked records, which is why the mark has to be asked for
    // here.
    dbf::Reader reader(path);
    while (reader.next()) {
        rows << (reader.isDeleted() ? star : QString()) + cells(reader.values());
    }
    return rows;
}

// Gives the program's standard output, or an empty string when it does not start, runs for more
// than 60 seconds or ends with an error. The callers look for lines in the text, so such a failure
// fails their checks.
QString ogrinfo(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ogrinfo"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What markSent leaves in `statki`: every field but `wyslany`, row by row.
QStringList everythingButTheSentMark(Database &db)
{
    const TableDef &statki = schema::table(u"statki");
    // The sent mark is taken out by its position in the schema, so the listing keeps working when
    // fields are added or moved.
    const int wyslany = statki.fieldIndex(u"wyslany");
    QStringList rows;
    for (const Record &r : Table(db, statki).select(Query().withDeleted())) {
        QVariantList values = r.values();
        values.removeAt(wyslany);
        // The record number leads the row, so a report deleted and stored again with the same
        // values would still show as a change.
        rows << QString::number(r.recno()) + (r.isDeleted() ? star : QString()) + QLatin1Char(' ') + shown(values);
    }
    return rows;
}

// The fixture's reports marked sent after a dispatch of March 2026 for Gdynia, in physical order.
const QStringList marchSent{"mar",
                            "jan",
                            "correction",
                            "jan sent",
                            "feb",
                            "mar sent corrected",
                            "feb deleted",
                            "mar sent deleted",
                            "mar sent one digit",
                            "lower case port",
                            "feb 2025",
                            "other agent sent"};

} // namespace

// What the dispatch reads from and writes to the report tables: the agent, the port's last
// month, the table copies the package carries and the sent marks of one dispatch.
class TstDispatchRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void agentOfTheNumber();
    void hasReports_data();
    void hasReports();
    void lastReportMonth_data();
    void lastReportMonth();
    void markSent_data();
    void markSent();
    void markSentRolledBackChangesNothing();
    void secondDispatchSendsTheChosenMonthAgain();
    void tableCopiesInPackageOrder();
    void tableCopyOfStatkiReadByGdal();
    void tableCopyRefusesATextOfAnotherCodePage_data();
    void tableCopyRefusesATextOfAnotherCodePage();

private:
    void storeDispatchFixture();
    // Stores one row of `statki` and remembers its fixture name by record number. `number` goes
    // into `nr_form`. `marked` sets the record's deletion mark, which is separate from the text in
    // `usuniety`: a report deleted as in the fixture needs both.
    void report(const char *name, const QString &port, const QString &nip, const char *number, const char *rok,
                const char *mc, const QString &wyslany, const Fields &more = {}, bool marked = false);
    QStringList sentNames();

    std::unique_ptr<TestDatabase> m_test;
    QHash<qint64, QString> m_statki; // fixture names by record number
};

void TstDispatchRepository::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so init() can rely on a database being
    // there.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstDispatchRepository::init()
{
    // Runs before each data row too, so a row can count on record numbers and marks that no
    // earlier row has touched.
    m_test = std::make_unique<TestDatabase>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
    // The names belong to the record numbers of the previous database and would be given to the
    // wrong reports in the new one.
    m_statki.clear();
}

void TstDispatchRepository::cleanup()
{
    m_test.reset();
}

void TstDispatchRepository::report(const char *name, const QString &port, const QString &nip, const char *number,
                                   const char *rok, const char *mc, const QString &wyslany, const Fields &more,
                                   bool marked)
{
    const Fields key{{u"kod_portu", port},
                     {u"nr_form", QString::fromLatin1(number)},
                     {u"rok", QString::fromLatin1(rok)},
                     {u"mc", QString::fromLatin1(mc)},
                     {u"wyslany", wyslany},
                     {u"nip_a", nip}};
    // The record number is known once the row is stored, so the name is entered afterwards from
    // the record that insert() gives back.
    const Record r = insert(m_test->db(), u"statki", key + more, marked);
    m_statki.insert(r.recno(), QString::fromLatin1(name));
}

// The fixture names of the reports marked sent, in physical order.
QStringList TstDispatchRepository::sentNames()
{
    QStringList names;
    // Deletion-marked reports are listed too, since a dispatch can mark them as sent.
    for (const Record &r : Table(m_test->db(), u"statki").select(Query().withDeleted())) {
        // Blank or "X": anything else shows as the name with the mark.
        const QString mark = r.text(u"wyslany");
        if (mark == cross)
            names << m_statki.value(r.recno());
        else if (!mark.isEmpty())
            names << m_statki.value(r.recno()) + QStringLiteral(" '") + mark + QLatin1Char('\'');
    }
    return names;
}

void TstDispatchRepository::agentOfTheNumber()
{
    Database &db = m_test->db();
    // Stores an agent; the surname is the same throughout, so the agents differ in `id_a`, number
    // and deletion mark.
    const auto agent = [&db](const char *idA, const QString &nip, bool marked = false) {
        insert(db, u"agenci",
               {{u"id_a", QString::fromLatin1(idA)}, {u"nazwisko_a", QStringLiteral("Żółkiewski")}, {u"nip_a", nip}},
               marked);
    };
    agent("9990001110000000", otherNip);
    agent("5550001110000000", agentNip, true); // deleted: not the agent any more
    // The expected agent: it is stored before the other live one with the same number, and the
    // deleted one ahead of it does not count.
    agent("1234567890123456", agentNip);
    agent("7770001110000000", agentNip);
    agent("123", QStringLiteral("111-222-33-44"));

    const DispatchRepository dispatch(db);
    const std::optional<DispatchAgent> first = dispatch.agent(agentNip);
    QVERIFY(first);
    // The number without its hyphens: 586-000-12-34 gives 5860001234.
    QCOMPARE(first->symb_agent, QStringLiteral("5860001234"));
    // The first 14 of the 16 characters of `id_a`: 1234567890123456 gives 12345678901234.
    QCOMPARE(first->symb_spraw, QStringLiteral("12345678901234"));
    const std::optional<DispatchAgent> shortId = dispatch.agent(QStringLiteral("111-222-33-44"));
    QVERIFY(shortId);
    QCOMPARE(shortId->symb_agent, QStringLiteral("1112223344"));
    // An `id_a` shorter than 14 characters is taken as it is, without padding.
    QCOMPARE(shortId->symb_spraw, QStringLiteral("123"));
    // The beginning of a stored number finds no agent; the number has to match in full.
    QVERIFY(!dispatch.agent(QStringLiteral("586-000-12")));
    QVERIFY(!dispatch.agent(QStringLiteral("586-000-12-36")));
}

void TstDispatchRepository::hasReports_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<bool>("expected");
    QTest::newRow("a deleted and a live report") << agentNip << true;
    QTest::newRow("only a deletion-marked report") << otherNip << false;
    // Both stored numbers begin with these characters, so a match by beginning would wrongly give
    // true.
    QTest::newRow("the beginning of a number") << QStringLiteral("586-000-12") << false;
    QTest::newRow("no report") << QStringLiteral("111-222-33-44") << false;
}

void TstDispatchRepository::hasReports()
{
    QFETCH(QString, nip);
    QFETCH(bool, expected);
    // The three reports are stored for each data row; the rows differ just in the number asked
    // for.
    report("deleted", gdynia, agentNip, "0000126", "2026", "01", QString(), {{u"usuniety", star}}, true);
    report("live", gdansk, agentNip, "0000226", "2026", "01", cross);
    report("other deleted", gdynia, otherNip, "0000326", "2026", "01", QString(), {{u"usuniety", star}}, true);
    QCOMPARE(DispatchRepository(m_test->db()).hasReports(nip), expected);
}

void TstDispatchRepository::lastReportMonth_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QDate>("expected"); // invalid: none
    // Of the live reports 0000226, 0000326 and 0000126, stored in that order, 0000326 decides and
    // gives March. Report 0000426 of May is deleted and does not count.
    QTest::newRow("highest number, not the last stored") << gdynia << QDate(2026, 3, 1);
    QTest::newRow("port in lower case with blanks") << QStringLiteral(" plgdy ") << QDate(2026, 3, 1);
    // The report stored as "pldar" has the higher number, 0000725, so November is right; a search
    // that minded the case would find October.
    QTest::newRow("code stored in lower case") << QStringLiteral("PLDAR") << QDate(2025, 11, 1);
    QTest::newRow("one-digit month") << QStringLiteral("PLKOL") << QDate(2026, 2, 1);
    // The last report, 0000226, has month 13. The answer is then none, with no step back to the
    // valid January of report 0000126.
    QTest::newRow("last report of no month") << QStringLiteral("PLSZZ") << QDate();
    // The same with an empty year in the last report: the earlier one is not used in its place.
    QTest::newRow("last report of no year") << QStringLiteral("PLUST") << QDate();
    QTest::newRow("only a deleted report") << QStringLiteral("PLHEL") << QDate();
    // Shared by the codes of Gdynia and Gdańsk, so a match by beginning would find reports here.
    QTest::newRow("beginning of a code") << QStringLiteral("PLGD") << QDate();
    QTest::newRow("no report") << QStringLiteral("PLELB") << QDate();
}

void TstDispatchRepository::lastReportMonth()
{
    QFETCH(QString, port);
    QFETCH(QDate, expected);
    // clang-format off
    report("gdy 2", gdynia, agentNip, "0000226", "2026", "02", cross);
    // Belongs to another agent and still decides the month of the port, since the question names
    // no agent.
    report("gdy 3", gdynia, otherNip, "0000326", "2026", "03", QString());
    report("gdy 1", gdynia, agentNip, "0000126", "2026", "01", QString());
    report("gdy deleted", gdynia, agentNip, "0000426", "2026", "05", QString(), {{u"usuniety", star}}, true);
    report("gdn", gdansk, agentNip, "0000926", "2026", "06", QString());
    report("dar", QStringLiteral("pldar"), agentNip, "0000725", "2025", "11", QString());
    report("dar earlier", QStringLiteral("PLDAR"), agentNip, "0000625", "2025", "10", QString());
    report("kol", QStringLiteral("PLKOL"), agentNip, "0000126", "2026", "2", QString());
    report("szz earlier", QStringLiteral("PLSZZ"), agentNip, "0000126", "2026", "01", QString());
    report("szz", QStringLiteral("PLSZZ"), agentNip, "0000226", "2026", "13", QString());
    report("ust earlier", QStringLiteral("PLUST"), agentNip, "0000126", "2026", "01", QString());
    report("ust", QStringLiteral("PLUST"), agentNip, "0000226", "", "02", QString());
    // Has the deletion mark but nothing in `usuniety`, so the mark alone must keep it out.
    report("hel", QStringLiteral("PLHEL"), agentNip, "0000126", "2026", "01", QString(), {}, true);
    // clang-format on
    const std::optional<QDate> month = DispatchRepository(m_test->db()).lastReportMonth(port);
    QCOMPARE(month.value_or(QDate()), expected);
    // Tells an empty optional from one that holds an invalid date, which the comparison before
    // would take for the same.
    QCOMPARE(month.has_value(), expected.isValid());
}

// The agent's reports of Gdynia of several months and years, sent and not, stored out of number
// order, among reports a dispatch of Gdynia leaves alone.
void TstDispatchRepository::storeDispatchFixture()
{
    // Adds the fields that the dispatch's listing shows besides the key: the `id_a`, the name in
    // `nazwa_stat` and the date in `data_r`. `more` sets others for a single report.
    const auto listed = [](const char *idA, const QString &name, QDate date, const Fields &more = {}) {
        return Fields{{u"id_a", QString::fromLatin1(idA)}, {u"nazwa_stat", name}, {u"data_r", date}} + more;
    };
    // clang-format off
    report("mar", gdynia, agentNip, "0000526", "2026", "03", QString(),
           listed("58600012300005", QStringLiteral("MARZEC"), QDate(2026, 3, 2)));
    report("jan", gdynia, agentNip, "0000126", "2026", "01", QString(),
           listed("58600012300001", QStringLiteral("ŁOSOŚ"), QDate(2026, 1, 5)));
    // A value in `nr_forkor` points to the report 0000426, stored below with `il_kor` 1; the two
    // values show in different columns of the listing.
    report("correction", gdynia, agentNip, "0000926", "2026", "03", QString(),
           listed("58600012300009", QStringLiteral("KOREKTA"), QDate(2026, 3, 9), {{u"nr_forkor", QStringLiteral("0000426")}}));
    report("jan sent", gdynia, agentNip, "0000226", "2026", "01", cross,
           listed("58600012300002", QStringLiteral("STYCZEŃ"), QDate(2026, 1, 20)));
    // Has no date, which the listing shows as "-", and is the one report with `nr_for_spr`.
    report("feb", gdynia, agentNip, "0000326", "2026", "02", QString(),
           listed("58600012300003", QStringLiteral("ŻURAW"), QDate(), {{u"nr_for_spr", QStringLiteral("0000099")}}));
    report("mar sent corrected", gdynia, agentNip, "0000426", "2026", "03", cross,
           listed("58600012300004", QStringLiteral("POPRAWIONY"), QDate(2026, 3, 1), {{u"il_kor", 1}}));
    // April comes after March within the same year, so a dispatch of March leaves it unsent.
    report("apr", gdynia, agentNip, "0001426", "2026", "04", QString(),
           listed("58600012300006", QStringLiteral("KWIECIEŃ"), QDate(2026, 4, 1)));
    // Deleted and unsent: the dispatch of March marks it as sent but does not list it.
    report("feb deleted", gdynia, agentNip, "0000726", "2026", "02", QString(),
           listed("58600012300007", QStringLiteral("USUNIĘTY"), QDate(2026, 2, 7), {{u"usuniety", star}}), true);
    // Deleted and sent already: the dispatch of its own month does not take its mark off, so it is
    // not among the unmarked.
    report("mar sent deleted", gdynia, agentNip, "0000826", "2026", "03", cross,
           listed("58600012300008", QStringLiteral("USUNIĘTY WYSŁANY"), QDate(2026, 3, 8), {{u"usuniety", star}}), true);
    // Month "3" has to count as "03", or the dispatch of March would not send this report again.
    report("mar sent one digit", gdynia, agentNip, "0001026", "2026", "3", cross,
           listed("58600012300010", QStringLiteral("JEDNA CYFRA"), QDate(2026, 3, 10)));
    // The port is stored in lower case and must be found under "PLGDY"; the listing shows it as
    // stored.
    report("lower case port", QStringLiteral("plgdy"), agentNip, "0000626", "2026", "02", QString(),
           listed("58600012300011", QStringLiteral("MAŁE LITERY"), QDate(2026, 2, 11)));
    report("feb 2025", gdynia, agentNip, "0000225", "2025", "02", QString(),
           listed("58600012300012", QStringLiteral("LUTY"), QDate(2025, 2, 12)));
    // Earlier than March 2026, yet left out of that dispatch, because month 12 is greater than 3
    // and the month is compared apart from the year.
    report("dec 2025", gdynia, agentNip, "0001225", "2025", "12", QString(),
           listed("58600012300013", QStringLiteral("GRUDZIEŃ"), QDate(2025, 12, 13)));
    // The month alone would let it through, as 1 is not above 3; the year 2027 keeps it out.
    report("jan 2027", gdynia, agentNip, "0000127", "2027", "01", QString(),
           listed("58600012300014", QStringLiteral("PRZYSZŁY"), QDate(2027, 1, 14)));
    // This report and the next differ from the dispatched ones in a single point, the port here
    // and the agent there, and must stay unsent.
    report("other port", gdansk, agentNip, "0000126", "2026", "02", QString());
    report("other agent", gdynia, otherNip, "0001226", "2026", "02", QString());
    report("other agent sent", gdynia, otherNip, "0001326", "2026", "03", cross);
    // clang-format on
}

void TstDispatchRepository::markSent_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QDate>("date");
    // The listed rows in the order of `nr_form`, written by shown(). They have "X" in the sent
    // field although most were unsent before, so the listing has the state after the marking.
    QTest::addColumn<QStringList>("listed");
    // Marks taken off first, from live sent reports of the chosen month, so that these are sent
    // again. For March they are 0000426 and 0001026, hence 2.
    QTest::addColumn<int>("unmarked");
    // Marks set, including those on deleted reports that the listing leaves out. For March that is
    // the 8 listed ones and "feb deleted", hence 9.
    QTest::addColumn<int>("marked");
    QTest::addColumn<QStringList>("sent");
    // clang-format off
    const QStringList march{
        R"("PLGDY" "0000126" "2026" "01" "" "58600012300001" "" "" "ŁOSOŚ" 2026-01-05 "X" 0)",
        R"("PLGDY" "0000225" "2025" "02" "" "58600012300012" "" "" "LUTY" 2025-02-12 "X" 0)",
        R"("PLGDY" "0000326" "2026" "02" "" "58600012300003" "" "0000099" "ŻURAW" - "X" 0)",
        R"("PLGDY" "0000426" "2026" "03" "" "58600012300004" "" "" "POPRAWIONY" 2026-03-01 "X" 1)",
        R"("PLGDY" "0000526" "2026" "03" "" "58600012300005" "" "" "MARZEC" 2026-03-02 "X" 0)",
        R"("plgdy" "0000626" "2026" "02" "" "58600012300011" "" "" "MAŁE LITERY" 2026-02-11 "X" 0)",
        R"("PLGDY" "0000926" "2026" "03" "" "58600012300009" "0000426" "" "KOREKTA" 2026-03-09 "X" 0)",
        R"("PLGDY" "0001026" "2026" "3" "" "58600012300010" "" "" "JEDNA CYFRA" 2026-03-10 "X" 0)",
    };
    // Every unsent report of January and February goes with March; sent ones of January stay as
    // they are, those of March go again. The day of the date plays no part.
    QTest::newRow("March") << gdynia << QDate(2026, 3, 31) << march << 2 << 9 << marchSent;
    // Blanks around the port and its case are ignored, and the first day of a month gives what the
    // last does, so the expected values are those of the row before.
    QTest::newRow("March, first day, port in lower case") << QStringLiteral(" plgdy ") << QDate(2026, 3, 1)
                                                          << march << 2 << 9 << marchSent;
    QTest::newRow("March, port in mixed case") << QStringLiteral("PlGdY") << QDate(2026, 3, 15)
                                               << march << 2 << 9 << marchSent;
    // Month and year each on its own: December of the year before is after January.
    QTest::newRow("January") << gdynia << QDate(2026, 1, 31) << QStringList{
        R"("PLGDY" "0000126" "2026" "01" "" "58600012300001" "" "" "ŁOSOŚ" 2026-01-05 "X" 0)",
        R"("PLGDY" "0000226" "2026" "01" "" "58600012300002" "" "" "STYCZEŃ" 2026-01-20 "X" 0)",
    } << 1 << 2 << QStringList{"jan", "jan sent", "mar sent corrected", "mar sent deleted",
                                "mar sent one digit", "other agent sent"};
    // Both reports have month 12 or less and year 2025 or less. None of December was sent before,
    // so no mark comes off and 2 are set.
    QTest::newRow("December of the year before") << gdynia << QDate(2025, 12, 31) << QStringList{
        R"("PLGDY" "0000225" "2025" "02" "" "58600012300012" "" "" "LUTY" 2025-02-12 "X" 0)",
        R"("PLGDY" "0001225" "2025" "12" "" "58600012300013" "" "" "GRUDZIEŃ" 2025-12-13 "X" 0)",
    } << 0 << 2 << QStringList{"jan sent", "mar sent corrected", "mar sent deleted", "mar sent one digit",
                                "feb 2025", "dec 2025", "other agent sent"};
    // The reports that the fixture itself stores as sent: what remains when a dispatch finds
    // nothing to mark.
    const QStringList untouched{"jan sent", "mar sent corrected", "mar sent deleted", "mar sent one digit",
                                "other agent sent"};
    QTest::newRow("another port") << QStringLiteral("PLSZZ") << QDate(2026, 3, 31) << QStringList() << 0 << 0
                                  << untouched;
    // The code must match in full; as a beginning it would take in both Gdynia and Gdańsk.
    QTest::newRow("beginning of the port code") << QStringLiteral("PLGD") << QDate(2026, 3, 31) << QStringList()
                                                << 0 << 0 << untouched;
    // clang-format on
}

void TstDispatchRepository::markSent()
{
    QFETCH(QString, port);
    QFETCH(QDate, date);
    QFETCH(QStringList, listed);
    QFETCH(int, unmarked);
    QFETCH(int, marked);
    QFETCH(QStringList, sent);
    storeDispatchFixture();
    Database &db = m_test->db();
    // Taken before the marking and compared at the end, to show that no other field, deletion mark
    // or record number changed.
    const QStringList before = everythingButTheSentMark(db);

    DispatchSelection selection;
    {
        Transaction transaction(db);
        selection = DispatchRepository(db).markSent(port, agentNip, date);
        transaction.commit();
    }
    QStringList rows;
    // std::as_const keeps the range-based for from detaching the shared list.
    for (const QVariantList &row : std::as_const(selection.listed))
        rows << shown(row);
    QCOMPARE(rows, listed);
    QCOMPARE(selection.unmarked, unmarked);
    QCOMPARE(selection.marked, marked);
    QCOMPARE(sentNames(), sent);
    // Compared after the commit, so it covers what was really stored.
    QCOMPARE(everythingButTheSentMark(db), before);
}

void TstDispatchRepository::markSentRolledBackChangesNothing()
{
    storeDispatchFixture();
    Database &db = m_test->db();
    const QStringList before = everythingButTheSentMark(db);
    const QStringList sentBefore = sentNames();
    {
        Transaction transaction(db);
        const DispatchSelection selection = DispatchRepository(db).markSent(gdynia, agentNip, QDate(2026, 3, 31));
        // A return from a failed check inside this block rolls the transaction back as well, as
        // its destructor does the work.
        QCOMPARE(selection.marked, 9);
        // Read inside the open transaction, the marks are already there; without this check the
        // test would pass even if nothing had been marked.
        QCOMPARE(sentNames(), marchSent);
    }
    // The block ended without a commit, so the marks set and those taken off are both back as
    // before.
    QCOMPARE(sentNames(), sentBefore);
    QCOMPARE(everythingButTheSentMark(db), before);
}

// March dispatched twice: the second package carries March again, not the earlier months the
// first one took along.
void TstDispatchRepository::secondDispatchSendsTheChosenMonthAgain()
{
    storeDispatchFixture();
    Database &db = m_test->db();
    DispatchRepository dispatch(db);
    {
        Transaction transaction(db);
        // The first dispatch has to be committed, or the second would find the earlier months
        // still unsent and take them again.
        dispatch.markSent(gdynia, agentNip, QDate(2026, 3, 31));
        transaction.commit();
    }
    DispatchSelection selection;
    {
        Transaction transaction(db);
        selection = dispatch.markSent(gdynia, agentNip, QDate(2026, 3, 31));
        transaction.commit();
    }
    QStringList numbers;
    for (const QVariantList &row : std::as_const(selection.listed))
        numbers << row.at(1).toString();
    // Just the live reports of March: the three with month "03" and the one with "3". January,
    // February and the year before were marked by the first dispatch and are not of the chosen
    // month.
    QCOMPARE(numbers, (QStringList{"0000426", "0000526", "0000926", "0001026"}));
    // The four marks come off and are set again, so both counts are 4 and the sent reports are the
    // same as after the first dispatch.
    QCOMPARE(selection.unmarked, 4);
    QCOMPARE(selection.marked, 4);
    QCOMPARE(sentNames(), marchSent);
}

void TstDispatchRepository::tableCopiesInPackageOrder()
{
    Database &db = m_test->db();
    // clang-format off
    insert(db, u"agenci", {{u"id_a", QStringLiteral("58600012300000")}, {u"imie_a", QStringLiteral("Zdzisław")},
                           {u"nazwisko_a", QStringLiteral("Żółkiewski")}, {u"email", QStringLiteral("biuro@port.pl")},
                           {u"nip_a", agentNip}});
    // Another agent, and deleted: the copy of `agenci` must still hold this record, since tables
    // other than `statki` are copied whole with their marks.
    insert(db, u"agenci", {{u"id_a", QStringLiteral("99900012300000")}, {u"nip_a", otherNip}}, true);
    insert(db, u"balasty", {{u"kod_portu", gdynia}, {u"nr_form", QStringLiteral("0000126")},
                            {u"id_kod_por", QStringLiteral("FIHEL0000")}, {u"liczba", 3}});
    insert(db, u"balasty", {{u"kod_portu", gdynia}, {u"nr_form", QStringLiteral("0000226")},
                            {u"id_kod_por", QStringLiteral("EETLL0000")}, {u"liczba", 1}, {u"usuniety", star}}, true);
    // A logical value and a number in one row, so that both field types are compared after the way
    // through the file.
    insert(db, u"pasazero", {{u"kod_portu", gdansk}, {u"nr_form", QStringLiteral("0000126")},
                             {u"id_kod_por", QStringLiteral("DEHAM0000")}, {u"liczba_pas", 90}, {u"bal", true}});
    insert(db, u"port_meld", {{u"kod_portu", gdynia}, {u"wybrany_port", true}});
    // False beside the true of the row before, to show that a logical false comes back as F and
    // not as an empty value.
    insert(db, u"port_meld", {{u"kod_portu", gdansk}, {u"wybrany_port", false}});
    insert(db, u"przewozy", {{u"kod_portu", gdynia}, {u"nr_form", QStringLiteral("0000126")},
                             {u"id_kod_por", QStringLiteral("NLRTM0000")}, {u"kod_tow", QStringLiteral("200")},
                             {u"waga_tow", 5000}, {u"kod_lad", QStringLiteral("31")}, {u"l_jed_o", 4}});
    insert(db, u"sprawozd", {{u"regon", QStringLiteral("58600012300000")},
                             {u"nazwa", QStringLiteral("Agencja Morska Świnoujście")}, {u"miasto", QStringLiteral("Gdańsk")}});
    report("gdy 1", gdynia, agentNip, "0000126", "2026", "01", cross,
           {{u"nazwa_stat", QStringLiteral("ŁOSOŚ")}, {u"data_r", QDate(2026, 1, 5)}, {u"lad_lad", true}, {u"nosnosc", 12000}});
    // The one report in this test that must be missing from the copy of `statki`.
    report("other agent", gdynia, otherNip, "0000226", "2026", "01", QString());
    report("gdn 4", gdansk, agentNip, "0000426", "2026", "04", QString(), {{u"nazwa_stat", QStringLiteral("ŻURAW")}});
    report("gdy 3 deleted", gdynia, agentNip, "0000326", "2026", "02", QString(), {{u"usuniety", star}}, true);
    report("gdy 1 2025", gdynia, agentNip, "0000125", "2025", "12", QString());
    // clang-format on

    const QList<package::TableFile> copies = DispatchRepository(db).tableCopies(agentNip);
    QStringList names;
    for (const package::TableFile &copy : copies)
        names << copy.table;
    // The order in which the package carries the tables. `statki` comes last, and the two tests
    // below rely on this when they take last().
    QCOMPARE(names, (QStringList{"agenci", "balasty", "pasazero", "port_meld", "przewozy", "sprawozd", "statki"}));

    QTemporaryDir dir;
    for (const package::TableFile &copy : copies) {
        const QString path = dir.filePath(copy.table + QStringLiteral(".dbf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(copy.dbf), qint64(copy.dbf.size()));
        // Closed before Reader opens the same path, so that no bytes are still waiting in the
        // buffer.
        file.close();
        const TableDef &table = schema::table(copy.table);
        QList<dbf::Field> fields = dbfFields(table);
        // The field names are written to the file in upper case, so the schema's names are raised
        // before the comparison. Type, width and order are compared as they are.
        for (dbf::Field &f : fields)
            f.name = f.name.toUpper();
        dbf::Reader reader(path);
        QCOMPARE(reader.fields(), fields);
        // The file states its code page; a reader that takes the wrong one would garble the Polish
        // letters.
        QCOMPARE(reader.codePage(), CodePage::Cp1250);
        Query rows = Query().withDeleted();
        // The one table narrowed to the agent; the others are expected with the rows of all
        // agents.
        if (copy.table == u"statki")
            rows.eq(QStringLiteral("nip_a"), agentNip);
        QCOMPARE(fileRows(path), dbfRows(db, table, rows));
    }

    // The copy of `statki`: the agent's reports of every month, port and state, marks kept.
    QStringList reports;
    dbf::Reader statki(dir.filePath(QStringLiteral("statki.dbf")));
    while (statki.next())
        reports << statki.value(u"kod_portu").toString() + QLatin1Char(' ') + statki.value(u"nr_form").toString()
                + QLatin1Char(' ') + statki.value(u"wyslany").toString() + (statki.isDeleted() ? star : QString());
    // Stored order, not order of number or port. The star after 0000326 is the deletion mark
    // behind an empty sent field, while 0000426 and 0000125 end in a blank because they are
    // neither sent nor deleted.
    QCOMPARE(reports, (QStringList{"PLGDY 0000126 X", "PLGDN 0000426 ", "PLGDY 0000326 *", "PLGDY 0000125 "}));

    // Written into the package one at a time, as the dispatch does, they make the cabinet of the
    // copies held whole, byte for byte.
    const QDateTime made(QDate(2026, 4, 30), QTime(12, 0));
    // The listing of reports is empty here, so the count is 0 and the comparison rests on the
    // table copies. The date and the time `made` are fixed, because both cabinets must be built
    // from the same values.
    const package::Variables variables{gdynia, QStringLiteral("5860001234"), QDate(2026, 4, 30),
                                       0,      package::reportCount(0),      QStringLiteral("58600012300000")};
    const DispatchRepository dispatch(db);
    package::Writer writer(made);
    // writeCopy() puts a table straight into the file that the writer supplies, so no copy has to
    // be held in memory by the caller. The order of copiedTables() has to be that of
    // tableCopies(), or the cabinets would differ.
    for (const QString &table : DispatchRepository::copiedTables())
        writer.addCopy(table, [&](QIODevice *file) { dispatch.writeCopy(table, agentNip, file); });
    QCOMPARE(writer.cabinet(package::wykExp({}), variables),
             cab::write(package::members(copies, package::wykExp({}), variables, made)));
}

// Reads the copy with a program that shares no code with the writer, so a mistake made alike in
// writing and reading would still come out.
void TstDispatchRepository::tableCopyOfStatkiReadByGdal()
{
    // Without the program the test is skipped, not failed, as it is no part of the build.
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("ogrinfo (GDAL) is not installed");
    report("gdy 1", gdynia, agentNip, "0000126", "2026", "01", cross,
           {{u"nazwa_stat", QStringLiteral("ŚWIĘTY ŁUKASZ")}, {u"data_r", QDate(2026, 1, 5)}});
    report("gdy 2", gdynia, agentNip, "0000226", "2026", "02", QString(), {{u"nazwa_stat", QStringLiteral("ŻURAW")}});
    // Left out of the copy, so ogrinfo must count 3 reports and not 4.
    report("other agent", gdynia, otherNip, "0000326", "2026", "02", QString());
    report("gdn 1", gdansk, agentNip, "0000126", "2026", "03", QString(), {{u"nazwa_stat", QStringLiteral("ĆMA")}});

    const QList<package::TableFile> copies = DispatchRepository(m_test->db()).tableCopies(agentNip);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statki.dbf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The last copy is `statki`, by the order checked in the test before.
    file.write(copies.last().dbf);
    file.close();

    // With -so ogrinfo prints the summary of the layer without its records: the count, the fields
    // and their widths.
    const QString summary = ogrinfo({QStringLiteral("-al"), QStringLiteral("-so"), path});
    for (const char *line :
         {"Feature Count: 3", "KOD_PORTU: String (5.0)", "NR_FORM: String (7.0)", "NAZWA_STAT: String (35.0)",
          "DATA_R: Date (10.0)", "IL_KOR: Integer (1.0)", "NIP_A: String (13.0)"})
        QVERIFY2(summary.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + u'\n' + summary));
    const QString all = ogrinfo({QStringLiteral("-al"), path});
    // Nothing but the file itself tells ogrinfo the code page, so the Polish letters come out
    // right when it is stated in a way that GDAL understands.
    for (const QString &line :
         {QStringLiteral("NAZWA_STAT (String) = ŚWIĘTY ŁUKASZ"), QStringLiteral("NAZWA_STAT (String) = ŻURAW"),
          QStringLiteral("NAZWA_STAT (String) = ĆMA"), QStringLiteral("DATA_R (Date) = 2026/01/05")})
        QVERIFY2(all.contains(line), qPrintable(line + u'\n' + all));
}

// The letter Ω has no place in code page 1250, so a report with it cannot be written to the file
// unchanged.
void TstDispatchRepository::tableCopyRefusesATextOfAnotherCodePage_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<bool>("refused");
    QTest::newRow("in the agent's report") << agentNip << true;
    // The other agents' reports are not copied at all.
    QTest::newRow("in another agent's report") << otherNip << false;
}

void TstDispatchRepository::tableCopyRefusesATextOfAnotherCodePage()
{
    QFETCH(QString, nip);
    QFETCH(bool, refused);
    report("greek", gdynia, nip, "0000126", "2026", "01", QString(), {{u"nazwa_stat", QStringLiteral("ΩMEGA")}});
    // A second report of the agent that can be written; in the refused case it must not save the
    // copy, and in the other it is the one row expected.
    report("agent", gdynia, agentNip, "0000226", "2026", "01", QString(), {{u"nazwa_stat", QStringLiteral("ŻURAW")}});
    const DispatchRepository dispatch(m_test->db());
    if (refused) {
        // The refusal is an error and not a copy with a replaced letter, which would send a
        // changed name unnoticed.
        QVERIFY_THROWS_EXCEPTION(StoreError, dispatch.tableCopies(agentNip));
        package::Writer writer({});
        // The same through the writer: an error thrown while a copy is being written has to reach
        // the caller of addCopy().
        QVERIFY_THROWS_EXCEPTION(StoreError, writer.addCopy(QStringLiteral("statki"), [&](QIODevice *file) {
            dispatch.writeCopy(QStringLiteral("statki"), agentNip, file);
        }));
        // No copy came into being, so there is nothing to read back.
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statki.dbf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(dispatch.tableCopies(agentNip).last().dbf);
    file.close();
    dbf::Reader reader(path);
    QVERIFY(reader.next());
    QCOMPARE(reader.value(u"nazwa_stat").toString(), QStringLiteral("ŻURAW"));
    // A single record: the other agent's report is left out before its text is converted, which is
    // why it causes no error.
    QVERIFY(!reader.next());
}

QTEST_GUILESS_MAIN(TstDispatchRepository)
#include "tst_dispatchrepository.moc"
