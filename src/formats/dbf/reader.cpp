/*
 * Reads dBase III tables (version byte 0x03) and extended ones (0x30, 0x31) forward, one record at
 * a time. Opening checks the header against itself and the file size and builds the field layout,
 * on which later reads of the record buffer rely. next() moves to a record, refilling the buffer
 * in blocks, and value() decodes a field of it, going to the memo file for memo text. Deleted
 * records are delivered too, for the caller to test with isDeleted().
 */
#include "reader.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cstring>
#include <limits>

namespace kalvestra::dbf {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kBackLinkSize = 263; // after the field descriptors of a 0x30 / 0x31 table
// The size of a read-ahead block: with 100-byte records one read fetches 10485 of them.
constexpr qsizetype kBlockSize = 1 << 20;
constexpr qint64 kMemoHeaderSize = 512;
constexpr char kNullFlagsType = '0';

// Built byte by byte, so neither alignment nor the machine's byte order matters. The unsigned view
// prevents sign extension: 0x90 0x01 gives 0x0190, 400.
quint32 le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8;
}

quint32 le32(const char *p)
{
    return le16(p) | le16(p + 2) << 16;
}

quint64 le64(const char *p)
{
    return quint64(le32(p)) | quint64(le32(p + 4)) << 32;
}

// High byte first, unlike the helpers above: a memo length stored as 00 00 01 02 is 258.
quint32 be32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

bool allBytes(const char *p, int length, char c)
{
    for (int i = 0; i < length; ++i) {
        if (p[i] != c)
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\0';
}

QString hexByte(unsigned char byte)
{
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

bool isExtended(unsigned char version)
{
    return version == 0x30 || version == 0x31;
}

// The width every fixed-size type must have, 0 for the types of variable width.
int fixedLength(char type)
{
    switch (type) {
    case 'L':
        return 1;
    case 'I':
        return 4;
    case 'M':
        return 4; // the binary block number of a 0x30 / 0x31 table
    case 'D':
    case 'T':
    case 'B':
    case 'Y':
        return 8;
    default:
        return 0;
    }
}

} // namespace

// Throws when the table cannot be opened or its header fails a check, so a Reader that exists has
// a usable layout.
Reader::Reader(const QString &path, std::optional<CodePage> codePage)
    : m_path(path)
    , m_file(path)
    , m_codePageOverride(codePage)
{
    // next() buffers whole blocks itself; a second buffer in QFile would only add a copy.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Nie można otworzyć pliku tabeli %1: %2.")
                        .arg(QDir::toNativeSeparators(path), m_file.errorString()));
    readHeader();
}

