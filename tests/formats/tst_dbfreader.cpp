/*
 * Tests Reader on files whose bytes are under the test's control: extended tables and memo files
 * are assembled here byte by byte, while dBase III tables come from Writer and are then patched.
 * The helpers in the unnamed namespace return file images in memory; a test writes an image into a
 * temporary directory of its own, opens a Reader on it and compares what comes back. Offsets into
 * the extended table rest on kExtendedFields, so that list, the records of extendedFixture and the
 * rows of damaged_data must change together. The damage rows spoil one thing in a good image and
 * compare the full text of the resulting Error.
 */
#include "formats/dbf/error.h"
#include "formats/dbf/reader.h"
#include "formats/dbf/writer.h"
#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <limits>

using namespace kalvestra::dbf;

using kalvestra::test::be32;
using kalvestra::test::le16;
using kalvestra::test::le32;
using kalvestra::test::writeFile;

namespace {

// The low half goes first, so the eight bytes run from the least significant up: 12345678
// (0xBC614E) becomes 4E 61 BC and five zero bytes.
QByteArray le64(quint64 value)
{
    return le32(quint32(value & 0xFFFFFFFF)) + le32(quint32(value >> 32));
}

// Takes the bit pattern with memcpy, because reading a double through an integer pointer is
// undefined behaviour, and lets le64 fix the byte order whatever the host uses.
QByteArray doubleBytes(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return le64(bits);
}

// Fills up with blanks on the right and does not cut: bytes longer than the length would make the
// record too long, which the assertion in extendedTable catches in debug builds.
QByteArray padded(const QByteArray &bytes, int length)
{
    return bytes + QByteArray(length - bytes.size(), ' ');
}

// Overwrites as many bytes as the replacement has, so the file keeps its length and later offsets
// stay valid. The array is taken by value, which leaves the caller's good image intact for the
// next row. A replacement given as a string literal ends at its first zero byte, so zeros have to
// be passed as QByteArray(1, '\0').
QByteArray patched(QByteArray bytes, qsizetype offset, const QByteArray &replacement)
{
    return bytes.replace(offset, replacement.size(), replacement);
}

// One column as extendedTable writes it into a 32-byte descriptor. The type goes to offset 11, so
// a name needs at most 10 characters to keep a closing zero; _NullFlags has exactly 10. Length,
// decimals and flags get one byte each.
struct FixtureField
{
    const char *name;
    char type;
    int length;
    int decimals = 0;
    unsigned char flags = 0;
};

// The fields of the extended table fixture, every type the reader knows; OPIS may be null.
const QList<FixtureField> kExtendedFields = {
    {"NAZWA", 'C', 12},
    {"ILOSC", 'N', 5},
    {"KURS", 'N', 8, 2},
    {"WAGA", 'F', 10, 3},
    {"JEST", 'L', 1},
    {"DATA", 'D', 8},
    {"CZAS", 'T', 8},
    {"LICZBA", 'I', 4},
    {"WARTOSC", 'B', 8},
    {"CENA", 'Y', 8, 4},
    {"UWAGI", 'M', 4},
    {"OPIS", 'C', 6, 0, 0x02},
    {"_NullFlags", '0', 1, 0, 0x05},
};
// 32 fixed bytes, 13 descriptors of 32, the 0x0D terminator and 263 bytes of back link make 712.
// The 13 is the size of kExtendedFields written out, so a field added there must be counted here
// too.
constexpr int kExtendedHeaderLength = 32 + 32 * 13 + 1 + 263;
constexpr int kMemoBlockSize = 64;

// Fields count from 0, so KURS (2) is described from byte 96. Callers add the place inside the
// descriptor: 11 for the type, 12 for the displacement, 16 for the width, 17 for the decimals, 18
// for the flags.
int descriptorOffset(int field)
{
    return 32 + 32 * field;
}

// Starts at 1 because the deletion mark takes byte 0 of a record. ILOSC (field 1) follows the 12
// bytes of NAZWA and so lies at 13. The size of the list is a valid argument too and gives the end
// of the last field.
int fieldOffset(int field)
{
    int offset = 1;
    for (int i = 0; i < field; ++i)
        offset += kExtendedFields[i].length;
    return offset;
}

// The widths add up to 83, and the deletion mark makes it 84.
int extendedRecordLength()
{
    return fieldOffset(int(kExtendedFields.size()));
}

// An extended xBase table (version 0x30 / 0x31) laid out byte by byte.
QByteArray extendedTable(char version, char driver, const QList<QByteArray> &records)
{
    QByteArray header(32, '\0');
    header[0] = version;
    // The year is stored as years since 1900, so 124, 3 and 5 stand for 2024-03-05, the date
    // extendedTypes expects.
    header[1] = char(124);
    header[2] = 3;
    header[3] = 5;
    header.replace(4, 4, le32(quint32(records.size())));
    header.replace(8, 2, le16(kExtendedHeaderLength));
    header.replace(10, 2, le16(quint32(extendedRecordLength())));
    header[29] = driver;
    // Runs in step with fieldOffset. The displacement stored in each descriptor must agree with
    // the widths before it, or Reader refuses the table, as the "displacement" row shows.
    int offset = 1;
    for (const FixtureField &field : kExtendedFields) {
        // Starting from zeros ends the name with a zero byte, since strlen leaves the terminator
        // out, and clears the bytes that are not set below.
        QByteArray d(32, '\0');
        d.replace(0, int(std::strlen(field.name)), field.name);
        d[11] = field.type;
        d.replace(12, 4, le32(quint32(offset)));
        d[16] = char(field.length);
        d[17] = char(field.decimals);
        d[18] = char(field.flags);
        header += d;
        offset += field.length;
    }
    header += '\x0D';
    header += QByteArray(263, '\0'); // no database back link
    for (const QByteArray &record : records) {
        // The rows of damaged_data find a record by multiplying this length, so one record of
        // another size would shift every patch behind it.
        Q_ASSERT(record.size() == extendedRecordLength());
        header += record;
    }
    // The closing 0x1A belongs to no record. With three records the file has 712 + 3 * 84 + 1 =
    // 965 bytes.
    return header + '\x1A';
}

// A .fpt memo file with block size 64: each text in its own run of blocks from block 8 (right
// after the 512-byte header). Sets the block number of each text.
QByteArray memoFile(const QList<QByteArray> &texts, QList<quint32> *blocks)
{
    QByteArray memo(512, '\0');
    for (const QByteArray &text : texts) {
        // Must be taken before the text is appended, while the end of the file is still the start
        // of the new block: 512 / 64 = 8 for the first text.
        blocks->append(quint32(memo.size() / kMemoBlockSize));
        // Eight bytes precede the text: a big-endian 1 and the big-endian length, the latter being
        // what "memo length beyond" patches at 512 + 4.
        QByteArray block = be32(1) + be32(quint32(text.size())) + text;
        // The outer remainder keeps a run that already ends on a block boundary from getting a
        // whole block of padding. A 4-byte text takes 12 bytes and gets 52 zeros.
        block += QByteArray((kMemoBlockSize - block.size() % kMemoBlockSize) % kMemoBlockSize, '\0');
        memo += block;
    }
    // The first four bytes hold the number of the block after the last one. For memo texts of 4
    // and 154 bytes the file is 512 + 64 + 192 = 768 bytes long, which gives 12.
    memo.replace(0, 4, be32(quint32(memo.size() / kMemoBlockSize)));
    memo[7] = char(kMemoBlockSize); // big-endian 16 bits at offset 6
    return memo;
}

// The two files belong together: the UWAGI column of the table holds block numbers that are valid
// only in this memo.
struct Fixture
{
    QByteArray table;
    QByteArray memo;
};

// Three records: every type filled; deleted with every value empty; a long memo and false.
Fixture extendedFixture(char version, char driver, const QByteArray &text, const QByteArray &memo)
{
    QList<quint32> blocks;
    Fixture fixture;
    // With the 150 letters in front, the second memo is longer than a 64-byte block, so reading it
    // has to run on across block boundaries.
    fixture.memo = memoFile({memo, QByteArray(150, 'x') + memo}, &blocks);
    // The values are chosen so that extendedTypes can name them: 2460370 is the Julian day of
    // 2024-02-29, the milliseconds give 13:45:30.250, and the currency counts ten-thousandths, so
    // 12345678 reads as 1234.5678.
    const QByteArray first = " " + padded(text, 12) + "  -42" + " 1234.56" + "    12.500" + "T" + "20240229"
        + le32(2460370) + le32((13 * 3600 + 45 * 60 + 30) * 1000 + 250) + le32(quint32(-7)) + doubleBytes(2.5)
        + le64(12345678) + le32(blocks[0]) + "tekst " + '\x00';
    // OPIS holds letters although its null bit is set, so a null there can only come from the
    // flag. It is the one field with flag 0x02 and therefore owns bit 0 of _NullFlags.
    const QByteArray second = "*" + QByteArray(12, ' ') + QByteArray(5, ' ') + QByteArray(8, ' ') + QByteArray(10, ' ')
        + "?" + QByteArray(8, ' ') + QByteArray(8, '\0') + le32(0) + doubleBytes(0) + le64(0) + le32(0) + "xxxxxx"
        + '\x01';
    // Takes the other side of each type: the largest 32-bit integer, a huge negative double, the
    // smallest negative currency step (-1, read as -0.0001), a lower-case logical and a zero
    // written as a bare "0" in a field with decimals.
    const QByteArray third = " " + padded("Z", 12) + "    0" + "   -0.50" + "         0" + "f" + "19991231"
        + le32(2451544) + le32(0) + le32(2147483647) + doubleBytes(-1e300) + le64(quint64(-1)) + le32(blocks[1])
        + "abc   " + '\x00';
    fixture.table = extendedTable(version, driver, {first, second, third});
    return fixture;
}

Fixture goodExtended()
{
    return extendedFixture(0x30, char(0xC8), "abc", "memo");
}

// The header takes 32 + 2 * 32 + 1 = 97 bytes and a record 1 + 5 + 4 = 10, numbers the patches in
// the tests count on. The bytes are read into memory before the temporary directory goes; if the
// file can't be opened, the result is empty.
QByteArray goodDbase3()
{
    QByteArray bytes;
    QTemporaryDir dir;
    const QString file = dir.filePath("t.dbf");
    Writer writer(file, {{"KOD", FieldType::Character, 5}, {"ILE", FieldType::Numeric, 4}}, CodePage::Cp1250,
                  QDate(2024, 1, 2));
    writer.append({"AB", 1});
    writer.append({"CD", 2});
    writer.finish();
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A dBase III table of one N(20,0) field holding the given text, right-aligned.
QByteArray dbase3Number(const QByteArray &text)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("n.dbf");
    Writer writer(file, {{"N20", FieldType::Numeric, 20}});
    // The record is written with a null and filled in afterwards, because Writer itself refuses
    // numbers outside qint64, which integerLimits needs in the file.
    writer.append({QVariant()});
    writer.finish();
    QFile in(file);
    const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    // One descriptor makes a header of 65 bytes, and the deletion mark puts the field at 66. The
    // text may have at most 20 characters, or it would run past the field.
    return patched(bytes, 32 + 32 + 1 + 1, QByteArray(20 - text.size(), ' ') + text);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot once for each row of its _data partner.
// Those functions only describe the rows; files are made when a row runs.
class TestDbfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extendedTypes_data();
    void extendedTypes();
    void codePageChoice_data();
    void codePageChoice();
    void readsAcrossBlocks();
    void lastUpdateYear_data();
    void lastUpdateYear();
    void integerLimits_data();
    void integerLimits();
    void damaged_data();
    void damaged();
};

// The texts are given as raw bytes next to their expected decoding, so a mistake in the program's
// own encoder can't hide one in the decoder. The upper-case file name also makes Reader look for a
// memo file with an upper-case extension.
void TestDbfReader::extendedTypes_data()
{
    QTest::addColumn<char>("version");
    QTest::addColumn<char>("driver");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("textBytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("memoBytes");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<CodePage>("codePage");

    // clang-format off
    QTest::newRow("0x30 CP1250") << char(0x30) << char(0xC8) << "table.dbf"
        << QByteArray::fromHex("476461f1736b20b3f3649f") << "Gdańsk łódź"
        << QByteArray::fromHex("5a61bff3b3e62067ea9c6cb9206a619ff1") << "Zażółć gęślą jaźń" << CodePage::Cp1250;
    QTest::newRow("0x31 CP852") << char(0x31) << char(0x64) << "STATKI.DBF"
        << QByteArray::fromHex("476461e4736b2088a264ab") << "Gdańsk łódź"
        << QByteArray::fromHex("5a61bea288862067a9986ca5206a61abe4") << "Zażółć gęślą jaźń" << CodePage::Cp852;
    QTest::newRow("0x30 CP437") << char(0x30) << char(0x01) << "table.dbf"
        << QByteArray::fromHex("477294e1652063616682") << "Größe café"
        << QByteArray::fromHex("a5616e64a32081626572") << "Ñandú über" << CodePage::Cp437;
    // clang-format on
}

// Walks the three records of extendedFixture in file order and checks the header first, since the
// expected values make sense only if the fields were understood.
void TestDbfReader::extendedTypes()
{
    QFETCH(char, version);
    QFETCH(char, driver);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, textBytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, memoBytes);
    QFETCH(QString, memo);
    QFETCH(CodePage, codePage);

    QTemporaryDir dir;
    const Fixture fixture = extendedFixture(version, driver, textBytes, memoBytes);
    const QString path = dir.filePath(fileName);
    QVERIFY(writeFile(path, fixture.table));
    // The memo takes the base name of the table and follows the case of its name: STATKI.DBF goes
    // with STATKI.FPT, table.dbf with table.fpt.
    QVERIFY(writeFile(
        dir.filePath(QFileInfo(fileName).completeBaseName() + (fileName == fileName.toUpper() ? ".FPT" : ".fpt")),
        fixture.memo));

    Reader reader(path);
    QCOMPARE(int(reader.version()), int(version));
    QCOMPARE(reader.codePage(), codePage);
    QCOMPARE(reader.lastUpdate(), QDate(2024, 3, 5));
    QCOMPARE(reader.recordCount(), 3u);
    // Twelve of the thirteen columns: _NullFlags serves the reader and is not reported. CENA is
    // expected without the 4 decimals its descriptor states.
    const QList<Field> fields = {
        {"NAZWA", FieldType::Character, 12}, {"ILOSC", FieldType::Numeric, 5},  {"KURS", FieldType::Numeric, 8, 2},
        {"WAGA", FieldType::Float, 10, 3},   {"JEST", FieldType::Logical, 1},   {"DATA", FieldType::Date, 8},
        {"CZAS", FieldType::DateTime, 8},    {"LICZBA", FieldType::Integer, 4}, {"WARTOSC", FieldType::Double, 8},
        {"CENA", FieldType::Currency, 8},    {"UWAGI", FieldType::Memo, 4},     {"OPIS", FieldType::Character, 6},
    };
    QCOMPARE(reader.fields(), fields);
    // The lower-case name must find UWAGI, so the lookup ignores case.
    QCOMPARE(reader.fieldIndex(u"uwagi"), 10);
    QCOMPARE(reader.fieldIndex(u"_NullFlags"), -1);

    QVERIFY(reader.next());
    QCOMPARE(reader.recordNumber(), 1u);
    QVERIFY(!reader.isDeleted());
    const QDateTime time(QDate(2024, 2, 29), QTime(13, 45, 30, 250), Qt::UTC);
    QCOMPARE(
        reader.values(),
        (QVariantList{text, -42LL, 1234.56, 12.5, true, QDate(2024, 2, 29), time, -7, 2.5, 1234.5678, memo, "tekst"}));
    // The types are checked on their own because QVariant compares numbers by value across types,
    // so a -7 of another integer type would pass the comparison above.
    QCOMPARE(reader.value(u"CZAS").typeId(), QMetaType::QDateTime);
    QCOMPARE(reader.value(u"LICZBA").typeId(), QMetaType::Int);

    QVERIFY(reader.next());
    QVERIFY(reader.isDeleted());
    // Empty means different things by type. Blank text is an empty string, and blank numbers,
    // logicals, dates and a zeroed date-time are null. The binary integer, double and currency
    // have no blank form and read as 0, and memo block 0 is an empty text.
    const QVariantList empty = reader.values();
    QCOMPARE(empty.value(0), QVariant(QString()));
    for (int i = 1; i <= 6; ++i)
        QVERIFY2(empty[i].isNull(), qPrintable(fields[i].name));
    QCOMPARE(empty.mid(7, 4), (QVariantList{0, 0.0, 0.0, QString()}));
    QVERIFY2(empty[11].isNull(), "the _NullFlags bit of OPIS is set");

    QVERIFY(reader.next());
    QCOMPARE(reader.values(),
             (QVariantList{"Z", 0LL, -0.5, 0.0, false, QDate(1999, 12, 31),
                           QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::UTC), 2147483647, -1e300, -0.0001,
                           QString(150, u'x') + memo, "abc"}));
    // Running off the end leaves the number of the last record in place.
    QVERIFY(!reader.next());
    QCOMPARE(reader.recordNumber(), 3u);
}

