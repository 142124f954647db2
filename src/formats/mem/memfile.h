#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace kalvestra::mem {

// A memory-variable file that cannot be written or read; the message is Polish.
class Error : public kalvestra::Error
{
public:
    // `reason` is the message without the sentence it begins with; the whole message by default.
    explicit Error(const QString &message, const QString &reason = {})
        : kalvestra::Error(message)
        , m_reason(reason.isEmpty() ? message : reason)
    { }
    // What is wrong, for a message of the caller's that says the rest.
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// One saved variable: a character value (QString), a date (QDate) or a number (qint64, int or
// double); names of at most 10 characters, ASCII letters, digits and '_'.
struct Variable
{
    QString name;
    QVariant value;

    bool operator==(const Variable &) const = default;
};

// The xBase memory-variable file layout: for each variable a 32-byte header (name, type C, D or
// N with the high bit set, the value's length and decimals) followed by its value (characters
// in code page 1250 ending in NUL; a number or a date as an IEEE double, a date by its Julian day
// number), the file closed by 0x1A. A reader of such files restores the variables by name.
// Throws Error for a name or value that cannot be stored (a character outside code page 1250 is
// refused, never replaced).
QByteArray write(const QList<Variable> &variables);

// The variables of such a file, in file order: characters as QString, dates as QDate (null for
// an empty date), numbers as double. A file that ends inside a variable, a type other than C, D,
// N or L (L read as bool), or a length that runs past the end throws Error.
QList<Variable> read(const QByteArray &file);

} // namespace kalvestra::mem
