/*
 * Checks dictionary reads and CSV loading against a database built anew for each test function and
 * each data row. init() creates the tables and fills three small dictionaries through loadCsv, so
 * the look-up tests lean on the loader as well as on DictionaryRepository. The _data functions
 * hold the cases, and the slot of the same name without the suffix runs once per case. The tests
 * that call loadCsv themselves do so in a transaction they never commit.
 */
#include "store/dictionaryrepository.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "testdatabase.h"

#include <QTest>

using namespace kalvestra::store;

// Dictionary look-ups, the per-port columns of the cargo and passenger groups, and the loading
// of dictionary rows from CSV text.
class TstDictionaries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void passengerLimitReadsThePortsColumn_data();
    void passengerLimitReadsThePortsColumn();
    void cargoGroupAtPort_data();
    void cargoGroupAtPort();
    void lookupIsExact();
    void badCsvIsRefusedWithItsLine_data();
    void badCsvIsRefusedWithItsLine();
    void blankLinesAreNeitherLoadedNorCounted_data();
    void blankLinesAreNeitherLoadedNorCounted();

private:
    // Filled by init() and released by cleanup(), so rows left by one case cannot be seen by the
    // next.
    std::unique_ptr<TestDatabase> m_test;
};

// A skip at this point makes Qt Test pass over the whole class, so init() does not run when there
// is no database.
void TstDictionaries::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstDictionaries::init()
{
    m_test = std::make_unique<TestDatabase>();
    // The rows last beyond this function because of the commit() at its end; a Transaction that
    // goes out of scope uncommitted drops its work.
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    // Type 35 has a different number in each column, so a read of the wrong port column shows up
    // as a wrong limit.
    loadCsv(m_test->db(), QStringLiteral("grupypas"),
            "typ_statku,pl011,pl012,plgdy\n"
            "35,40,15,900\n"
            "11,0,0,2\n");
    // The quoted cell holds a comma and doubled quotes: it must load as one cell reading Kontenery
    // 20', "duże". Groups 31 and 51 have opposite marks in all three port columns.
    loadCsv(m_test->db(), QStringLiteral("grupylad"),
            "kod_lad,opis,tow_tak,pl011,pl012,plgdy\n"
            "31,\"Kontenery 20', \"\"duże\"\"\",ALL,F,T,T\n"
            "51,Samochody,,T,F,F\n");
    loadCsv(m_test->db(), QStringLiteral("kraje"),
            "kod_ban2,kraj_pol,kraj_ang\nPL,Polska,Poland\nPT,Portugalia,Portugal\n");
    t.commit();
}

void TstDictionaries::cleanup()
{
    m_test.reset();
}

void TstDictionaries::passengerLimitReadsThePortsColumn_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("port");
    QTest::addColumn<qint64>("limit"); // -1: no limit
    // clang-format off
    QTest::newRow("PLFBK uses PL011") << "35" << "PLFBK" << qint64(40);
    QTest::newRow("PLKMR uses PL012") << "35" << "PLKMR" << qint64(15);
    QTest::newRow("own column")       << "35" << "PLGDY" << qint64(900);
    // No column for this port is in the loaded CSV, yet the expected limit is 0, not -1: a field
    // left blank reads as a limit of zero, while a port without a field has no limit.
    QTest::newRow("blank column")     << "35" << "PLSZZ" << qint64(0);
    QTest::newRow("no column")        << "35" << "PLXYZ" << qint64(-1);
    // A missing row gives the same empty result as a missing column, so a caller cannot tell the
    // two apart.
    QTest::newRow("no such type")     << "99" << "PLGDY" << qint64(-1);
    QTest::newRow("cargo ship")       << "11" << "PLGDY" << qint64(2);
    // clang-format on
}

void TstDictionaries::passengerLimitReadsThePortsColumn()
{
    QFETCH(QString, type);
    QFETCH(QString, port);
    QFETCH(qint64, limit);
    const std::optional<qint64> found = DictionaryRepository(m_test->db()).passengerLimit(type, port);
    // The empty optional becomes -1, a value that none of the loaded limits has, so "no limit"
    // stays distinct from a limit of 0.
    QCOMPARE(found.value_or(-1), limit);
}

void TstDictionaries::cargoGroupAtPort_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("port");
    // False stands for three different causes in the rows below: an F in the cell, a port without
    // a column and a group without a row.
    QTest::addColumn<bool>("marked");
    // clang-format off
    QTest::newRow("PLFBK unmarked in PL011") << "31" << "PLFBK" << false;
    QTest::newRow("PLKMR marked in PL012")   << "31" << "PLKMR" << true;
    // The reverse of group 31, which has F in pl011 and T in pl012. Swapping the two columns would
    // therefore fail for both groups.
    QTest::newRow("PLFBK marked in PL011")   << "51" << "PLFBK" << true;
    QTest::newRow("own column")              << "31" << "PLGDY" << true;
    QTest::newRow("no column")               << "31" << "PLXYZ" << false;
    QTest::newRow("no such group")           << "99" << "PLGDY" << false;
    // clang-format on
}

