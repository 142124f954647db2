#pragma once

#include <QString>

namespace kalvestra::dbf {

// The type byte of a field descriptor.
enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Logical = 'L',
    Date = 'D',
    DateTime = 'T',
    Integer = 'I',
    Double = 'B',
    Currency = 'Y',
    Memo = 'M',
};

struct Field
{
    QString name;
    FieldType type;
    int length; // bytes in the record
    int decimals = 0;

    friend bool operator==(const Field &, const Field &) = default;
};

} // namespace kalvestra::dbf
