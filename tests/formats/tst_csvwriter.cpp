/*
 * Pins the exact bytes that csv::write makes of rows of variants. Each data row is wrapped in a
 * table of one cell and compared with the whole output, so the byte order mark and the closing
 * CRLF are checked along with every value. A second test covers the semicolon between cells and
 * the break between rows.
 */
#include "formats/csv/csvwriter.h"

#include <QDate>
#include <QTest>

using namespace kalvestra;

// The spreadsheet file's bytes for each kind of cell.
class TstCsvWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cell_data();
    void cell();
    void rowsAfterTheByteOrderMark();
};

void TstCsvWriter::cell_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain text") << QVariant(QStringLiteral("NORD")) << QByteArray("NORD");
    // UTF-8 bytes: Ż is C5 BB, Ó is C3 93 and Ł is C5 81, while W stays one byte.
    QTest::newRow("polish letters") << QVariant(QStringLiteral("ŻÓŁW")) << QByteArray("\xC5\xBB\xC3\x93\xC5\x81W");
    QTest::newRow("digits keep their zeros") << QVariant(QStringLiteral("0000126")) << QByteArray("0000126");
    QTest::newRow("semicolon quoted") << QVariant(QStringLiteral("A;B")) << QByteArray("\"A;B\"");
    // Each inner quote is doubled and the cell is then wrapped in quotes, so three stand at either
    // end.
    QTest::newRow("quotes doubled") << QVariant(QStringLiteral("\"ORZEŁ\"")) << QByteArray("\"\"\"ORZE\xC5\x81\"\"\"");
    QTest::newRow("line break quoted") << QVariant(QStringLiteral("A\nB")) << QByteArray("\"A\nB\"");
    QTest::newRow("decimal comma") << QVariant(1234.5) << QByteArray("1234,5");
    QTest::newRow("whole number") << QVariant(42) << QByteArray("42");
    QTest::newRow("date") << QVariant(QDate(2026, 12, 3)) << QByteArray("2026-12-03");
    QTest::newRow("empty") << QVariant(QString()) << QByteArray();
}

void TstCsvWriter::cell()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, written);
    QCOMPARE(csv::write({{value}}), QByteArray("\xEF\xBB\xBF") + written + "\r\n");
}

void TstCsvWriter::rowsAfterTheByteOrderMark()
{
    QCOMPARE(csv::write({{QStringLiteral("Nr"), QStringLiteral("Data")}, {QStringLiteral("1"), QDate(2026, 1, 2)}}),
             QByteArray("\xEF\xBB\xBFNr;Data\r\n1;2026-01-02\r\n"));
}

QTEST_GUILESS_MAIN(TstCsvWriter)
#include "tst_csvwriter.moc"
