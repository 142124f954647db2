/*
 * Writes tables with Writer, reads them back with Reader and demands the same values, types and
 * deletion marks, or an Error from Writer where a value can't be kept. Fixed rows cover the edges
 * of widths and of qint64, and a seeded generator covers many fields with random values whose
 * outcome is predicted from the numbers alone. Each test finishes its Writer before opening a
 * Reader, since the reader works on the file. Where ogrinfo is installed, GDAL is asked about the
 * same files, so an error shared by Writer and Reader can still be seen.
 */
#include "formats/dbf/error.h"
#include "formats/dbf/reader.h"
#include "formats/dbf/writer.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

using namespace kalvestra::dbf;

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// An invalid expectation stands for null and accepts a null of whatever type. Otherwise the types
// must agree too, because QVariant treats 9 and 9.0 as equal, and an integer column that came back
// as double would go unnoticed.
bool sameValue(const QVariant &read, const QVariant &expected)
{
    if (!expected.isValid())
        return read.isNull();
    return read.typeId() == expected.typeId() && read == expected;
}

// Adds the type name, so a failure between 9 as qlonglong and 9 as double does not print two
// identical texts.
QString shown(const QVariant &value)
{
    return value.isValid() ? QStringLiteral("%1 (%2)").arg(value.toString(), value.typeName()) : QStringLiteral("null");
}

// Every character that code page 1250 gives a byte to, blank to ÿ.
QString everyCharacterOf1250()
{
    // The 224 bytes from 0x20 to 0xFF less the undefined ones give 219 characters, few enough for
    // a single field of 254. The text begins with a blank, so it also checks that leading blanks
    // survive.
    QByteArray bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        bytes.append(char(b));
    QString text = kalvestra::decode(bytes, CodePage::Cp1250);
    text.remove(QChar(0xFFFD)); // the five bytes the code page leaves undefined
    return text;
}

