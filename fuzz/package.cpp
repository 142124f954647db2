// The package reader on any file (a package as the listing and `check-package` take it, for the
// port PLGDY): it must read it or refuse it with its message, or throw package::Error, and
// nothing else; a refused package gives no decoded table, a sound one only ".dbf" tables.
#include "formats/package/package.h"

#include "support.h"

#include <cstdint>

using namespace kalvestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::scratchFile(QStringLiteral("pakiet.pak"), QByteArrayView(data, qsizetype(size)));
    package::Reading reading;
    try {
        reading = package::read(path, QStringLiteral("PLGDY"));
    } catch (const package::Error &) {
        return 0;
    }
    const bool sound = reading.status == package::Reading::Status::Sound;
    if (sound != reading.message.isEmpty())
        fuzz::finding(QStringLiteral("status %1 with the message %2")
                          .arg(int(reading.status))
                          .arg(fuzz::describe(reading.message)));
    if (!sound && !reading.decoded.isEmpty())
        fuzz::finding(
            QStringLiteral("refused (%1) with %2 tables decoded").arg(reading.message).arg(reading.decoded.size()));
    for (const cab::Member &table : std::as_const(reading.decoded)) {
        if (!table.name.endsWith(QLatin1String(".dbf")))
            fuzz::finding(QStringLiteral("decoded member %1").arg(fuzz::describe(table.name)));
    }
    return 0;
}
