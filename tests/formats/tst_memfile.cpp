/*
 * Checks the writer and reader of memory-variable files from four sides: values written and read
 * back, written bytes compared with bytes laid out by hand, files built by hand and given to the
 * reader, and input that must be refused with an exact message. Variables go through write() into
 * a byte array, which is then handed to read(), to the separate parser below, or compared as hex.
 * Because parse() shares no code with the reader, a mistake made the same way in write() and
 * read() still shows. Refusals arrive as exceptions, which two helpers turn into text so that a
 * plain comparison covers both outcomes.
 */
#include "formats/mem/memfile.h"

#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using kalvestra::mem::Error;
using kalvestra::mem::Variable;

namespace {

// One variable as the bytes lay it out, parsed here by hand and not through the reader.
struct Record
{
    QByteArray name; // the 11 name bytes up to their NUL
    // Kept with its high bit, as stored: a text variable has 'C' | 0x80 = 0x43 | 0x80 = 0xC3.
    quint8 type = 0;
    quint8 length = 0;
    quint8 decimals = 0;
    QByteArray value; // C: the value bytes as stored, NUL included
    double number = 0; // N and D
};

// Walks the file: each 32-byte header (name in 11 NUL-padded bytes, type at 11, length at 16,
// decimals at 17, the rest zero), then its value; 0x1A closes the file. A layout fault fails.
QList<Record> parse(const QByteArray &file, bool *ok)
{
    // On a layout fault the records found so far are returned while *ok stays false, so a caller
    // must test *ok before trusting the list.
    QList<Record> records;
    *ok = false;
    qsizetype at = 0;
    // The end mark is looked for only where a header would begin. A 0x1A byte inside a value is
    // stepped over together with that value.
    while (at < file.size() && file[at] != '\x1A') {
        if (file.size() - at < 32)
            return records;
        const QByteArray head = file.mid(at, 32);
        Record record;
        record.name = head.left(11);
        record.name.truncate(record.name.indexOf('\0'));
        record.type = quint8(head[11]);
        record.length = quint8(head[16]);
        record.decimals = quint8(head[17]);
        // Bytes 12 to 15 and 18 to 31 must be zero, 4 and 14 bytes. A stray byte left in the
        // reserved space therefore fails the parse instead of passing unseen.
        if (head.mid(12, 4) != QByteArray(4, '\0') || head.mid(18) != QByteArray(14, '\0'))
            return records;
        at += 32;
        qsizetype size = 0;
        switch (record.type) {
        case 0xC3:
            // Texts use the decimals byte as the high half of a 16-bit length. "PLGDY" gives 6 +
            // 256 * 0 = 6, and the largest possible is 255 + 256 * 255 = 65535, terminating NUL
            // included.
            size = record.length + 256 * record.decimals;
            break;
        case 0xCE:
        case 0xC4:
            size = 8;
            break;
        // Logical variables (0xCC) land here too, so this parser suits files made of texts,
        // numbers and dates.
        default:
            return records;
        }
        if (file.size() - at < size)
            return records;
        record.value = file.mid(at, size);
        if (size == 8) {
            // The bytes are put together from the last to the first, which reads a little-endian
            // double on a host of any byte order. For 8.0 the stored 00 00 00 00 00 00 20 40
            // becomes 0x4020000000000000, and memcpy then reinterprets those bits as a double.
            quint64 bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = bits << 8 | quint8(record.value[i]);
            std::memcpy(&record.number, &bits, 8);
        }
        at += size;
        records.append(record);
    }
    *ok = at == file.size() - 1; // exactly one 0x1A, nothing after it
    return records;
}

// Gives the message of the refusal, or a fixed text when write() accepts the variables. A refusal
// that fails to happen then shows up as a readable mismatch in refusedWrite(). Exceptions of other
// types are not caught here.
QString writeError(const QList<Variable> &variables)
{
    try {
        kalvestra::mem::write(variables);
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// The counterpart of writeError() for read(); the variables read are dropped, since refusedRead()
// compares just the message.
QString readError(const QByteArray &file)
{
    try {
        kalvestra::mem::read(file);
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// The six values a package carries, with Polish letters in the last.
QList<Variable> packageVariables()
{
    // The number goes in as a qint64 and is expected back as a double. The leading blanks of "
    // 4" are part of the value and must survive storage.
    return {{"zm__wys1", QStringLiteral("PLGDY")}, {"zm__wys2", QStringLiteral("5842000123")},
            {"zm__wys3", QDate(2024, 3, 31)},      {"zm__wys4", qint64(8)},
            {"zm__wys5", QStringLiteral("    4")}, {"zm__wys6", QStringLiteral("Łódź ŚWIĘTA ąćęłńóśźż")}};
}

QByteArray hex(const char *text)
{
    // Blanks are taken out before decoding, so the byte strings can be grouped freely and joined
    // from several literals.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The bytes of a literal, NULs included.
template <qsizetype N> QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL the compiler adds, hence N - 1: bytes("PLGDY\0\x1A") is 7 bytes long.
    // Passing the size matters, as a QByteArray made from the pointer alone would end at the first
    // NUL.
    return QByteArray(text, N - 1);
}

// A 32-byte variable header as other programs write it; `name` may hold bytes after its NUL.
template <qsizetype N> QByteArray head(const char (&name)[N], quint8 type, quint8 length)
{
    // Starting from 32 zero bytes gives the name its padding and leaves byte 17, the high half of
    // a text length, at zero. The name may take at most 11 bytes, because byte 11 is then
    // overwritten by the type; "PORT\0xyz" takes 8.
    QByteArray header(32, '\0');
    std::memcpy(header.data(), name, N - 1);
    header[11] = char(type);
    header[16] = char(length);
    return header;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. Before a slot with a partner
// named `..._data` it calls that partner to fill a table, then runs the slot once for each row, so
// the two names must stay in step.
class TestMemFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packageVariablesRoundTrip();
    void independentReader();
    void exactBytes();
    void numberLayout_data();
    void numberLayout();
    void values_data();
    void values();
    void foreignFiles_data();
    void foreignFiles();
    void refusedWrite_data();
    void refusedWrite();
    void refusedRead_data();
    void refusedRead();
};

void TestMemFile::packageVariablesRoundTrip()
{
    const QList<Variable> read = kalvestra::mem::read(kalvestra::mem::write(packageVariables()));
    // Same as packageVariables() except for zm__wys4, which went in as an integer and comes back
    // as 8.0, the file storing numbers as doubles.
    const QList<Variable> expected
        = {{"zm__wys1", QStringLiteral("PLGDY")}, {"zm__wys2", QStringLiteral("5842000123")},
           {"zm__wys3", QDate(2024, 3, 31)},      {"zm__wys4", 8.0},
           {"zm__wys5", QStringLiteral("    4")}, {"zm__wys6", QStringLiteral("Łódź ŚWIĘTA ąćęłńóśźż")}};
    // QCOMPARE leaves the method on failure, so a wrong count cannot lead to an index past the end
    // in the loop below.
    QCOMPARE(read.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(read[i].name, expected[i].name);
        // The type is compared on its own because QVariant equality converts between numbers: an
        // integer 8 equals 8.0, and the value check alone would not notice a changed type.
        QCOMPARE(read[i].value.metaType(), expected[i].value.metaType());
        QCOMPARE(read[i].value, expected[i].value);
    }
}

void TestMemFile::independentReader()
{
    bool ok = false;
    // The names are expected in capitals here although they were given in small letters. The file
    // stores capitals, and read() turns them back to small letters, which a round trip alone would
    // not reveal.
    const QList<Record> records = parse(kalvestra::mem::write(packageVariables()), &ok);
    QVERIFY(ok);
    QCOMPARE(records.size(), 6);

    QCOMPARE(records[0].name, QByteArray("ZM__WYS1"));
    QCOMPARE(records[0].type, 0xC3);
    // The explicit size keeps the closing NUL in the expected value: five letters and the NUL make
    // 6 bytes.
    QCOMPARE(records[0].value, QByteArray("PLGDY\0", 6));
    QCOMPARE(records[1].name, QByteArray("ZM__WYS2"));
    QCOMPARE(records[1].type, 0xC3);
    QCOMPARE(records[1].value, QByteArray("5842000123\0", 11));
    QCOMPARE(records[2].name, QByteArray("ZM__WYS3"));
    QCOMPARE(records[2].type, 0xC4);
    QCOMPARE(records[2].number, 2460401.0); // the Julian day of 31.03.2024
    QCOMPARE(records[3].name, QByteArray("ZM__WYS4"));
    QCOMPARE(records[3].type, 0xCE);
    QCOMPARE(records[3].number, 8.0);
    QCOMPARE(records[4].name, QByteArray("ZM__WYS5"));
    QCOMPARE(records[4].type, 0xC3);
    QCOMPARE(records[4].value, QByteArray("    4\0", 6));
    QCOMPARE(records[5].name, QByteArray("ZM__WYS6"));
    QCOMPARE(records[5].type, 0xC3);
    // "Łódź ŚWIĘTA ąćęłńóśźż" in code page 1250
    QCOMPARE(records[5].value, hex("A3 F3 64 9F 20 8C 57 49 CA 54 41 20 B9 E6 EA B3 F1 F3 9C 9F BF 00"));
    // 21 characters at one byte each plus the NUL. In UTF-8 the Polish letters would take two
    // bytes each and the length would be larger.
    QCOMPARE(records[5].length, 22);
}

void TestMemFile::exactBytes()
{
    // One text and one number cover both value layouts. The whole file is 32 + 6 + 32 + 8 + 1 = 79
    // bytes, and every one of them is compared, the reserved ones included.
    const QByteArray file = kalvestra::mem::write({{"zm__wys1", QStringLiteral("PLGDY")}, {"zm__wys4", qint64(8)}});
    // clang-format off
    const QByteArray expected = hex(
        "5A 4D 5F 5F 57 59 53 31 00 00 00"  // ZM__WYS1, NUL-padded to 11 bytes
        "C3 00 00 00 00"                    // 'C' | 0x80, reserved
        "06 00"                             // length 6 (5 characters and the NUL), no decimals
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "50 4C 47 44 59 00"                 // PLGDY\0
        "5A 4D 5F 5F 57 59 53 34 00 00 00"  // ZM__WYS4
        "CE 00 00 00 00"                    // 'N' | 0x80
        "0A 00"                             // width 10, no decimals
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "00 00 00 00 00 00 20 40"           // 8.0, little-endian IEEE double
        "1A");
    // clang-format on
    QCOMPARE(file.toHex(' '), expected.toHex(' '));
}

void TestMemFile::numberLayout_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("bytes");

    // clang-format off
    QTest::newRow("int") << QVariant(8) << 10 << 0 << hex("00 00 00 00 00 00 20 40");
    // The expected width is 10 while the whole part, minus sign included, has at most ten
    // characters, and 20 beyond that. -999999999 has exactly ten and stays at 10; -1234567890 has
    // eleven and gets 20.
    QTest::newRow("ten digits") << QVariant(qint64(-999999999)) << 10 << 0 << hex("00 00 80 FF 64 CD CD C1");
    QTest::newRow("eleven characters") << QVariant(qint64(-1234567890)) << 20 << 0 << hex("00 00 80 B4 80 65 D2 C1");
    // Decimals widen the field by one for the point and one for each digit after it: 1.25 gives 10
    // + 1 + 2 = 13, and 12345678901.5 below gives 20 + 1 + 1 = 22. A double without a fraction,
    // such as 2.0, is laid out like an integer.
    QTest::newRow("two decimals") << QVariant(1.25) << 13 << 2 << hex("00 00 00 00 00 00 F4 3F");
    QTest::newRow("one decimal") << QVariant(0.1) << 12 << 1 << hex("9A 99 99 99 99 99 B9 3F");
    QTest::newRow("whole double") << QVariant(2.0) << 10 << 0 << hex("00 00 00 00 00 00 00 40");
    QTest::newRow("wide double") << QVariant(12345678901.5) << 22 << 1 << hex("00 00 AC E1 E0 FE 06 42");
    // clang-format on
}

void TestMemFile::numberLayout()
{
    QFETCH(QVariant, value);
    QFETCH(int, length);
    QFETCH(int, decimals);
    // This local variable hides the bytes() helper for the rest of the method.
    QFETCH(QByteArray, bytes);

    const QByteArray file = kalvestra::mem::write({{"n", value}});
    // One header, one 8-byte number and the end mark, 41 bytes. The value therefore begins at
    // offset 32, where it is cut out below.
    QCOMPARE(file.size(), 32 + 8 + 1);
    QCOMPARE(quint8(file[11]), 0xCE);
    QCOMPARE(quint8(file[16]), length);
    QCOMPARE(quint8(file[17]), decimals);
    QCOMPARE(file.mid(32, 8).toHex(' '), bytes.toHex(' '));
}

void TestMemFile::values_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // With its NUL this text fills 65535 bytes, the most a 16-bit length can tell. The letter
    // takes one byte in code page 1250 but two in UTF-8, so the row also shows that the limit
    // counts stored bytes. One character more is refused, see refusedWrite_data().
    const QString longest(65534, u'ż');
    QTest::newRow("empty text") << QVariant(QString()) << QVariant(QString());
    QTest::newRow("longest text") << QVariant(longest) << QVariant(longest);
    QTest::newRow("euro sign") << QVariant(QStringLiteral("€ 100")) << QVariant(QStringLiteral("€ 100"));
    QTest::newRow("empty date") << QVariant(QDate()) << QVariant(QDate());
    QTest::newRow("first date") << QVariant(QDate(1, 1, 1)) << QVariant(QDate(1, 1, 1));
    QTest::newRow("last date") << QVariant(QDate(9999, 12, 31)) << QVariant(QDate(9999, 12, 31));
    QTest::newRow("leap day") << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    // Whatever number type goes in, a double is expected back: int, unsigned, qint64, quint64 and
    // float all have a row.
    QTest::newRow("zero") << QVariant(0) << QVariant(0.0);
    QTest::newRow("negative") << QVariant(-17) << QVariant(-17.0);
    QTest::newRow("unsigned") << QVariant(40000u) << QVariant(40000.0);
    // Up to 2^53 in either direction every integer has an exact double. The next ones outwards are
    // refused, see the rows "2^53 + 1" and "-2^53 - 1" in refusedWrite_data().
    QTest::newRow("2^53") << QVariant(qint64(1) << 53) << QVariant(9007199254740992.0);
    QTest::newRow("-2^53") << QVariant(-(qint64(1) << 53)) << QVariant(-9007199254740992.0);
    QTest::newRow("unsigned 2^53") << QVariant(quint64(1) << 53) << QVariant(9007199254740992.0);
    QTest::newRow("fraction") << QVariant(-0.001) << QVariant(-0.001);
    QTest::newRow("float") << QVariant(0.5f) << QVariant(0.5);
    QTest::newRow("huge") << QVariant(1e300) << QVariant(1e300);
    // Logical values must come back as bool and not as 1.0 or 0.0; the type comparison in values()
    // is what tells them apart.
    QTest::newRow("true") << QVariant(true) << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant(false);
}

void TestMemFile::values()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    // The name goes in with a capital letter and is expected in small letters, so its spelling
    // does not survive the trip.
    const QList<Variable> read = kalvestra::mem::read(kalvestra::mem::write({{"Wartosc_1", value}}));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].name, QStringLiteral("wartosc_1"));
    QCOMPARE(read[0].value.metaType(), expected.metaType());
    QCOMPARE(read[0].value, expected);
}