// Each check builds on those before it: the code page must be known before field names are
// decoded, and the record length confirmed before it divides the file size.
void Reader::readHeader()
{
    const qint64 fileSize = m_file.size();
    QByteArray header = m_file.read(kHeaderSize);
    if (header.size() < kHeaderSize)
        damaged(QStringLiteral("plik jest krótszy niż nagłówek"));
    const char *h = header.constData();
    m_version = static_cast<unsigned char>(h[0]);
    if (m_version != 0x03 && !isExtended(m_version))
        throw Error(QStringLiteral("Nieobsługiwany format pliku tabeli %1 (bajt wersji %2).")
                        .arg(QDir::toNativeSeparators(m_path), hexByte(m_version)));
    // A dBase III header counts the years from 1900 (1900-2155), as Writer stores them. Writers of
    // the extended tables, which appeared in the 1990s, may store only the year of the century:
    // there a byte below 80 cannot mean a year before 1980.
    const int year = static_cast<unsigned char>(h[1]);
    // In an extended table byte 24 gives 2024 and 95 gives 1995; in a 0x03 table 124 gives 2024.
    // An impossible month or day is not refused, the date is then merely invalid.
    m_lastUpdate = QDate(isExtended(m_version) && year < 80 ? 2000 + year : 1900 + year, h[2], h[3]);
    m_recordCount = le32(h + 4);
    m_headerLength = int(le16(h + 8));
    m_recordLength = int(le16(h + 10));

    const auto driver = static_cast<unsigned char>(h[29]);
    // The caller's code page wins over the driver byte, so a table with an unknown driver can
    // still be opened by naming one.
    if (m_codePageOverride) {
        m_codePage = *m_codePageOverride;
    } else if (driver == 0) {
        m_codePage = CodePage::Cp1250; // no driver recorded: the program's own code page
    } else if (const auto fromDriver = codePageOfDriver(driver)) {
        m_codePage = *fromDriver;
    } else {
        throw Error(QStringLiteral("Nieobsługiwana strona kodowa pliku tabeli %1 (sterownik językowy %2).")
                        .arg(QDir::toNativeSeparators(m_path), hexByte(driver)));
    }

    // The smallest header holds the fixed part, one descriptor and the end mark: 32 + 32 + 1 = 65
    // bytes.
    if (m_headerLength < kHeaderSize + kDescriptorSize + 1)
        damaged(QStringLiteral("długość nagłówka %1 jest za mała").arg(m_headerLength));
    if (m_headerLength > fileSize)
        damaged(QStringLiteral("nagłówek (%1 B) jest dłuższy niż plik (%2 B)").arg(m_headerLength).arg(fileSize));
    header += m_file.read(m_headerLength - kHeaderSize);
    if (header.size() < m_headerLength)
        damaged(QStringLiteral("nie można odczytać nagłówka"));
    // Appending may have moved the array's storage, so the pointer is taken again.
    h = header.constData();

    int position = kHeaderSize;
    qint64 recordOffset = 1; // after the deletion mark
    int nullable = 0;
    // Descriptors follow one another up to the byte 0x0D; reaching the header's end without it is
    // reported after the loop.
    for (; position < m_headerLength && h[position] != 0x0D; position += kDescriptorSize) {
        const int number = (position - kHeaderSize) / kDescriptorSize + 1;
        if (position + kDescriptorSize > m_headerLength)
            damaged(QStringLiteral("opis pola nr %1 wychodzi poza nagłówek").arg(number));
        const char *d = h + position;
        // A name filling all 11 bytes has no terminating zero, hence the bounded length.
        const int nameLength = int(qstrnlen(d, 11));
        const QString name = decode(QByteArrayView(d, nameLength), m_codePage);
        if (nameLength == 0 || std::any_of(d, d + nameLength, [](char c) { return uchar(c) < 0x20; }))
            damaged(QStringLiteral("pole nr %1 ma nieprawidłową nazwę").arg(number));
        const char type = d[11];
        const quint32 displacement = le32(d + 12);
        const int length = static_cast<unsigned char>(d[16]);
        const int decimals = static_cast<unsigned char>(d[17]);
        const auto flags = static_cast<unsigned char>(d[18]);

        // A width of 0 is refused for every type. value() depends on the fixed widths tested here:
        // it reads 8 bytes of a date or 4 of an integer without looking at the length.
        bool valid = length > 0;
        switch (type) {
        case 'C':
            break;
        case 'N':
        case 'F':
            valid = valid && length <= 20 && decimals < length;
            break;
        case 'L':
        case 'D':
            valid = valid && length == fixedLength(type);
            break;
        case 'M':
            if (!isExtended(m_version))
                throw Error(QStringLiteral("Nieobsługiwany format pliku tabeli %1: pola notatek tabel dBase III "
                                           "nie są obsługiwane.")
                                .arg(QDir::toNativeSeparators(m_path)));
            [[fallthrough]];
        case 'T':
        case 'I':
        case 'B':
        case 'Y':
        case kNullFlagsType:
            if (!isExtended(m_version))
                damaged(
                    QStringLiteral("pole %1 ma typ „%2”, którego nie ma w tabelach dBase III").arg(name, QChar(type)));
            // The flags column has no fixed width; its size is compared with the number of
            // nullable fields after the loop.
            valid = valid && (type == kNullFlagsType || length == fixedLength(type));
            break;
        default:
            damaged(QStringLiteral("pole %1 ma nieznany typ %2").arg(name, hexByte(uchar(type))));
        }
        if (!valid)
            damaged(QStringLiteral("pole %1 typu %2 ma nieprawidłową szerokość %3.%4")
                        .arg(name, QChar(type))
                        .arg(length)
                        .arg(decimals));
        // Zero is accepted as no displacement recorded. Any other has to equal the running offset:
        // after fields 10 and 8 wide the third starts at 1 + 10 + 8 = 19.
        if (isExtended(m_version) && displacement != 0 && displacement != recordOffset)
            damaged(QStringLiteral("położenie pola %1 w rekordzie (%2) nie zgadza się z opisem pól (%3)")
                        .arg(name)
                        .arg(displacement)
                        .arg(recordOffset));

        // The flags column takes room in the record but gets no entry in m_fields, so callers do
        // not see it and field numbers pass over it.
        if (type == kNullFlagsType) {
            if (m_nullFlagsOffset >= 0)
                damaged(QStringLiteral("tabela ma dwa pola _NullFlags"));
            m_nullFlagsOffset = int(recordOffset);
            m_nullFlagsLength = length;
        } else {
            const bool canBeNull = isExtended(m_version) && (flags & 0x02) != 0;
            m_fields.append(Field{name, FieldType(type), length, type == 'N' || type == 'F' ? decimals : 0});
            // Nullable fields take the flag bits in field order, and -1 marks a field that cannot
            // be null. m_layout and m_fields grow together, so one index serves both.
            m_layout.push_back({int(recordOffset), canBeNull ? nullable++ : -1});
        }
        recordOffset += length;
    }
    if (position >= m_headerLength)
        damaged(QStringLiteral("brak znacznika końca opisu pól"));
    // With one field an extended header needs at least 32 + 32 + 1 + 263 = 328 bytes.
    if (isExtended(m_version) && position + 1 + kBackLinkSize > m_headerLength)
        damaged(QStringLiteral("nagłówek jest za krótki na łącze do bazy danych"));
    if (m_fields.isEmpty())
        damaged(QStringLiteral("tabela nie ma pól"));
    // The deletion mark and the fields have to fill the record exactly, which keeps each field
    // inside it. With at least one field the length is 2 or more, so the division below cannot be
    // by zero.
    if (recordOffset != m_recordLength)
        damaged(QStringLiteral("długość rekordu %1 nie zgadza się z sumą szerokości pól (%2)")
                    .arg(m_recordLength)
                    .arg(recordOffset));
    // Eight nullable fields fit in one byte, a ninth needs a second.
    if (nullable > m_nullFlagsLength * 8)
        damaged(QStringLiteral("pole _NullFlags jest za krótkie na pola, które mogą być puste"));
    const qint64 fitting = (fileSize - m_headerLength) / m_recordLength;
    // Bytes after the last record, such as an end-of-file mark, are accepted. With 1000 bytes
    // after the header and 300-byte records 3 fit, so a count of 4 is refused.
    if (m_recordCount > fitting)
        damaged(QStringLiteral("liczba rekordów w nagłówku (%1) przekracza liczbę rekordów w pliku (%2)")
                    .arg(m_recordCount)
                    .arg(fitting));

    if (std::any_of(m_fields.cbegin(), m_fields.cend(), [](const Field &f) { return f.type == FieldType::Memo; }))
        openMemo();
}

