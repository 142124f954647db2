// Tables of fuzzed fields and values written by the dBase writer and read back by the reader:
// every record the writer took must come back with the values that went in, as far as the field
// keeps them (texts without trailing blanks, numbers rounded to the field's decimals).
#include "formats/dbf/reader.h"
#include "formats/dbf/writer.h"
#include "support.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace fuzz = kalvestra::fuzz;
using namespace kalvestra::dbf;

namespace {

// Letters of each of the code pages, of none of them, digits and signs of numbers, blanks and
// control characters; a text may also take any UTF-16 unit.
constexpr char16_t kTextAlphabet[]
    = {u' ', u'A', u'z', u'0', u'1', u'5', u'9', u'-', u'+', u'.', u'e', u'E',  u':',  u'"',  u'ą',
       u'Ł', u'ś', u'Ż', u'ó', u'€', u'ß', u'Å', u'ø', u'ė', u'│', u'→', u'\t', u'\n', u'\0', u'\x7F'};
// What a field name may hold, and two characters it may not.
constexpr char16_t kNameAlphabet[] = {u'A', u'B', u'Z', u'a', u'z', u'0', u'9', u'_', u'ą', u'-'};

// The length counts picks, not UTF-16 units: a surrogate pair adds two, so the text can become
// longer than maxLength.
QString text(FuzzedDataProvider &in, std::size_t maxLength)
{
    QString s;
    const auto length = in.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    // Once the input is used up each pick would be 0, a blank; stopping here avoids a long tail of
    // them.
    for (std::size_t i = 0; i < length && in.remaining_bytes() > 0; ++i) {
        // The range is inclusive and has two values past the alphabet: the first adds the
        // surrogate pair, the second any unit at all, lone surrogates included.
        const auto pick = in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTextAlphabet) + 1);
        if (pick < std::size(kTextAlphabet))
            s += QChar(kTextAlphabet[pick]);
        else if (pick == std::size(kTextAlphabet))
            s += QString::fromUtf16(u"\U0001F6A2"); // a surrogate pair
        else
            s += QChar(in.ConsumeIntegral<char16_t>());
    }
    return s;
}

// Lengths run from empty to beyond the ten characters a dBase field name can hold, so refused
// names come up as well as good ones.
QString name(FuzzedDataProvider &in)
{
    QString s;
    const auto length = in.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < length; ++i)
        s += QChar(in.PickValueInArray(kNameAlphabet));
    return s;
}

Field field(FuzzedDataProvider &in)
{
    Field f{name(in),
            in.PickValueInArray({FieldType::Character, FieldType::Numeric, FieldType::Float, FieldType::Logical,
                                 FieldType::Date, FieldType::Integer}),
            0, 0};
    // Mostly widths the type may have, sometimes any, to reach the refusals too.
    const bool any = in.ConsumeIntegralInRange(0, 7) == 0;
    switch (f.type) {
    case FieldType::Character:
        // The wider range adds 0, 255 and 256, just outside the usual limits on both sides.
        f.length = in.ConsumeIntegralInRange(any ? 0 : 1, any ? 256 : 254);
        f.decimals = any ? in.ConsumeIntegralInRange(0, 2) : 0;
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        f.length = in.ConsumeIntegralInRange(any ? 0 : 1, any ? 40 : 20);
        // A number with decimals needs room for one digit and the point: length 5 allows 3, as in
        // 1.234. For length 1 the difference is -1, and the maximum keeps the range from being
        // inverted, which the provider does not accept.
        f.decimals = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0, any ? 20 : std::max(0, f.length - 2));
        break;
    default:
        f.length = any ? in.ConsumeIntegralInRange(0, 9) : (f.type == FieldType::Date ? 8 : 1);
        f.decimals = any ? in.ConsumeIntegralInRange(0, 2) : 0;
    }
    return f;
}