void TestMemFile::foreignFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");

    // A header for a six-byte text, shared by the rows that vary what follows it. These files are
    // put together without write(), so they can differ from what it produces and still have to be
    // read.
    const QByteArray port = head("PORT", 0xC3, 6);
    // clang-format off
    QTest::newRow("type without high bit")
        << head("PORT", 'C', 6) + bytes("PLGDY\0\x1A") << "port" << QVariant(QStringLiteral("PLGDY"));
    // The reader has to accept a file that simply ends after the last value. The parser above
    // would reject it, being meant for our own output.
    QTest::newRow("no end mark") << port + bytes("PLGDY\0") << "port" << QVariant(QStringLiteral("PLGDY"));
    QTest::newRow("bytes after end mark")
        << port + bytes("PLGDY\0\x1A\x1A garbage") << "port" << QVariant(QStringLiteral("PLGDY"));
    // All six bytes are text here. The last byte may be dropped only when it is a NUL, otherwise
    // the "X" would be lost.
    QTest::newRow("text without NUL") << port + bytes("PLGDYX\x1A") << "port" << QVariant(QStringLiteral("PLGDYX"));
    // The name ends at its first NUL and "xyz" behind it is ignored. The value is the single byte
    // A3, which is "Ł" in code page 1250, and a NUL.
    QTest::newRow("garbage after name NUL")
        << head("PORT\0xyz", 0xC3, 2) + bytes("\xA3\0\x1A") << "port" << QVariant(QStringLiteral("Ł"));
    QTest::newRow("logical") << head("FLAG", 0xCC, 1) + bytes("\x01\x1A") << "flag" << QVariant(true);
    QTest::newRow("logical false") << head("FLAG", 0xCC, 1) + bytes("\0\x1A") << "flag" << QVariant(false);
    // clang-format on
}

