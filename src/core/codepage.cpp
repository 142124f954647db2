/*
 * Converts between UTF-16 text and three single-byte code pages. Bytes and characters below 0x80
 * are the same in all of them and skip the tables; the rest go through a decode table indexed by
 * byte or an encode table searched by character. Encoding replaces what the page lacks by '?'
 * without telling, so a caller who must not lose characters asks unencodableReason first.
 */
#include "codepage.h"

#include "codepage_tables.h"

#include <algorithm>

namespace kalvestra {

namespace {

struct Tables
{
    const char16_t *decode;
    const detail::EncodeEntry *encodeBegin;
    const detail::EncodeEntry *encodeEnd;
};

Tables tablesOf(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Cp852:
        return {detail::kCp852Decode, detail::kCp852Encode, detail::kCp852Encode + detail::kCp852EncodeSize};
    case CodePage::Cp437:
        return {detail::kCp437Decode, detail::kCp437Encode, detail::kCp437Encode + detail::kCp437EncodeSize};
    case CodePage::Cp1250:
        break;
    }
    // Reached for Cp1250; the switch has no default, so a compiler can warn when a new code page
    // is not handled.
    return {detail::kCp1250Decode, detail::kCp1250Encode, detail::kCp1250Encode + detail::kCp1250EncodeSize};
}

// The code page's entry for a character, nullptr when it has none.
const detail::EncodeEntry *entryOf(char16_t c, const Tables &tables)
{
    // The binary search needs the encode table sorted by ascending character.
    const auto *it = std::lower_bound(tables.encodeBegin, tables.encodeEnd, c,
                                      [](const detail::EncodeEntry &e, char16_t u) { return e.unicode < u; });
    return it != tables.encodeEnd && it->unicode == c ? it : nullptr;
}

char encodeOne(char16_t c, const Tables &tables)
{
    const detail::EncodeEntry *entry = entryOf(c, tables);
    return entry ? static_cast<char>(entry->byte) : '?';
}

} // namespace

QString codePageName(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Cp852:
        return QStringLiteral("CP852");
    case CodePage::Cp437:
        return QStringLiteral("CP437");
    case CodePage::Cp1250:
        break;
    }
    return QStringLiteral("CP1250");
}

QString decode(QByteArrayView bytes, CodePage codePage)
{
    // Plain char may be signed, and a byte from 0x80 up would then be a negative index.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    // The OR of all bytes reaches 0x80 exactly when at least one byte does.
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= data[i];
    if (any < 0x80)
        return QString::fromLatin1(bytes); // ASCII: the same in every code page here
    // The table starts at byte 0x80: byte 0xA5 reads entry 0x25.
    const char16_t *high = tablesOf(codePage).decode;
    QString text(size, Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = data[i] < 0x80 ? data[i] : high[data[i] - 0x80];
    return text;
}

// The caller provides room for encodedLength(text) bytes; no terminating NUL is written.
qsizetype encode(QStringView text, CodePage codePage, char *out)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && in[i] < 0x80) {
        out[i] = static_cast<char>(in[i]);
        ++i;
    }
    if (i == size)
        return size;
    const Tables tables = tablesOf(codePage);
    qsizetype written = i;
    for (; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[written++] = static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            // One '?' for both halves of the pair; encodedLength counts the same way, and the two
            // must stay in step.
            out[written++] = '?'; // no code page here has characters outside the BMP
            ++i;
        } else {
            out[written++] = encodeOne(c, tables);
        }
    }
    return written;
}

bool isEncodable(QChar c, CodePage codePage)
{
    if (c.unicode() < 0x80)
        return true;
    if (c.isSurrogate())
        return false;
    return entryOf(c.unicode(), tablesOf(codePage)) != nullptr;
}

QString unencodableReason(QStringView text, CodePage codePage)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    // Most texts are ASCII without NUL: one pass the compiler can vectorise settles them.
    if (std::all_of(units, units + text.size(), [](char16_t c) { return char16_t(c - 1) < 0x7F; }))
        return {};
    // Some character is NUL or at least 0x80 here: in the test above, NUL minus 1 wraps to 0xFFFF
    // and fails it too.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = units[i];
        if (c >= 0x80 ? isEncodable(QChar(c), codePage) : c != 0)
            continue;
        if (c == 0)
            return QStringLiteral("tekst zawiera znak o kodzie 0.");
        // The message then quotes the whole character and not half a pair.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(units[i + 1]);
        return QStringLiteral("znaku „%1” w tekście „%2” nie ma w stronie kodowej %3.")
            .arg(text.mid(i, pair ? 2 : 1).toString(), text.toString(), codePageName(codePage));
    }
    return {};
}

QByteArray encoded(QStringView text, CodePage codePage)
{
    QByteArray bytes(encodedLength(text), Qt::Uninitialized);
    encode(text, codePage, bytes.data());
    return bytes;
}

qsizetype encodedLength(QStringView text)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    // Starts at one byte per unit and takes one off for each surrogate pair: a letter, a pair and
    // a letter are 4 units and 3 bytes.
    qsizetype length = size;
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (QChar::isHighSurrogate(in[i]) && QChar::isLowSurrogate(in[i + 1])) {
            --length;
            ++i;
        }
    }
    return length;
}

} // namespace kalvestra
