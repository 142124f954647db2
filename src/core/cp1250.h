#pragma once

#include <QByteArray>
#include <QStringView>

namespace kalvestra {

// The program's single-byte code page (Windows-1250, which holds the Polish letters).
// A character the code page lacks becomes "?", one per character, as Windows writes it.
QByteArray toCp1250(QStringView text);

} // namespace kalvestra
