/*
 * Writes a dBase III table in one forward pass, except for the record count, which is patched into
 * the header at the end. The constructors check the fields and put the header in m_buffer.
 * append() then runs beginRecord(), one put call per field in field order, and endRecord(),
 * choosing the put call by field and variant type. m_used marks the end of the accepted bytes in
 * the buffer, while m_out and m_field walk through the record in progress. Without finish(), the
 * last buffered bytes, the end mark and the count do not reach the device.
 */
#include "writer.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace kalvestra::dbf {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxNameLength = 10;
constexpr qsizetype kBufferSize = 1 << 20;

// Stores the low 16 bits, low byte first, whatever the machine's byte order: 321 (0x0141) becomes
// 0x41 0x01. Higher bits are dropped, so init() bounds the lengths before it calls this.
void putLe16(char *out, quint32 value)
{
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
}

void putLe32(char *out, quint32 value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out + 2, value >> 16);
}

[[noreturn]] void badField(const Field &field, const QString &why)
{
    throw Error(QStringLiteral("Nieprawidłowa definicja pola %1: %2.").arg(field.name, why));
}

[[noreturn]] void badValue(const Field &field, const QString &why)
{
    throw Error(QStringLiteral("Nieprawidłowa wartość pola %1: %2.").arg(field.name, why));
}

