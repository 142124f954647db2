/*
 * Turns a list of named values into the bytes of an xBase memory-variable file and back, wholly in
 * memory. Going out, a variable passes the name and duplicate checks, then its QVariant type picks
 * the routine that adds a 32-byte header and the value to one growing array. Coming in, a single
 * offset walks the bytes, header then value, and a value's length is checked before its bytes are
 * touched. Both directions share the header offsets, the name rule and code page 1250. What cannot
 * be stored or read ends in an Error, so the caller gets the whole result or none.
 */
#include "formats/mem/memfile.h"

#include "core/codepage.h"

#include <QSet>
#include <QtEndian>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kalvestra::mem {

namespace {

constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kNameSize = 11; // 10 characters and the NUL that ends them
constexpr int kMaxNameLength = 10;
constexpr qsizetype kTypeOffset = 11;
constexpr qsizetype kLengthOffset = 16;
constexpr qsizetype kDecimalsOffset = 17;
constexpr qsizetype kNumberSize = 8;
constexpr char kEndOfFile = '\x1A';
// Set on each type byte written, so 'C' (0x43) is stored as 0xC3, and masked off again when
// reading.
constexpr unsigned char kTypeFlag = 0x80;
// A character value's length, its closing NUL included, is a 16-bit field.
constexpr qsizetype kMaxTextBytes = 0xFFFF - 1;
// A double holds every whole number up to 2^53 exactly.
constexpr qint64 kMaxExactInteger = qint64(1) << 53;
// The widths xBase shows numbers in; the value itself is always the exact double.
constexpr int kNumberWidth = 10;
constexpr int kWideNumberWidth = 20;
// Caps only the decimals noted in the header; the stored double keeps its full precision.
constexpr int kMaxDecimals = 15;
constexpr int kLastYear = 9999;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The rule for names in both directions: 1 to 10 ASCII letters, digits or underscores, no digit
// first. Since only ASCII passes, turning a name into capitals cannot change its length and
// Latin-1 holds it without loss.
bool isValidName(QStringView name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength || isAsciiDigit(name.front()))
        return false;
    for (QChar c : name) {
        if (!(isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'))
            return false;
    }
    return true;
}

QString quoted(const QString &text)
{
    return QStringLiteral("„") + text + QStringLiteral("”");
}

[[noreturn]] void refused(const QString &name, const QString &why)
{
    throw Error(QStringLiteral("Zmienna ") + name + QStringLiteral(": ") + why);
}

[[noreturn]] void damaged(const QString &why)
{
    // The text goes in twice so that reason() yields it without the opening sentence, for a caller
    // that names the file itself.
    throw Error(QStringLiteral("Plik zmiennych jest uszkodzony: ") + why, why);
}

void checkName(const QString &name)
{
    // Tested ahead of the general rule, which refuses long names too, so that a long name gets the
    // message about its length.
    if (name.size() > kMaxNameLength)
        throw Error(QStringLiteral("Nazwa zmiennej %1 ma więcej niż %2 znaków.")
                        .arg(quoted(name), QString::number(kMaxNameLength)));
    if (!isValidName(name))
        throw Error(QStringLiteral("Nieprawidłowa nazwa zmiennej %1: dozwolone są litery łacińskie, cyfry i znak _, "
                                   "a pierwszym znakiem nie może być cyfra.")
                        .arg(quoted(name)));
}

// Names are held in capitals, as xBase holds them; they are restored regardless of case.
QByteArray header(const QString &name, char type, int length, int decimals)
{
    // The zero fill does real work: it ends the name with its NUL and leaves zero in the bytes not
    // set below. The name must have passed checkName, because the copy has no bound of its own and
    // would otherwise run into the type byte.
    QByteArray bytes(kHeaderSize, '\0');
    const QByteArray upper = name.toUpper().toLatin1();
    std::memcpy(bytes.data(), upper.constData(), size_t(upper.size()));
    bytes[kTypeOffset] = char(static_cast<unsigned char>(type) | kTypeFlag);
    bytes[kLengthOffset] = char(length & 0xFF);
    bytes[kDecimalsOffset] = char(decimals);
    return bytes;
}

QByteArray doubleBytes(double value)
{
    // Fixes the byte order, so the file comes out the same on a big-endian machine.
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(value));
    return QByteArray(reinterpret_cast<const char *>(&bits), kNumberSize);
}

void appendText(QByteArray &out, const QString &name, const QString &text)
{
    // Must come before encoding, so that a character outside the code page is reported and not
    // lost in the conversion.
    if (const QString why = unencodableReason(text, CodePage::Cp1250); !why.isEmpty())
        refused(name, why);
    const QByteArray bytes = encoded(text, CodePage::Cp1250);
    if (bytes.size() > kMaxTextBytes)
        refused(name,
                QStringLiteral("tekst ma %1 bajtów, a zmieści się najwyżej %2.").arg(bytes.size()).arg(kMaxTextBytes));
    // The 16-bit length runs on into the decimals byte.
    const int length = int(bytes.size()) + 1;
    // The low byte of the length goes to offset 16 and the high byte to offset 17. A text of 300
    // bytes has length 301 (0x012D), stored as 0x2D and 0x01.
    out += header(name, 'C', length, length >> 8);
    out += bytes;
    out += '\0';
}

// Writes the value as a double and works out the display width and decimals for the header.
// Floating-point values are measured on their decimal text; integers must first prove to be exact
// as a double.
void appendNumber(QByteArray &out, const QString &name, const QVariant &value)
{
    int width = kNumberWidth;
    int decimals = 0;
    double number = 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        number = value.toDouble();
        if (!std::isfinite(number))
            refused(name, QStringLiteral("liczba nie jest skończona."));
        char shortest[512]; // room for the longest fixed form of any double
        // With no precision given, this is the shortest text that reads back as the same double,
        // so 0.1 counts as one decimal.
        const auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, number, std::chars_format::fixed);
        const std::string_view text(shortest, ec == std::errc() ? size_t(end - shortest) : 0);
        // Without a point, find() returns npos and the clamp makes it the text's length. For 12.5
        // the point is at 2 and decimals is 4 - 3 = 1; for "42" both clamps give 2, so decimals is
        // 0.
        const size_t point = std::min(text.find('.'), text.size());
        if (point > size_t(kNumberWidth))
            width = kWideNumberWidth;
        decimals = int(std::min(text.size() - std::min(point + 1, text.size()), size_t(kMaxDecimals)));
    } else {
        qint64 whole = 0;
        if (value.typeId() == QMetaType::ULongLong) {
            // Compared while still unsigned: a value above the qint64 range would turn negative in
            // the cast and could slip past the check below.
            const quint64 unsignedWhole = value.toULongLong();
            if (unsignedWhole > quint64(kMaxExactInteger))
                refused(name, QStringLiteral("liczby %1 nie da się zapisać dokładnie.").arg(unsignedWhole));
            whole = qint64(unsignedWhole);
        } else {
            whole = value.toLongLong();
        }
        if (whole > kMaxExactInteger || whole < -kMaxExactInteger)
            refused(name, QStringLiteral("liczby %1 nie da się zapisać dokładnie.").arg(whole));
        // The minus sign counts: -1234567890 takes 11 characters and so gets the wide width.
        if (QString::number(whole).size() > kNumberWidth)
            width = kWideNumberWidth;
        number = double(whole);
    }
    // The header width takes in the point and the decimals: 12.5 gives 10 + 1 + 1 = 12, a whole
    // number plain 10 or 20.
    out += header(name, 'N', width + (decimals > 0 ? decimals + 1 : 0), decimals);
    out += doubleBytes(number);
}

