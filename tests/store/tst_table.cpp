/*
 * Runs rows through Record, Table and Query against a real database and compares what comes back
 * with values worked out by hand. The fixture opens a new database and creates the schema's tables
 * before each test function and each data row, so record numbers and counts start from nothing and
 * no test leans on another. Values are checked in two places: when a Record takes them, and again
 * when a stored row is read. Later tests cover matching and ordering, paging from a given row, and
 * how prepared statements and half-read streams are let go. Expected error texts are compared word
 * for word, so a change of wording in the store has to be made here as well.
 */
#include "formats/dbf/reader.h"
#include "formats/dbf/writer.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "testdatabase.h"

#include <QTest>
#include <limits>

using namespace kalvestra::store;

namespace {

// 9223372036854775807 has 19 digits, while the minimum needs 20 characters with its minus. That is
// why fields of width 19 and width 20 treat the two limits differently.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// Number fields of every width that matters: no room for a sign, the usual widths, and the
// widths at which qint64 runs out.
const TableDef &numbers()
{
    // Each entry gives name, type, width and, where present, decimals. The width counts the sign
    // and the decimal point too: width 7 with 2 decimals leaves four whole places, so 9999.99 is
    // the widest value. The object is static because callers keep references to it and to its
    // fields. The tests never create this table in the database; it only describes fields to the
    // conversion.
    static const TableDef table{QStringLiteral("liczby"),
                                {{QStringLiteral("n1"), FieldType::Numeric, 1},
                                 {QStringLiteral("n6"), FieldType::Numeric, 6},
                                 {QStringLiteral("n19"), FieldType::Numeric, 19},
                                 {QStringLiteral("n20"), FieldType::Numeric, 20},
                                 {QStringLiteral("d42"), FieldType::Numeric, 4, 2},
                                 {QStringLiteral("d72"), FieldType::Numeric, 7, 2},
                                 {QStringLiteral("d202"), FieldType::Numeric, 20, 2}},
                                {}};
    return table;
}

// Builds the expected refusal of a number that is too large. The width is passed as text because
// fields with decimals put their number of places inside the same brackets, as in "7, miejsca po
// przecinku: 2".
QString tooWide(const QString &value, const QString &field, const QString &width)
{
    return QStringLiteral("Wartość „%1” nie mieści się w polu liczby.%2 (szerokość %3).").arg(value, field, width);
}

// Expected refusal of a value that cannot be read as a number at all. No width is named, since
// none would have helped.
QString notANumber(const QString &value, const QString &field)
{
    return QStringLiteral("Wartość „%1” w polu liczby.%2 nie jest liczbą.").arg(value, field);
}

} // namespace

// Row access of the store on both engines: what is written is what is read back, widths are
// enforced, prefix and exact comparison, the deletion mark and packing.
class TstTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roundTripKeepsEveryType();
    void insertGivesTheRowItsStoredRecordNumber();
    // Qt Test calls the slot with the _data ending first and then runs the slot of the same name
    // once for each row it added. Renaming one of a pair without the other cuts the test off from
    // its rows.
    void refusesValuesWiderThanTheField_data();
    void refusesValuesWiderThanTheField();
    void numbersBeyondTheDigitsAreRefused_data();
    void numbersBeyondTheDigitsAreRefused();
    void storedNumberBeyondTheDigitsNamesItsRecord_data();
    void storedNumberBeyondTheDigitsNamesItsRecord();
    void dictionaryNumberBeyondTheDigitsNamesItsLine();
    void prefixAndExactComparison_data();
    void prefixAndExactComparison();
    void letterCaseIgnoredPolishLettersToo_data();
    void letterCaseIgnoredPolishLettersToo();
    void notEqualKeepsEveryOtherRow_data();
    void notEqualKeepsEveryOtherRow();
    void deletedRowsAreHiddenUntilPacked();
    void onlyTheAskedFieldsAreRead();
    void orderKeepsPhysicalOrderForEqualKeys();
    void everyTableIsCreatedWithItsTags();
    void prefixIsARangeOfCodePoints_data();
    void prefixIsARangeOfCodePoints();
    void pagesReadOnFromARowInEitherDirection_data();
    void pagesReadOnFromARowInEitherDirection();
    void repeatedStatementsStayPrepared();
    void aStreamKeepsItsStatementWhileTheSameQueryRunsAgain();
    void aStreamLeftHalfWayHoldsNoLock();

private:
    // Set from init() to cleanup() and null outside them. Tables hold on to its connection, so
    // they must stay local to a test function.
    std::unique_ptr<TestDatabase> m_test;
};

// A skip here, before the first test, makes Qt Test leave out every test function, so a machine
// without the chosen engine reports a skip and not a row of failures.
void TstTable::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

// Runs before each test function and before each data row of one. The tables are created in one
// transaction, committed before the test body starts.
void TstTable::init()
{
    m_test = std::make_unique<TestDatabase>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
}

// Called after a failed test as well, so the database of one row is given up before init() opens
// the next.
void TstTable::cleanup()
{
    m_test.reset();
}

