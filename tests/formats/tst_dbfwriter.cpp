/*
 * Writes small dBase III tables through Writer and checks them from three sides: byte by byte
 * against a layout built here by hand, through Reader, and with the external ogrinfo tool. A table
 * is made by constructing a Writer with its fields, appending records and calling finish(); only
 * then is the result examined. The _data functions supply rows, and one test body runs once for
 * each row. Refusals are checked by the exact Error message together with what remains in the
 * table or on disk. Tests that use files share one temporary directory, so successive rows
 * overwrite the same file name.
 */
#include "formats/dbf/error.h"
#include "formats/dbf/reader.h"
#include "formats/dbf/writer.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra::dbf;

namespace {

// A file that cannot be opened gives an empty array, so a table that was never written shows up as
// a failed comparison in the calling test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One 32-byte field descriptor as dBase III lays it out.
QByteArray descriptor(const char *name, char type, int length, int decimals = 0)
{
    // Starting from zeros means an expected header also requires zeros in every descriptor byte
    // not set below, including the padding after the name. The name is copied without its
    // terminator and must stay within bytes 0 to 10, because byte 11 holds the type.
    QByteArray d(32, '\0');
    std::memcpy(d.data(), name, std::strlen(name));
    d[11] = type;
    d[16] = char(length);
    d[17] = char(decimals);
    return d;
}

// An invalid expected value stands for null. Otherwise the type is compared as well as the value,
// because QVariant treats numbers of different types as equal: an int 0 would pass for the 0LL
// that a Numeric field without decimals must give.
bool sameValue(const QVariant &read, const QVariant &expected)
{
    if (!expected.isValid())
        return read.isNull();
    return read.typeId() == expected.typeId() && read == expected;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name.
class TestDbfWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and again before each data row, so a temporary directory that could
    // not be created stops the test before it writes anything.
    void init() { QVERIFY(m_dir.isValid()); }
    void exactBytes();
    void values_data();
    void values();
    void polishLettersInEveryCodePage_data();
    void polishLettersInEveryCodePage();
    void refusedValue_data();
    void refusedValue();
    void refusedField_data();
    void refusedField();
    void unfinishedWriterLeavesNoFile();
    void writesIntoDevice();
    void independentReader();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Lives as long as the test object and is removed with it. Files from earlier rows are
    // therefore still there when later rows run, which matters to tests that check whether a file
    // exists.
    QTemporaryDir m_dir;
};

void TestDbfWriter::exactBytes()
{
    const QString file = path("exact.dbf");
    // Field names are given in lower case on purpose: the expected descriptors below hold them in
    // upper case. The date is passed in so that header bytes 1 to 3 do not depend on the day the
    // test runs.
    Writer writer(file,
                  {{"nr_form", FieldType::Character, 7},
                   {"nosnosc", FieldType::Numeric, 6},
                   {"waga_jed_k", FieldType::Numeric, 8, 2},
                   {"bal_lad", FieldType::Logical, 1},
                   {"data_r", FieldType::Date, 8}},
                  CodePage::Cp1250, QDate(2024, 3, 5));
    writer.append({QStringLiteral("0001224"), 12345, 2.345, true, QDate(2024, 2, 29)});
    // The extra argument changes only the first byte of the record, from a blank to an asterisk;
    // the values are still encoded in full. Empty values differ by type: a missing number or date
    // becomes blanks, a missing logical becomes a question mark.
    writer.append({QStringLiteral("Ś"), QVariant(), -0.5, QVariant(), QVariant()}, true);
    writer.finish();

    // Bytes not assigned below must be zero in the written header too. Counts and lengths are
    // stored low byte first; 2, 193 and 31 each fit in one byte, so their higher bytes stay zero.
    QByteArray header(32, '\0');
    header[0] = 0x03;
    header[1] = char(124); // years since 1900
    header[2] = 3;
    header[3] = 5;
    header[4] = 2; // records
    header[8] = char(193); // 32 + 5 * 32 + 1
    header[10] = 31; // 1 + 7 + 6 + 8 + 1 + 8
    header[29] = char(0xC8);
    const QByteArray expected = header + descriptor("NR_FORM", 'C', 7) + descriptor("NOSNOSC", 'N', 6)
        + descriptor("WAGA_JED_K", 'N', 8, 2) + descriptor("BAL_LAD", 'L', 1) + descriptor("DATA_R", 'D', 8) + "\x0D"
        + " " + "0001224" + " 12345" + "    2.35" + "T" + "20240229" // the first record
        + "*" + "\x8C      " + "      " + "   -0.50" + "?" + "        " // deleted, with empty values
        + "\x1A";
    // Comparing the whole file also fixes its length: nothing may follow the closing 0x1A.
    QCOMPARE(readAll(file), expected);
}

// Each row gives the value handed to the writer, the exact bytes of the field without the deletion
// flag, and the value the reader must return. The two values can differ, since a table keeps
// neither the original type nor the digits lost to rounding.
void TestDbfWriter::values_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("read"); // invalid: a null value

