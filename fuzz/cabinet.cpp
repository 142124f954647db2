// The cabinet reader on any bytes: it must read every member or refuse the file with cab::Error,
// and what it reads, written again, must read back the same.
#include "formats/cab/cabinet.h"

#include "support.h"

#include <cstdint>

using namespace kalvestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<cab::Member> members;
    try {
        members = cab::read(file);
    } catch (const cab::Error &) {
        return 0;
    }
    QList<cab::Member> again;
    try {
        again = cab::read(cab::write(members));
    } catch (const cab::Error &e) {
        fuzz::finding(QStringLiteral("members read could not be written and read again: %1").arg(e.message()));
    }
    if (again.size() != members.size())
        fuzz::finding(QStringLiteral("%1 members read, %2 read back").arg(members.size()).arg(again.size()));
    for (qsizetype i = 0; i < members.size(); ++i) {
        const cab::Member &read = members[i];
        const cab::Member &back = again[i];
        if (back.name != read.name || back.data != read.data)
            fuzz::finding(QStringLiteral("member %1 %2 (%3 bytes) read back as %4 (%5 bytes)")
                              .arg(i)
                              .arg(fuzz::describe(read.name))
                              .arg(read.data.size())
                              .arg(fuzz::describe(back.name))
                              .arg(back.data.size()));
        // A stored time that is no valid time is written as the time of writing.
        if (read.modified.isValid() && back.modified != read.modified)
            fuzz::finding(
                QStringLiteral("member %1 of %2 read back of %3")
                    .arg(fuzz::describe(read.name), fuzz::describe(read.modified), fuzz::describe(back.modified)));
    }
    return 0;
}
