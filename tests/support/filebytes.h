#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Bytes of the files the tests lay out by hand, as the older programs of the offices wrote them.
namespace kalvestra::test {

inline QByteArray le16(quint32 value)
{
    const char bytes[] = {char(value & 0xFF), char(value >> 8 & 0xFF)};
    return QByteArray(bytes, 2);
}

inline QByteArray le32(quint32 value)
{
    return le16(value & 0xFFFF) + le16(value >> 16);
}

inline QByteArray be32(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF)};
    return QByteArray(bytes, 4);
}

// False when the file could not be written whole.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace kalvestra::test
