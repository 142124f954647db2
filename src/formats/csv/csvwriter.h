#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantList>

namespace kalvestra::csv {

// Rows as spreadsheet programs set to Polish open them: UTF-8 with a byte-order mark (without
// it they read the file in the system's code page), `;` between cells (the comma is the decimal
// mark) and CRLF after each row. A cell holding `;`, `"` or a line break is quoted, its quotes
// doubled. Numbers with decimals take a decimal comma, dates are YYYY-MM-DD; other values are
// written as their text.
QByteArray write(const QList<QVariantList> &rows);

} // namespace kalvestra::csv