bool validName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (c.unicode() >= 0x80 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

// The formatting buffers of 48 bytes, the one-byte length in the descriptor and the eight bytes
// putDate() fills all rely on these bounds; widening a limit here means checking those places too.
void checkField(const Field &field)
{
    if (!validName(field.name))
        badField(field, QStringLiteral("nazwa może zawierać tylko litery łacińskie, cyfry i znak _"));
    // Cut to 10 characters, two names could become one.
    if (field.name.size() > kMaxNameLength)
        badField(field, QStringLiteral("nazwa ma więcej niż %1 znaków").arg(kMaxNameLength));
    switch (field.type) {
    case FieldType::Character:
        if (field.length < 1 || field.length > 254 || field.decimals != 0)
            badField(field, QStringLiteral("pole znakowe ma od 1 do 254 znaków i nie ma miejsc po przecinku"));
        return;
    case FieldType::Numeric:
    case FieldType::Float:
        // The point and at least one digit before it take two places, so a field 5 wide holds at
        // most 3 decimals, as in 1.234.
        if (field.length < 1 || field.length > 20 || field.decimals < 0 || field.decimals > 15
            || (field.decimals > 0 && field.decimals > field.length - 2))
            badField(field,
                     QStringLiteral("pole liczbowe ma od 1 do 20 znaków, a miejsc po przecinku najwyżej 15 "
                                    "i o 2 mniej niż szerokość"));
        return;
    case FieldType::Logical:
        if (field.length != 1 || field.decimals != 0)
            badField(field, QStringLiteral("pole logiczne ma szerokość 1"));
        return;
    case FieldType::Date:
        if (field.length != 8 || field.decimals != 0)
            badField(field, QStringLiteral("pole daty ma szerokość 8"));
        return;
    case FieldType::DateTime:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Memo:
        break;
    }
    badField(field, QStringLiteral("typ %1 nie jest zapisywany w tabelach dBase III").arg(QChar(char(field.type))));
}

// Right-aligns text of the given length in a field, refusing what does not fit.
void putRightAligned(const Field &field, const char *text, qsizetype length, char *out)
{
    if (length > field.length)
        throw Error(QStringLiteral("Liczba %1 nie mieści się w polu %2 o szerokości %3.")
                        .arg(QString::fromLatin1(text, length), field.name)
                        .arg(field.length));
    std::memset(out, ' ', field.length - length);
    std::memcpy(out + field.length - length, text, length);
}

// Builds the text backwards from the end of the buffer: decimals as zeros, the point, the digits
// from the lowest up, then the sign. With 2 decimals, -45 becomes -45.00. The longest case, 19
// digits, 15 decimals, point and sign, takes 36 of the 48 bytes.
void formatInteger(const Field &field, qlonglong value, char *out)
{
    char buffer[48];
    char *end = buffer + sizeof buffer;
    char *p = end - field.decimals;
    if (field.decimals > 0) {
        std::memset(p, '0', field.decimals);
        *--p = '.';
    }
    // Work in unsigned to take the most negative value too.
    quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    putRightAligned(field, p, end - p, out);
}

[[noreturn]] void tooWide(const Field &field, double value)
{
    throw Error(QStringLiteral("Liczba %1 nie mieści się w polu %2 o szerokości %3.")
                    .arg(QString::number(value, 'f', field.decimals), field.name)
                    .arg(field.length));
}

// Rounds the shortest decimal form of the value (the number as it was typed or stored) half
// away from zero, as xBase does: 2.345 is written 2.35, although the double lies just below it.
void formatDouble(const Field &field, double value, char *out)
{
    if (!std::isfinite(value))
        badValue(field, QStringLiteral("liczba nie jest skończona"));
    char shortest[512]; // room for the longest fixed form of any double
    // Without a precision, to_chars() gives the fewest digits that read back as the same double.
    // The sign is left out here and added after rounding.
    const auto [end, ec]
        = std::to_chars(shortest, shortest + sizeof shortest, std::abs(value), std::chars_format::fixed);
    if (ec != std::errc())
        tooWide(field, value);
    const std::string_view text(shortest, end - shortest);
    const size_t point = std::min(text.find('.'), text.size());
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(std::min(point + 1, text.size()));
    // Must come before the copy into `digits`: it bounds the whole part to 20 characters, so that
    // with 15 decimals and the carry place at most 36 of the 48 bytes are used. Sign and point are
    // counted later, by putRightAligned().
    if (qsizetype(whole.size()) > field.length)
        tooWide(field, value);
    // A field without decimals is read as a qint64, which 2^63 bounds exactly; no double near
    // the bounds has a fraction that could round across them.
    if (field.decimals == 0 && (value < -0x1p63 || value >= 0x1p63))
        badValue(field,
                 QStringLiteral("liczba %1 wykracza poza zakres od %2 do %3")
                     .arg(QString::number(value, 'f', 0))
                     .arg(std::numeric_limits<qint64>::min())
                     .arg(std::numeric_limits<qint64>::max()));

    // Digits without the point: one spare place in front for a carry.
    char digits[48];
    char *first = digits + 1;
    std::memcpy(first, whole.data(), whole.size());
    char *last = first + whole.size();
    for (int i = 0; i < field.decimals; ++i)
        *last++ = size_t(i) < fraction.size() ? fraction[i] : '0';
    // The first dropped digit alone decides. 2.345 with 2 decimals keeps 234 and drops 5, giving
    // 235; 9.996 keeps 999 and drops 6, so the nines turn to zeros and the carry takes the spare
    // place: 1000, written 10.00.
    if (fraction.size() > size_t(field.decimals) && fraction[field.decimals] >= '5') {
        char *p = last;
        while (p != first && p[-1] == '9')
            *--p = '0';
        if (p == first)
            *--first = '1';
        else
            ++p[-1];
    }
    // Tested after rounding, so that -0.004 with 2 decimals is written 0.00, without a sign.
    const bool zero = std::all_of(first, last, [](char c) { return c == '0'; });

    char formatted[48];
    char *f = formatted;
    if (value < 0 && !zero)
        *f++ = '-';
    const qsizetype wholeDigits = (last - first) - field.decimals;
    f = std::copy(first, first + wholeDigits, f);
    if (field.decimals > 0) {
        *f++ = '.';
        f = std::copy(first + wholeDigits, last, f);
    }
    putRightAligned(field, formatted, f - formatted, out);
}

} // namespace

// QSaveFile leaves a file already at this path as it is until finish() commits.
Writer::Writer(const QString &path, QList<Field> fields, CodePage codePage, QDate lastUpdate)
    : m_fields(std::move(fields))
    , m_codePage(codePage)
    , m_file(std::make_unique<QSaveFile>(path))
    , m_device(m_file.get())
    , m_name(QFileInfo(path).fileName())
{
    if (!m_file->open(QIODevice::WriteOnly))
        failWrite();
    init(lastUpdate);
}

