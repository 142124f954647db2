/*
 * Keeps the values of one table row in the form their field definitions allow. A Record starts
 * with an empty value per field, in the order of the table's fields, and both set() overloads pass
 * what they are given through normalized(), which converts it to the field's type or throws
 * StoreError. Numbers take the longest path: numberOf() reads them as an exact integer or a
 * double, then normalizedInteger() or normalizedDecimal() checks them against the field's width.
 * NumberRefusal words the errors of that path.
 */
#include "record.h"

#include "storeerror.h"

#include <cmath>
#include <limits>
#include <optional>

namespace kalvestra::store {
namespace {

// A number as it was given: exact when it came as an integer (or the text of one), else a double.
struct Number
{
    // Tells which of the next two members counts. Integers stay out of double because it cannot
    // hold each one above 2^53.
    bool exact;
    qint64 integer;
    double real;
};

// Gives nothing when the value is neither a number nor text that reads as one.
std::optional<Number> numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Number{true, value.toLongLong(), 0};
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Beyond qint64 no field of ours holds it: as a double it is refused for its width.
        const qulonglong n = value.toULongLong();
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            return Number{false, 0, double(n)};
        return Number{true, qint64(n), 0};
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return Number{false, 0, value.toDouble()};
    default:
        break;
    }
    // Integer text is tried first to keep all its digits. "12" becomes exact, while "12.0" and
    // integers too long for qint64 go on as doubles. Blank text fails both conversions.
    const QString text = value.toString().trimmed();
    bool ok = false;
    if (const qint64 n = text.toLongLong(&ok); ok)
        return Number{true, n, 0};
    if (const double d = text.toDouble(&ok); ok)
        return Number{false, 0, d};
    return std::nullopt;
}

qint64 powerOfTen(int exponent) // 0 to 18
{
    qint64 power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// What a field of `width` characters holds without decimals; a minus sign takes one of them.
qint64 largestInteger(int width)
{
    return width >= 19 ? std::numeric_limits<qint64>::max() : powerOfTen(width) - 1;
}

// Width 4 gives -999. Width 1 gives 0, since the sign alone would fill the field. The type's own
// minimum needs 20 characters, one more than its maximum, hence the different bound.
qint64 smallestInteger(int width)
{
    return width >= 20 ? std::numeric_limits<qint64>::min() : -(powerOfTen(width - 1) - 1);
}

// Holds references to its constructor's arguments, so it must not outlive the normalized() call
// that makes it. Its methods return the error, and the caller throws it.
class NumberRefusal
{
public:
    NumberRefusal(const TableDef &table, const FieldDef &field, const QVariant &value, qint64 recno)
        : m_table(table)
        , m_field(field)
        , m_value(value)
        , m_recno(recno)
    { }

    StoreError tooWide() const
    {
        QString text = QStringLiteral("Wartość „%1” nie mieści się w polu %2.%3 (szerokość %4")
                           .arg(m_value.toString(), m_table.name, m_field.name)
                           .arg(m_field.width);
        if (m_field.decimals > 0)
            text += QStringLiteral(", miejsca po przecinku: %1").arg(m_field.decimals);
        return error(text + QLatin1Char(')'));
    }

    StoreError notANumber() const
    {
        return error(QStringLiteral("Wartość „%1” w polu %2.%3 nie jest liczbą")
                         .arg(m_value.toString(), m_table.name, m_field.name));
    }

private:
    StoreError error(const QString &text) const
    {
        // The record number is mentioned only when it is above zero.
        const QString record = m_recno > 0 ? QStringLiteral(", zapis nr %1").arg(m_recno) : QString();
        return StoreError(text + record + QLatin1Char('.'), StoreError::Kind::Invalid);
    }

    const TableDef &m_table;
    const FieldDef &m_field;
    const QVariant &m_value;
    qint64 m_recno;
};

// Doubles are accepted only when whole: 12.0 is stored as 12, while 12.5 is refused, not rounded,
// with the same message as a number that is too wide.
QVariant normalizedInteger(const FieldDef &field, const Number &number, const NumberRefusal &refusal)
{
    qint64 n = number.integer;
    if (!number.exact) {
        const double d = number.real;
        // NaN is sorted out first, as it compares false with everything and would otherwise get
        // the wrong message.
        if (std::isnan(d))
            throw refusal.notANumber();
        // 2^63 bounds qint64 exactly; only then may the double be converted.
        if (!std::isfinite(d) || d != std::floor(d) || d < -0x1p63 || d >= 0x1p63)
            throw refusal.tooWide();
        n = qint64(d);
    }
    if (n > largestInteger(field.width) || n < smallestInteger(field.width))
        throw refusal.tooWide();
    return qlonglong(n);
}

QVariant normalizedDecimal(const FieldDef &field, const Number &number, const NumberRefusal &refusal)
{
    const double d = number.exact ? double(number.integer) : number.real;
    if (std::isnan(d))
        throw refusal.notANumber();
    // The places before the decimal point hold at least the digit 0, and a minus sign takes one
    // of them. An infinity stays one and is refused here.
    const double upper = std::pow(10.0, field.width - field.decimals - 1);
    const double scale = std::pow(10.0, field.decimals);
    // Rounding comes before the width check because it can add a digit: 99.996 becomes 100.00,
    // which no longer fits width 5 with 2 decimals.
    const double rounded = std::round(d * scale) / scale;
    // With that field, 99.99 fits, but a negative number must stay above -10, so -9.99 is the
    // lowest. When only one place precedes the point (upper is 10), the sign has no room beside
    // the 0 and negatives are refused.
    if (rounded < 0 ? upper < 100 || -rounded >= upper / 10 : rounded >= upper)
        throw refusal.tooWide();
    return rounded;
}

} // namespace

