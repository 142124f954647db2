#pragma once

#include "error.h"
#include "field.h"
#include "languagedriver.h"

#include <QDate>
#include <QList>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

class QIODevice;
class QSaveFile;

namespace kalvestra::dbf {

// Writes a dBase III table (version byte 0x03) with fields of type C, N, F, L and D, named with
// at most 10 characters (written in capitals; two names that differ only in case are refused).
//
// Values, one per field in field order; a null QVariant (or an empty string) is an empty value:
//   C  QString, left-aligned and padded with blanks, which Reader takes off again; a text longer
//      than the field, or with a character the code page cannot hold (or NUL), is refused.
//   N  qlonglong, int, double, ... or a QString holding a number; right-aligned with the field's
//   F  decimals, blanks when empty. A number that does not fit the width is refused (xBase would
//      write asterisks and lose the value), and so is one outside qint64 in a field without
//      decimals, which Reader could not give back. F is written like N and keeps its own type byte.
//   L  bool (or an integer, non-zero is true); 'T' / 'F', '?' when empty.
//   D  QDate, or a QString "yyyy-MM-dd"; "YYYYMMDD", 8 blanks when empty.
// The last update date is stored as years since 1900, so it lies in 1900-2155.
// Every refusal throws Error and leaves the file unwritten; no character is ever replaced.
class Writer
{
public:
    // Writes the file at path. Nothing appears there unless finish() succeeds.
    // A null lastUpdate stands for today.
    Writer(const QString &path, QList<Field> fields, CodePage codePage = CodePage::Cp1250, QDate lastUpdate = {});
    // Writes to an open, random-access device from its current position; finish() leaves it at
    // the end of the table.
    Writer(QIODevice *device, QList<Field> fields, CodePage codePage = CodePage::Cp1250, QDate lastUpdate = {});
    ~Writer();

    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    const QList<Field> &fields() const { return m_fields; }
    quint32 recordCount() const { return m_recordCount; }

    void append(const QVariantList &values, bool deleted = false);

    // The same record written field by field in field order, without a QVariant for each value:
    // beginRecord(), one put for every field, endRecord(). The bytes and the refusals are those
    // of append(); a refused value leaves no trace of its record, and the next record begins
    // where it would have.
    void beginRecord(bool deleted = false);
    void putText(QStringView text); // C
    void putInteger(qint64 value); // N, F
    void putNumber(double value); // N, F
    void putLogical(bool value); // L
    void putDate(QDate date); // D; a null date is empty
    void putEmpty(); // any type
    void endRecord();
    // Writes the record count into the header and the end-of-file byte.
    void finish();

private:
    void init(QDate lastUpdate);
    void writeField(const QVariant &value);
    void writeNumber(const QVariant &value);
    // The field the next put writes, and where in the record; checked against the type the
    // caller puts.
    const Field &next(FieldType type) const;
    void advance();
    void checkCharacters(int index, QStringView text) const;
    char *reserve(qsizetype size);
    void flush();
    [[noreturn]] void failWrite() const;

    QList<Field> m_fields;
    CodePage m_codePage;
    std::unique_ptr<QSaveFile> m_file;
    QIODevice *m_device;
    QString m_name; // for messages
    qint64 m_start = 0;
    int m_recordLength = 1;
    quint32 m_recordCount = 0;
    bool m_finished = false;
    std::vector<char> m_buffer;
    qsizetype m_used = 0;
    char *m_out = nullptr; // the next field of the record being written
    qsizetype m_field = 0;
};

} // namespace kalvestra::dbf
