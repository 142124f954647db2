#include "record.h"

#include "storeerror.h"

#include <cmath>

namespace kalvestra::store {

Record::Record(const TableDef &table)
    : m_table(&table)
{
    m_values.reserve(table.fields.size());
    for (const FieldDef &f : table.fields)
        m_values.append(emptyValue(f));
}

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

Record &Record::set(int field, const QVariant &value)
{
    m_values[field] = normalized(m_table->fields.at(field), value);
    return *this;
}

QVariant Record::emptyValue(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::Character:
        return QString();
    case FieldType::Numeric:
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

QVariant Record::normalized(const FieldDef &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return emptyValue(field);
    auto tooWide = [&field]() {
        return StoreError(
            QStringLiteral("Wartość nie mieści się w polu %1 (szerokość %2).").arg(field.name).arg(field.width),
            StoreError::Kind::Invalid);
    };
    switch (field.type) {
    case FieldType::Character: {
        QString s = value.toString();
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
            --end;
        s.truncate(end);
        if (s.size() > field.width)
            throw tooWide();
        return s;
    }
    case FieldType::Numeric: {
        // The widest number a field holds: width characters including sign and decimal point.
        const int intDigits = field.decimals > 0 ? field.width - field.decimals - 1 : field.width;
        const double limit = std::pow(10.0, intDigits);
        if (field.decimals == 0) {
            bool ok = false;
            const bool floating = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
            qlonglong n = floating ? 0 : value.toLongLong(&ok);
            if (!ok) {
                const double d = value.toDouble(&ok);
                if (!ok || d != std::floor(d))
                    throw tooWide();
                n = qlonglong(d);
            }
            if (double(n) >= limit || (n < 0 && double(-n) >= limit / 10))
                throw tooWide();
            return n;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || std::fabs(d) >= limit)
            throw tooWide();
        const double scale = std::pow(10.0, field.decimals);
        return std::round(d * scale) / scale;
    }
    case FieldType::Logical:
        if (value.typeId() == QMetaType::QString) {
            // xBase spelling of logical values as well as the usual ones
            const QString s = value.toString().trimmed().toUpper();
            return s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("1")
                || s == QLatin1String("TRUE");
        }
        return value.toBool();
    case FieldType::Date:
        if (value.typeId() == QMetaType::QString)
            return QDate::fromString(value.toString(), Qt::ISODate);
        return value.toDate();
    case FieldType::DateTime:
        return value.toDateTime();
    }
    return value;
}

} // namespace kalvestra::store
