#include "checksum.h"

#include "cp1250.h"

#include <QByteArrayView>

namespace kalvestra {

quint16 nameChecksum(const QString &text)
{
    return qChecksum(QByteArrayView(toCp1250(text)), Qt::ChecksumIso3309);
}

} // namespace kalvestra