// Zero counts as one digit, since it is written as "0". For 1000 the loop divides three times and
// returns 4.
int digitCount(quint64 magnitude)
{
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

// Negating in unsigned arithmetic is what makes int64Min work: -n would overflow there, while this
// gives 9223372036854775808.
quint64 magnitudeOf(qint64 n)
{
    return n < 0 ? 0 - quint64(n) : quint64(n);
}

// One value of the random round trip and what Reader must give back; an invalid `read` where
// Writer must refuse the value.
struct Case
{
    // `written` and `read` together tell three outcomes apart: both valid, a value to be read
    // back; only `written` valid, a refusal; `written` invalid, an empty value that Writer must
    // take.
    int field;
    QVariant written;
    QVariant read;
    bool deleted;
};

// Random values for every kind of field, with their outcome worked out from the numbers
// themselves rather than from the writer's text.
class CaseMaker
{
public:
    // Keeps a reference to the fields, so the list must outlive the maker. The fixed seed gives
    // the same cases on every run, and adding or reordering a draw changes all cases after it.
    CaseMaker(const QList<Field> &fields, quint32 seed)
        : m_fields(fields)
        , m_random(seed)
    { }

    Case next()
    {
        // One record in four is marked deleted, whatever its value, because the mark must not
        // influence how the value is stored.
        Case c{int(m_random.bounded(qsizetype(m_fields.size()))), {}, {}, m_random.bounded(4) == 0};
        const Field &field = m_fields[c.field];
        if (m_random.bounded(10) == 0) {
            // An empty value: read back empty, a blank text as the empty text.
            if (field.type == FieldType::Character)
                c.read = QString();
            return c;
        }
        switch (field.type) {
        case FieldType::Character:
            text(field, c);
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            number(field, c);
            break;
        case FieldType::Logical:
            c.written = c.read = m_random.bounded(2) == 0;
            break;
        case FieldType::Date:
            // bounded() excludes its upper end, so 9999-12-31 is never drawn here; edgeValues has
            // a row for it.
            c.written = c.read = QDate::fromJulianDay(QDate(1, 1, 1).toJulianDay()
                                                      + m_random.bounded(QDate(1, 1, 1).daysTo(QDate(9999, 12, 31))));
            break;
        default:
            break;
        }
        return c;
    }

private:
    void text(const Field &field, Case &c)
    {
        // Mostly characters of the code page, now and then one it has not got.
        static const QString inside = everyCharacterOf1250() + QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ      ");
        static const QStringList outside{QStringLiteral("ø"), QStringLiteral("ã"), QStringLiteral("→"),
                                         QStringLiteral("😀"), QString(QChar(0))};
        // Up to two characters more than the field holds, so both fitting and overlong texts
        // occur, even for a width of 1.
        const int length = int(m_random.bounded(field.length + 3));
        QString s;
        bool writable = true;
        for (int i = 0; i < length; ++i) {
            if (m_random.bounded(40) == 0) {
                s += outside[m_random.bounded(qsizetype(outside.size()))];
                writable = false;
            } else {
                s += inside[m_random.bounded(qsizetype(inside.size()))];
            }
        }
        c.written = s;
        // Leaving `read` invalid announces the refusal. The length is measured before blanks are
        // trimmed: "a " needs two bytes and must be refused by a field of width 1, although the
        // "a" alone would fit.
        if (!writable || kalvestra::encodedLength(s) > field.length)
            return;
        // Fields are filled up with blanks, so blanks at the end of a text can't be told from
        // padding and are lost. A text of blanks alone comes back as the empty text, not as null.
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1) == u' ')
            --end;
        c.read = s.left(end);
    }

    void number(const Field &field, Case &c)
    {
        // The decimal point and the decimals take their columns even for a whole number: 3 in an
        // N8.2 field, none in a field without decimals.
        const int decimalsPart = field.decimals > 0 ? field.decimals + 1 : 0;
        if (m_random.bounded(2) == 0) {
            // An integer of up to 19 digits, the limits of qint64 now and then.
            qint64 n = 0;
            switch (m_random.bounded(8)) {
            case 0:
                n = int64Min;
                break;
            case 1:
                n = int64Max;
                break;
            default: {
                // Draws the number of digits first, so that short numbers are as frequent as long
                // ones; a plain draw over the whole range would hardly ever give a short one.
                // int64Min has its own case, which keeps the negation below from overflowing.
                const quint64 limit = digitLimit(int(m_random.bounded(1, 20)));
                n = qint64(m_random.bounded(limit));
                if (m_random.bounded(2) == 0)
                    n = -n;
            }
            }
            c.written = qlonglong(n);
            // Sign, digits and decimals must fit together: -42 in N5.1 needs 1 + 2 + 2 = 5 columns
            // and fits, while N4.1 has to refuse it. A field with decimals gives back a double
            // even for a whole number.
            if ((n < 0) + digitCount(magnitudeOf(n)) + decimalsPart <= field.length)
                c.read = field.decimals > 0 ? QVariant(double(n)) : QVariant(qlonglong(n));
            return;
        }
        // A double with at most as many decimals as the field (so no rounding), of up to 15
        // significant digits, which every double keeps exactly.
        const int places = int(m_random.bounded(field.decimals + 1));
        // The sign is put on the integer, so zero stays a plain 0 and never turns into a negative
        // zero.
        qint64 m = qint64(m_random.bounded(digitLimit(int(m_random.bounded(1, 16)))));
        if (m_random.bounded(2) == 0)
            m = -m;
        // Both operands are exact in a double, provided pow returns exact powers of ten, so the
        // division rounds just once. The result is then the double nearest to the decimal number,
        // the same one that reading its text gives.
        const double d = double(m) / std::pow(10.0, places);
        c.written = d;
        // Only digits before the point count: 12345 with 2 places is 123.45, so 3 digits and 3
        // columns for ".45" just fit N6.2. The sign is taken from m because the whole part of
        // -0.05 is 0 and has lost it.
        const quint64 whole = magnitudeOf(m) / quint64(std::pow(10.0, places));
        if ((m < 0) + digitCount(whole) + decimalsPart <= field.length)
            c.read = field.decimals > 0 ? QVariant(d) : QVariant(qlonglong(m));
    }

    static quint64 digitLimit(int digits) // 10^digits, at most 10^18
    {
        // The condition is tested before each multiplication and stops at 10^18, as another factor
        // of ten would exceed qint64. A request for 19 digits therefore gives the same limit as
        // one for 18.
        quint64 limit = 1;
        for (int i = 0; i < digits && limit <= quint64(int64Max) / 10; ++i)
            limit *= 10;
        return limit;
    }

    const QList<Field> &m_fields;
    QRandomGenerator m_random;
};

