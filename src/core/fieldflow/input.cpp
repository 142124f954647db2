/*
 * Reduces text to what a field's rules allow and formats numbers for display. applied() filters
 * through typable(), then capitalises, then cuts to the width. thousands() and shownWidth() deal
 * only with the shown form, and no state is kept between calls.
 */
#include "core/fieldflow/input.h"

#include "core/codepage.h"

#include <algorithm>

namespace kalvestra::fieldflow {

bool typable(QChar c, const Input &input)
{
    if (input.digits)
        return (c >= u'0' && c <= u'9') || (input.blanks && c == u' ');
    return c.unicode() >= 0x20 && c.unicode() != 0x7f && isEncodable(c, CodePage::Cp1250);
}

QString capitals(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
}

QString applied(const Input &input, const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (typable(c, input))
            kept.append(c);
    }
    if (input.capitals)
        kept = capitals(kept);
    // Cut last, so refused characters use up none of the width.
    if (input.width > 0 && kept.size() > input.width)
        kept.truncate(input.width);
    return kept;
}

QString thousands(const QString &digits)
{
    const bool negative = digits.startsWith(u'-');
    const QString body = negative ? digits.mid(1) : digits;
    if (body.isEmpty() || !std::all_of(body.begin(), body.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return digits;
    QString grouped;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // The digits still to come decide: in "12500" at i = 2 three remain, so the blank goes
        // before the 5.
        if (i > 0 && (body.size() - i) % 3 == 0)
            grouped.append(u' ');
        grouped.append(body.at(i));
    }
    return negative ? u'-' + grouped : grouped;
}

int shownWidth(const Input &input)
{
    if (!input.thousands || input.width <= 0)
        return input.width;
    // Width 6 needs one blank and gives 7; width 7 needs two and gives 9.
    return input.width + (input.width - 1) / 3;
}

} // namespace kalvestra::fieldflow