void appendDate(QByteArray &out, const QString &name, const QDate &date)
{
    if (!date.isNull() && (date.year() < 1 || date.year() > kLastYear))
        refused(name,
                QStringLiteral("data %1 jest spoza lat 1–%2.")
                    .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(kLastYear));
    out += header(name, 'D', 1, 0);
    // An empty date is stored as 0.0, which dateOf turns back into a null date. The first of
    // January 2000 is stored as 2451545.0.
    out += doubleBytes(date.isNull() ? 0.0 : double(date.toJulianDay()));
}

void append(QByteArray &out, const Variable &variable)
{
    const QVariant &value = variable.value;
    // The match is on the exact type held, with no conversion tried, so a type not listed here is
    // refused below.
    switch (value.typeId()) {
    case QMetaType::QString:
        appendText(out, variable.name, value.toString());
        return;
    case QMetaType::QDate:
        appendDate(out, variable.name, value.toDate());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        appendNumber(out, variable.name, value);
        return;
    case QMetaType::Bool:
        out += header(variable.name, 'L', 1, 0);
        out += char(value.toBool() ? 1 : 0);
        return;
    default:
        break;
    }
    if (!value.isValid())
        refused(variable.name, QStringLiteral("brak wartości."));
    refused(variable.name,
            QStringLiteral("wartości typu %1 nie można zapisać.").arg(QString::fromLatin1(value.metaType().name())));
}

double doubleAt(const char *at)
{
    // Copied out byte by byte because values follow one another unpadded and may lie at an address
    // unfit for a double.
    quint64 bits = 0;
    std::memcpy(&bits, at, kNumberSize);
    return std::bit_cast<double>(qFromLittleEndian(bits));
}