// Writes one value of each kind and reads it back through a query, not from the record that was
// inserted. The text carries trailing blanks on purpose: they are gone when it is read.
void TstTable::roundTripKeepsEveryType()
{
    Table statki(m_test->db(), u"statki");
    Record r(statki.def());
    r.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", QStringLiteral("0000124"))
        .set(u"nazwa_stat", QStringLiteral("ŻÓŁW ŚĆĘĄŃ   "))
        .set(u"nosnosc", 123456)
        .set(u"lad_bal", true)
        .set(u"data_r", QDate(2024, 2, 29))
        .set(u"nr_forkor", QStringLiteral("       "));
    // insert() writes the new record number into the record it was given, which is why r cannot be
    // const.
    statki.insert(r);
    QVERIFY(r.recno() > 0);

    Table uzyt(m_test->db(), u"uzyt");
    Record u(uzyt.def());
    u.set(u"id", QStringLiteral("jan")).set(u"czas1", QDateTime(QDate(2026, 12, 22), QTime(8, 30, 15)));
    uzyt.insert(u);

    Table grupylad(m_test->db(), u"grupylad");
    Record g(grupylad.def());
    g.set(u"kod_lad", QStringLiteral("31")).set(u"waga_jed_k", 35.5);
    grupylad.insert(g);

    // first() is dereferenced without a check, so the condition has to match a stored row. The
    // rows above guarantee it.
    const Record back = *statki.first(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000124")));
    QCOMPARE(back.text(u"nazwa_stat"), QStringLiteral("ŻÓŁW ŚĆĘĄŃ"));
    QCOMPARE(back.integer(u"nosnosc"), 123456);
    QCOMPARE(back.flag(u"lad_bal"), true);
    // bal_bal and il_kor were never set: a missing logical reads as false and a missing number as
    // 0, not as an error.
    QCOMPARE(back.flag(u"bal_bal"), false);
    QCOMPARE(back.date(u"data_r"), QDate(2024, 2, 29));
    QCOMPARE(back.text(u"nr_forkor"), QString());
    QCOMPARE(back.integer(u"il_kor"), 0);
    QCOMPARE(back.recno(), r.recno());

    const Record user = *uzyt.first(Query().eq(QStringLiteral("id"), QStringLiteral("jan")));
    QCOMPARE(user.dateTime(u"czas1"), QDateTime(QDate(2026, 12, 22), QTime(8, 30, 15)));
    QCOMPARE(grupylad.first(Query())->number(u"waga_jed_k"), 35.5);

    // An empty date stays empty.
    Record empty(statki.def());
    // Neither data_r nor nr_forkor is set here. The first must read back as an invalid date. The
    // second counts as blank together with the seven spaces of the first report, which makes two
    // rows for the comparison with empty text.
    empty.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QStringLiteral("0000224"));
    statki.insert(empty);
    QVERIFY(!statki.first(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000224")))->date(u"data_r").isValid());
    // A blank text is found by an exact comparison with the empty text.
    QCOMPARE(statki.count(Query().eq(QStringLiteral("nr_forkor"), QString())), 2);
}

// The record number an insert hands back is the stored row's, whichever table the connection
// wrote last, after packed rows and after an insert the unique key refused.
void TstTable::insertGivesTheRowItsStoredRecordNumber()
{
    Database &db = m_test->db();
    Table statki(db, u"statki");
    Table przewozy(db, u"przewozy");
    // Makes a record that has not been stored yet, so its record number is still 0. Port and
    // number together form the unique key, and the port is the same throughout.
    const auto report = [&](const char *number) {
        Record r(statki.def());
        r.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QString::fromLatin1(number));
        return r;
    };
    QList<std::pair<QString, qint64>> given; // table and number: the report's or the cargo row's
    // Reports and cargo rows alternate, so the connection's latest insert is often into the other
    // table. A record number taken from the wrong table would show up in the comparison at the
    // end.
    for (const char *number : {"0000101", "0000201", "0000301"}) {
        Record r = report(number);
        statki.insert(r);
        given.append({QString::fromLatin1(number), r.recno()});
        Record cargo(przewozy.def());
        cargo.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QString::fromLatin1(number));
        // The same record is inserted twice and makes two rows. Its record number is overwritten
        // by the second insert, so only the later row's number is kept in the list.
        for (int i = 0; i < 2; ++i)
            przewozy.insert(cargo);
        given.append({QStringLiteral("c") + QString::fromLatin1(number), cargo.recno()});
    }
    statki.markDeleted(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000301")));
    statki.pack();
    // The list holds report and cargo in turn: 0000101 at 0, its cargo at 1, and so on. Index 4 is
    // therefore report 0000301, just packed away. Its cargo rows were not deleted and stay in the
    // list.
    given.removeAt(4);
    Record repeated = report("0000101");
    QVERIFY_THROWS_EXCEPTION(StoreError, statki.insert(repeated));
    // A refused insert must leave the record looking unstored: still 0, not the number of some
    // earlier row.
    QCOMPARE(repeated.recno(), 0);
    Record after = report("0000401");
    statki.insert(after);
    given.append({QStringLiteral("0000401"), after.recno()});

    for (const auto &[key, recno] : given) {
        // The leading "c" tells cargo entries from reports and is cut off again for the query,
        // since both tables keep the plain number in nr_form.
        const bool cargo = key.startsWith(QLatin1Char('c'));
        const Table &table = cargo ? przewozy : statki;
        // The last cargo row of the report: the one whose number the record kept.
        const QList<Record> rows = table.select(Query().eq(QStringLiteral("nr_form"), cargo ? key.mid(1) : key));
        QVERIFY2(!rows.isEmpty(), qPrintable(key));
        QCOMPARE(rows.last().recno(), recno);
    }
    // An unordered select returns rows in physical order, so the latest insert comes last even
    // after packing and a refused insert.
    QCOMPARE(after.recno(), statki.select().last().recno());
}

// nr_form is seven characters wide, nosnosc six digits and il_kor one digit. Each limit is tried
// at its edge: 999999 passes, 1000000 does not.
void TstTable::refusesValuesWiderThanTheField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fits");
    // clang-format off
    QTest::newRow("text at width")          << "nr_form" << QVariant(QStringLiteral("1234567")) << true;
    QTest::newRow("text over width")        << "nr_form" << QVariant(QStringLiteral("12345678")) << false;
    // Blanks at the end are dropped before the length is measured, so these ten characters count
    // as seven.
    QTest::newRow("trailing blanks trimmed") << "nr_form" << QVariant(QStringLiteral("1234567   ")) << true;
    QTest::newRow("six digits")             << "nosnosc" << QVariant(999999) << true;
    QTest::newRow("seven digits")           << "nosnosc" << QVariant(1000000) << false;
    QTest::newRow("fraction in integer")    << "nosnosc" << QVariant(12.5) << false;
    QTest::newRow("not a number")           << "nosnosc" << QVariant(QStringLiteral("12a")) << false;
    QTest::newRow("one-digit count")        << "il_kor" << QVariant(10) << false;
    // clang-format on
}