// A number field of every width and number of decimals that Writer accepts, and texts, logicals
// and dates.
QList<Field> everyKindOfField()
{
    // A field with decimals needs room for a digit and the point, hence width - 2: N3 goes up to
    // one decimal. For width 1 that bound is -1, and the second half of the condition still lets 0
    // decimals through.
    QList<Field> fields;
    for (int width = 1; width <= 20; ++width) {
        for (int decimals = 0; decimals <= std::min(15, width - 2) || decimals == 0; ++decimals)
            fields.append({QStringLiteral("N%1_%2").arg(width).arg(decimals), FieldType::Numeric, width, decimals});
    }
    fields.append({QStringLiteral("F10_3"), FieldType::Float, 10, 3});
    for (int width : {1, 10, 254})
        fields.append({QStringLiteral("C%1").arg(width), FieldType::Character, width});
    fields.append({QStringLiteral("L"), FieldType::Logical, 1});
    fields.append({QStringLiteral("D"), FieldType::Date, 8});
    return fields;
}

// Returns an empty text if the program can't be started, runs longer than a minute or exits with
// an error. The callers then fail on the line they look for.
QString ogrinfo(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ogrinfo"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Whatever Writer accepts, Reader gives back as it was written: numbers at the edges of their
// widths and of qint64, dates, texts of every character of the code page, deletion marks and
// the date of the last update. What Reader could not give back, Writer refuses.
class TestDbfRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a directory that could
    // not be created is reported at once and not as a puzzling file error.
    void init() { QVERIFY(m_dir.isValid()); }
    void edgeValues_data();
    void edgeValues();
    void refusedEdgeValues_data();
    void refusedEdgeValues();
    void randomValues();
    void lastUpdate_data();
    void lastUpdate();
    void independentReaderAgrees();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Shared by all the tests and removed with the object. Tests use different file names, while
    // the rows of one test write over the same file.
    QTemporaryDir m_dir;
};