    // The names are already in upper case because values() compares these fields with the ones
    // read back, and the writer stores names in upper case.
    const Field c5{"TEKST", FieldType::Character, 5};
    const Field n6{"LICZBA", FieldType::Numeric, 6};
    const Field n82{"KWOTA", FieldType::Numeric, 8, 2};
    const Field f103{"WAGA", FieldType::Float, 10, 3};
    const Field l{"ZNACZNIK", FieldType::Logical, 1};
    const Field d{"DATA", FieldType::Date, 8};
    // clang-format off
    QTest::newRow("C text")            << c5 << QVariant("AB") << QByteArray("AB   ") << QVariant("AB");
    QTest::newRow("C full width")      << c5 << QVariant("ABCDE") << QByteArray("ABCDE") << QVariant("ABCDE");
    // The trailing blank cannot be told from padding, so it is lost on reading, while the leading
    // one survives.
    QTest::newRow("C leading blanks")  << c5 << QVariant(" a ") << QByteArray(" a   ") << QVariant(" a");
    QTest::newRow("C empty")           << c5 << QVariant(QString()) << QByteArray("     ") << QVariant(QString());
    // Null text is stored as blanks, just like empty text, so it comes back as an empty string and
    // not as null. Numbers, logicals and dates do come back as null.
    QTest::newRow("C null")            << c5 << QVariant() << QByteArray("     ") << QVariant(QString());
    QTest::newRow("C euro, dash")      << c5 << QVariant("€–„”") << QByteArray("\x80\x96\x84\x94 ") << QVariant("€–„”");
    QTest::newRow("N zero")            << n6 << QVariant(0) << QByteArray("     0") << QVariant(0LL);
    // Six digits fill the field exactly. In the next row the minus sign takes one position,
    // leaving five digits for a negative number.
    QTest::newRow("N widest")          << n6 << QVariant(999999LL) << QByteArray("999999") << QVariant(999999LL);
    QTest::newRow("N negative")        << n6 << QVariant(-99999) << QByteArray("-99999") << QVariant(-99999LL);
    QTest::newRow("N null")            << n6 << QVariant() << QByteArray("      ") << QVariant();
    QTest::newRow("N empty text")      << n6 << QVariant(QString()) << QByteArray("      ") << QVariant();
    QTest::newRow("N text")            << n6 << QVariant(" 42 ") << QByteArray("    42") << QVariant(42LL);
    // Halves are rounded away from zero, not to the nearest even digit: 12.5 gives 13, where
    // rounding to even would give 12, and -12.5 gives -13.
    QTest::newRow("N double rounded")  << n6 << QVariant(12.5) << QByteArray("    13") << QVariant(13LL);
    QTest::newRow("N -double rounded") << n6 << QVariant(-12.5) << QByteArray("   -13") << QVariant(-13LL);
    QTest::newRow("N.2 double")        << n82 << QVariant(1.5) << QByteArray("    1.50") << QVariant(1.5);
    QTest::newRow("N.2 half up")       << n82 << QVariant(2.345) << QByteArray("    2.35") << QVariant(2.35);
    // Rounding can add a digit: 9.999 becomes 10.00, so the width has to be judged on the rounded
    // text.
    QTest::newRow("N.2 carry")         << n82 << QVariant(9.999) << QByteArray("   10.00") << QVariant(10.0);
    // A field with decimals is read as a double even when a whole number was written, whereas a
    // field without decimals gives a 64-bit integer.
    QTest::newRow("N.2 integer")       << n82 << QVariant(7LL) << QByteArray("    7.00") << QVariant(7.0);
    // -0.004 rounds to zero, and the sign must go with it; otherwise the field would hold -0.00.
    QTest::newRow("N.2 negative zero") << n82 << QVariant(-0.004) << QByteArray("    0.00") << QVariant(0.0);
    QTest::newRow("N.2 widest")        << n82 << QVariant(-9999.99) << QByteArray("-9999.99") << QVariant(-9999.99);
    QTest::newRow("N.2 text")          << n82 << QVariant("12.3") << QByteArray("   12.30") << QVariant(12.3);
    QTest::newRow("N.2 null")          << n82 << QVariant() << QByteArray("        ") << QVariant();
    QTest::newRow("F")                 << f103 << QVariant(3.14159) << QByteArray("     3.142") << QVariant(3.142);
    QTest::newRow("L true")            << l << QVariant(true) << QByteArray("T") << QVariant(true);
    QTest::newRow("L false")           << l << QVariant(false) << QByteArray("F") << QVariant(false);
    QTest::newRow("L integer")         << l << QVariant(1LL) << QByteArray("T") << QVariant(true);
    QTest::newRow("L null")            << l << QVariant() << QByteArray("?") << QVariant();
    QTest::newRow("D leap day")        << d << QVariant(QDate(2024, 2, 29)) << QByteArray("20240229") << QVariant(QDate(2024, 2, 29));
    // The year is padded to four digits, so the date always fills its eight positions.
    QTest::newRow("D first year")      << d << QVariant(QDate(1, 1, 1)) << QByteArray("00010101") << QVariant(QDate(1, 1, 1));
    QTest::newRow("D text")            << d << QVariant("2023-12-31") << QByteArray("20231231") << QVariant(QDate(2023, 12, 31));
    QTest::newRow("D null")            << d << QVariant() << QByteArray("        ") << QVariant();
    QTest::newRow("D null date")       << d << QVariant(QDate()) << QByteArray("        ") << QVariant();
    // clang-format on
}