// Only the record is involved: set() checks the value against the field definition, and nothing is
// inserted. A refusal must be of kind Invalid and name the field, so that the user can find it.
void TstTable::refusesValuesWiderThanTheField()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, fits);
    Record r(schema::table(u"statki"));
    bool refused = false;
    try {
        r.set(field, value);
    } catch (const StoreError &e) {
        refused = true;
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
        QVERIFY(e.message().contains(field));
    }
    QCOMPARE(refused, !fits);
}

// A row gives either a stored value and an empty message, or an invalid stored value and the exact
// message. The C++ type of the stored value counts too: fields without decimals give a qint64,
// fields with decimals a double.
void TstTable::numbersBeyondTheDigitsAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored"); // invalid: refused
    QTest::addColumn<QString>("message");

    const QString w72 = QStringLiteral("7, miejsca po przecinku: 2");
    const QString w202 = QStringLiteral("20, miejsca po przecinku: 2");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    QTest::newRow("six digits")        << "n6" << QVariant(999999) << QVariant(999999LL) << "";
    QTest::newRow("seven digits")      << "n6" << QVariant(1000000) << QVariant() << tooWide("1000000", "n6", "6");
    // The minus takes one of the six places: -99999 fills the field exactly, and -100000 needs
    // seven.
    QTest::newRow("minus, 5 digits")   << "n6" << QVariant(-99999) << QVariant(-99999LL) << "";
    QTest::newRow("minus, 6 digits")   << "n6" << QVariant(-100000) << QVariant() << tooWide("-100000", "n6", "6");
    QTest::newRow("whole double")      << "n6" << QVariant(12.0) << QVariant(12LL) << "";
    QTest::newRow("text with blanks")  << "n6" << QVariant(" 42 ") << QVariant(42LL) << "";
    QTest::newRow("fraction")          << "n6" << QVariant(12.5) << QVariant() << tooWide("12.5", "n6", "6");
    // A double is shown in the message as Qt prints it, "1e+300", while a value given as text is
    // quoted as it was typed, "1e300".
    QTest::newRow("1e300")             << "n6" << QVariant(1e300) << QVariant() << tooWide("1e+300", "n6", "6");
    QTest::newRow("1e300 as text")     << "n6" << QVariant("1e300") << QVariant() << tooWide("1e300", "n6", "6");
    QTest::newRow("infinity")          << "n6" << QVariant(inf) << QVariant() << tooWide("inf", "n6", "6");
    QTest::newRow("-infinity as text") << "n6" << QVariant("-inf") << QVariant() << tooWide("-inf", "n6", "6");
    // Infinity is refused as too wide, but NaN as no number at all. The two need separate
    // handling, because NaN compares false with any limit.
    QTest::newRow("nan")               << "n6" << QVariant(nan) << QVariant() << notANumber("nan", "n6");
    QTest::newRow("nan as text")       << "n6" << QVariant("nan") << QVariant() << notANumber("nan", "n6");
    QTest::newRow("letters")           << "n6" << QVariant("12a") << QVariant() << notANumber("12a", "n6");
    QTest::newRow("a date")            << "n6" << QVariant(QDate(2024, 1, 2)) << QVariant() << notANumber("2024-01-02", "n6");
    QTest::newRow("no room for minus") << "n1" << QVariant(-1) << QVariant() << tooWide("-1", "n1", "1");
    QTest::newRow("INT64_MIN, 6")      << "n6" << QVariant(int64Min) << QVariant() << tooWide("-9223372036854775808", "n6", "6");
    QTest::newRow("INT64_MAX, 19")     << "n19" << QVariant(int64Max) << QVariant(int64Max) << "";
    // 19 digits and a minus make 20 characters, one more than the field has. The same value passes
    // at width 20.
    QTest::newRow("INT64_MIN, 19")     << "n19" << QVariant(int64Min) << QVariant() << tooWide("-9223372036854775808", "n19", "19");
    QTest::newRow("INT64_MIN, 20")     << "n20" << QVariant(int64Min) << QVariant(int64Min) << "";
    QTest::newRow("INT64_MIN as text") << "n20" << QVariant("-9223372036854775808") << QVariant(int64Min) << "";
    QTest::newRow("-2^63 as double")   << "n20" << QVariant(-0x1p63) << QVariant(int64Min) << "";
    // 2^63 has 19 digits and would fit the width, but it is one more than the largest qint64. The
    // range must be checked before the double is converted, as C++ leaves such a conversion
    // undefined. -2^63 is exactly the minimum and is accepted.
    QTest::newRow("2^63 as double")    << "n20" << QVariant(0x1p63) << QVariant() << tooWide("9223372036854776000", "n20", "20");
    QTest::newRow("beyond qint64")     << "n20" << QVariant(std::numeric_limits<quint64>::max()) << QVariant() << tooWide("18446744073709551615", "n20", "20");
    QTest::newRow("decimals widest")   << "d72" << QVariant(9999.99) << QVariant(9999.99) << "";
    QTest::newRow("one whole place")   << "d42" << QVariant(9.99) << QVariant(9.99) << "";
    // With two decimals the value is written "-0.50", five characters for a width of four.
    QTest::newRow("no place for minus")<< "d42" << QVariant(-0.5) << QVariant() << tooWide("-0.5", "d42", "4, miejsca po przecinku: 2");
    // Rounding comes before the width check: -0.004 becomes zero and needs no place for a minus.
    // Written as "-0.00" it would be too wide.
    QTest::newRow("rounds to zero")    << "d42" << QVariant(-0.004) << QVariant(0.0) << "";
    QTest::newRow("decimals rounded")  << "d72" << QVariant(-999.994) << QVariant(-999.99) << "";
    // Rounds to 10000.00, which is eight characters for a width of seven. The message still quotes
    // the value as it was given, not the rounded one.
    QTest::newRow("rounds too wide")   << "d72" << QVariant(9999.996) << QVariant() << tooWide("9999.996", "d72", w72);
    QTest::newRow("minus too wide")    << "d72" << QVariant(-1000) << QVariant() << tooWide("-1000", "d72", w72);
    QTest::newRow("decimals 1e300")    << "d72" << QVariant(1e300) << QVariant() << tooWide("1e+300", "d72", w72);
    QTest::newRow("decimals infinity") << "d72" << QVariant(-inf) << QVariant() << tooWide("-inf", "d72", w72);
    QTest::newRow("decimals nan")      << "d72" << QVariant(nan) << QVariant() << notANumber("nan", "d72");
    // 19 digits, the minus and ".00" come to 23 characters, so a field of 20 refuses it although
    // the number itself is a valid qint64.
    QTest::newRow("decimals INT64_MIN")<< "d202" << QVariant(int64Min) << QVariant() << tooWide("-9223372036854775808", "d202", w202);
    // 17 digits and ".00" fill the 20 places exactly. Beyond 2^53 a double no longer holds every
    // whole number, so the expected value is the double nearest to the integer, the same one the
    // conversion yields.
    QTest::newRow("17 whole digits")   << "d202" << QVariant(12345678901234567LL) << QVariant(12345678901234567.0) << "";
    // clang-format on
}