// The exponent may be at most 18: 10^18 still fits a qlonglong, 10^19 overflows. The only caller
// draws it from 0 to 18.
qlonglong powerOfTen(int exponent)
{
    qlonglong p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

QDate date(FuzzedDataProvider &in)
{
    // Julian days of 0001-01-01 and 9999-12-31, with some room on both sides.
    return QDate::fromJulianDay(in.ConsumeIntegralInRange<qint64>(1721426 - 1000, 5373484 + 1000));
}

// The kind of value is drawn without regard to the field's type, so mismatches reach the writer
// too. When the input runs out the draw gives 0, and the remaining values are null.
QVariant value(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 13)) {
    case 0:
        return {};
    case 1:
        return text(in, 256);
    case 2:
        return text(in, 24); // short texts: mostly numbers and dates written as text
    case 3:
        return qlonglong(in.ConsumeIntegral<qint64>());
    case 4: {
        // Drawing the magnitude first makes short numbers as likely as long ones; an exponent of 2
        // gives -100 to 100. A plain 64-bit draw would nearly all be too wide for a narrow field.
        const qlonglong bound = powerOfTen(in.ConsumeIntegralInRange(0, 18));
        return in.ConsumeIntegralInRange<qlonglong>(-bound, bound);
    }
    case 5:
        return in.ConsumeIntegral<int>();
    case 6:
        return qulonglong(in.ConsumeIntegral<quint64>());
    case 7:
        return in.ConsumeFloatingPoint<double>();
    case 8: {
        // Reaches past the range of a 64-bit integer, so whole-looking doubles that cannot be held
        // as one are tried as well.
        const double bound = std::pow(10.0, in.ConsumeIntegralInRange(0, 21));
        return in.ConsumeFloatingPointInRange(-bound, bound);
    }
    case 9: {
        // Any bit pattern: infinities, NaNs, subnormals.
        const auto bits = in.ConsumeIntegral<std::uint64_t>();
        double d;
        // Copying the bytes is the defined way to view an integer's bits as a double; a pointer
        // cast would break the aliasing rules.
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 10:
        return in.ConsumeBool();
    case 11:
        return date(in);
    case 12:
        // Only the day is expected back, as dateOf drops the time; 86399999 is the last
        // millisecond of a day.
        return QDateTime(date(in), QTime::fromMSecsSinceStartOfDay(in.ConsumeIntegralInRange(0, 86399999)), Qt::UTC);
    default:
        // A date written as text, in the same ISO form that dateOf parses when it works out the
        // expected value.
        return date(in).toString(Qt::ISODate);
    }
}

struct Row
{
    // One value for each field, in the order of the fields; readBack pairs them by index.
    QVariantList values;
    bool deleted;
};

QString fieldText(const Field &f)
{
    return QStringLiteral("%1 %2(%3,%4)").arg(f.name, QChar(char(f.type))).arg(f.length).arg(f.decimals);
}

// Does not return, and the comparisons depend on that: after a type mismatch is reported they go
// on to convert the value without testing again.
[[noreturn]] void differs(const Field &f, quint32 record, const QVariant &written, const QVariant &read)
{
    fuzz::finding(QStringLiteral("field %1, record %2: written %3, read %4")
                      .arg(fieldText(f))
                      .arg(record)
                      .arg(fuzz::describe(written), fuzz::describe(read)));
}

// A number as the writer takes it: null, a whole number or a double.
struct Number
{
    // When set, the other members carry no meaning; otherwise whole tells whether integer or real
    // holds the value.
    bool null = false;
    bool whole = false;
    qlonglong integer = 0;
    double real = 0;
};