void TestDbfRoundTrip::edgeValues_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read"); // invalid: a null value
    QTest::addColumn<bool>("deleted");

    const Field n1{"N1", FieldType::Numeric, 1};
    const Field n6{"N6", FieldType::Numeric, 6};
    const Field n19{"N19", FieldType::Numeric, 19};
    const Field n20{"N20", FieldType::Numeric, 20};
    const Field n82{"N82", FieldType::Numeric, 8, 2};
    const Field n2015{"N2015", FieldType::Numeric, 20, 15};
    const Field n204{"N204", FieldType::Numeric, 20, 4};
    const Field c1{"C1", FieldType::Character, 1};
    const Field c5{"C5", FieldType::Character, 5};
    const Field c254{"C254", FieldType::Character, 254};
    const Field l{"L", FieldType::Logical, 1};
    const Field d{"D", FieldType::Date, 8};
    const QString all = everyCharacterOf1250();
    const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    // clang-format off
    QTest::newRow("N1 0")                << n1 << QVariant(0) << QVariant(0LL) << false;
    QTest::newRow("N1 9")                << n1 << QVariant(9) << QVariant(9LL) << true;
    QTest::newRow("N6 widest")           << n6 << QVariant(999999) << QVariant(999999LL) << false;
    // The sign takes a column, so the most negative number has one digit less than the widest
    // positive one: -99999 against 999999.
    QTest::newRow("N6 most negative")    << n6 << QVariant(-99999) << QVariant(-99999LL) << true;
    QTest::newRow("N19 INT64_MAX")       << n19 << QVariant(int64Max) << QVariant(int64Max) << false;
    QTest::newRow("N19 most negative")   << n19 << QVariant(-999999999999999999LL) << QVariant(-999999999999999999LL) << false;
    QTest::newRow("N20 INT64_MIN")       << n20 << QVariant(int64Min) << QVariant(int64Min) << false;
    QTest::newRow("N20 INT64_MIN text")  << n20 << QVariant("-9223372036854775808") << QVariant(int64Min) << true;
    // -2^63 is a power of two and thus exact as a double, so it may go into an integer field
    // without loss. Its positive counterpart is one above the range and is refused in
    // refusedEdgeValues.
    QTest::newRow("N20 -2^63 double")    << n20 << QVariant(-0x1p63) << QVariant(int64Min) << false;
    QTest::newRow("N20 INT64_MAX")       << n20 << QVariant(int64Max) << QVariant(int64Max) << false;
    QTest::newRow("N20 unsigned")        << n20 << QVariant(quint64(int64Max)) << QVariant(int64Max) << false;
    QTest::newRow("N20 null")            << n20 << QVariant() << QVariant() << true;
    QTest::newRow("N8.2 widest")         << n82 << QVariant(99999.99) << QVariant(99999.99) << false;
    QTest::newRow("N8.2 most negative")  << n82 << QVariant(-9999.99) << QVariant(-9999.99) << false;
    QTest::newRow("N8.2 small negative") << n82 << QVariant(-0.01) << QVariant(-0.01) << false;
    // 0.125 is exact in binary, a true tie between 0.12 and 0.13, so the row settles that ties
    // round away from zero here; rounding to even would give 0.12.
    QTest::newRow("N8.2 rounded")        << n82 << QVariant(0.125) << QVariant(0.13) << false;
    QTest::newRow("N20.15")              << n2015 << QVariant(1234.123456789012) << QVariant(1234.123456789012) << false;
    // Written as an integer but read as a double, because the field has decimals. The number takes
    // 14 digits and 5 more columns of the 20.
    QTest::newRow("N20.4 integer")       << n204 << QVariant(12345678901234LL) << QVariant(12345678901234.0) << false;
    QTest::newRow("C1 empty")            << c1 << QVariant(QString()) << QVariant(QString()) << false;
    QTest::newRow("C1 letter")           << c1 << QVariant("ż") << QVariant("ż") << true;
    QTest::newRow("C5 trailing blanks")  << c5 << QVariant("ab   ") << QVariant("ab") << false;
    QTest::newRow("C5 leading blanks")   << c5 << QVariant("  ab") << QVariant("  ab") << false;
    QTest::newRow("C254 full")           << c254 << QVariant(QString(254, u'Ż')) << QVariant(QString(254, u'Ż')) << false;
    QTest::newRow("C254 every letter")   << c254 << QVariant(all) << QVariant(all) << true;
    QTest::newRow("C254 Polish")         << c254 << QVariant(polish) << QVariant(polish) << false;
    QTest::newRow("L true")              << l << QVariant(true) << QVariant(true) << true;
    QTest::newRow("L null")              << l << QVariant() << QVariant() << false;
    QTest::newRow("D 1900")              << d << QVariant(QDate(1900, 1, 1)) << QVariant(QDate(1900, 1, 1)) << false;
    QTest::newRow("D 1979")              << d << QVariant(QDate(1979, 12, 31)) << QVariant(QDate(1979, 12, 31)) << false;
    QTest::newRow("D 2155")              << d << QVariant(QDate(2155, 12, 31)) << QVariant(QDate(2155, 12, 31)) << true;
    QTest::newRow("D first day")         << d << QVariant(QDate(1, 1, 1)) << QVariant(QDate(1, 1, 1)) << false;
    QTest::newRow("D last day")          << d << QVariant(QDate(9999, 12, 31)) << QVariant(QDate(9999, 12, 31)) << false;
    QTest::newRow("D null")              << d << QVariant() << QVariant() << false;
    // clang-format on
}

void TestDbfRoundTrip::edgeValues()
{
    QFETCH(Field, field);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    QFETCH(bool, deleted);

    const QString file = path(QStringLiteral("edge.dbf"));
    Writer writer(file, {field});
    writer.append({written}, deleted);
    // The writer is still in scope when the file is opened again, so the table has to be completed
    // by this call and not by a destructor.
    writer.finish();

    Reader reader(file);
    QVERIFY(reader.next());
    QCOMPARE(reader.isDeleted(), deleted);
    const QVariant value = reader.value(0);
    QVERIFY2(sameValue(value, read), qPrintable(QStringLiteral("read %1").arg(shown(value))));
}