// Every value reaches a field through this conversion; what it lets through a dBase file of the
// same layout holds and gives back.
void TstTable::numbersBeyondTheDigitsAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    const TableDef &table = numbers();
    const FieldDef &def = table.field(field);
    QVariant v;
    // A refusal ends the row inside the handler. Whatever gets past the block was accepted, so the
    // next check fails if the row expected a refusal and prints the value that was let through.
    try {
        v = Record::normalized(table, def, value);
    } catch (const StoreError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
        QVERIFY(!stored.isValid());
        return;
    }
    QVERIFY2(stored.isValid(), qPrintable(QStringLiteral("accepted as %1").arg(v.toString())));
    // Compared separately because QVariant treats numbers of different types as equal when their
    // values are: 12 as qint64 equals 12.0 as double, and a wrong type would pass unseen.
    QCOMPARE(v.typeId(), stored.typeId());
    QCOMPARE(v, stored);

    // The accepted value goes through a real dBase file whose single field has the same name,
    // width and decimals. A value the conversion lets through but the file cannot hold fails here.
    const QString file = m_test->folder() + QStringLiteral("/liczby.dbf");
    kalvestra::dbf::Writer writer(file, {{def.name, kalvestra::dbf::FieldType::Numeric, def.width, def.decimals}});
    writer.append({v});
    // The writer still exists when the reader opens the file, so the file has to be complete once
    // finish() returns.
    writer.finish();
    kalvestra::dbf::Reader reader(file);
    QVERIFY(reader.next());
    QCOMPARE(reader.value(0), stored);
}

// nosnosc holds six digits. 1234567 is too wide for the field but fits a 32-bit INTEGER column, so
// both engines can store it. The other values fit only SQLite, whose columns do not enforce a
// range.
void TstTable::storedNumberBeyondTheDigitsNamesItsRecord_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("sqliteOnly"); // a PostgreSQL INTEGER column cannot hold it
    QTest::newRow("seven digits") << QVariant(1234567) << "1234567" << false;
    QTest::newRow("1e300") << QVariant(1e300) << "1e+300" << true;
    QTest::newRow("INT64_MIN") << QVariant(int64Min) << "-9223372036854775808" << true;
}