Number numberOf(const QVariant &v)
{
    if (v.isNull())
        return {true};
    switch (v.typeId()) {
    case QMetaType::QString: {
        // Blanks around a number do not count, and a text of nothing else is null: " 12 " is 12, "
        // " is no number at all.
        const QString t = v.toString().trimmed();
        bool ok = false;
        if (t.isEmpty())
            return {true};
        // Tried as an integer first to keep every digit: 9007199254740993 would turn into ...992
        // as a double. Texts such as 1.5 or 1e3 fail here and are read as doubles.
        if (const qlonglong n = t.toLongLong(&ok); ok)
            return {false, true, n};
        return {false, false, 0, t.toDouble()};
    }
    case QMetaType::ULongLong:
        // Larger values do not fit the signed integer and would come out negative, so they are
        // compared as doubles.
        if (v.toULongLong() > qulonglong(std::numeric_limits<qlonglong>::max()))
            return {false, false, 0, double(v.toULongLong())};
        return {false, true, v.toLongLong()};
    case QMetaType::Double:
        return {false, false, 0, v.toDouble()};
    default:
        // Covers the signed integers and Bool, where true counts as 1.
        return {false, true, v.toLongLong()};
    }
}

bool near(double a, double b, double halfUnit)
{
    // The gap between doubles at the larger of the two magnitudes. Around 1e17 it is 16, far more
    // than half a decimal unit, so the tolerance has to grow with the number.
    const double ulp
        = std::nextafter(std::max(std::fabs(a), std::fabs(b)), HUGE_VAL) - std::max(std::fabs(a), std::fabs(b));
    // With two decimals halfUnit is 0.005: 1.236 may come back as 1.24, 0.004 away, but not as
    // 1.23, 0.006 away. The small extras absorb the rounding of the arithmetic itself.
    return std::fabs(a - b) <= halfUnit * (1 + 1e-9) + 4 * ulp;
}

void compareNumber(const Field &f, quint32 record, const QVariant &written, const QVariant &read)
{
    const Number n = numberOf(written);
    // A null must come back as an invalid variant, not as 0.
    if (n.null) {
        if (read.isValid())
            differs(f, record, written, read);
        return;
    }
    if (f.decimals == 0) {
        if (read.typeId() != QMetaType::LongLong)
            differs(f, record, written, read);
        const qlonglong r = read.toLongLong();
        // Whole numbers must match exactly. A double may be off by a half, so 2.5 passes as 2 or
        // as 3. The subtraction uses long double because a 64-bit integer can have more digits
        // than a double keeps.
        if (n.whole ? r != n.integer : std::fabs(static_cast<long double>(r) - n.real) > 0.5L)
            differs(f, record, written, read);
        return;
    }
    if (read.typeId() != QMetaType::Double)
        differs(f, record, written, read);
    const double r = read.toDouble();
    // Here the reader returns a double, so a whole number is compared with its nearest double;
    // only a written double gets the tolerance of half a unit in the last decimal.
    if (n.whole ? r != double(n.integer) : !near(r, n.real, 0.5 * std::pow(10.0, -f.decimals)))
        differs(f, record, written, read);
}

QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString(), Qt::ISODate);
    return v.toDate();
}

