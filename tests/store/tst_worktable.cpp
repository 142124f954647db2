/*
 * Checks the row model behind an editable grid: totals, marked rows, the current row, columns,
 * ticking and refused names, together with the entry rules derived from the schema. Each test
 * builds what it needs from schema names, so no test depends on another. Two numberings run
 * through it: a record's index counts marked rows as well, while a visible row's index skips them
 * unless they are shown, and recordAt leads from the second to the first.
 */
#include "store/inputrules.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "store/worktable.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

// A passenger row of the report editor: port, count, ballast or not.
Record passengers(const WorkTable &table, const QString &port, int count, bool ballast = false)
{
    // Starting from the table's own blank record gives the row that table's fields, so only the
    // three that matter here are set.
    Record row = table.blank();
    row.set(u"nazwa_port", port).set(u"liczba", count).set(u"bal", ballast);
    return row;
}

} // namespace

// Qt Test runs each private slot as a test, except that the slot ending in _data supplies the rows
// for its namesake.
class TestWorkTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sumsCountOnlyLiveRows();
    void deletedRowsShowOnlyWhenAsked();
    void currentRowStaysWithinTheRows();
    void columnsShowFieldsAndMadeValues();
    void tickingSetsTheLogicalField();
    void unknownFieldsAreRefused();
    void entryRulesComeFromTheSchema_data();
    void entryRulesComeFromTheSchema();
};

void TestWorkTable::sumsCountOnlyLiveRows()
{
    WorkTable table(schema::workTable(u"pom_pasazer"));
    table.append(passengers(table, QStringLiteral("HAMBURG"), 120));
    // The index returned by append is kept because markDeleted and restore address the record by
    // it, even while the row is hidden.
    const int second = table.append(passengers(table, QStringLiteral("KIEL"), 30));
    table.append(passengers(table, QStringLiteral("ROSTOCK"), 2, true));
    QCOMPARE(table.sum(u"liczba"), 152.0);

    // Marking takes 30 off the total, 152 to 122, but the record stays in the table: two live,
    // three in all. That is why restore can bring it back.
    table.markDeleted(second);
    QCOMPARE(table.sum(u"liczba"), 122.0);
    QCOMPARE(table.live().size(), 2);
    QCOMPARE(table.size(), 3);
    table.restore(second);
    QCOMPARE(table.sum(u"liczba"), 152.0);
}

void TestWorkTable::deletedRowsShowOnlyWhenAsked()
{
    WorkTable table(schema::workTable(u"pom_pasazer"));
    table.setColumns({{{QStringLiteral("Port"), 20}, QStringLiteral("nazwa_port")}});
    for (const char *port : {"GDYNIA", "KIEL", "MALMO"})
        table.append(passengers(table, QString::fromLatin1(port), 1));
    // Records 0, 1 and 2 shrink to two visible rows, so row 1 now leads to record 2.
    table.markDeleted(1);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.cell(1, 0), QVariant(QStringLiteral("MALMO")));
    QCOMPARE(table.recordAt(1), 2);

    // Row 1 is MALMO, record 2, at this point. Once KIEL reappears before it, the current row has
    // to move to 2 to stay on the same record.
    table.setCurrent(1);
    QSignalSpy reset(&table, &fieldflow::GridSource::rowsReset);
    table.setShowDeleted(true);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(table.rowCount(), 3);
    QVERIFY(table.isDeleted(1));
    QCOMPARE(table.cell(1, 0), QVariant(QStringLiteral("KIEL")));
    QCOMPARE(table.currentRecord(), 2); // the same record stays current
    QCOMPARE(table.current(), 2);
}

void TestWorkTable::currentRowStaysWithinTheRows()
{
    WorkTable table(schema::workTable(u"pom_pasazer"));
    // -1 stands for no current row, both in an empty table and when every row is hidden.
    QCOMPARE(table.current(), -1);
    table.append(passengers(table, QStringLiteral("A"), 1));
    table.append(passengers(table, QStringLiteral("B"), 1));
    QCOMPARE(table.current(), 1); // an appended row becomes the current one
    // The current row was the last visible one, so it falls back from 1 to 0.
    table.markDeleted(1);
    QCOMPARE(table.current(), 0);
    table.markDeleted(0);
    QCOMPARE(table.current(), -1);
    QCOMPARE(table.currentRecord(), -1);
    // With no visible row left, even an explicit request cannot make one current.
    table.setCurrent(5);
    QCOMPARE(table.current(), -1);
}