// Rows written by another program (or an older one) are checked as they are read.
void TstTable::storedNumberBeyondTheDigitsNamesItsRecord()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QFETCH(bool, sqliteOnly);
    if (sqliteOnly && m_test->db().engine() != Engine::Sqlite)
        QSKIP("the server refuses the value itself");
    Table statki(m_test->db(), u"statki");
    Record good(statki.def());
    good.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QStringLiteral("0000124"));
    statki.insert(good);
    // Plain SQL goes past Record and its width check, which is how a value the store would refuse
    // gets into the table.
    m_test->db().exec(QStringLiteral("INSERT INTO statki (kod_portu, nr_form, nosnosc) VALUES ('PLGDY', '0000224', ?)"),
                      {value});
    try {
        statki.select();
        QFAIL("the stored row was read");
    } catch (const StoreError &e) {
        // The number in the message is the one after the good row's: in a new table the raw insert
        // gets the next record number.
        QCOMPARE(e.message(),
                 QStringLiteral("Wartość „%1” nie mieści się w polu statki.nosnosc (szerokość 6), zapis nr %2.")
                     .arg(shown)
                     .arg(good.recno() + 1));
    }
    // The row beside it can still be read as long as the query does not touch the damaged one.
    QCOMPARE(statki.first(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000124")))->recno(), good.recno());
}

void TstTable::dictionaryNumberBeyondTheDigitsNamesItsLine()
{
    try {
        loadCsv(m_test->db(), QStringLiteral("pl_porty"),
                "kod_portu,nazwa_port,do_wyboru,dwt_u,dwt_k,gt_u,gt_k\r\n"
                "PLGDY,Gdynia,1,1000,2000,1000,2000\r\n"
                "PLGDN,Gdańsk,1,1000,2000,1000,1e300\r\n");
        QFAIL("the dictionary was loaded");
    } catch (const StoreError &e) {
        QCOMPARE(
            e.message(),
            QStringLiteral("pl_porty, wiersz 3: Wartość „1e300” nie mieści się w polu pl_porty.gt_k (szerokość 6)."));
    }
}

// The kind of comparison travels through the data table as an int and is turned back into Match
// when the query is built.
void TstTable::prefixAndExactComparison_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("match");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("prefix")           << "PLG" << int(Match::Prefix) << QStringList{"PLGDN", "PLGDY"};
    QTest::newRow("prefix full")      << "PLGDY" << int(Match::Prefix) << QStringList{"PLGDY"};
    // An empty prefix matches every row, while an exact comparison with empty text finds only
    // blank fields, and here there are none.
    QTest::newRow("prefix empty")     << "" << int(Match::Prefix) << QStringList{"PLGDN", "PLGDY", "PLSZZ"};
    QTest::newRow("prefix blanks")    << "PLG  " << int(Match::Prefix) << QStringList{"PLGDN", "PLGDY"};
    QTest::newRow("exact short")      << "PLG" << int(Match::Exact) << QStringList{};
    QTest::newRow("exact")            << "PLSZZ" << int(Match::Exact) << QStringList{"PLSZZ"};
    QTest::newRow("exact empty")      << "" << int(Match::Exact) << QStringList{};
    // The quote must reach the engine as part of a value. The count of three rows at the end of
    // the test shows that the table is still there.
    QTest::newRow("quote is a value") << "PL'; DROP TABLE porty; --" << int(Match::Prefix) << QStringList{};
    // clang-format on
}

void TstTable::prefixAndExactComparison()
{
    QFETCH(QString, value);
    QFETCH(int, match);
    QFETCH(QStringList, expected);
    Table porty(m_test->db(), u"porty");
    // Inserted out of alphabetical order, so the expected lists hold only if the query really
    // sorts.
    for (const char *code : {"PLGDY", "PLSZZ", "PLGDN"}) {
        Record r(porty.def());
        r.set(u"kod_portu", QString::fromLatin1(code));
        porty.insert(r);
    }
    Query q;
    q.where.append({QStringLiteral("kod_portu"), value, Match(match)});
    q.orderBy = {QStringLiteral("kod_portu")};
    QStringList found;
    for (const Record &r : porty.select(q))
        found << r.text(u"kod_portu");
    QCOMPARE(found, expected);
    QCOMPARE(porty.count(), 3);
}

// Capitals sort before small letters because the order goes by code point: Ó is U+00D3 and ó is
// U+00F3, so "ŁÓDŹ" comes before "Łódź".
void TstTable::letterCaseIgnoredPolishLettersToo_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected"); // in the order of the name
    // clang-format off
    QTest::newRow("Polish capitals")      << "ŁÓDŹ" << QStringList{"ŁÓDŹ", "Łódź", "łódź"};
    QTest::newRow("Polish small letters") << "łódź" << QStringList{"ŁÓDŹ", "Łódź", "łódź"};
    QTest::newRow("mixed")                << "gDAŃsk" << QStringList{"GDAŃSK", "Gdańsk"};
    QTest::newRow("every Polish capital") << "ąćęłńóśźż" << QStringList{"ĄĆĘŁŃÓŚŹŻ"};
    QTest::newRow("other letters of 1250") << "ťŕžčř" << QStringList{"ŤŔŽČŘ"};
    QTest::newRow("trailing blanks")      << "gdańsk   " << QStringList{"GDAŃSK", "Gdańsk"};
    // Only letter case is ignored. An accented letter stays a different letter, so "lodz" must not
    // find "Łódź".
    QTest::newRow("no accent folding")    << "lodz" << QStringList{"Lodz"};
    QTest::newRow("not a prefix")         << "gdań" << QStringList{};
    QTest::newRow("quote is a value")     << "x' OR 'a' = 'a" << QStringList{};
    // clang-format on
}

void TstTable::letterCaseIgnoredPolishLettersToo()
{
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    Table porty(m_test->db(), u"porty");
    for (const char *name : {"Łódź", "Gdańsk", "ŁÓDŹ", "Lodz", "łódź", "GDAŃSK", "ĄĆĘŁŃÓŚŹŻ", "ŤŔŽČŘ", "Gdynia"}) {
        Record r(porty.def());
        // All rows share one port code, so the first condition keeps them all and the comparison
        // of names alone decides the result.
        r.set(u"port", QString::fromUtf8(name)).set(u"kod_portu", QStringLiteral("PLGDN"));
        porty.insert(r);
    }
    // The name is no fixed value of the condition: the order by it still holds.
    const Query q = Query()
                        .eq(QStringLiteral("kod_portu"), QStringLiteral("PLGDN"))
                        .eqIgnoreCase(QStringLiteral("port"), value)
                        .order({"port"});
    QStringList found;
    for (const Record &r : porty.select(q))
        found << r.text(u"port");
    QCOMPARE(found, expected);
    // Counting applies the same condition as selecting; the two must agree for letters beyond
    // ASCII as well.
    QCOMPARE(porty.count(q), expected.size());
}