void TestMemFile::foreignFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);

    const QList<Variable> read = kalvestra::mem::read(file);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].name, name);
    QCOMPARE(read[0].value.metaType(), expected.metaType());
    QCOMPARE(read[0].value, expected);
}

void TestMemFile::refusedWrite_data()
{
    QTest::addColumn<QList<Variable>>("variables");
    QTest::addColumn<QString>("message");

    // The common tail of the four messages about a malformed name; the rows put the offending name
    // in front of it.
    const QString nameRule = QStringLiteral(": dozwolone są litery łacińskie, cyfry i znak _, a pierwszym znakiem nie "
                                            "może być cyfra.");
    // clang-format off
    QTest::newRow("name too long") << QList<Variable>{{"zm__wys1234", 1}}
        << QStringLiteral("Nazwa zmiennej „zm__wys1234” ma więcej niż 10 znaków.");
    QTest::newRow("empty name") << QList<Variable>{{"", 1}}
        << QStringLiteral("Nieprawidłowa nazwa zmiennej „”") + nameRule;
    QTest::newRow("leading digit") << QList<Variable>{{"1zm", 1}}
        << QStringLiteral("Nieprawidłowa nazwa zmiennej „1zm”") + nameRule;
    QTest::newRow("dash") << QList<Variable>{{"zm-wys", 1}}
        << QStringLiteral("Nieprawidłowa nazwa zmiennej „zm-wys”") + nameRule;
    QTest::newRow("Polish letter") << QList<Variable>{{"zmień", 1}}
        << QStringLiteral("Nieprawidłowa nazwa zmiennej „zmień”") + nameRule;
    // Names are stored in capitals, so these two would be the same variable in the file.
    QTest::newRow("same name twice") << QList<Variable>{{"zm__wys1", 1}, {"ZM__WYS1", 2}}
        << QStringLiteral("Zmienna ZM__WYS1 występuje więcej niż raz.");
    // The Polish letters pass and the message names the first character that code page 1250 lacks,
    // together with the whole text.
    QTest::newRow("outside code page") << QList<Variable>{{"zm__wys6", QStringLiteral("ŁÓDŹ Жук")}}
        << QStringLiteral("Zmienna zm__wys6: znaku „Ж” w tekście „ŁÓDŹ Жук” nie ma w stronie kodowej CP1250.");
    // This character takes two UTF-16 units. The message has to show both as one character and not
    // a broken half.
    QTest::newRow("surrogate pair") << QList<Variable>{{"zm__wys6", QStringLiteral("a😀")}}
        << QStringLiteral("Zmienna zm__wys6: znaku „😀” w tekście „a😀” nie ma w stronie kodowej CP1250.");
    QTest::newRow("NUL in text") << QList<Variable>{{"zm__wys1", QString(QChar(0)) + "x"}}
        << QStringLiteral("Zmienna zm__wys1: tekst zawiera znak o kodzie 0.");
    // 65535 characters and the NUL would need a length of 65536, one more than two bytes can hold.
    QTest::newRow("text too long") << QList<Variable>{{"zm__wys1", QString(65535, u'x')}}
        << QStringLiteral("Zmienna zm__wys1: tekst ma 65535 bajtów, a zmieści się najwyżej 65534.");
    QTest::newRow("not a number") << QList<Variable>{{"zm__wys4", std::nan("")}}
        << QStringLiteral("Zmienna zm__wys4: liczba nie jest skończona.");
    QTest::newRow("infinity") << QList<Variable>{{"zm__wys4", std::numeric_limits<double>::infinity()}}
        << QStringLiteral("Zmienna zm__wys4: liczba nie jest skończona.");
    // 2^53 + 1 has no exact double and would silently turn into 2^53, so the writer has to refuse
    // it.
    QTest::newRow("2^53 + 1") << QList<Variable>{{"zm__wys4", (qint64(1) << 53) + 1}}
        << QStringLiteral("Zmienna zm__wys4: liczby 9007199254740993 nie da się zapisać dokładnie.");
    QTest::newRow("-2^53 - 1") << QList<Variable>{{"zm__wys4", -(qint64(1) << 53) - 1}}
        << QStringLiteral("Zmienna zm__wys4: liczby -9007199254740993 nie da się zapisać dokładnie.");
    // Also pins that the number is printed as unsigned; read as a signed 64-bit value it would be
    // -1.
    QTest::newRow("largest unsigned") << QList<Variable>{{"zm__wys4", std::numeric_limits<quint64>::max()}}
        << QStringLiteral("Zmienna zm__wys4: liczby 18446744073709551615 nie da się zapisać dokładnie.");
    QTest::newRow("year 10000") << QList<Variable>{{"zm__wys3", QDate(10000, 1, 1)}}
        << QStringLiteral("Zmienna zm__wys3: data 01.01.10000 jest spoza lat 1–9999.");
    QTest::newRow("year before Christ") << QList<Variable>{{"zm__wys3", QDate(-1, 12, 31)}}
        << QStringLiteral("Zmienna zm__wys3: data 31.12.-0001 jest spoza lat 1–9999.");
    QTest::newRow("no value") << QList<Variable>{{"zm__wys1", QVariant()}}
        << QStringLiteral("Zmienna zm__wys1: brak wartości.");
    QTest::newRow("time") << QList<Variable>{{"zm__wys1", QTime(12, 0)}}
        << QStringLiteral("Zmienna zm__wys1: wartości typu QTime nie można zapisać.");
    // clang-format on
}