// Looks beside the table for a memo file of the same base name and reads its block size. It runs
// during construction, so a table with a memo field does not open without its memo file.
void Reader::openMemo()
{
    const QFileInfo table(m_path);
    const QString base = table.path() + QLatin1Char('/') + table.completeBaseName();
    // A table named in capitals (as older programs wrote them) has its memo file in capitals too.
    const bool upper = table.suffix() == table.suffix().toUpper();
    const QString suffixes[] = {QStringLiteral(".FPT"), QStringLiteral(".fpt")};
    // Both spellings are tried because a file system may tell letter case apart; the table's own
    // style comes first.
    for (const QString &suffix : {suffixes[upper ? 0 : 1], suffixes[upper ? 1 : 0]}) {
        if (QFileInfo::exists(base + suffix)) {
            m_memoFile.setFileName(base + suffix);
            break;
        }
    }
    if (m_memoFile.fileName().isEmpty())
        throw Error(QStringLiteral("Brak pliku notatek %1.fpt tabeli %2.")
                        .arg(QDir::toNativeSeparators(base), QDir::toNativeSeparators(m_path)));
    const QString memoName = QDir::toNativeSeparators(m_memoFile.fileName());
    if (!m_memoFile.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można otworzyć pliku notatek %1: %2.").arg(memoName, m_memoFile.errorString()));
    m_memoSize = m_memoFile.size();
    const QByteArray header = m_memoFile.read(8);
    if (m_memoSize < kMemoHeaderSize || header.size() < 8)
        throw Error(QStringLiteral("Uszkodzony plik notatek %1: plik jest krótszy niż nagłówek.").arg(memoName));
    m_memoBlockSize = le16(header.constData() + 6);
    // The bytes 00 40 come out of le16() as 0x4000 and are swapped to 0x0040, a block size of 64.
    m_memoBlockSize = (m_memoBlockSize >> 8) | ((m_memoBlockSize & 0xFF) << 8); // stored big-endian
    if (m_memoBlockSize == 0)
        throw Error(QStringLiteral("Uszkodzony plik notatek %1: rozmiar bloku wynosi 0.").arg(memoName));
}

// Of two fields with equal names the first is found. The list is scanned on each call, so a loop
// over many records does better to look the index up once.
int Reader::fieldIndex(QStringView name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// m_recordNumber counts the records delivered and so is the 1-based number of the current one. At
// the end the call returns false and the last record stays current.
bool Reader::next()
{
    if (m_recordNumber >= m_recordCount)
        return false;
    if (m_bufferIndex + 1 < m_bufferRecords) {
        ++m_bufferIndex;
    } else {
        const qint64 remaining = qint64(m_recordCount) - m_recordNumber;
        // The last block is cut to the records that remain. `remaining` is at least 1 here, as
        // clamp needs its upper bound not below the lower.
        const qsizetype records = qsizetype(std::clamp<qint64>(kBlockSize / m_recordLength, 1, remaining));
        m_buffer.resize(records * m_recordLength);
        const qint64 bytes = records * m_recordLength;
        if (!m_file.seek(m_headerLength + qint64(m_recordNumber) * m_recordLength)
            || m_file.read(m_buffer.data(), bytes) != bytes)
            damaged(QStringLiteral("plik urywa się w rekordzie %1").arg(m_recordNumber + 1));
        m_bufferRecords = records;
        m_bufferIndex = 0;
    }
    // Counted before the mark is tested, so that the message names this record.
    ++m_recordNumber;
    const char mark = m_buffer.constData()[m_bufferIndex * m_recordLength];
    if (mark != ' ' && mark != '*')
        damaged(QStringLiteral("rekord %1 ma nieprawidłowy znacznik usunięcia").arg(m_recordNumber));
    return true;
}

// False before the first next(), when the buffer holds no record.
bool Reader::isDeleted() const
{
    return m_recordNumber > 0 && m_buffer.constData()[m_bufferIndex * m_recordLength] == '*';
}

// Points into m_buffer, so the result holds only until next() refills it. The offset already
// counts the deletion mark.
const char *Reader::current(int field) const
{
    return m_buffer.constData() + m_bufferIndex * m_recordLength + m_layout[field].offset;
}

bool Reader::isNullFlagged(int field) const
{
    const int bit = m_layout[field].nullBit;
    if (bit < 0)
        return false;
    const char *flags = m_buffer.constData() + m_bufferIndex * m_recordLength + m_nullFlagsOffset;
    // Bits count from the lowest: bit 10 is in byte 10 / 8 = 1 at position 10 % 8 = 2.
    return (static_cast<unsigned char>(flags[bit / 8]) >> (bit % 8) & 1) != 0;
}

// A null variant means no value: a field flagged null, or a blank number, logical, date or date
// with time. Blank character fields and absent memos give an empty text instead, unless flagged
// null.
QVariant Reader::value(int field) const
{
    if (field < 0 || field >= m_fields.size())
        throw Error(QStringLiteral("Tabela %1 nie ma pola nr %2.").arg(QDir::toNativeSeparators(m_path)).arg(field));
    if (m_recordNumber == 0)
        throw Error(
            QStringLiteral("Tabela %1: nie odczytano jeszcze żadnego rekordu.").arg(QDir::toNativeSeparators(m_path)));
    if (isNullFlagged(field))
        return {};
    const char *p = current(field);
    const int length = m_fields[field].length;
    switch (m_fields[field].type) {
    case FieldType::Character: {
        // Only trailing blanks are dropped as padding; leading ones belong to the text.
        int end = length;
        while (end > 0 && isBlank(p[end - 1]))
            --end;
        return decode(QByteArrayView(p, end), m_codePage);
    }
    case FieldType::Numeric:
    case FieldType::Float:
        return number(field);
    case FieldType::Logical:
        switch (*p) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        case '?':
        case ' ':
        case '\0':
            return {};
        default:
            badValue(field, QStringLiteral("„%1” nie jest wartością logiczną").arg(decode({p, 1}, m_codePage)));
        }
    case FieldType::Date: {
        if (allBytes(p, 8, ' ') || allBytes(p, 8, '\0') || allBytes(p, 8, '0'))
            return {};
        int digits[8];
        for (int i = 0; i < 8; ++i) {
            if (p[i] < '0' || p[i] > '9')
                badValue(field, QStringLiteral("„%1” nie jest datą").arg(decode({p, 8}, m_codePage)));
            digits[i] = p[i] - '0';
        }
        // The text is YYYYMMDD: "20240229" gives 29 February 2024, while "20230229" passes the
        // digit test and fails isValid().
        const QDate date(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[4] * 10 + digits[5],
                         digits[6] * 10 + digits[7]);
        if (!date.isValid())
            badValue(field, QStringLiteral("„%1” nie jest datą").arg(decode({p, 8}, m_codePage)));
        return date;
    }
    case FieldType::DateTime: {
        // The first half is a Julian day number, the second the milliseconds since midnight, which
        // stay below 86400000.
        const auto day = qint32(le32(p));
        const auto msecs = qint32(le32(p + 4));
        if ((day == 0 && msecs == 0) || allBytes(p, 8, ' '))
            return {};
        if (day < 0 || msecs < 0 || msecs >= 24 * 3600 * 1000)
            badValue(field, QStringLiteral("nieprawidłowa data i czas"));
        // In UTC no clock time is skipped by a daylight-saving change, so the stored time is kept
        // as it is.
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs), Qt::UTC);
    }
    case FieldType::Integer:
        return int(qint32(le32(p)));
    case FieldType::Double: {
        const quint64 bits = le64(p);
        double number;
        // Copies the bit pattern, as a pointer cast would break the aliasing rules; le64() has
        // already settled the byte order.
        std::memcpy(&number, &bits, sizeof number);
        return number;
    }
    case FieldType::Currency:
        // Stored as a whole number of ten-thousandths: 123456 is 12.3456.
        return double(qint64(le64(p))) / 10000.0;
    case FieldType::Memo:
        return memo(field);
    }
    Q_UNREACHABLE();
}

