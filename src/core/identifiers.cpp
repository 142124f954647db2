/*
 * Checks REGON and NIP numbers and makes NIS numbers. Each of these paths ends in checkDigit(), a
 * weighted sum whose table also sets how many leading characters count. The checks hand back the
 * text with a verdict letter appended, while generateNis() computes its last digit with the same
 * NIP weights and lays the result out through formatNip().
 */
#include "identifiers.h"

#include "checksum.h"

#include <array>
#include <span>

namespace kalvestra {

namespace {

constexpr std::array<int, 8> kRegon9Weights = {8, 9, 2, 3, 4, 5, 6, 7};
constexpr std::array<int, 13> kRegon14Weights = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};
constexpr std::array<int, 9> kNipWeights = {6, 5, 7, 2, 3, 4, 5, 6, 7};

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool allDigits(QStringView text)
{
    for (const QChar ch : text) {
        if (!isDigit(ch))
            return false;
    }
    return true;
}

int digitValue(QChar ch)
{
    return isDigit(ch) ? ch.unicode() - u'0' : 0;
}

// The weighted sum of the leading digits modulo 11, with a remainder of 10 taken as 0.
// Characters missing at the end count as 0.
int checkDigit(QStringView text, std::span<const int> weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const auto pos = static_cast<qsizetype>(i);
        if (pos < text.size())
            sum += weights[i] * digitValue(text[pos]);
    }
    // For "123456789" with the NIP weights the sum is 230 and the remainder 10, so the digit is 0
    // and 1234567890 passes.
    const int remainder = sum % 11;
    return remainder == 10 ? 0 : remainder;
}

QString withVerdict(QString text, bool valid)
{
    text.append(valid ? u'T' : u'N');
    return text;
}

} // namespace

QString spr_regonu(const QString &id14)
{
    // Padding and cutting give exactly 14 characters, which keeps every fixed position used below
    // in range.
    QString id = id14.leftJustified(14, u' ', true);
    if (!allDigits(QStringView(id).first(9)))
        return withVerdict(id, false);

    for (qsizetype i = 9; i < 14; ++i) {
        if (id[i] == u' ')
            id[i] = u'0';
    }
    const QStringView base = QStringView(id).first(9);
    const QStringView suffix = QStringView(id).sliced(9);
    // Nine zeros followed by a zero suffix would satisfy the sum, since 0 % 11 is 0, so a base of
    // zeros is refused outright.
    if (!allDigits(suffix) || base.count(u'0') == 9)
        return withVerdict(id, false);

    // A 14-digit number ending in "00000" is a 9-digit REGON and is tested by that rule alone.
    const bool valid = suffix == u"00000" ? checkDigit(id, kRegon9Weights) == digitValue(id[8])
                                          : checkDigit(id, kRegon14Weights) == digitValue(id[13]);
    return withVerdict(id, valid);
}

QString spr_nip(const QString &text)
{
    QString digits = text;
    digits.remove(u'-');
    bool valid = digits.size() >= 10;
    if (valid) {
        // The size test above must come first, as taking ten characters needs at least ten.
        const QStringView ten = QStringView(digits).first(10);
        valid = allDigits(ten) && ten.count(u'0') != 10 && checkDigit(ten, kNipWeights) == digitValue(ten[9]);
    }
    return withVerdict(text, valid);
}

int spru_nip(const QString &nineDigits)
{
    return checkDigit(nineDigits, kNipWeights);
}

QString formatNip(const QString &tenDigits)
{
    const QString field = tenDigits.leftJustified(10, u' ', true);
    return field.first(3) + u'-' + field.sliced(3, 3) + u'-' + field.sliced(6, 2) + u'-' + field.sliced(8, 2);
}

QString generateNis(int secondsSinceMidnight, const QString &firstName, int firstNameWidth, const QString &surname,
                    int surnameWidth)
{
    const QString names
        = firstName.leftJustified(firstNameWidth, u' ', true) + surname.leftJustified(surnameWidth, u' ', true);
    // Second 300 with a checksum of 42 gives "30042", filled on the right to "300420000". Anything
    // past nine characters is cut, so the check digit always lands in the tenth place.
    const QString nine
        = (QString::number(secondsSinceMidnight) + QString::number(nameChecksum(names))).leftJustified(9, u'0', true);
    return formatNip(nine + QString::number(spru_nip(nine)));
}

} // namespace kalvestra