void TestDbfWriter::values()
{
    QFETCH(Field, field);
    QFETCH(QVariant, written);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, read);

    // Every row writes to the same name, so finish() also has to replace the table left by the row
    // before.
    const QString file = path("value.dbf");
    Writer writer(file, {field});
    writer.append({written});
    writer.finish();

    const QByteArray content = readAll(file);
    const int headerLength = 32 + 32 + 1;
    // The slice starts after the 32-byte header, one 32-byte descriptor and the 0x0D terminator.
    // For a field six wide it is eight bytes long: the blank flag of a live record, the value and
    // the closing 0x1A.
    QCOMPARE(content.mid(headerLength, 1 + field.length + 1), " " + bytes + "\x1A");

    // The writer is still in scope here, so the table must be complete on disk once finish()
    // returns, without waiting for the destructor.
    Reader reader(file);
    QCOMPARE(reader.fields(), QList<Field>{field});
    QVERIFY(reader.next());
    const QVariant value = reader.value(0);
    QVERIFY2(sameValue(value, read),
             qPrintable(QStringLiteral("read %1 (%2)").arg(value.toString(), value.typeName())));
    QVERIFY(!reader.next());
}

// Both rows encode the same 18 letters, in the order of the string in the test body, with one byte
// per letter. The driver column is the header byte that tells a reader which code page was used.
void TestDbfWriter::polishLettersInEveryCodePage_data()
{
    QTest::addColumn<CodePage>("codePage");
    QTest::addColumn<char>("driver");
    QTest::addColumn<QByteArray>("bytes");

    // clang-format off
    QTest::newRow("1250") << CodePage::Cp1250 << char(0xC8) << QByteArray::fromHex("b9e6eab3f1f39c9fbfa5c6caa3d1d38c8faf");
    QTest::newRow("852")  << CodePage::Cp852  << char(0x64) << QByteArray::fromHex("a586a988e4a298abbea48fa89de3e0978dbd");
    // clang-format on
}

