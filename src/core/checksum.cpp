/*
 * Sums the CP1250 bytes, in which a character outside that page counts as '?'.
 */
#include "checksum.h"

#include "codepage.h"

#include <QByteArrayView>

namespace kalvestra {

quint16 nameChecksum(const QString &text)
{
    return qChecksum(QByteArrayView(encoded(text, CodePage::Cp1250)), Qt::ChecksumIso3309);
}

} // namespace kalvestra