void TestDbfReader::codePageChoice_data()
{
    QTest::addColumn<char>("driver");
    QTest::addColumn<std::optional<CodePage>>("override");
    QTest::addColumn<CodePage>("codePage");
    QTest::addColumn<QString>("text");

    // "ąś" in CP1250 is B9 9C; in CP852 the same bytes are "╣ť".
    // clang-format off
    QTest::newRow("no driver")        << char(0x00) << std::optional<CodePage>() << CodePage::Cp1250 << "ąś";
    QTest::newRow("1250")             << char(0xC8) << std::optional<CodePage>() << CodePage::Cp1250 << "ąś";
    QTest::newRow("override 852")     << char(0xC8) << std::optional(CodePage::Cp852) << CodePage::Cp852 << "╣ť";
    // Driver 0x03 alone is refused, as the "unknown driver" row of damaged_data shows; an explicit
    // code page must keep the byte from mattering.
    QTest::newRow("unknown override") << char(0x03) << std::optional(CodePage::Cp1250) << CodePage::Cp1250 << "ąś";
    // clang-format on
}

void TestDbfReader::codePageChoice()
{
    QFETCH(char, driver);
    QFETCH(std::optional<CodePage>, override);
    QFETCH(CodePage, codePage);
    QFETCH(QString, text);

    QTemporaryDir dir;
    const QString path = dir.filePath("t.dbf");
    // Byte 29 of the header names the code page. The text is patched in as raw bytes at 97 + 1,
    // past the header and the deletion mark, so Writer's encoding has no part in the result.
    QByteArray table = patched(goodDbase3(), 29, QByteArray(1, driver));
    QVERIFY(writeFile(path, patched(table, 97 + 1, "\xB9\x9C"))); // over "AB" of the first record
    Reader reader(path, override);
    QCOMPARE(reader.codePage(), codePage);
    QVERIFY(reader.next());
    QCOMPARE(reader.value(0), QVariant(text));
}

