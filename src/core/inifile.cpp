#include "inifile.h"

#include "codepage.h"
#include "context.h"
#include "sharedfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace kalvestra {

namespace {

// One line of the file: its text (a CRLF break leaves a '\r', which the trimming of every use
// drops) and, for rewriting, the whole of it with its line break.
struct Line
{
    // Both members are views into the bytes given to splitLines(), so those bytes must outlive the
    // lines.
    QByteArrayView text;
    QByteArrayView whole;
};

QList<Line> splitLines(QByteArrayView bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        lines.append({bytes.sliced(start, (newline < 0 ? end : newline) - start), bytes.sliced(start, end - start)});
        start = end;
    }
    // Only the text loses the mark, so that a header on the first line is recognised; the whole
    // line keeps it and a rewrite puts it back.
    if (!lines.isEmpty() && lines.first().text.startsWith("\xEF\xBB\xBF"))
        lines.first().text = lines.first().text.sliced(3); // a byte-order mark some editors write
    return lines;
}

// The name of the section a header line opens; none for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView text)
{
    text = text.trimmed();
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return text.sliced(1, close - 1).trimmed();
}

bool sameName(QByteArrayView a, QStringView b)
{
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The key and value of a "key=value" line; none for a comment or any other line.
std::optional<std::pair<QByteArrayView, QByteArrayView>> keyValue(QByteArrayView text)
{
    text = text.trimmed();
    if (text.startsWith(';') || text.startsWith('#'))
        return std::nullopt;
    const qsizetype equals = text.indexOf('=');
    // This turns away a line without "=" and also one that starts with it, which would have an
    // empty key.
    if (equals <= 0)
        return std::nullopt;
    QByteArrayView value = text.sliced(equals + 1).trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one,
    // which would ask for a slice of length -1.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.sliced(1, value.size() - 2);
    return std::pair{text.first(equals).trimmed(), value};
}

QString decodeLine(QByteArrayView bytes)
{
    // Each key or value is decoded on its own, so one in code page 1250 leaves the UTF-8 ones
    // around it intact.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return decode(bytes, CodePage::Cp1250);
    return text;
}

// The file's bytes, reading no more than an INI file of ours can hold; none when the file is
// unreadable or larger than that.
std::optional<QByteArray> readBounded(const QString &path)
{
    QFile file;
    if (!sharedfiles::openForReading(file, path))
        return std::nullopt;
    QByteArray bytes = file.read(kMaxIniFileSize + 1);
    if (bytes.size() > kMaxIniFileSize)
        return std::nullopt;
    return bytes;
}

QByteArray lineBreakOf(QByteArrayView bytes)
{
    // The first line break speaks for the whole file; a new file or one without a break gets the
    // platform's own.
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0) {
#ifdef Q_OS_WIN
        return "\r\n"_ba;
#else
        return "\n"_ba;
#endif
    }
    return newline > 0 && bytes[newline - 1] == '\r' ? "\r\n"_ba : "\n"_ba;
}

QString oneLine(QString value)
{
    // A line break left inside a value would start a new line, which could then be read as another
    // key or a header.
    for (QChar &ch : value) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = u' ';
    }
    return value;
}

// The context's values as the file holds them, with the form each must have to be taken back.
struct PeleKey
{
    QStringView name;
    QString Context::*variable;
    bool (*fits)(const QString &);
};

bool printable(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isPrint(); });
}

template <qsizetype width> bool upTo(const QString &text)
{
    return text.size() <= width && printable(text);
}

bool isYear(const QString &text)
{
    return text.size() == 4
        && std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return u'0' <= ch && ch <= u'9'; });
}

bool isMonth(const QString &text)
{
    static const std::array<QString, 12> months
        = {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s, u"06"_s, u"07"_s, u"08"_s, u"09"_s, u"10"_s, u"11"_s, u"12"_s};
    return std::find(months.cbegin(), months.cend(), text) != months.cend();
}

// Widths of the table fields the values come from: pl_porty.kod_portu, pl_porty.nazwa_port,
// konfigur.kapitanat and pl_porty.do_wyboru.
const std::array<PeleKey, 6> peleKeys = {{
    {u"pelport", &Context::pelport, &upTo<5>},
    {u"pelrok", &Context::pelrok, &isYear},
    {u"pelmies", &Context::pelmies, &isMonth},
    {u"pelport_naz", &Context::pelport_naz, &upTo<40>},
    {u"pelkapitanat", &Context::pelkapitanat, &upTo<40>},
    {u"peldo_wyboru", &Context::peldo_wyboru, &upTo<1>},
}};

constexpr QStringView peleSection = u"Pele";
constexpr qsizetype peleValueLimit = 60;

} // namespace

IniSection::IniSection(QList<IniEntry> entries)
    : m_entries(std::move(entries))
{ }