void TestDbfWriter::polishLettersInEveryCodePage()
{
    QFETCH(CodePage, codePage);
    QFETCH(char, driver);
    QFETCH(QByteArray, bytes);

    const QString letters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    const QString file = path("polish.dbf");
    // The width of 18 equals the number of letters, so the text fits only if width is counted in
    // encoded bytes, one per letter, and not in UTF-8 bytes, two per letter.
    Writer writer(file, {{"NAZWA", FieldType::Character, 18}}, codePage);
    writer.append({letters});
    writer.finish();

    const QByteArray content = readAll(file);
    QCOMPARE(content.at(29), driver);
    QCOMPARE(content.mid(32 + 32 + 1 + 1, 18), bytes);

    Reader reader(file);
    // The reader is not told the code page: it has to find it in the table, and the text below
    // decodes correctly only if it does.
    QCOMPARE(reader.codePage(), codePage);
    QVERIFY(reader.next());
    // The field was defined as NAZWA, so this lookup in lower case also checks that names are
    // matched without regard to case.
    QCOMPARE(reader.value(QStringLiteral("nazwa")), QVariant(letters));
}

// Each row spoils one thing in an otherwise acceptable record, so the message can come from one
// check only. The null QDate() in the last place is a valid empty date. Messages are compared in
// full, so changing their wording in the writer means changing it here.
void TestDbfWriter::refusedValue_data()
{
    QTest::addColumn<QVariantList>("record");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("text too long")  << QVariantList{"ABCDEF", 1, true, QDate()} << "Tekst pola NAZWA ma 6 znaków, a pole mieści 5.";
    QTest::newRow("Polish too long")<< QVariantList{"ŻÓŁWIE", 1, true, QDate()} << "Tekst pola NAZWA ma 6 znaków, a pole mieści 5.";
    // The record number counts from 1 and includes the refused record: one record is already in
    // the table, so this one is number 2.
    QTest::newRow("not in 1250")    << QVariantList{"a→b", 1, true, QDate()} << "Tabela refused.dbf, rekord 2, pole NAZWA: znaku „→” w tekście „a→b” nie ma w stronie kodowej CP1250.";
    QTest::newRow("letter not in 1250")<< QVariantList{"Bodø", 1, true, QDate()} << "Tabela refused.dbf, rekord 2, pole NAZWA: znaku „ø” w tekście „Bodø” nie ma w stronie kodowej CP1250.";
    // The character takes two UTF-16 units, and the message must show it whole, not half of the
    // pair.
    QTest::newRow("outside the BMP")<< QVariantList{"ab😀", 1, true, QDate()} << "Tabela refused.dbf, rekord 2, pole NAZWA: znaku „😀” w tekście „ab😀” nie ma w stronie kodowej CP1250.";
    QTest::newRow("lone surrogate") << QVariantList{QString(QChar(0xD800)), 1, true, QDate()} << QString("Tabela refused.dbf, rekord 2, pole NAZWA: znaku „%1” w tekście „%1” nie ma w stronie kodowej CP1250.").arg(QChar(0xD800));
    // The explicit length of 3 keeps the zero character inside the string; without it the string
    // would end after the first letter.
    QTest::newRow("NUL")            << QVariantList{QString::fromUtf16(u"a\0b", 3), 1, true, QDate()} << "Tabela refused.dbf, rekord 2, pole NAZWA: tekst zawiera znak o kodzie 0.";
    QTest::newRow("number too wide")<< QVariantList{"A", 1234567, true, QDate()} << "Liczba 1234567 nie mieści się w polu NOSNOSC o szerokości 6.";
    QTest::newRow("minus too wide") << QVariantList{"A", -123456, true, QDate()} << "Liczba -123456 nie mieści się w polu NOSNOSC o szerokości 6.";
    // 999999.5 has six digits before the point but rounds to 1000000, which has seven. The check
    // follows the rounding, and the message quotes the rounded number.
    QTest::newRow("rounds too wide")<< QVariantList{"A", 999999.5, true, QDate()} << "Liczba 1000000 nie mieści się w polu NOSNOSC o szerokości 6.";
    QTest::newRow("huge double")    << QVariantList{"A", 1e300, true, QDate()} << QString("Liczba %1 nie mieści się w polu NOSNOSC o szerokości 6.").arg(QString::number(1e300, 'f', 0));
    QTest::newRow("not finite")     << QVariantList{"A", qInf(), true, QDate()} << "Nieprawidłowa wartość pola NOSNOSC: liczba nie jest skończona.";
    QTest::newRow("text not number")<< QVariantList{"A", "12a", true, QDate()} << "Nieprawidłowa wartość pola NOSNOSC: „12a” nie jest liczbą.";
    QTest::newRow("date in number") << QVariantList{"A", QDate(2024, 1, 1), true, QDate()} << "Nieprawidłowa wartość pola NOSNOSC: oczekiwano liczby.";
    QTest::newRow("number in text") << QVariantList{5, 1, true, QDate()} << "Nieprawidłowa wartość pola NAZWA: oczekiwano tekstu.";
    // T is the byte stored for true, yet as text it is refused. Likewise the number 20240101 below
    // is refused for a date although its digits match the stored form.
    QTest::newRow("text in logical")<< QVariantList{"A", 1, "T", QDate()} << "Nieprawidłowa wartość pola BAL_LAD: oczekiwano wartości logicznej.";
    QTest::newRow("bad date text")  << QVariantList{"A", 1, true, "31.12.2024"} << "Nieprawidłowa wartość pola DATA_R: „31.12.2024” nie jest datą rrrr-mm-dd.";
    QTest::newRow("number in date") << QVariantList{"A", 1, true, 20240101} << "Nieprawidłowa wartość pola DATA_R: oczekiwano daty.";
    QTest::newRow("too few values") << QVariantList{"A", 1, true} << "Rekord tabeli refused.dbf ma 3 wartości, a tabela ma 4 pól.";
    // clang-format on
}