void TestDbfReader::readsAcrossBlocks()
{
    // 5000 records of 260 bytes take more than one read block.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dbf");
    Writer writer(path, {{"NR", FieldType::Numeric, 5}, {"TEKST", FieldType::Character, 254}});
    // The length runs through 1 to 254, the letter through 26 values and the deletion mark through
    // a cycle of 7, so a record read from the wrong place shows up as a wrong text, number or
    // mark.
    for (int i = 1; i <= 5000; ++i)
        writer.append({i, QString(i % 254 + 1, QChar(u'a' + i % 26))}, i % 7 == 0);
    writer.finish();

    Reader reader(path);
    for (int i = 1; i <= 5000; ++i) {
        QVERIFY(reader.next());
        QCOMPARE(reader.recordNumber(), quint32(i));
        QCOMPARE(reader.value(0), QVariant(qlonglong(i)));
        QCOMPARE(reader.value(1).toString(), QString(i % 254 + 1, QChar(u'a' + i % 26)));
        QCOMPARE(reader.isDeleted(), i % 7 == 0);
    }
    QVERIFY(!reader.next());
}

// For extended tables a byte below 80 counts from 2000 and one from 80 up counts from 1900: 79
// gives 2079, 99 gives 1999, and 124 gives 2024 just as 24 does. For dBase III the same 79 is
// 1979.
void TestDbfReader::lastUpdateYear_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("year");
    // clang-format off
    QTest::newRow("dBase III 0")     << false << 0 << 1900;
    QTest::newRow("dBase III 79")    << false << 79 << 1979;
    QTest::newRow("dBase III 80")    << false << 80 << 1980;
    QTest::newRow("dBase III 124")   << false << 124 << 2024;
    QTest::newRow("dBase III 255")   << false << 255 << 2155;
    QTest::newRow("extended 24")     << true << 24 << 2024;
    QTest::newRow("extended 79")     << true << 79 << 2079;
    QTest::newRow("extended 99")     << true << 99 << 1999;
    QTest::newRow("extended 124")    << true << 124 << 2024;
    // clang-format on
}