QDate dateOf(const QString &name, double julianDay)
{
    if (julianDay == 0)
        return {};
    QDate date;
    // The range is tested before the cast, since converting a double outside the qint64 range is
    // undefined. If a test fails, date stays null and the check below reports it along with years
    // outside 1-9999.
    if (std::isfinite(julianDay) && julianDay >= 1 && julianDay <= double(kMaxExactInteger)
        && julianDay == std::floor(julianDay))
        date = QDate::fromJulianDay(qint64(julianDay));
    if (!date.isValid() || date.year() < 1 || date.year() > kLastYear)
        damaged(QStringLiteral("zmienna %1 ma nieprawidłową datę.").arg(name));
    return date;
}

} // namespace

QByteArray write(const QList<Variable> &variables)
{
    QByteArray out;
    QSet<QString> names;
    for (const Variable &variable : variables) {
        checkName(variable.name);
        // Headers hold names in capitals, so "Port" and "PORT" would be the same variable in the
        // file; they have to collide here as well.
        const QString key = variable.name.toUpper();
        if (names.contains(key))
            throw Error(QStringLiteral("Zmienna %1 występuje więcej niż raz.").arg(variable.name));
        names.insert(key);
        append(out, variable);
    }
    out += kEndOfFile;
    return out;
}

QList<Variable> read(const QByteArray &file)
{
    QList<Variable> variables;
    const char *data = file.constData();
    const qsizetype size = file.size();
    qsizetype at = 0;
    // Reading stops at the 0x1A or at the exact end of the bytes, so a file without the closing
    // byte is accepted, an empty one gives an empty list, and bytes after the 0x1A are ignored.
    while (at < size && data[at] != kEndOfFile) {
        const qsizetype number = variables.size() + 1;
        if (size - at < kHeaderSize)
            damaged(QStringLiteral("plik kończy się w nagłówku zmiennej nr %1.").arg(number));
        const char *head = data + at;
        // The search covers just the 11 name bytes; a name with no NUL among them is refused.
        const auto *end = static_cast<const char *>(std::memchr(head, '\0', kNameSize));
        const QString stored = QString::fromLatin1(head, end != nullptr ? end - head : kNameSize);
        if (end == nullptr || !isValidName(stored))
            damaged(QStringLiteral("nieprawidłowa nazwa zmiennej nr %1.").arg(number));
        // xBase names ignore case; the program spells its variables in lower case.
        const QString name = stored.toLower();
        const auto type = static_cast<unsigned char>(head[kTypeOffset]);
        const auto length = static_cast<unsigned char>(head[kLengthOffset]);
        const auto decimals = static_cast<unsigned char>(head[kDecimalsOffset]);
        at += kHeaderSize;

        // Some writers leave the high bit of the type clear; the type is the same.
        qsizetype valueSize = 0;
        switch (type & ~kTypeFlag) {
        case 'C':
            // The shift binds tighter than the or: 0x2D and 0x01 give 45 + 256 = 301, closing NUL
            // included.
            valueSize = length | decimals << 8;
            break;
        case 'N':
        case 'D':
            valueSize = kNumberSize;
            break;
        case 'L':
            valueSize = 1;
            break;
        default:
            damaged(QStringLiteral("zmienna %1 ma nieznany typ 0x%2.")
                        .arg(name, QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper()));
        }
        // Compared with what is left, before the value is read or the offset moved; this keeps the
        // reads below inside the array.
        if (valueSize > size - at)
            damaged(
                QStringLiteral("wartość zmiennej %1 (%2 bajtów) sięga poza koniec pliku.").arg(name).arg(valueSize));

        const char *value = data + at;
        switch (type & ~kTypeFlag) {
        case 'C': {
            // The text ends at the first NUL even if the stated length goes on; with no NUL the
            // whole length is taken, and length 0 gives an empty string.
            const auto *nul = static_cast<const char *>(std::memchr(value, '\0', size_t(valueSize)));
            variables.append(
                {name, decode(QByteArrayView(value, nul != nullptr ? nul - value : valueSize), CodePage::Cp1250)});
            break;
        }
        case 'N':
            // The header's width and decimals play no part here, and a number written from an
            // integer comes back as a double.
            variables.append({name, doubleAt(value)});
            break;
        case 'D':
            variables.append({name, dateOf(name, doubleAt(value))});
            break;
        // Only 'L' can arrive here, as the first switch has refused the other types.
        default:
            variables.append({name, *value != 0});
            break;
        }
        at += valueSize;
    }
    return variables;
}

} // namespace kalvestra::mem