void TestWorkTable::columnsShowFieldsAndMadeValues()
{
    WorkTable table(schema::workTable(u"pom_pasazer"));
    // The first column reads a field by name; the second leaves the name empty and computes its
    // value from the whole record.
    table.setColumns({{{QStringLiteral("Port"), 20}, QStringLiteral("nazwa_port")},
                      {{QStringLiteral("Balast"), 6}, {}, [](const Record &row) {
                           return QVariant(row.flag(u"bal") ? QStringLiteral("TAK") : QStringLiteral("NIE"));
                       }}});
    table.setRowColour(
        [](const Record &row) { return row.flag(u"bal") ? std::optional<quint32>(0x800040) : std::nullopt; });
    table.append(passengers(table, QStringLiteral("KLAIPEDA"), 3, true));
    QCOMPARE(table.cell(0, 1), QVariant(QStringLiteral("TAK")));
    QCOMPARE(table.colour(0), std::optional<quint32>(0x800040));

    QSignalSpy headers(&table, &fieldflow::GridSource::columnsChanged);
    table.setHeader(1, QStringLiteral("Liczba wejść"));
    QCOMPARE(table.columns().at(1).header, QStringLiteral("Liczba wejść"));
    QCOMPARE(headers.size(), 1);
}

void TestWorkTable::tickingSetsTheLogicalField()
{
    WorkTable table(schema::workTable(u"twybrana"));
    // The third header value, true, makes a column tickable. The port column omits it, so a tick
    // there must leave its text alone.
    table.setColumns({{{QStringLiteral("Wybór"), 5, true}, QStringLiteral("twyb")},
                      {{QStringLiteral("Kod portu"), 5}, QStringLiteral("kod_portu")}});
    Record port = table.blank();
    port.set(u"kod_portu", QStringLiteral("PLGDY"));
    table.append(port);
    table.tick(0, 0, true);
    QVERIFY(table.at(0).flag(u"twyb"));
    table.tick(0, 1, true); // not a tickable column
    QCOMPARE(table.at(0).text(u"kod_portu"), QStringLiteral("PLGDY"));
}

void TestWorkTable::unknownFieldsAreRefused()
{
    WorkTable table(schema::workTable(u"pom_przewozy"));
    // A wrong field name is refused when the columns are set, before any cell is read.
    QVERIFY_THROWS_EXCEPTION(StoreError, table.setColumns({{{QStringLiteral("X"), 3}, QStringLiteral("nie_ma")}}));
    QVERIFY_THROWS_EXCEPTION(StoreError, table.sum(u"nie_ma"));
    QVERIFY_THROWS_EXCEPTION(StoreError, schema::workTable(u"pom_nic"));
}

void TestWorkTable::entryRulesComeFromTheSchema_data()
{
    // The names and types declared here must match the QFETCH calls in the test itself.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("digits");

    // clang-format off
    QTest::newRow("a text of a table")    << "agenci"      << "imie_a"     << 20 << false;
    QTest::newRow("a number of a table")  << "statki"      << "nosnosc"    << 6  << true;
    QTest::newRow("a work table's number")<< "pom_pasazer" << "liczba"     << 8  << true;
    QTest::newRow("a work table's text")  << "pom_przewozy"<< "kod_tow"    << 3  << false;
    // clang-format on
}

void TestWorkTable::entryRulesComeFromTheSchema()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, width);
    QFETCH(bool, digits);

    // No width is given, so the column's own is expected, and digits follows from the column's
    // type.
    const fieldflow::Input rules = inputRules(table, field, {.capitals = true, .selectAll = true});
    QCOMPARE(rules.width, width);
    QCOMPARE(rules.digits, digits);
    QVERIFY(rules.capitals && rules.selectAll); // the window's own rules are kept
    // The smaller width wins: for nosnosc, 6 wide, a request for 2 stays 2 and one for 500 becomes
    // 6.
    QCOMPARE(inputRules(table, field, {.width = 2}).width, 2); // a field kept narrower
    QCOMPARE(inputRules(table, field, {.width = 500}).width, width); // never wider than its column
    QVERIFY_THROWS_EXCEPTION(StoreError, inputRules(table, u"nie_ma"));
}

// The guiless main needs no display. The moc include below is required because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestWorkTable)
#include "tst_worktable.moc"