// A dBase III header counts from 1900; writers of the extended tables may keep only the year of
// the century, and no such table was written before 1980.
void TestDbfReader::lastUpdateYear()
{
    QFETCH(bool, extended);
    QFETCH(int, byte);
    QFETCH(int, year);

    QTemporaryDir dir;
    const QString path = dir.filePath("table.dbf");
    const Fixture fixture = goodExtended();
    // Byte 1 is the year alone. Month and day stay as the fixtures wrote them, hence March for the
    // extended table and January for the other.
    QVERIFY(writeFile(path, patched(extended ? fixture.table : goodDbase3(), 1, QByteArray(1, char(byte)))));
    QVERIFY(writeFile(dir.filePath("table.fpt"), fixture.memo));
    const QDate date = Reader(path).lastUpdate();
    QCOMPARE(date.year(), year);
    QCOMPARE(date.month(), extended ? 3 : 1);
}

void TestDbfReader::integerLimits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("value"); // invalid: refused as too large
    // clang-format off
    QTest::newRow("INT64_MAX")  << QByteArray("9223372036854775807") << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("plus sign")  << QByteArray("+9223372036854775807") << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("INT64_MIN")  << QByteArray("-9223372036854775808") << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("minus zero") << QByteArray("-0") << QVariant(0LL);
    QTest::newRow("above max")  << QByteArray("9223372036854775808") << QVariant();
    QTest::newRow("below min")  << QByteArray("-9223372036854775809") << QVariant();
    QTest::newRow("20 digits")  << QByteArray("99999999999999999999") << QVariant();
    // clang-format on
}