// The rows are 0000124 (500, true, 5 March), 0000224 (800, true, no date) and 0000324 (500, false,
// 4 March). "Not 500" therefore leaves only 0000224.
void TstTable::notEqualKeepsEveryOtherRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("expected"); // numbers, in their order
    // clang-format off
    QTest::newRow("text")                  << "nr_form" << QVariant("0000224") << QStringList{"0000124", "0000324"};
    QTest::newRow("text, trailing blanks") << "nr_form" << QVariant("0000224  ") << QStringList{"0000124", "0000324"};
    QTest::newRow("text, no such value")   << "nr_form" << QVariant("0000924") << QStringList{"0000124", "0000224", "0000324"};
    QTest::newRow("number")                << "nosnosc" << QVariant(500) << QStringList{"0000224"};
    QTest::newRow("logical")               << "bal_lad" << QVariant(true) << QStringList{"0000324"};
    // In SQL a comparison of NULL with <> is not true, so a plain condition would lose the row
    // without a date. The store has to count a missing date as different.
    QTest::newRow("date, a missing one differs") << "data_r" << QVariant(QDate(2024, 3, 5)) << QStringList{"0000224", "0000324"};
    QTest::newRow("no date")               << "data_r" << QVariant(QDate()) << QStringList{"0000124", "0000324"};
    // clang-format on
}

void TstTable::notEqualKeepsEveryOtherRow()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, expected);
    Table statki(m_test->db(), u"statki");
    // Stored in the order 324, 124, 224, so the expected ascending numbers can only come from the
    // sorting.
    const QList<std::tuple<const char *, int, bool, QDate>> rows{{"0000324", 500, false, QDate(2024, 3, 4)},
                                                                 {"0000124", 500, true, QDate(2024, 3, 5)},
                                                                 {"0000224", 800, true, QDate()}};
    for (const auto &[number, dwt, ballast, date] : rows) {
        Record r(statki.def());
        r.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QString::fromLatin1(number));
        r.set(u"nosnosc", dwt).set(u"bal_lad", ballast).set(u"data_r", date);
        statki.insert(r);
    }
    // A field that differs from a value is not held to one: the order by it still holds.
    const Query q = Query().ne(field, value).order({"nr_form"});
    QStringList found;
    for (const Record &r : statki.select(q))
        found << r.text(u"nr_form");
    QCOMPARE(found, expected);
}

// Deleting takes two steps: markDeleted() only sets the mark and returns how many rows it touched,
// and pack() removes the marked rows for good. In between, the row keeps its physical place and is
// seen only by queries that ask for deleted rows.
void TstTable::deletedRowsAreHiddenUntilPacked()
{
    Table kraje(m_test->db(), u"kraje");
    for (const char *code : {"PL", "DE", "SE"}) {
        Record r(kraje.def());
        r.set(u"kod_ban2", QString::fromLatin1(code));
        kraje.insert(r);
    }
    QCOMPARE(kraje.markDeleted(Query().eq(QStringLiteral("kod_ban2"), QStringLiteral("DE"))), 1);
    QCOMPARE(kraje.count(), 2);
    const QList<Record> all = kraje.select(Query().withDeleted());
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[1].text(u"kod_ban2"), QStringLiteral("DE"));
    QVERIFY(all[1].isDeleted());
    QVERIFY(!all[0].isDeleted());
    QCOMPARE(kraje.pack(), 1);
    QCOMPARE(kraje.count(Query().withDeleted()), 2);
}

// A field left out of the list reads as empty, although "Polska" is stored. Such a record is
// therefore no basis for deciding that a field is blank. The record number comes along without
// being asked for.
void TstTable::onlyTheAskedFieldsAreRead()
{
    Table kraje(m_test->db(), u"kraje");
    Record r(kraje.def());
    r.set(u"kod_ban2", QStringLiteral("PL"))
        .set(u"kraj_pol", QStringLiteral("Polska"))
        .set(u"kraj_ang", QStringLiteral("Poland"));
    kraje.insert(r);
    const QList<Record> read = kraje.select(Query()
                                                .eq(QStringLiteral("kod_ban2"), QStringLiteral("PL"))
                                                .only({QStringLiteral("kraj_ang"), QStringLiteral("kod_ban2")}));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].recno(), r.recno());
    QCOMPARE(read[0].text(u"kraj_ang"), QStringLiteral("Poland"));
    QCOMPARE(read[0].text(u"kod_ban2"), QStringLiteral("PL"));
    QCOMPARE(read[0].text(u"kraj_pol"), QString());
    // "kraj" is not a field of this table. An unknown name is refused instead of being read as
    // empty.
    QVERIFY_THROWS_EXCEPTION(StoreError, kraje.select(Query().only({QStringLiteral("kraj")})));
}