void TestDbfWriter::refusedValue()
{
    QFETCH(QVariantList, record);
    QFETCH(QString, message);

    const QString file = path("refused.dbf");
    Writer writer(file,
                  {{"NAZWA", FieldType::Character, 5},
                   {"NOSNOSC", FieldType::Numeric, 6},
                   {"BAL_LAD", FieldType::Logical, 1},
                   {"DATA_R", FieldType::Date, 8}});
    writer.append({"PRZED", 1, false, QDate(2024, 1, 2)});
    try {
        writer.append(record);
        // Reached only when append() did not throw; it ends the test at once, so the checks
        // further down run only after a refusal.
        QFAIL("the record was accepted");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
    // A refused record leaves no trace: the table holds the records around it.
    writer.append({"PO", 2, true, QDate(2024, 1, 3)});
    writer.finish();

    Reader reader(file);
    // The count in the table must not include the refused record, and the two reads below show
    // that none of its bytes were left between its neighbours.
    QCOMPARE(reader.recordCount(), 2u);
    QVERIFY(reader.next());
    QCOMPARE(reader.values(), (QVariantList{"PRZED", 1LL, false, QDate(2024, 1, 2)}));
    QVERIFY(reader.next());
    QCOMPARE(reader.values(), (QVariantList{"PO", 2LL, true, QDate(2024, 1, 3)}));
}

// The valid field placed first in some rows shows that later fields are checked too, not just the
// first one.
void TestDbfWriter::refusedField_data()
{
    QTest::addColumn<QList<Field>>("fields");
    QTest::addColumn<QString>("message");

    const Field ok{"KOD", FieldType::Character, 3};
    // clang-format off
    QTest::newRow("no fields")     << QList<Field>{} << "Tabela bad.dbf musi mieć co najmniej jedno pole.";
    QTest::newRow("empty name")    << QList<Field>{{"", FieldType::Character, 3}} << "Nieprawidłowa definicja pola : nazwa może zawierać tylko litery łacińskie, cyfry i znak _.";
    QTest::newRow("blank in name") << QList<Field>{{"NR FORM", FieldType::Character, 3}} << "Nieprawidłowa definicja pola NR FORM: nazwa może zawierać tylko litery łacińskie, cyfry i znak _.";
    QTest::newRow("Polish name")   << QList<Field>{{"WAGA_ŁAD", FieldType::Character, 3}} << "Nieprawidłowa definicja pola WAGA_ŁAD: nazwa może zawierać tylko litery łacińskie, cyfry i znak _.";
    QTest::newRow("11 characters") << QList<Field>{ok, {"liczba_lad1", FieldType::Numeric, 4}} << "Nieprawidłowa definicja pola liczba_lad1: nazwa ma więcej niż 10 znaków.";
    // The names differ only in case and would be identical once stored in upper case. The message
    // quotes the second one, as it was given.
    QTest::newRow("same name")     << QList<Field>{{"nr_form", FieldType::Character, 7}, {"NR_FORM", FieldType::Character, 7}} << "Nieprawidłowa definicja pola NR_FORM: nazwa powtarza się w tabeli.";
    QTest::newRow("C zero")        << QList<Field>{ok, {"NAZWA", FieldType::Character, 0}} << "Nieprawidłowa definicja pola NAZWA: pole znakowe ma od 1 do 254 znaków i nie ma miejsc po przecinku.";
    QTest::newRow("C 255")         << QList<Field>{{"NAZWA", FieldType::Character, 255}} << "Nieprawidłowa definicja pola NAZWA: pole znakowe ma od 1 do 254 znaków i nie ma miejsc po przecinku.";
    QTest::newRow("N 21")          << QList<Field>{{"ILE", FieldType::Numeric, 21}} << "Nieprawidłowa definicja pola ILE: pole liczbowe ma od 1 do 20 znaków, a miejsc po przecinku najwyżej 15 i o 2 mniej niż szerokość.";
    // Decimals may be at most the width less 2, which leaves room for one digit and the point.
    // Width 4 therefore allows 2 decimals, and 3 is refused.
    QTest::newRow("N decimals")    << QList<Field>{{"ILE", FieldType::Numeric, 4, 3}} << "Nieprawidłowa definicja pola ILE: pole liczbowe ma od 1 do 20 znaków, a miejsc po przecinku najwyżej 15 i o 2 mniej niż szerokość.";
    QTest::newRow("L 2")           << QList<Field>{{"JEST", FieldType::Logical, 2}} << "Nieprawidłowa definicja pola JEST: pole logiczne ma szerokość 1.";
    QTest::newRow("D 10")          << QList<Field>{{"DATA", FieldType::Date, 10}} << "Nieprawidłowa definicja pola DATA: pole daty ma szerokość 8.";
    QTest::newRow("T")             << QList<Field>{{"CZAS", FieldType::DateTime, 8}} << "Nieprawidłowa definicja pola CZAS: typ T nie jest zapisywany w tabelach dBase III.";
    QTest::newRow("M")             << QList<Field>{{"UWAGI", FieldType::Memo, 10}} << "Nieprawidłowa definicja pola UWAGI: typ M nie jest zapisywany w tabelach dBase III.";
    // clang-format on
    QList<Field> wide;
    // Every field is valid by itself and the names are unique, so only the total can be refused:
    // 300 * 254 + 1 = 76201 bytes, more than the 65535 that the two-byte record length in the
    // header can hold.
    for (int i = 0; i < 300; ++i)
        wide.append({QStringLiteral("POLE%1").arg(i), FieldType::Character, 254});
    QTest::newRow("record > 64 KiB") << wide << "Tabela bad.dbf ma za dużo pól lub za długi rekord.";
}

void TestDbfWriter::refusedField()
{
    QFETCH(QList<Field>, fields);
    QFETCH(QString, message);

    const QString file = path("bad.dbf");
    try {
        // The definition is checked in the constructor, before any record is appended.
        Writer writer(file, fields);
        QFAIL("the fields were accepted");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
    // The name bad.dbf is used by this test alone. A file created by one row would stay in the
    // shared directory and make the later rows fail as well.
    QVERIFY(!QFile::exists(file));
}

// Without finish() the target must keep its previous content, even though a record was appended.
void TestDbfWriter::unfinishedWriterLeavesNoFile()
{
    const QString file = path("unfinished.dbf");
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old table");
    // Closing flushes the old content to disk before the writer is given the same path.
    old.close();
    {
        // The inner block destroys the writer before the file is read, so the destructor is
        // covered too: it must not complete the table on its own.
        Writer writer(file, {{"KOD", FieldType::Character, 3}});
        writer.append({"ABC"});
    }
    QCOMPARE(readAll(file), QByteArray("old table"));
}

void TestDbfWriter::writesIntoDevice()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    // Two bytes ahead of the table make its start differ from the start of the device, so any
    // position the writer uses must be relative to where it began.
    buffer.write("XY");
    Writer writer(&buffer, {{"KOD", FieldType::Character, 3}}, CodePage::Cp1250, QDate(2001, 2, 3));
    // 300 records need more than one byte for the count: 300 = 0x012C, stored as 2C 01 00 00.
    for (int i = 0; i < 300; ++i)
        writer.append({QString::number(i)});
    writer.finish();
    // The device must be left at the end of the table, not at a header field, so that whatever the
    // caller writes next follows it.
    QCOMPARE(buffer.pos(), buffer.size());

    const QByteArray table = buffer.data().mid(2);
    QCOMPARE(table.left(4), QByteArray("\x03\x65\x02\x03"));
    // The length is given because the literal contains zero bytes, at which the array would
    // otherwise stop.
    QCOMPARE(table.mid(4, 4), QByteArray("\x2C\x01\0\0", 4)); // 300 records
    QCOMPARE(table.size(), 65 + 300 * 4 + 1);
    // Each record takes 4 bytes, the flag and three characters, so record 299, counted from zero,
    // starts at 65 + 1196 = 1261 and is followed only by the end mark.
    QCOMPARE(table.mid(65 + 299 * 4), QByteArray(" 299\x1A"));
}

// Writer and Reader could share the same misreading of the format and still agree with each other;
// GDAL reads the table with code of its own. The test is skipped where the tool is not installed.
void TestDbfWriter::independentReader()
{
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty())
        QSKIP("ogrinfo (GDAL) is not installed");

    const QString file = path("statki.dbf");
    Writer writer(file,
                  {{"kod_portu", FieldType::Character, 5},
                   {"nr_form", FieldType::Character, 7},
                   {"nazwa_stat", FieldType::Character, 35},
                   {"nosnosc", FieldType::Numeric, 6},
                   {"bal_lad", FieldType::Logical, 1},
                   {"data_r", FieldType::Date, 8},
                   {"kurs", FieldType::Numeric, 8, 2}},
                  CodePage::Cp1250, QDate(2024, 3, 5));
    writer.append({"PLGDY", "0000124", "ŚWIĘTY ŁUKASZ ąćęłńóśźż", 12000, true, QDate(2024, 2, 29), 1.25});
    writer.append({"PLGDY", "0000224", "USUNIĘTY", 1, false, QDate(2024, 3, 1), QVariant()}, true);
    writer.finish();

    // A timeout after 60 seconds or a nonzero exit code gives an empty string, which then fails
    // the search for the expected lines.
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.start(ogrinfo, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };

    const QString summary = run({"-al", "-so", file});
    // The feature count of 2 includes the record marked as deleted. GDAL reports types in its own
    // terms: a logical field appears as a one-character string, and a date with width 10 although
    // it takes 8 bytes in the table.
    for (const char *line : {"Feature Count: 2", "DBF_DATE_LAST_UPDATE=2024-03-05", "KOD_PORTU: String (5.0)",
                             "NR_FORM: String (7.0)", "NAZWA_STAT: String (35.0)", "NOSNOSC: Integer (6.0)",
                             "BAL_LAD: String (1.0)", "DATA_R: Date (10.0)", "KURS: Real (8.2)"})
        QVERIFY2(summary.contains(QLatin1String(line)), line);

    // GDAL takes the code page from the language driver byte, or from the ENCODING open option.
    const QString expected = QStringLiteral("  NR_FORM (String) = 0000124\n"
                                            "  NAZWA_STAT (String) = ŚWIĘTY ŁUKASZ ąćęłńóśźż\n"
                                            "  NOSNOSC (Integer) = 12000\n"
                                            "  BAL_LAD (String) = T\n"
                                            "  DATA_R (Date) = 2024/02/29\n"
                                            "  KURS (Real) = 1.25\n");
    for (const QStringList &options : {QStringList(), QStringList{"-oo", "ENCODING=CP1250"}}) {
        const QString records = run(QStringList{"-al"} + options + QStringList{file});
        QVERIFY2(records.contains(expected), qPrintable(records));
        QVERIFY2(!records.contains(QLatin1String("USUNIĘTY")), "GDAL shows the deleted record");
    }
}

// The generated main() creates a QCoreApplication, so the tests need no display. The moc output is
// included below because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestDbfWriter)
#include "tst_dbfwriter.moc"