// Two different refusals are told apart: a number whose text is wider than the field, and one that
// fits the columns but lies outside qint64.
void TestDbfRoundTrip::refusedEdgeValues_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("message");

    const Field n19{"N19", FieldType::Numeric, 19};
    const Field n20{"N20", FieldType::Numeric, 20};
    const Field n204{"N204", FieldType::Numeric, 20, 4};
    const QString range = QStringLiteral("Nieprawidłowa wartość pola N20: liczba %1 wykracza poza zakres od "
                                         "-9223372036854775808 do 9223372036854775807.");
    // clang-format off
    QTest::newRow("N19 INT64_MIN")     << n19 << QVariant(int64Min) << "Liczba -9223372036854775808 nie mieści się w polu N19 o szerokości 19.";
    QTest::newRow("N20 2^63")          << n20 << QVariant(0x1p63) << range.arg("9223372036854775808");
    QTest::newRow("N20 1e19")          << n20 << QVariant(1e19) << range.arg("10000000000000000000");
    // Doubles of this size are 2048 apart, so subtracting 1 would round back to -2^63 and be
    // accepted. 4096 gives a number that is really below the range.
    QTest::newRow("N20 below INT64")   << n20 << QVariant(-0x1p63 - 4096) << range.arg("-9223372036854779904");
    // The message shows 2^64 and not the maximum 2^64 - 1, as the number is reported after
    // rounding to a double. The text of nineteen nines below likewise appears as 10^19.
    QTest::newRow("N20 unsigned")      << n20 << QVariant(std::numeric_limits<quint64>::max()) << range.arg("18446744073709551616");
    QTest::newRow("N20 19-digit text") << n20 << QVariant("9999999999999999999") << range.arg("10000000000000000000");
    // The number is within qint64, but the point and four zeros raise its 19 digits to 24 columns.
    QTest::newRow("N20.4 INT64_MAX")   << n204 << QVariant(int64Max) << "Liczba 9223372036854775807.0000 nie mieści się w polu N204 o szerokości 20.";
    // clang-format on
}