// Writes to a device the caller has opened and keeps, starting at its current position, which need
// not be zero. Random access is required because finish() goes back to the header to fill in the
// count.
Writer::Writer(QIODevice *device, QList<Field> fields, CodePage codePage, QDate lastUpdate)
    : m_fields(std::move(fields))
    , m_codePage(codePage)
    , m_device(device)
{
    if (auto *file = qobject_cast<QFileDevice *>(device))
        m_name = QFileInfo(file->fileName()).fileName();
    if (!device->isWritable() || device->isSequential())
        throw Error(QStringLiteral("Nie można zapisać tabeli %1: urządzenie nie pozwala na zapis "
                                   "w dowolnym miejscu.")
                        .arg(m_name));
    m_start = device->pos();
    init(lastUpdate);
}

Writer::~Writer() = default; // an unfinished QSaveFile discards what was written

void Writer::init(QDate lastUpdate)
{
    if (m_fields.isEmpty())
        throw Error(QStringLiteral("Tabela %1 musi mieć co najmniej jedno pole.").arg(m_name));
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        Field &field = m_fields[i];
        checkField(field);
        // Names are compared in upper case, so nazwa and NAZWA clash; the earlier fields have been
        // converted by the time the loop below looks at them.
        field.name = field.name.toUpper();
        for (qsizetype j = 0; j < i; ++j) {
            if (m_fields[j].name == field.name)
                badField(field, QStringLiteral("nazwa powtarza się w tabeli"));
        }
        m_recordLength += field.length;
    }
    // The last byte is the 0x0D mark that closes the descriptors: three fields give 32 + 96 + 1 =
    // 129. Both lengths go into 16-bit header fields, hence the bound.
    const qsizetype headerLength = kHeaderSize + kDescriptorSize * m_fields.size() + 1;
    if (headerLength > 0xFFFF || m_recordLength > 0xFFFF)
        throw Error(QStringLiteral("Tabela %1 ma za dużo pól lub za długi rekord.").arg(m_name));
    if (lastUpdate.isNull())
        lastUpdate = QDate::currentDate();
    if (lastUpdate.year() < 1900 || lastUpdate.year() > 1900 + 255)
        throw Error(QStringLiteral("Nieprawidłowa data aktualizacji tabeli %1.").arg(m_name));

    m_buffer.resize(std::max<qsizetype>(kBufferSize, std::max(headerLength, qsizetype(m_recordLength)) + 1));
    char *header = reserve(headerLength);
    // The zeros stand in for the record count until finish() fills it in, and they pad the names:
    // at most 10 characters leave byte 10 zero, just before the type at byte 11.
    std::memset(header, 0, headerLength);
    header[0] = 0x03;
    header[1] = static_cast<char>(lastUpdate.year() - 1900);
    header[2] = static_cast<char>(lastUpdate.month());
    header[3] = static_cast<char>(lastUpdate.day());
    putLe16(header + 8, quint32(headerLength));
    putLe16(header + 10, quint32(m_recordLength));
    header[29] = static_cast<char>(languageDriver(m_codePage));
    char *descriptor = header + kHeaderSize;
    for (const Field &field : std::as_const(m_fields)) {
        const QByteArray name = field.name.toLatin1();
        std::memcpy(descriptor, name.constData(), name.size());
        descriptor[11] = static_cast<char>(field.type);
        descriptor[16] = static_cast<char>(field.length);
        descriptor[17] = static_cast<char>(field.decimals);
        descriptor += kDescriptorSize;
    }
    *descriptor = 0x0D;
    m_used += headerLength;
}

// A wrong number of values is refused before a record begins. When a value is refused midway, the
// exception skips endRecord(), m_used stays where it was and the next record overwrites the
// partial bytes.
void Writer::append(const QVariantList &values, bool deleted)
{
    if (values.size() != m_fields.size())
        throw Error(QStringLiteral("Rekord tabeli %1 ma %2 wartości, a tabela ma %3 pól.")
                        .arg(m_name)
                        .arg(values.size())
                        .arg(m_fields.size()));
    beginRecord(deleted);
    for (const QVariant &value : values)
        writeField(value);
    endRecord();
}