// Gives a qlonglong for a field without decimals and a double for the others. The characters are
// checked here before from_chars, which ignores the locale, converts them.
QVariant Reader::number(int field) const
{
    const char *p = current(field);
    int begin = 0;
    int end = m_fields[field].length;
    while (begin < end && isBlank(p[begin]))
        ++begin;
    while (end > begin && isBlank(p[end - 1]))
        --end;
    if (begin == end)
        return {};
    const QByteArrayView text(p + begin, end - begin);
    const bool negative = text[0] == '-';
    const QByteArrayView body = text.sliced(text[0] == '-' || text[0] == '+' ? 1 : 0);
    const qsizetype point = body.indexOf('.');
    const QByteArrayView whole = point < 0 ? body : body.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : body.sliced(point + 1);
    const auto digitsOnly
        = [](QByteArrayView v) { return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // Refuses a lone sign or point, an exponent and inner blanks. In a field with decimals "12",
    // "12." and ".5" all pass; without decimals any point is an error.
    if (whole.size() + fraction.size() == 0 || !digitsOnly(whole) || !digitsOnly(fraction)
        || (m_fields[field].decimals == 0 && point >= 0))
        badValue(field, QStringLiteral("„%1” nie jest liczbą").arg(decode(text, m_codePage)));
    if (m_fields[field].decimals == 0) {
        // Unsigned, so that the most negative qint64, whose magnitude no qint64 holds, is read too.
        quint64 magnitude = 0;
        const auto [ptr, ec] = std::from_chars(whole.begin(), whole.end(), magnitude);
        const quint64 limit = negative ? quint64(1) << 63 : quint64(std::numeric_limits<qint64>::max());
        // A field may hold 20 digits, more than a quint64 can always take; from_chars then reports
        // an error.
        if (ec != std::errc() || magnitude > limit)
            badValue(field, QStringLiteral("liczba %1 jest za duża").arg(decode(text, m_codePage)));
        // Unsigned subtraction wraps: 5 becomes 2^64 - 5, which converts to -5, and 2^63 becomes
        // the most negative value.
        return negative ? qlonglong(0 - magnitude) : qlonglong(magnitude);
    }
    double magnitude = 0;
    std::from_chars(body.begin(), body.end(), magnitude); // checked above: digits with one point
    return negative ? -magnitude : magnitude;
}

// Follows the block number in the record to the memo file. It seeks each time, so memo fields can
// be read in any order, but the file position changes although the method is const.
QVariant Reader::memo(int field) const
{
    const char *p = current(field);
    const quint32 block = allBytes(p, 4, ' ') ? 0 : le32(p);
    if (block == 0)
        return QString();
    // With 64-byte blocks, block 10 starts at 640, while blocks 1 to 7 would lie in the 512-byte
    // file header and are refused.
    const qint64 offset = qint64(block) * m_memoBlockSize;
    if (offset < kMemoHeaderSize || offset > m_memoSize - 8)
        badValue(field, QStringLiteral("blok notatki %1 leży poza plikiem notatek").arg(block));
    char head[8];
    if (!m_memoFile.seek(offset) || m_memoFile.read(head, 8) != 8)
        badValue(field, QStringLiteral("nie można odczytać bloku notatki %1").arg(block));
    // The length counts the text alone, without the 8 bytes of the block's head; the first 4 of
    // these are not examined.
    const quint32 length = be32(head + 4);
    // Tested before the read, so a damaged length cannot ask for up to 4 GB of memory.
    if (length > m_memoSize - offset - 8)
        badValue(field, QStringLiteral("notatka w bloku %1 (%2 B) wychodzi poza plik notatek").arg(block).arg(length));
    const QByteArray text = m_memoFile.read(length);
    if (text.size() != qsizetype(length))
        badValue(field, QStringLiteral("nie można odczytać notatki w bloku %1").arg(block));
    return decode(text, m_codePage);
}

QVariant Reader::value(QStringView name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Tabela %1 nie ma pola %2.").arg(QDir::toNativeSeparators(m_path), name));
    return value(index);
}

// One unreadable value throws and no part of the record is returned; value() can still fetch its
// other fields singly.
QVariantList Reader::values() const
{
    QVariantList result;
    result.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        result.append(value(i));
    return result;
}

// Never returns, and the callers count on it: the checks in readHeader() go straight on to use
// what they tested.
void Reader::damaged(const QString &why) const
{
    throw Error(QStringLiteral("Uszkodzony plik tabeli %1: %2.").arg(QDir::toNativeSeparators(m_path), why));
}

// Names the current record and the field in the message, so `field` has to be a valid index.
void Reader::badValue(int field, const QString &why) const
{
    damaged(QStringLiteral("rekord %1, pole %2: %3").arg(m_recordNumber).arg(m_fields[field].name, why));
}

} // namespace kalvestra::dbf
