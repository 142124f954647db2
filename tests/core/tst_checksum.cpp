/*
 * Checks the conversion of text to code page 1250 and the checksum computed for a text. Both tests
 * run over tables of texts, from plain ASCII to Polish letters and characters the code page can't
 * hold. The first compares bytes, the second compares numbers.
 */
#include "core/checksum.h"
#include "core/codepage.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra;

class TestChecksum : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codePage_data();
    void codePage();
    void checksum_data();
    void checksum();
};

// Pairs a text with the bytes expected for it; a character without a place in the code page must
// become one question mark.
void TestChecksum::codePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // clang-format off
    QTest::newRow("ASCII")                << u"JAN Kowalski-1"_s    << QByteArray("JAN Kowalski-1");
    QTest::newRow("Polish capitals")      << u"ĄĆĘŁŃÓŚŹŻ"_s         << QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    QTest::newRow("Polish small letters") << u"ąćęłńóśźż"_s         << QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    QTest::newRow("other code page signs") << u"„€–§"_s             << QByteArray("\x84\x80\x96\xA7");
    QTest::newRow("missing letter")       << u"Æon"_s               << QByteArray("?on");
    // The sign outside 16 bits takes two QChar units in a QString but must give one "?", not two.
    QTest::newRow("outside 16 bits")      << u"a\U0001F6A2b"_s      << QByteArray("a?b");
    // Half of a surrogate pair on its own is no character, and is replaced too.
    QTest::newRow("lone surrogate")       << QString(QChar(0xD800)) << QByteArray("?");
    // clang-format on
}

void TestChecksum::codePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encoded(text, CodePage::Cp1250), bytes);
}

void TestChecksum::checksum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // CRC-16 of ISO 3309 (X.25): the standard check value of "123456789" is 0x906E.
    // clang-format off
    QTest::newRow("check value")          << u"123456789"_s         << 0x906E;
    // A null text is accepted and gives 0.
    QTest::newRow("empty text")           << QString()              << 0;
    QTest::newRow("name")                 << u"KOWALSKI"_s          << 39365;
    QTest::newRow("single-byte letters")  << u"ŁÓDŹ"_s              << 18108;
    QTest::newRow("pangram")              << u"zażółć gęślą jaźń"_s << 543;
    // clang-format on
}

void TestChecksum::checksum()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The cast makes both sides int, since QCOMPARE needs two values of the same type.
    QCOMPARE(int(nameChecksum(text)), expected);
}

QTEST_GUILESS_MAIN(TestChecksum)
#include "tst_checksum.moc"