void Writer::beginRecord(bool deleted)
{
    Q_ASSERT(!m_finished);
    if (m_recordCount == std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("Tabela %1 ma za dużo rekordów.").arg(m_name));
    // Room for the whole record is taken at once, so no flush comes between its fields and m_out
    // stays valid up to endRecord().
    char *record = reserve(m_recordLength);
    record[0] = deleted ? '*' : ' ';
    m_out = record + 1;
    m_field = 0;
}

void Writer::endRecord()
{
    Q_ASSERT(m_field == m_fields.size());
    // Only a record that was written whole counts; a refused one leaves no trace.
    m_used += m_recordLength;
    ++m_recordCount;
}

// Checks that the put call suits the current field; Numeric stands for Float too, as both are
// written alike. These are assertions, which a release build leaves out, so calling in field order
// is the caller's duty.
const Field &Writer::next(FieldType type) const
{
    Q_ASSERT(m_field < m_fields.size());
    const Field &field = m_fields[m_field];
    Q_ASSERT(field.type == type || (type == FieldType::Numeric && field.type == FieldType::Float));
    Q_UNUSED(type);
    return field;
}

void Writer::advance()
{
    m_out += m_fields[m_field].length;
    ++m_field;
}

void Writer::putText(QStringView text)
{
    const Field &field = next(FieldType::Character);
    if (text.size() > field.length && encodedLength(text) > field.length)
        throw Error(QStringLiteral("Tekst pola %1 ma %2 znaków, a pole mieści %3.")
                        .arg(field.name)
                        .arg(encodedLength(text))
                        .arg(field.length));
    // Comes before encode(), so that a character the code page lacks is reported with its record
    // and field instead of reaching the buffer.
    checkCharacters(int(m_field), text);
    const qsizetype written = encode(text, m_codePage, m_out);
    std::memset(m_out + written, ' ', field.length - written);
    advance();
}

void Writer::putInteger(qint64 value)
{
    formatInteger(next(FieldType::Numeric), value, m_out);
    advance();
}

void Writer::putNumber(double value)
{
    formatDouble(next(FieldType::Numeric), value, m_out);
    advance();
}

void Writer::putLogical(bool value)
{
    next(FieldType::Logical);
    *m_out = value ? 'T' : 'F';
    advance();
}

void Writer::putDate(QDate date)
{
    const Field &field = next(FieldType::Date);
    if (!date.isValid()) {
        std::memset(m_out, ' ', 8);
        advance();
        return;
    }
    if (date.year() < 1 || date.year() > 9999)
        badValue(field, QStringLiteral("rok spoza zakresu 1-9999"));
    // Packs the date into one number, 5 March 2024 into 20240305, and writes it from the last
    // digit back. The fixed eight steps give early years their leading zeros: 00330305 for the
    // same day in the year 33.
    unsigned digits = unsigned(date.year()) * 10000 + unsigned(date.month()) * 100 + unsigned(date.day());
    for (int i = 7; i >= 0; --i, digits /= 10)
        m_out[i] = static_cast<char>('0' + digits % 10);
    advance();
}

void Writer::putEmpty()
{
    const Field &field = m_fields[m_field];
    if (field.type == FieldType::Logical)
        *m_out = '?';
    else
        std::memset(m_out, ' ', field.length);
    advance();
}

