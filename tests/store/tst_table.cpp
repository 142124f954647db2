#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "testdatabase.h"

#include <QTest>

using namespace kalvestra::store;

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
    void refusesValuesWiderThanTheField_data();
    void refusesValuesWiderThanTheField();
    void prefixAndExactComparison_data();
    void prefixAndExactComparison();
    void deletedRowsAreHiddenUntilPacked();
    void orderKeepsPhysicalOrderForEqualKeys();
    void everyTableIsCreatedWithItsTags();

private:
    std::unique_ptr<TestDatabase> m_test;
};

void TstTable::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstTable::init()
{
    m_test = std::make_unique<TestDatabase>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
}

void TstTable::cleanup()
{
    m_test.reset();
}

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

    const Record back = *statki.first(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000124")));
    QCOMPARE(back.text(u"nazwa_stat"), QStringLiteral("ŻÓŁW ŚĆĘĄŃ"));
    QCOMPARE(back.integer(u"nosnosc"), 123456);
    QCOMPARE(back.flag(u"lad_bal"), true);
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
    empty.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QStringLiteral("0000224"));
    statki.insert(empty);
    QVERIFY(!statki.first(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000224")))->date(u"data_r").isValid());
    // A blank text is found by an exact comparison with the empty text.
    QCOMPARE(statki.count(Query().eq(QStringLiteral("nr_forkor"), QString())), 2);
}

void TstTable::refusesValuesWiderThanTheField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fits");
    // clang-format off
    QTest::newRow("text at width")          << "nr_form" << QVariant(QStringLiteral("1234567")) << true;
    QTest::newRow("text over width")        << "nr_form" << QVariant(QStringLiteral("12345678")) << false;
    QTest::newRow("trailing blanks trimmed") << "nr_form" << QVariant(QStringLiteral("1234567   ")) << true;
    QTest::newRow("six digits")             << "nosnosc" << QVariant(999999) << true;
    QTest::newRow("seven digits")           << "nosnosc" << QVariant(1000000) << false;
    QTest::newRow("fraction in integer")    << "nosnosc" << QVariant(12.5) << false;
    QTest::newRow("not a number")           << "nosnosc" << QVariant(QStringLiteral("12a")) << false;
    QTest::newRow("one-digit count")        << "il_kor" << QVariant(10) << false;
    // clang-format on
}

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

void TstTable::prefixAndExactComparison_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("match");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("prefix")           << "PLG" << int(Match::Prefix) << QStringList{"PLGDN", "PLGDY"};
    QTest::newRow("prefix full")      << "PLGDY" << int(Match::Prefix) << QStringList{"PLGDY"};
    QTest::newRow("prefix empty")     << "" << int(Match::Prefix) << QStringList{"PLGDN", "PLGDY", "PLSZZ"};
    QTest::newRow("prefix blanks")    << "PLG  " << int(Match::Prefix) << QStringList{"PLGDN", "PLGDY"};
    QTest::newRow("exact short")      << "PLG" << int(Match::Exact) << QStringList{};
    QTest::newRow("exact")            << "PLSZZ" << int(Match::Exact) << QStringList{"PLSZZ"};
    QTest::newRow("exact empty")      << "" << int(Match::Exact) << QStringList{};
    QTest::newRow("quote is a value") << "PL'; DROP TABLE porty; --" << int(Match::Prefix) << QStringList{};
    // clang-format on
}

void TstTable::prefixAndExactComparison()
{
    QFETCH(QString, value);
    QFETCH(int, match);
    QFETCH(QStringList, expected);
    Table porty(m_test->db(), u"porty");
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
    for (const TableDef &t : schema::tables()) {
        QVERIFY2(tableExists(m_test->db(), t.name), qPrintable(t.name));
        QCOMPARE(Table(m_test->db(), t).count(), 0);
    }
    // The report key is unique per port, so a number can never be given twice.
    Table statki(m_test->db(), u"statki");
    Record a(statki.def());
    a.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QStringLiteral("0000124"));
    statki.insert(a);
    Record b = a;
    try {
        statki.insert(b);
        QFAIL("a second report of the same port and number was stored");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::Duplicate);
    }
    Record other = a;
    other.set(u"kod_portu", QStringLiteral("PLSZZ"));
    statki.insert(other);
    QCOMPARE(statki.count(), 2);
}

QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