void compare(const Field &f, quint32 record, const QVariant &written, const QVariant &read)
{
    switch (f.type) {
    case FieldType::Character: {
        QString expected = written.toString();
        // The field is padded with blanks to its width, so blanks at the end cannot be told from
        // padding: "ab  " comes back as "ab". Leading blanks must survive, and a null is expected
        // as an empty text.
        while (expected.endsWith(QLatin1Char(' ')))
            expected.chop(1);
        if (read.typeId() != QMetaType::QString || read.toString() != expected)
            differs(f, record, written, read);
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float:
        compareNumber(f, record, written, read);
        return;
    case FieldType::Logical:
        // A null must read as an invalid variant; anything else must come back as a Bool of the
        // same truth value.
        if (written.isNull() ? read.isValid() : read.typeId() != QMetaType::Bool || read.toBool() != written.toBool())
            differs(f, record, written, read);
        return;
    case FieldType::Date: {
        const QDate expected = dateOf(written);
        // Where the written value yields no valid date, as with a null or an empty text, the field
        // must read as null.
        if (expected.isValid() ? read.typeId() != QMetaType::QDate || read.toDate() != expected : read.isValid())
            differs(f, record, written, read);
        return;
    }
    default:
        // Reached only if a record was taken with such a field, since compare runs once per value
        // of a taken record. Integer is the type drawn here that leads to it.
        fuzz::finding(QStringLiteral("the writer took field %1 of a type it does not write").arg(fieldText(f)));
    }
}

void readBack(const QString &path, const QList<Field> &fields, CodePage codePage, QDate lastUpdate,
              const QList<Row> &rows)
{
    Reader reader(path);
    if (reader.version() != 0x03 || reader.codePage() != codePage)
        fuzz::finding(QStringLiteral("version %1, code page %2 read back")
                          .arg(reader.version())
                          .arg(codePageName(reader.codePage())));
    if (reader.lastUpdate() != lastUpdate)
        fuzz::finding(QStringLiteral("last update %1 read back as %2")
                          .arg(lastUpdate.toString(Qt::ISODate), reader.lastUpdate().toString(Qt::ISODate)));
    // The comparison is with the fields the writer reports, not with those it was asked for.
    if (reader.fields() != fields) {
        QStringList written, read;
        for (const Field &f : fields)
            written << fieldText(f);
        for (const Field &f : reader.fields())
            read << fieldText(f);
        fuzz::finding(QStringLiteral("fields %1 read back as %2")
                          .arg(written.join(QLatin1String(", ")), read.join(QLatin1String(", "))));
    }
    if (reader.recordCount() != quint32(rows.size()))
        fuzz::finding(QStringLiteral("%1 records written, %2 read").arg(rows.size()).arg(reader.recordCount()));
    // Deleted records are expected in their place like the others, so the rows pair up by position
    // alone.
    for (const Row &row : rows) {
        if (!reader.next())
            fuzz::finding(QStringLiteral("record %1 is missing").arg(reader.recordNumber() + 1));
        if (reader.isDeleted() != row.deleted)
            fuzz::finding(QStringLiteral("record %1 has lost or gained its deletion mark").arg(reader.recordNumber()));
        for (qsizetype i = 0; i < fields.size(); ++i)
            compare(fields[i], reader.recordNumber(), row.values[i], reader.value(int(i)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const CodePage codePage = in.PickValueInArray({CodePage::Cp1250, CodePage::Cp852, CodePage::Cp437});
    // From before the years the header can hold to after them.
    const QDate lastUpdate = QDate::fromJulianDay(in.ConsumeIntegralInRange<qint64>(2378497, 2524593));
    // At least one field, but possibly no rows, so tables without records are checked as well.
    QList<Field> fields(in.ConsumeIntegralInRange(1, 6));
    for (Field &f : fields)
        f = field(in);
    QList<Row> rows(in.ConsumeIntegralInRange(0, 6));
    for (Row &row : rows) {
        row.deleted = in.ConsumeBool();
        for (qsizetype i = 0; i < fields.size(); ++i)
            row.values.append(value(in));
    }

    const QString path = fuzz::scratchPath(QStringLiteral("roundtrip.dbf"));
    QList<Field> written;
    QList<Row> taken;
    try {
        Writer writer(path, fields, codePage, lastUpdate);
        // Asked for only once the constructor has accepted the fields; a refusal there goes to the
        // outer handler.
        written = writer.fields();
        for (const Row &row : std::as_const(rows)) {
            try {
                // The row is noted as taken only after append returns, so taken lists exactly the
                // records the file should hold, in their order.
                writer.append(row.values, row.deleted);
                taken.append(row);
            } catch (const Error &) {
                // a refused record leaves no trace; the next one is written after the last taken
            }
        }
        // The table must be finished before it is read; the writer is also destroyed at the end of
        // this block, ahead of readBack.
        writer.finish();
    } catch (const Error &) {
        // Refusing the whole table is a valid outcome, and there is then nothing to compare.
        return 0;
    }
    try {
        readBack(path, written, codePage, lastUpdate, taken);
    } catch (const Error &e) {
        // The same exception that ends an input quietly above is a finding here: a table the
        // writer completed has to be readable.
        fuzz::finding(QStringLiteral("the reader refuses what the writer wrote: %1").arg(e.message()));
    }
    return 0;
}
