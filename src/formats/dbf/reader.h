#pragma once

#include "error.h"
#include "field.h"
#include "languagedriver.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

namespace kalvestra::dbf {

// Reads a table file record by record: dBase III (version byte 0x03) and the extended xBase
// tables of version 0x30 and 0x31 with their .fpt memo file.
//
// The code page comes from the language driver byte (0xC8 CP1250, 0x64 CP852, 0x01 CP437); a
// zero byte means CP1250; any other byte is refused unless the caller names the code page, which
// then overrides whatever the header says.
//
// Values by field type (empty values are null QVariants unless told otherwise):
//   C  QString without trailing blanks (never null)
//   N, F  qlonglong when the field has no decimals, else double
//   L  bool; null for '?' or blank
//   D  QDate
//   T  QDateTime of the stored wall-clock time, in UTC so that no time-zone rule moves it
//   I  int;  B  double;  Y  double (the stored units are ten-thousandths)
//   M  QString, empty when the record has no memo (never null)
// A nullable field whose bit is set in the record's _NullFlags is null. The _NullFlags field
// itself is not listed in fields().
//
// A damaged file throws Error, at opening when the header does not agree with itself or with
// the file size (a record count larger than the file holds is refused, not read in part), and
// while reading when a record or memo is found damaged.
class Reader
{
public:
    explicit Reader(const QString &path, std::optional<CodePage> codePage = std::nullopt);

    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    const QList<Field> &fields() const { return m_fields; }
    int fieldIndex(QStringView name) const; // case-insensitive; -1 when there is no such field
    quint32 recordCount() const { return m_recordCount; }
    CodePage codePage() const { return m_codePage; }
    unsigned char version() const { return m_version; }
    // Years since 1900 in a dBase III header; in an extended one a byte below 80 is 2000 and later.
    QDate lastUpdate() const { return m_lastUpdate; }

    // Moves to the next record (the first one on the first call); false after the last.
    bool next();
    // 1-based number of the current record, 0 before the first next().
    quint32 recordNumber() const { return m_recordNumber; }
    bool isDeleted() const; // false before the first next()
    QVariant value(int field) const;
    QVariant value(QStringView name) const; // throws Error for an unknown field
    QVariantList values() const;

private:
    struct Layout
    {
        int offset;
        int nullBit; // -1 when the field cannot be null
    };

    void readHeader();
    void openMemo();
    const char *current(int field) const;
    bool isNullFlagged(int field) const;
    QVariant number(int field) const;
    QVariant memo(int field) const;
    [[noreturn]] void damaged(const QString &why) const;
    [[noreturn]] void badValue(int field, const QString &why) const;

    QString m_path;
    QFile m_file;
    mutable QFile m_memoFile; // read by value()
    qint64 m_memoSize = 0;
    quint32 m_memoBlockSize = 0;
    std::optional<CodePage> m_codePageOverride;
    CodePage m_codePage = CodePage::Cp1250;
    unsigned char m_version = 0;
    QDate m_lastUpdate;
    QList<Field> m_fields;
    std::vector<Layout> m_layout;
    int m_nullFlagsOffset = -1;
    int m_nullFlagsLength = 0;
    quint32 m_recordCount = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;

    QByteArray m_buffer; // a block of whole records
    qsizetype m_bufferRecords = 0;
    qsizetype m_bufferIndex = 0;
    quint32 m_recordNumber = 0;
};

} // namespace kalvestra::dbf
