#pragma once

#include "layoutmodel.h"

#include <QString>
#include <QVariant>
#include <optional>

// How values look on a page of fixed-width lines.
namespace kalvestra::reports::detail {

// A value as text: texts as they are, whole numbers without decimals, other numbers with two
// decimals and ',' as the decimal sign, dates dd.mm.yyyy, logicals "TAK" / "NIE", nothing for a
// missing value.
QString valueText(const QVariant &value);

// A field's value placed in the field: its condition, its alignment and width, thousands
// grouped. A text longer than the width is cut; a number that does not fit shows as '*'s, as a
// cut number would show a wrong one.
QString fieldText(const Field &field, const QVariant &value);

// Whether the value is a number (and so stands right and can be grouped).
bool isNumber(const QVariant &value);
bool isWholeNumberType(const QVariant &value);

// The value as a number for a sum: numbers, texts of a number (blanks are 0), nothing (0).
std::optional<double> numberOf(const QVariant &value);

// The line cut to the width and without trailing blanks.
QString fittedLine(QString text, int width);

} // namespace kalvestra::reports::detail