// Accepts few variant types for a field, so that a mismatch, such as a number for a text field,
// ends in an error naming the field rather than in a silent conversion.
void Writer::writeField(const QVariant &value)
{
    const Field &field = m_fields[m_field];
    switch (field.type) {
    case FieldType::Character:
        if (value.typeId() != QMetaType::QString) {
            if (!value.isNull())
                badValue(field, QStringLiteral("oczekiwano tekstu"));
            putEmpty();
            return;
        }
        // A null string variant (an SQL NULL) holds an empty string: blanks as well.
        putText(*static_cast<const QString *>(value.constData()));
        return;
    case FieldType::Numeric:
    case FieldType::Float:
        writeNumber(value);
        return;
    case FieldType::Logical:
        if (value.isNull()) {
            putEmpty();
        } else if (value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::Int
                   || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::UInt
                   || value.typeId() == QMetaType::ULongLong) {
            putLogical(value.toBool());
        } else {
            badValue(field, QStringLiteral("oczekiwano wartości logicznej"));
        }
        return;
    case FieldType::Date: {
        // Stays null for a null variant or an empty text, which putDate() writes as blanks. A
        // QDateTime loses its time of day.
        QDate date;
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
            date = value.toDate();
        } else if (value.typeId() == QMetaType::QString && !value.isNull()) {
            const QString &text = *static_cast<const QString *>(value.constData());
            if (!text.isEmpty()) {
                date = QDate::fromString(text, Qt::ISODate);
                if (!date.isValid())
                    badValue(field, QStringLiteral("„%1” nie jest datą rrrr-mm-dd").arg(text));
            }
        } else if (!value.isNull()) {
            badValue(field, QStringLiteral("oczekiwano daty"));
        }
        putDate(date);
        return;
    }
    case FieldType::DateTime:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Memo:
        break; // refused by checkField()
    }
    Q_UNREACHABLE();
}

void Writer::writeNumber(const QVariant &value)
{
    const Field &field = m_fields[m_field];
    if (value.isNull()) {
        putEmpty();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        putInteger(value.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        // Above the signed range a value would turn negative as a qlonglong. formatDouble() gets
        // it instead and refuses it: without decimals it fails the 2^63 bound, and with decimals
        // its 19 or more digits, the point and one decimal exceed the widest field of 20.
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<qlonglong>::max()))
            putNumber(double(number));
        else
            putInteger(qlonglong(number));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        putNumber(value.toDouble());
        return;
    case QMetaType::QString: {
        const QString text = static_cast<const QString *>(value.constData())->trimmed();
        if (text.isEmpty()) {
            putEmpty();
            return;
        }
        bool ok = false;
        if (const qlonglong number = text.toLongLong(&ok); ok) {
            putInteger(number);
            return;
        }
        if (const double number = text.toDouble(&ok); ok) {
            putNumber(number);
            return;
        }
        badValue(field, QStringLiteral("„%1” nie jest liczbą").arg(text));
    }
    default:
        badValue(field, QStringLiteral("oczekiwano liczby"));
    }
}

// The record being written is not counted yet, hence the + 1 for its 1-based number. The reason is
// appended after the last arg(), so a percent sign in it is not taken for a place marker.
void Writer::checkCharacters(int index, QStringView text) const
{
    const QString why = unencodableReason(text, m_codePage);
    if (!why.isEmpty())
        throw Error(QStringLiteral("Tabela %1, rekord %2, pole %3: ")
                        .arg(m_name)
                        .arg(m_recordCount + 1)
                        .arg(m_fields[index].name)
                    + why);
}

// Returns room for `size` bytes behind the used part, flushing first if they do not fit. It does
// not claim them: the caller raises m_used once the bytes are final, and until then another call
// may hand out the same place.
char *Writer::reserve(qsizetype size)
{
    if (m_used + size > qsizetype(m_buffer.size()))
        flush();
    return m_buffer.data() + m_used;
}

void Writer::flush()
{
    if (m_used > 0 && m_device->write(m_buffer.data(), m_used) != m_used)
        failWrite();
    m_used = 0;
}

// The order matters: the end mark is flushed before the position is taken, the count goes to
// offset 4 of the header, and the device returns to the end, where a caller may go on writing.
// commit() follows, since it puts the file in place with whatever has been written. A further call
// after success does nothing.
void Writer::finish()
{
    if (m_finished)
        return;
    *reserve(1) = 0x1A;
    ++m_used;
    flush();
    const qint64 end = m_device->pos();
    char count[4];
    putLe32(count, m_recordCount);
    if (!m_device->seek(m_start + 4) || m_device->write(count, 4) != 4 || !m_device->seek(end))
        failWrite();
    if (m_file && !m_file->commit())
        failWrite();
    m_finished = true;
}

void Writer::failWrite() const
{
    throw Error(QStringLiteral("Nie można zapisać pliku tabeli %1: %2.").arg(m_name, m_device->errorString()));
}

} // namespace kalvestra::dbf