void TestDbfRoundTrip::refusedEdgeValues()
{
    QFETCH(Field, field);
    QFETCH(QVariant, written);
    QFETCH(QString, message);

    Writer writer(path(QStringLiteral("refused.dbf")), {field});
    try {
        writer.append({written});
        QFAIL("the value was accepted");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
    // A refused record must not be counted, or the table would claim more records than it has.
    QCOMPARE(writer.recordCount(), 0u);
}

// All records go into one table of every field kind, so refused values lie between accepted ones
// and any trace they left would shift what follows.
void TestDbfRoundTrip::randomValues()
{
    const QList<Field> fields = everyKindOfField();
    const QString file = path(QStringLiteral("random.dbf"));
    Writer writer(file, fields);
    CaseMaker maker(fields, 20260322);
    QList<Case> written;
    for (int i = 0; i < 4000; ++i) {
        const Case c = maker.next();
        // Starts with a null in every column and fills one, so each record tests a single value
        // and the other columns must take nulls.
        QVariantList values(fields.size());
        values[c.field] = c.written;
        bool accepted = true;
        try {
            writer.append(values, c.deleted);
        } catch (const Error &) {
            accepted = false;
        }
        // Refusal is expected only for a real value without a readable outcome. An empty number
        // has both sides invalid and still has to be accepted.
        const bool expected = c.read.isValid() || !c.written.isValid();
        QVERIFY2(accepted == expected,
                 qPrintable(QStringLiteral("%1 into %2: %3")
                                .arg(shown(c.written), fields[c.field].name, accepted ? "accepted" : "refused")));
        // Only accepted cases are kept, in order, so the list matches the records of the file one
        // to one in the loop below.
        if (accepted)
            written.append(c);
    }
    writer.finish();

    Reader reader(file);
    QCOMPARE(reader.recordCount(), quint32(written.size()));
    for (const Case &c : std::as_const(written)) {
        QVERIFY(reader.next());
        QCOMPARE(reader.isDeleted(), c.deleted);
        const QVariant value = reader.value(c.field);
        QVERIFY2(
            sameValue(value, c.read),
            qPrintable(
                QStringLiteral("%1 into %2 read as %3").arg(shown(c.written), fields[c.field].name, shown(value))));
    }
}

// The header keeps the year in one byte counted from 1900, so 1900 and 2155 are its two ends. The
// dates around 1980 and in 2079 lie where a two-digit reading of the year would go wrong.
void TestDbfRoundTrip::lastUpdate_data()
{
    QTest::addColumn<QDate>("date");
    for (const QDate &date : {QDate(1900, 1, 1), QDate(1979, 12, 31), QDate(1980, 1, 1), QDate(1999, 12, 31),
                              QDate(2000, 2, 29), QDate(2079, 6, 30), QDate(2155, 12, 31)})
        QTest::newRow(qPrintable(date.toString(Qt::ISODate))) << date;
}

void TestDbfRoundTrip::lastUpdate()
{
    QFETCH(QDate, date);
    const QString file = path(QStringLiteral("dated.dbf"));
    Writer writer(file, {{"KOD", FieldType::Character, 3}}, CodePage::Cp1250, date);
    // No record is appended: a table with a header alone must be valid too.
    writer.finish();
    QCOMPARE(Reader(file).lastUpdate(), date);
    // GDAL is an extra check here and its absence passes silently; independentReaderAgrees reports
    // it as skipped. The option -so asks for the summary, which contains the date.
    if (!QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty()) {
        const QString info = ogrinfo({QStringLiteral("-al"), QStringLiteral("-so"), file});
        QVERIFY2(info.contains(QStringLiteral("DBF_DATE_LAST_UPDATE=") + date.toString(Qt::ISODate)), qPrintable(info));
    }
}

// GDAL, a reader we did not write, sees the edge values as ours does (it takes an N field of 19
// or more digits as a double, which holds -2^63 exactly).
void TestDbfRoundTrip::independentReaderAgrees()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty())
        QSKIP("ogrinfo (GDAL) is not installed");
    const QString file = path(QStringLiteral("edges.dbf"));
    Writer writer(file,
                  {{"N20", FieldType::Numeric, 20},
                   {"N18", FieldType::Numeric, 18},
                   {"N6", FieldType::Numeric, 6},
                   {"N82", FieldType::Numeric, 8, 2},
                   {"TEKST", FieldType::Character, 20},
                   {"DATA", FieldType::Date, 8}},
                  CodePage::Cp1250, QDate(1979, 12, 31));
    // Each number fills its column: the 17 digits and the sign of the second one take all 18
    // places, and -9999.99 all 8.
    writer.append(
        {int64Min, -99999999999999999LL, -99999, -9999.99, QStringLiteral("Zażółć gęślą jaźń"), QDate(1900, 1, 1)});
    // The quotes, the dash and the euro sign have codes from 0x80 to 0x9F in code page 1250, which
    // are control codes in ISO 8859-2, so a reader that assumed the wrong Polish encoding would
    // not return them.
    writer.append({0, 999999999999999999LL, 999999, 99999.99, QStringLiteral("€„”–"), QDate(2155, 12, 31)});
    writer.finish();

    // Looks for lines anywhere in the output, which does not check which record they belong to;
    // the comparison with Reader below does that. GDAL writes dates of fields with slashes but the
    // update date with hyphens.
    const QString info = ogrinfo({QStringLiteral("-al"), file});
    for (const QString &line :
         {QStringLiteral("DBF_DATE_LAST_UPDATE=1979-12-31"), QStringLiteral("N20 (Real) = -9223372036854775808"),
          QStringLiteral("N18 (Integer64) = -99999999999999999"),
          QStringLiteral("N18 (Integer64) = 999999999999999999"), QStringLiteral("N6 (Integer) = -99999"),
          QStringLiteral("N6 (Integer) = 999999"), QStringLiteral("N82 (Real) = -9999.99"),
          QStringLiteral("N82 (Real) = 99999.99"), QStringLiteral("TEKST (String) = Zażółć gęślą jaźń"),
          QStringLiteral("TEKST (String) = €„”–"), QStringLiteral("DATA (Date) = 1900/01/01"),
          QStringLiteral("DATA (Date) = 2155/12/31")})
        QVERIFY2(info.contains(line), qPrintable(line + QStringLiteral("\n") + info));

    // Reads the same file with Reader, so both programs are held to the same values. Here N20 must
    // be an exact integer and not a double.
    Reader reader(file);
    QCOMPARE(reader.lastUpdate(), QDate(1979, 12, 31));
    QVERIFY(reader.next());
    QCOMPARE(reader.values(),
             (QVariantList{qlonglong(int64Min), -99999999999999999LL, -99999LL, -9999.99,
                           QStringLiteral("Zażółć gęślą jaźń"), QDate(1900, 1, 1)}));
    QVERIFY(reader.next());
    QCOMPARE(
        reader.values(),
        (QVariantList{0LL, 999999999999999999LL, 999999LL, 99999.99, QStringLiteral("€„”–"), QDate(2155, 12, 31)}));
}

QTEST_GUILESS_MAIN(TestDbfRoundTrip)
#include "tst_dbfroundtrip.moc"
