/*
 * Formats month names and numbers and tests e-mail text through functions that share no state.
 * FMIES is the one that can talk to the user, through the prompter it is given.
 */
#include "routines.h"

#include "prompter.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kalvestra {

namespace {

struct MonthName
{
    const char16_t *nominative;
    const char16_t *locative;
};

// Indexed by month - 1, so the order of the rows is the calendar's.
constexpr std::array<MonthName, 12> kMonths = {{
    {u"styczeń", u"styczniu"},
    {u"luty", u"lutym"},
    {u"marzec", u"marcu"},
    {u"kwiecień", u"kwietniu"},
    {u"maj", u"maju"},
    {u"czerwiec", u"czerwcu"},
    {u"lipiec", u"lipcu"},
    {u"sierpień", u"sierpniu"},
    {u"wrzesień", u"wrześniu"},
    {u"październik", u"październiku"},
    {u"listopad", u"listopadzie"},
    {u"grudzień", u"grudniu"},
}};

bool isBlank(QChar ch)
{
    return ch == u' ';
}

} // namespace

QString FMIES(int month, int form, Prompter &prompter)
{
    // Tested before the lookup, since month 0 would turn into a huge unsigned index.
    if (month < 1 || month > 12) {
        prompter.ask(Message{u"Popraw  miesiąc!!!"_s, {}, Buttons::Ok, Icon::None, 0});
        return {};
    }
    const MonthName &name = kMonths[static_cast<std::size_t>(month - 1)];
    switch (form) {
    case 1:
        return QString::fromUtf16(name.nominative);
    case 2:
        return QString::fromUtf16(name.nominative).toUpper();
    case 3:
        return QString::fromUtf16(name.locative);
    case 4:
        return QString::fromUtf16(name.locative).toUpper();
    default:
        return {};
    }
}

bool Spr_em(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    // The length is that of the trimmed text: "  a@b " counts 3 and passes.
    return last - first >= 3 && text.contains(u'@');
}

QString STRZERO(int number, int width)
{
    const QString digits = QString::number(number);
    // rightJustified() would leave a longer text whole, so overflow is handled first: 120 in width
    // 2 gives "**". A negative width gives an empty text.
    if (digits.size() > width)
        return QString(qMax(width, 0), u'*');
    return digits.rightJustified(width, number <= 9 ? u'0' : u' ');
}

} // namespace kalvestra