// Keeps only a pointer to the table definition, which must therefore outlive the record.
Record::Record(const TableDef &table)
    : m_table(&table)
{
    m_values.reserve(table.fields.size());
    for (const FieldDef &f : table.fields)
        m_values.append(emptyValue(f));
}

// Turns an unknown field name into an error, so the overload of set() below gets a valid position.
int Record::index(QStringView field) const
{
    const int i = m_table->fieldIndex(field);
    if (i < 0)
        throw StoreError(QStringLiteral("Tabela %1 nie ma pola %2.").arg(m_table->name, field),
                         StoreError::Kind::Invalid);
    return i;
}

Record &Record::set(QStringView field, const QVariant &value)
{
    return set(index(field), value);
}

// `field` must be a position in the table's fields. A refused value throws before the assignment,
// and the field keeps what it had.
Record &Record::set(int field, const QVariant &value)
{
    m_values[field] = normalized(*m_table, m_table->fields.at(field), value, m_recno);
    return *this;
}

QVariant Record::emptyValue(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::Character:
        return QString();
    case FieldType::Numeric:
        // The same two types that normalization returns, so a numeric field's type depends on its
        // decimals and not on whether it was ever set.
        return field.decimals > 0 ? QVariant(0.0) : QVariant(qlonglong(0));
    case FieldType::Logical:
        return false;
    case FieldType::Date:
        return QDate();
    case FieldType::DateTime:
        return QDateTime();
    }
    return {};
}

// `recno` serves only the messages about numbers.
QVariant Record::normalized(const TableDef &table, const FieldDef &field, const QVariant &value, qint64 recno)
{
    // Null never reaches the conversions below: it becomes the field's empty value, such as 0 or
    // false.
    if (value.isNull() || !value.isValid())
        return emptyValue(field);
    switch (field.type) {
    case FieldType::Character: {
        QString s = value.toString();
        qsizetype end = s.size();
        // Trailing blanks go before the width is checked, so "ab  " fits a field of width 2.
        // Leading blanks stay and count.
        while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
            --end;
        s.truncate(end);
        if (s.size() > field.width)
            throw StoreError(
                QStringLiteral("Wartość nie mieści się w polu %1 (szerokość %2).").arg(field.name).arg(field.width),
                StoreError::Kind::Invalid);
        return s;
    }
    case FieldType::Numeric: {
        const NumberRefusal refusal(table, field, value, recno);
        const std::optional<Number> number = numberOf(value);
        if (!number)
            throw refusal.notANumber();
        return field.decimals > 0 ? normalizedDecimal(field, *number, refusal)
                                  : normalizedInteger(field, *number, refusal);
    }
    case FieldType::Logical:
        if (value.typeId() == QMetaType::QString) {
            // xBase spelling of logical values as well as the usual ones
            const QString s = value.toString().trimmed().toUpper();
            // Other text, such as "F" or "N", counts as false and is not refused.
            return s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("1")
                || s == QLatin1String("TRUE");
        }
        return value.toBool();
    case FieldType::Date:
        // Text must be in ISO form, such as 2024-03-31; QDate gives an invalid date for anything
        // else.
        if (value.typeId() == QMetaType::QString)
            return QDate::fromString(value.toString(), Qt::ISODate);
        return value.toDate();
    case FieldType::DateTime:
        return value.toDateTime();
    }
    return value;
}

} // namespace kalvestra::store