void TstDictionaries::cargoGroupAtPort()
{
    QFETCH(QString, group);
    QFETCH(QString, port);
    QFETCH(bool, marked);
    QCOMPARE(DictionaryRepository(m_test->db()).cargoGroupAtPort(group, port), marked);
}

void TstDictionaries::lookupIsExact()
{
    DictionaryRepository dictionaries(m_test->db());
    QCOMPARE(dictionaries.lookup(u"kraje", QStringLiteral("kod_ban2"), QStringLiteral("PT"))->text(u"kraj_pol"),
             QStringLiteral("Portugalia"));
    // "P" begins both loaded codes, PL and PT, so a match by prefix would return a row here.
    QVERIFY(!dictionaries.lookup(u"kraje", QStringLiteral("kod_ban2"), QStringLiteral("P")));
    // Reads back the quoted cell from init(): the outer quotes are gone, each doubled quote is a
    // single one, and the comma has not split the text.
    QCOMPARE(dictionaries.lookup(u"grupylad", QStringLiteral("kod_lad"), QStringLiteral("31"))->text(u"opis"),
             QStringLiteral("Kontenery 20', \"duże\""));
}

void TstDictionaries::badCsvIsRefusedWithItsLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("unknown field") << QByteArray("kod_ban2,stolica\nPL,Warszawa\n")
                                   << "kraje: nieznane pole stolica";
    QTest::newRow("too wide")      << QByteArray("kod_ban2,kraj_pol\nPL,Polska\nPOL,Polska\n")
                                   << "kraje, wiersz 3: Wartość nie mieści się w polu kod_ban2 (szerokość 2).";
    QTest::newRow("cells missing") << QByteArray("kod_ban2,kraj_pol\nPL\n")
                                   << "kraje, wiersz 2: 1 pól zamiast 2";
    // The quote opened before Polska is never closed, so the line break after it belongs to the
    // cell and the text ends inside it.
    QTest::newRow("open quote")    << QByteArray("kod_ban2,kraj_pol\nPL,\"Polska\n")
                                   << "kraje: Niezamknięty cudzysłów w wierszu 2 pliku CSV.";
    // clang-format on
}

void TstDictionaries::badCsvIsRefusedWithItsLine()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    // Left uncommitted, so rows accepted before the bad line are dropped as well.
    Transaction t(m_test->db());
    try {
        loadCsv(m_test->db(), QStringLiteral("kraje"), csv);
        QFAIL("bad CSV accepted");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TstDictionaries::blankLinesAreNeitherLoadedNorCounted_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("codes");
    // clang-format off
    QTest::newRow("blank line between rows") << QByteArray("kod,opis\n1,Zbiornikowce\n\n2,Masowce\n")
                                             << QStringList{"1", "2"};
    // The second CR must not turn into a row of its own or stick to the last cell: three line ends
    // of this kind still give two rows.
    QTest::newRow("CR CR LF line ends")      << QByteArray("kod,opis\r\r\n1,Zbiornikowce\r\r\n2,Masowce\r\r\n")
                                             << QStringList{"1", "2"};
    QTest::newRow("blank lines at the end")  << QByteArray("kod,opis\r\n1,Zbiornikowce\r\n\r\n\r\n")
                                             << QStringList{"1"};
    // A CR alone has to end a line too. The first closes the header and the second makes a blank
    // line, which leaves nothing to load.
    QTest::newRow("header and blank lines")  << QByteArray("kod,opis\r\r") << QStringList{};
    // clang-format on
}

void TstDictionaries::blankLinesAreNeitherLoadedNorCounted()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, codes);
    Transaction t(m_test->db());
    // The returned count covers data rows, without the header or blank lines. For the first case
    // that is 2, though the text has four lines.
    QCOMPARE(loadCsv(m_test->db(), QStringLiteral("kategori"), csv), int(codes.size()));
    QStringList stored;
    // Read inside the same transaction, which sees its own uncommitted rows. Sorting by kod makes
    // the comparison independent of the order in which the table hands them out.
    for (const Record &row : Table(m_test->db(), u"kategori").select(Query().order({QStringLiteral("kod")})))
        stored << row.text(u"kod");
    QCOMPARE(stored, codes);
}

// The Q_OBJECT class is defined in a .cpp file, so the .moc include below has to supply its
// meta-object code; without it the program does not link.
QTEST_GUILESS_MAIN(TstDictionaries)
#include "tst_dictionaries.moc"