// Sorted by kraj alone, the two A rows come first as 2, 4 and then the B rows as 1, 3: within
// equal keys the order of insertion stays.
void TstTable::orderKeepsPhysicalOrderForEqualKeys()
{
    Table bandery(m_test->db(), u"bandery");
    const QList<std::pair<const char *, const char *>> rows{{"B", "1"}, {"A", "2"}, {"B", "3"}, {"A", "4"}};
    for (const auto &[kraj, code] : rows) {
        Record r(bandery.def());
        r.set(u"kraj", QString::fromLatin1(kraj)).set(u"kod_ban4", QString::fromLatin1(code));
        bandery.insert(r);
    }
    QStringList codes;
    for (const Record &r : bandery.select(Query().order({QStringLiteral("kraj")})))
        codes << r.text(u"kod_ban4");
    QCOMPARE(codes, (QStringList{"2", "4", "1", "3"}));
}

void TstTable::everyTableIsCreatedWithItsTags()
{
    // The count makes the engine read each table, so one that exists but cannot be queried through
    // its definition fails too.
    for (const TableDef &t : schema::tables()) {
        QVERIFY2(tableExists(m_test->db(), t.name), qPrintable(t.name));
        QCOMPARE(Table(m_test->db(), t).count(), 0);
    }
    // The report key is unique per port, so a number can never be given twice.
    Table statki(m_test->db(), u"statki");
    Record a(statki.def());
    a.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QStringLiteral("0000124"));
    statki.insert(a);
    // The copy brings a's record number with it, but the number plays no part in an insert: the
    // refusal comes from the port and number being taken.
    Record b = a;
    try {
        statki.insert(b);
        QFAIL("a second report of the same port and number was stored");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Duplicate);
    }
    // The same number in another port is a different key. The record again carries a's record
    // number and is still stored as a row of its own.
    Record other = a;
    other.set(u"kod_portu", QStringLiteral("PLSZZ"));
    statki.insert(other);
    QCOMPARE(statki.count(), 2);
}

// The expected lists follow code points: "PLG" takes in "PLGx" but not "PLg", and "L" does not
// reach "Ł", which is a separate character at U+0141.
void TstTable::prefixIsARangeOfCodePoints_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");
    const QString top = QString::fromUcs4(U"\U0010FFFF");
    // clang-format off
    QTest::newRow("capitals only")     << "PLG" << QStringList{"PLG", "PLGDY", "PLGx"};
    QTest::newRow("one letter")        << "L" << QStringList{"Lębork"};
    QTest::newRow("beyond ASCII")      << "Ł" << QStringList{"Łeba", "Łódź"};
    QTest::newRow("two beyond ASCII")  << "Łó" << QStringList{"Łódź"};
    // U+10FFFF is the last code point, so no end of range can be made by raising it. The end has
    // to come from the character before it: Z is followed by "[", which is stored here and must
    // not be found.
    QTest::newRow("highest character") << "Z" + top << QStringList{"Z" + top, "Z" + top + "a"};
    // With nothing but the highest character in the prefix there is no upper end at all, and the
    // range must stay open.
    QTest::newRow("nothing above")     << top << QStringList{top + "b"};
    QTest::newRow("longer than any")   << "PLGDYX" << QStringList{};
    // clang-format on
}

void TstTable::prefixIsARangeOfCodePoints()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    const QString top = QString::fromUcs4(U"\U0010FFFF");
    Table porty(m_test->db(), u"porty");
    // Holds close neighbours of each range, such as "PL", "PLH" and "PLg" around "PLG", so a bound
    // that is off by one character brings in a wrong row or loses a right one.
    for (const QString &name : QStringList{"PLGx", "PLg", "PLH", "PL", "PLGDY", "Łódź", "Łeba", "Lębork", "PLG", "M",
                                           "Z" + top + "a", "Z" + top, "[", top + "b"}) {
        Record r(porty.def());
        r.set(u"port", name);
        porty.insert(r);
    }
    QStringList found;
    for (const Record &r : porty.select(Query().startsWith(QStringLiteral("port"), prefix).order({"port"})))
        found << r.text(u"port");
    QCOMPARE(found, expected);
}

// Except for port with number, these orders leave rows with equal keys. Paging then works only if
// the record number decides between them; otherwise a page would skip or repeat rows.
void TstTable::pagesReadOnFromARowInEitherDirection_data()
{
    QTest::addColumn<QStringList>("order");
    // clang-format off
    QTest::newRow("physical")         << QStringList{};
    QTest::newRow("text with ties")   << QStringList{"kod_portu"};
    QTest::newRow("two texts")        << QStringList{"kod_portu", "nr_form"};
    QTest::newRow("number")           << QStringList{"nosnosc"};
    QTest::newRow("logical")          << QStringList{"bal_lad"};
    QTest::newRow("date, some empty") << QStringList{"data_r"};
    QTest::newRow("text and date")    << QStringList{"kod_portu", "data_r"};
    // clang-format on
}