QString IniSection::value(QStringView key) const
{
    // The first match wins, so of two lines with the same key the later one has no effect.
    for (const IniEntry &entry : m_entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return {};
}

IniSection readIniSection(const QString &path, QStringView section)
{
    const std::optional<QByteArray> bytes = readBounded(path);
    if (!bytes)
        return IniSection();
    QList<IniEntry> entries;
    bool inSection = false;
    for (const Line &line : splitLines(*bytes)) {
        if (const auto name = sectionName(line.text)) {
            // Set anew at every header, so a section that appears twice in the file yields the
            // entries of both parts.
            inSection = sameName(*name, section);
        } else if (inSection) {
            if (const auto pair = keyValue(line.text))
                entries.append({decodeLine(pair->first), decodeLine(pair->second)});
        }
    }
    return IniSection(std::move(entries));
}

void writeIniValues(const QString &path, QStringView section, const QList<IniEntry> &entries)
{
    // The file lies in the shared program folder: a link planted under its name is neither read
    // nor written through.
    try {
        sharedfiles::refuseLink(path, sharedfiles::Kind::File);
    } catch (const sharedfiles::SharedFileError &e) {
        throw IniFileError(e.message() + u" Ustawienia nie zostały zapisane."_s);
    }
    QByteArray old;
    if (QFileInfo::exists(path)) {
        std::optional<QByteArray> bytes = readBounded(path);
        if (!bytes)
            throw IniFileError(u"Nie można odczytać pliku ustawień %1 albo jest on uszkodzony. "
                               u"Ustawienia nie zostały zapisane."_s.arg(path));
        old = std::move(*bytes);
    }
    const QByteArray lineBreak = lineBreakOf(old);
    QByteArray values;
    for (const IniEntry &entry : entries)
        values += entry.key.toUtf8() + '=' + oneLine(entry.value).toUtf8() + lineBreak;
    const auto isGivenKey = [&entries](QByteArrayView key) {
        return std::any_of(entries.cbegin(), entries.cend(),
                           [key](const IniEntry &entry) { return sameName(key, entry.key); });
    };

    QByteArray out;
    bool inSection = false;
    bool written = false;
    for (const Line &line : splitLines(old)) {
        if (const auto name = sectionName(line.text)) {
            inSection = sameName(*name, section);
            out += line.whole;
            if (inSection && !written) {
                if (!line.whole.endsWith('\n'))
                    out += lineBreak;
                out += values;
                written = true;
            }
            continue;
        }
        if (inSection) {
            const auto pair = keyValue(line.text);
            if (pair && isGivenKey(pair->first))
                continue;
        }
        out += line.whole;
    }
    if (!written) {
        if (!out.isEmpty()) {
            if (!out.endsWith('\n'))
                out += lineBreak;
            if (!splitLines(out).last().text.trimmed().isEmpty())
                out += lineBreak; // a blank line between sections
        }
        out += '[' + section.toUtf8() + ']' + lineBreak + values;
    }
    // A file grown past the limit could never be read again, nor these values with it.
    if (out.size() > kMaxIniFileSize)
        throw IniFileError(u"Plik ustawień %1 jest za duży, aby zapisać w nim ustawienia. "
                           u"Ustawienia nie zostały zapisane."_s.arg(path));

    try {
        sharedfiles::writeFile(path, out);
    } catch (const sharedfiles::SharedFileError &e) {
        // A link put there meanwhile is named as such.
        throw IniFileError(sharedfiles::isLink(path) ? e.message()
                                                     : u"Nie można zapisać pliku ustawień %1."_s.arg(path));
    }
}

QString iniFileName(const QString &peluser)
{
    const QString id = peluser.trimmed();
    if (id.isEmpty())
        return {};
    // The id "jan/1" gives "kalvestra_jan%2F1.ini", so a slash cannot lead into another folder.
    return u"kalvestra_"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)) + u".ini"_s;
}

bool RESTORE_PEL(Context &context)
{
    const QString path = context.iniFilePath();
    if (path.isEmpty())
        return false;
    const IniSection pele = readIniSection(path, peleSection);
    for (const PeleKey &key : peleKeys) {
        // Blanks inside quotes survive the reading, so the value is trimmed again here: "05" in
        // quotes with blanks around it still fits as a month.
        QString value = pele.value(key.name).left(peleValueLimit).trimmed();
        if (key.variable == &Context::peldo_wyboru)
            value.truncate(1);
        // The empty test is needed because upTo() accepts an empty text.
        if (value.isEmpty() || !key.fits(value))
            return false;
        context.*key.variable = value;
    }
    return true;
}

bool save_pele(const Context &context)
{
    const QString path = context.iniFilePath();
    if (path.isEmpty())
        return false;
    QList<IniEntry> entries;
    // A row added to the table is saved and restored alike, but a file written before lacks its
    // key and makes RESTORE_PEL() return false there.
    for (const PeleKey &key : peleKeys)
        entries.append({key.name.toString(), context.*key.variable});
    writeIniValues(path, peleSection, entries);
    return true;
}

} // namespace kalvestra