void TestDbfReader::integerLimits()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariant, value);

    QTemporaryDir dir;
    const QString path = dir.filePath("n.dbf");
    QVERIFY(writeFile(path, dbase3Number(text)));
    Reader reader(path);
    // Stands outside the try block: stepping to the record must succeed even with a bad number,
    // and the refusal may come only when the value is asked for.
    QVERIFY(reader.next());
    try {
        const QVariant read = reader.value(0);
        // Reached when the number was read, so a row that expects a refusal fails here and shows
        // what was read instead.
        QVERIFY2(value.isValid(), qPrintable(read.toString()));
        QCOMPARE(read.typeId(), QMetaType::LongLong);
        QCOMPARE(read, value);
    } catch (const Error &error) {
        // The message quotes the number without its padding: 9223372036854775808 has 19 characters
        // and stands in the 20-byte field behind one blank.
        QVERIFY(!value.isValid());
        QCOMPARE(error.message(),
                 QStringLiteral("Uszkodzony plik tabeli %1: rekord 1, pole N20: liczba %2 jest za duża.")
                     .arg(QDir::toNativeSeparators(path), QString::fromLatin1(text)));
    }
}

void TestDbfReader::damaged_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("memo"); // null: no memo file
    QTest::addColumn<QString>("message"); // {table}, {memo}, {base}: paths of the files

    const Fixture good = goodExtended();
    const QByteArray x = good.table;
    const QByteArray m = good.memo;
    const QByteArray d3 = goodDbase3(); // fields KOD C5, ILE N4; header 97 bytes, records of 10
    const int size = int(x.size());
    const int recordLength = extendedRecordLength();
    // Records count from 1 here, as in the messages, but fields from 0: record(1) is 712,
    // record(2) 796, and field(1, 1) is 725.
    const auto record = [&](int n) { return kExtendedHeaderLength + (n - 1) * recordLength; };
    const auto field = [&](int n, int f) { return record(n) + fieldOffset(f); };
    const QString damaged = QStringLiteral("Uszkodzony plik tabeli {table}: ");
    const QString memoDamaged = QStringLiteral("Uszkodzony plik notatek {memo}: ");
    // With the first eleven fields and OPIS, twelve fields can be null, but the single byte of
    // _NullFlags has room for eight bits.
    QByteArray allNullable = x;
    for (int f = 0; f <= 10; ++f)
        allNullable[descriptorOffset(f) + 18] = 0x02;

    // clang-format off
    QTest::newRow("empty file")           << QByteArray() << m << damaged + "plik jest krótszy niż nagłówek.";
    QTest::newRow("short header")         << x.left(20) << m << damaged + "plik jest krótszy niż nagłówek.";
    QTest::newRow("unknown version")      << patched(x, 0, "\x8B") << m << "Nieobsługiwany format pliku tabeli {table} (bajt wersji 0x8B).";
    QTest::newRow("dBase III with .dbt")  << patched(d3, 0, "\x83") << m << "Nieobsługiwany format pliku tabeli {table} (bajt wersji 0x83).";
    QTest::newRow("unknown driver")       << patched(x, 29, "\x03") << m << "Nieobsługiwana strona kodowa pliku tabeli {table} (sterownik językowy 0x03).";
    QTest::newRow("header too small")     << patched(x, 8, le16(40)) << m << damaged + "długość nagłówka 40 jest za mała.";
    QTest::newRow("header beyond file")   << patched(x, 8, le16(0xFFFF)) << m << damaged + QString("nagłówek (65535 B) jest dłuższy niż plik (%1 B).").arg(size);
    QTest::newRow("record length + 1")    << patched(x, 10, le16(recordLength + 1)) << m << damaged + QString("długość rekordu %1 nie zgadza się z sumą szerokości pól (%2).").arg(recordLength + 1).arg(recordLength);
    QTest::newRow("record length 0")      << patched(x, 10, le16(0)) << m << damaged + QString("długość rekordu 0 nie zgadza się z sumą szerokości pól (%1).").arg(recordLength);
    QTest::newRow("one record too many")  << patched(x, 4, le32(4)) << m << damaged + "liczba rekordów w nagłówku (4) przekracza liczbę rekordów w pliku (3).";
    // Multiplied by the record length of 84, this count no longer fits in 32 bits, so the check
    // must not be fooled by a wrapped product.
    QTest::newRow("count 4294967295")     << patched(x, 4, le32(0xFFFFFFFF)) << m << damaged + "liczba rekordów w nagłówku (4294967295) przekracza liczbę rekordów w pliku (3).";
    // Ten bytes of the third record remain. A partial record does not count, which leaves two.
    QTest::newRow("truncated record")     << x.left(record(3) + 10) << m << damaged + "liczba rekordów w nagłówku (3) przekracza liczbę rekordów w pliku (2).";
    QTest::newRow("zero field length")    << patched(x, descriptorOffset(0) + 16, QByteArray(1, '\0')) << m << damaged + "pole NAZWA typu C ma nieprawidłową szerokość 0.0.";
    QTest::newRow("unknown field type")   << patched(x, descriptorOffset(0) + 11, "X") << m << damaged + "pole NAZWA ma nieznany typ 0x58.";
    QTest::newRow("N decimals = width")   << patched(x, descriptorOffset(1) + 17, "\x05") << m << damaged + "pole ILOSC typu N ma nieprawidłową szerokość 5.5.";
    QTest::newRow("N width 21")           << patched(x, descriptorOffset(1) + 16, "\x15") << m << damaged + "pole ILOSC typu N ma nieprawidłową szerokość 21.0.";
    QTest::newRow("L width 2")            << patched(x, descriptorOffset(4) + 16, "\x02") << m << damaged + "pole JEST typu L ma nieprawidłową szerokość 2.0.";
    QTest::newRow("I width 2")            << patched(x, descriptorOffset(7) + 16, "\x02") << m << damaged + "pole LICZBA typu I ma nieprawidłową szerokość 2.0.";
    QTest::newRow("M width 10")           << patched(x, descriptorOffset(10) + 16, "\x0A") << m << damaged + "pole UWAGI typu M ma nieprawidłową szerokość 10.0.";
    // A width of 255 is itself allowed for text, so the fault surfaces at the next field: the
    // descriptor of ILOSC still says 13, while the widths now give 1 + 255 = 256.
    QTest::newRow("C width 255, sum off") << patched(x, descriptorOffset(0) + 16, "\xFF") << m << damaged + QString("położenie pola ILOSC w rekordzie (13) nie zgadza się z opisem pól (256).");
    QTest::newRow("empty field name")     << patched(x, descriptorOffset(2), QByteArray(1, '\0')) << m << damaged + "pole nr 3 ma nieprawidłową nazwę.";
    QTest::newRow("control char in name") << patched(x, descriptorOffset(2), "\x07") << m << damaged + "pole nr 3 ma nieprawidłową nazwę.";
    QTest::newRow("displacement")         << patched(x, descriptorOffset(1) + 12, le32(99)) << m << damaged + "położenie pola ILOSC w rekordzie (99) nie zgadza się z opisem pól (13).";
    // One byte less leaves 262 of the 263 bytes of the back link.
    QTest::newRow("no back link")         << patched(x, 8, le16(kExtendedHeaderLength - 1)) << m << damaged + "nagłówek jest za krótki na łącze do bazy danych.";
    // The two descriptors end exactly at 96, so the terminator falls outside the header. At 90, in
    // the next row, the second descriptor itself is cut.
    QTest::newRow("no terminator")        << patched(d3, 8, le16(96)) << m << damaged + "brak znacznika końca opisu pól.";
    QTest::newRow("descriptor cut")       << patched(d3, 8, le16(90)) << m << damaged + "opis pola nr 2 wychodzi poza nagłówek.";
    QTest::newRow("T in dBase III")       << patched(d3, 32 + 11, "T") << m << damaged + "pole KOD ma typ „T”, którego nie ma w tabelach dBase III.";
    QTest::newRow("M in dBase III")       << patched(d3, 32 + 11, "M") << m << "Nieobsługiwany format pliku tabeli {table}: pola notatek tabel dBase III nie są obsługiwane.";
    QTest::newRow("_NullFlags too short") << allNullable << m << damaged + "pole _NullFlags jest za krótkie na pola, które mogą być puste.";
    QTest::newRow("deletion mark")        << patched(x, record(2), "X") << m << damaged + "rekord 2 ma nieprawidłowy znacznik usunięcia.";
    QTest::newRow("letter in number")     << patched(x, field(1, 1), "12a45") << m << damaged + "rekord 1, pole ILOSC: „12a45” nie jest liczbą.";
    QTest::newRow("asterisks")            << patched(x, field(1, 1), "*****") << m << damaged + "rekord 1, pole ILOSC: „*****” nie jest liczbą.";
    QTest::newRow("point, no decimals")   << patched(x, field(1, 1), "  1.5") << m << damaged + "rekord 1, pole ILOSC: „1.5” nie jest liczbą.";
    QTest::newRow("sign only")            << patched(x, field(1, 2), "      -.") << m << damaged + "rekord 1, pole KURS: „-.” nie jest liczbą.";
    QTest::newRow("two points")           << patched(x, field(1, 2), "  1.2.3 ") << m << damaged + "rekord 1, pole KURS: „1.2.3” nie jest liczbą.";
    QTest::newRow("bad date")             << patched(x, field(1, 5), "20241332") << m << damaged + "rekord 1, pole DATA: „20241332” nie jest datą.";
    QTest::newRow("letters in date")      << patched(x, field(1, 5), "2024O229") << m << damaged + "rekord 1, pole DATA: „2024O229” nie jest datą.";
    QTest::newRow("bad logical")          << patched(x, field(1, 4), "X") << m << damaged + "rekord 1, pole JEST: „X” nie jest wartością logiczną.";
    // The second half of the field holds milliseconds since midnight. 86400000 is a full day and
    // so the first value out of range.
    QTest::newRow("time past midnight")   << patched(x, field(1, 6) + 4, le32(86400000)) << m << damaged + "rekord 1, pole CZAS: nieprawidłowa data i czas.";
    QTest::newRow("memo block beyond")    << patched(x, field(1, 10), le32(1000)) << m << damaged + "rekord 1, pole UWAGI: blok notatki 1000 leży poza plikiem notatek.";
    // Block 1 starts at byte 64, inside the 512-byte memo header, where no text can begin.
    QTest::newRow("memo block in header") << patched(x, field(1, 10), le32(1)) << m << damaged + "rekord 1, pole UWAGI: blok notatki 1 leży poza plikiem notatek.";
    QTest::newRow("memo block max")       << patched(x, field(1, 10), le32(0xFFFFFFFF)) << m << damaged + "rekord 1, pole UWAGI: blok notatki 4294967295 leży poza plikiem notatek.";
    QTest::newRow("memo length beyond")   << x << patched(m, 512 + 4, be32(0x7FFFFFFF)) << damaged + "rekord 1, pole UWAGI: notatka w bloku 8 (2147483647 B) wychodzi poza plik notatek.";
    // Keeps the 8 bytes before the text and 2 of its 4 characters, so the length can be read but
    // not the whole text.
    QTest::newRow("memo file cut")        << x << m.left(512 + 10) << damaged + "rekord 1, pole UWAGI: notatka w bloku 8 (4 B) wychodzi poza plik notatek.";
    QTest::newRow("no memo file")         << x << QByteArray() << "Brak pliku notatek {base}.fpt tabeli {table}.";
    QTest::newRow("memo header short")    << x << m.left(100) << memoDamaged + "plik jest krótszy niż nagłówek.";
    QTest::newRow("memo block size 0")    << x << patched(m, 6, QByteArray(2, '\0')) << memoDamaged + "rozmiar bloku wynosi 0.";
    // clang-format on
}

// Opening, stepping and reading values all stand inside the try block, because a damaged header is
// reported at a different moment than a damaged value. Every value of every record is read,
// deleted ones included, so that the spoilt byte is reached.
void TestDbfReader::damaged()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, memo);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = dir.filePath("table.dbf");
    QVERIFY(writeFile(path, table));
    // A null array means that no memo file is to exist, which differs from an empty one; isEmpty()
    // would mix up the two cases.
    if (!memo.isNull())
        QVERIFY(writeFile(dir.filePath("table.fpt"), memo));
    // The rows are made before the temporary directory exists, so they carry placeholders, filled
    // in here with paths in the platform's own notation.
    message.replace("{table}", QDir::toNativeSeparators(path))
        .replace("{memo}", QDir::toNativeSeparators(dir.filePath("table.fpt")))
        .replace("{base}", QDir::toNativeSeparators(dir.filePath("table")));
    try {
        Reader reader(path);
        while (reader.next())
            reader.values();
        QFAIL("the damaged table was read");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
}

// Starts the tests under QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDbfReader)
#include "tst_dbfreader.moc"