void TestMemFile::refusedWrite()
{
    QFETCH(QList<Variable>, variables);
    QFETCH(QString, message);

    QCOMPARE(writeError(variables), message);
}

void TestMemFile::refusedRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    // Offsets for the cuts below: first header 0 to 31, text 32 to 37, second header 38 to 69,
    // number 70 to 77, end mark 78. Thus left(38 + 31) lacks one byte of the second header and
    // left(38 + 32 + 7) one byte of the number.
    const QByteArray good = kalvestra::mem::write({{"zm__wys1", QStringLiteral("PLGDY")}, {"zm__wys4", 8}});
    const QString prefix = QStringLiteral("Plik zmiennych jest uszkodzony: ");
    QByteArray badType = good;
    badType[11] = char(0xD8);
    QByteArray memoType = good;
    memoType[11] = 'M';
    // The header now promises 0xFF + 256 * 0xFF = 65535 bytes, but just 7 follow it.
    QByteArray longText = good.left(32) + QByteArray("PLGDY\0\x1A", 7);
    longText[16] = char(0xFF);
    longText[17] = char(0xFF);
    QByteArray longName = good;
    // ZM__WYS1 takes bytes 0 to 7, so this fills the three padding bytes and leaves the name field
    // without a NUL.
    longName.replace(8, 3, "XYZ");
    QByteArray digitName = good;
    digitName[0] = '9';
    // A file with a single date, whose Julian day is the double at offset 32. The copies below
    // replace those 8 bytes with numbers that are no day: a fraction, NaN and a negative one.
    const QByteArray date = kalvestra::mem::write({{"zm__wys3", QDate(2024, 3, 31)}});
    QByteArray halfDay = date;
    halfDay.replace(32, 8, hex("00 00 00 00 00 00 E0 3F")); // 0.5
    QByteArray nanDay = date;
    nanDay.replace(32, 8, hex("00 00 00 00 00 00 F8 7F"));
    QByteArray negativeDay = date;
    negativeDay.replace(32, 8, hex("00 00 00 00 00 00 F0 BF")); // -1

    // clang-format off
    QTest::newRow("inside first header") << good.left(10) << prefix + "plik kończy się w nagłówku zmiennej nr 1.";
    QTest::newRow("inside text") << good.left(35) << prefix + "wartość zmiennej zm__wys1 (6 bajtów) sięga poza koniec pliku.";
    QTest::newRow("inside second header") << good.left(38 + 31) << prefix + "plik kończy się w nagłówku zmiennej nr 2.";
    QTest::newRow("inside number") << good.left(38 + 32 + 7) << prefix + "wartość zmiennej zm__wys4 (8 bajtów) sięga poza koniec pliku.";
    QTest::newRow("bad type") << badType << prefix + "zmienna zm__wys1 ma nieznany typ 0xD8.";
    QTest::newRow("memo type") << memoType << prefix + "zmienna zm__wys1 ma nieznany typ 0x4D.";
    QTest::newRow("length past the end") << longText << prefix + "wartość zmiennej zm__wys1 (65535 bajtów) sięga poza koniec pliku.";
    QTest::newRow("name too long") << longName << prefix + "nieprawidłowa nazwa zmiennej nr 1.";
    QTest::newRow("leading digit") << digitName << prefix + "nieprawidłowa nazwa zmiennej nr 1.";
    QTest::newRow("half day") << halfDay << prefix + "zmienna zm__wys3 ma nieprawidłową datę.";
    QTest::newRow("NaN day") << nanDay << prefix + "zmienna zm__wys3 ma nieprawidłową datę.";
    QTest::newRow("negative day") << negativeDay << prefix + "zmienna zm__wys3 ma nieprawidłową datę.";
    // clang-format on
}

void TestMemFile::refusedRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    QCOMPARE(readError(file), message);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestMemFile)
#include "tst_memfile.moc"
