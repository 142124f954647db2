/*
 * Turns variant values into the text of a field and fits it to the field's width. fieldText picks
 * the value's own text or one of the field's two alternatives, clears control characters, then
 * cuts, pads or aligns. The number helpers decide which types count as numbers, and that choice
 * also governs alignment and what happens when the text is too long. numberOf reads values for
 * adding up and is more lenient, as it takes numeric text too.
 */
#include "valuetext.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace kalvestra::reports::detail {
namespace {

// A variant can hold a type and still be null, so both tests are needed.
bool isMissing(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString numberText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return {};
        // The limit keeps the cast within qint64; larger values are written with two decimals.
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        QString text = QString::number(number, 'f', 2);
        // Small negatives such as -0.001 round to "-0.00", and a zero should carry no sign.
        if (text == u"-0.00")
            text = QStringLiteral("0.00");
        return text.replace(u'.', u',');
    }
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

// "-1234567,50" -> "-1 234 567,50"
QString grouped(const QString &number)
{
    const qsizetype first = number.startsWith(u'-') ? 1 : 0;
    qsizetype end = number.indexOf(u',');
    if (end < 0)
        end = number.size();
    QString text = number;
    // Works from the right, so positions still to come do not shift. In the example end is 8:
    // blanks go in at 5 and 2, and the next position, -1, stops the loop. Starting after the sign
    // keeps "-123" from becoming "- 123".
    for (qsizetype at = end - 3; at > first; at -= 3)
        text.insert(at, u' ');
    return text;
}

// A value's line breaks and tabs would break the page's grid of characters.
QString withoutControls(QString text)
{
    // Each character is swapped for one blank, so the length stays the same.
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// Zero counts as not set only for number types; the text "0" is set, while a text of blanks is
// not.
bool isSet(const QVariant &value)
{
    if (isMissing(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid();
    return !value.toString().trimmed().isEmpty();
}

} // namespace

bool isWholeNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value)
{
    return isWholeNumberType(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Missing values and blank texts count as 0, so gaps don't stop a sum. Text may use a comma, so
// "12,5" gives 12.5, but "1 234" fails because of the blank inside. Logicals and dates give no
// number.
std::optional<double> numberOf(const QVariant &value)
{
    if (isMissing(value))
        return 0.0;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double number = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

QString valueText(const QVariant &value)
{
    if (isMissing(value))
        return {};
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TAK") : QStringLiteral("NIE");
    if (isNumber(value))
        return numberText(value);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    return value.toString();
}

QString fieldText(const Field &field, const QVariant &value)
{
    QString text;
    bool number = false;
    switch (field.test) {
    case Field::Test::None:
        number = isNumber(value) && !isMissing(value);
        text = valueText(value);
        if (number && field.thousands)
            text = grouped(text);
        break;
    case Field::Test::IsSet:
        text = isSet(value) ? field.yes : field.no;
        break;
    case Field::Test::Equals:
        // Compares the shown text, not the raw value: a true logical equals "TAK" and 1250.5
        // equals "1250,50". Letter case matters, and thousands are not grouped here.
        text = valueText(value).trimmed() == field.equals ? field.yes : field.no;
        break;
    }
    text = withoutControls(std::move(text));
    // A negative width means the field takes the length of its text.
    if (field.width < 0)
        return text;
    const qsizetype width = field.width;
    // A cut number would read as a different one, so it is starred out instead: "1234567" in width
    // 5 gives "*****". Grouping blanks count towards the width. Other text just loses its end.
    if (text.size() > width)
        return number ? QString(width, u'*') : text.left(width);
    Field::Align align = field.align;
    if (align == Field::Align::Default)
        align = number ? Field::Align::Right : Field::Align::Left;
    switch (align) {
    case Field::Align::Right:
        return text.rightJustified(width, u' ');
    case Field::Align::Centre: {
        // An odd blank goes to the right: "abc" in width 10 gets 3 before and 4 after.
        const qsizetype before = (width - text.size()) / 2;
        return (QString(before, u' ') + text).leftJustified(width, u' ');
    }
    default:
        return text.leftJustified(width, u' ');
    }
}

// Cuts first and strips second, so blanks exposed by the cut go too. The result may be shorter
// than the width, even empty.
QString fittedLine(QString text, int width)
{
    if (text.size() > width)
        text.truncate(width);
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace kalvestra::reports::detail
