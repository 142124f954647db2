#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kalvestra::csv {

// Text that is not well-formed CSV.
class Error : public kalvestra::Error
{
public:
    using kalvestra::Error::Error;
};

// Parses UTF-8 comma-separated text with RFC 4180 quoting into rows of cells. A line break
// inside quotes belongs to the cell; an unterminated quote is an error.
QList<QStringList> parse(const QByteArray &utf8);

} // namespace kalvestra::csv