void TstTable::pagesReadOnFromARowInEitherDirection()
{
    QFETCH(QStringList, order);
    Table statki(m_test->db(), u"statki");
    const QStringList ports{"PLSZZ", "PLGDY", "PLGDN"};
    for (int i = 0; i < 12; ++i) {
        Record r(statki.def());
        // 5 and 12 have no common factor, so (i * 5) % 12 gives each number from 0 to 11 once and
        // the unique key is never hit. For i = 1 the text is "00005".
        r.set(u"kod_portu", ports[i % 3]).set(u"nr_form", QStringLiteral("%1").arg((i * 5) % 12, 5, 10, QChar(u'0')));
        r.set(u"nosnosc", (i * 7) % 4).set(u"bal_lad", i % 2 == 0);
        // Rows 0, 4 and 8 have no date, so pages also have to start from, and cross, rows whose
        // sort value is missing.
        r.set(u"data_r", i % 4 == 0 ? QDate() : QDate(2024, 1, 1 + (i * 5) % 3));
        statki.insert(r);
    }
    const Query view = Query().order(order);
    // The full list in view order is the yardstick: each page below must be a slice of it.
    const QList<Record> all = statki.select(view);
    QCOMPARE(all.size(), 12);
    const auto recnos = [](const QList<Record> &rows) {
        QList<qint64> numbers;
        for (const Record &r : rows)
            numbers << r.recno();
        return numbers;
    };
    QList<Record> reversed(all.crbegin(), all.crend());
    // fromLast() must be the exact reverse, ties included, so the record number has to be reversed
    // along with the named fields.
    QCOMPARE(recnos(statki.select(Query(view).fromLast())), recnos(reversed));
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Up to three rows that follow row i. Near the end the page gets shorter, and after the
        // last row it is empty.
        QCOMPARE(recnos(statki.select(Query(view).after(all[i]).take(3))), recnos(all.mid(i + 1, 3)));
        // before() gives the nearest row first. For i = 5 the slice is rows 2, 3, 4 and the
        // expected page 4, 3, 2; for i = 1 it is row 0 alone, and for i = 0 nothing.
        const qsizetype from = std::max<qsizetype>(i - 3, 0);
        const QList<Record> earlier = all.mid(from, i - from);
        QCOMPARE(recnos(statki.select(Query(view).before(all[i]).take(3))),
                 recnos(QList<Record>(earlier.crbegin(), earlier.crend())));
        QCOMPARE(statki.first(Query(view).record(all[i].recno()))->recno(), all[i].recno());
    }
}

// Inserts three rows through one Table and then asks the engine how often the INSERT was prepared
// and run.
void TstTable::repeatedStatementsStayPrepared()
{
    Table kraje(m_test->db(), u"kraje");
    for (const char *code : {"PL", "DE", "SE"}) {
        Record r(kraje.def());
        r.set(u"kod_ban2", QString::fromLatin1(code));
        kraje.insert(r);
    }
    QCOMPARE(kraje.count(Query().startsWith(QStringLiteral("kod_ban2"), QStringLiteral("P"))), 1);
    // The engine's own account of the connection's statements.
    QSqlQuery kept = m_test->db().engine() == Engine::Sqlite
        ? m_test->db().exec(QStringLiteral("SELECT run, busy FROM sqlite_stmt WHERE sql LIKE 'INSERT INTO \"kraje\"%'"))
        : m_test->db().exec(QStringLiteral("SELECT generic_plans + custom_plans, false FROM pg_prepared_statements "
                                           "WHERE statement LIKE '%INSERT INTO \"kraje\"%'"));
    // SQLite lists its statements in sqlite_stmt with their runs. PostgreSQL counts each run as a
    // generic or a custom plan, so the sum is the number of runs. Its pattern starts with %
    // because the text kept there may begin with PREPARE. Only SQLite reports a busy state; for
    // PostgreSQL the column is a constant false.
    QVERIFY(kept.next());
    QCOMPARE(kept.value(0).toInt(), 3); // one statement run three times
    QVERIFY(!kept.value(1).toBool()); // and let go after each run
    // A second entry would mean the same text had been prepared again.
    QVERIFY(!kept.next());
}

// rows() hands out records while its statement is still open. Running the same query inside the
// loop needs a statement of its own; sharing one would restart the stream and upset the codes
// collected.
void TstTable::aStreamKeepsItsStatementWhileTheSameQueryRunsAgain()
{
    Table kraje(m_test->db(), u"kraje");
    for (const char *code : {"PL", "DE", "SE"}) {
        Record r(kraje.def());
        r.set(u"kod_ban2", QString::fromLatin1(code));
        kraje.insert(r);
    }
    const Query all = Query().order({QStringLiteral("kod_ban2")});
    QStringList codes;
    for (const Record &r : kraje.rows(all)) {
        codes << r.text(u"kod_ban2");
        if (m_test->db().engine() == Engine::Sqlite) // the server allows one result at a time
            QCOMPARE(kraje.select(all).size(), 3);
        // Leaves with SE unread. The select after the loop must still see all three rows and not
        // go on from where the stream stopped.
        if (codes.size() == 2)
            break;
    }
    QCOMPARE(codes, (QStringList{"DE", "PL"}));
    QCOMPARE(kraje.select(all).size(), 3);
}

void TstTable::aStreamLeftHalfWayHoldsNoLock()
{
    Table kraje(m_test->db(), u"kraje");
    for (const char *code : {"PL", "DE"}) {
        Record r(kraje.def());
        r.set(u"kod_ban2", QString::fromLatin1(code));
        kraje.insert(r);
    }
    // Stopping after the first row leaves the result unfinished. The stream has to end its read
    // when the loop lets go of it, or the write below meets a lock.
    for (const Record &r : kraje.rows()) {
        QCOMPARE(r.text(u"kod_ban2"), QStringLiteral("PL"));
        break;
    }
    // Another workstation writes at once: no read of ours is still open on the file.
    auto other = m_test->connect();
    // Without a waiting time SQLite reports a held lock at once, so a read left open shows as an
    // error and not as a delay.
    if (other->engine() == Engine::Sqlite)
        other->exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    Transaction write(*other);
    Table theirs(*other, u"kraje");
    Record r(theirs.def());
    r.set(u"kod_ban2", QStringLiteral("SE"));
    theirs.insert(r);
    write.commit();
    // Our own connection sees the other one's committed row, so it is not holding on to an older
    // state of the file either.
    QCOMPARE(kraje.count(), 3);
}

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
