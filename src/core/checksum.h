#pragma once

#include <QString>

namespace kalvestra {

// The program's 16-bit checksum of a text: CRC-16 of ISO 3309 (Qt's qChecksum) over the text's
// bytes in code page 1250. The login matches a user to an agent by these sums and the NIS
// generation takes its digits, so both must use this one function.
quint16 nameChecksum(const QString &text);

} // namespace kalvestra
