// The memory-variable reader on any bytes (the agent.mem of a package): it must read the
// variables or refuse the file with mem::Error, and what it reads, written again, must read back
// the same (unless the writer refuses a value it cannot store).
#include "formats/mem/memfile.h"

#include "support.h"

#include <cstdint>

using namespace kalvestra;

namespace {

QString shown(const QList<mem::Variable> &variables)
{
    QStringList parts;
    for (const mem::Variable &v : variables)
        parts << v.name + QLatin1Char('=') + fuzz::describe(v.value);
    return parts.join(QLatin1String(", "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QList<mem::Variable> variables;
    try {
        variables = mem::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const mem::Error &) {
        return 0;
    }
    QByteArray written;
    try {
        written = mem::write(variables);
    } catch (const mem::Error &) {
        return 0; // a repeated name, or a text outside code page 1250
    }
    QList<mem::Variable> again;
    try {
        again = mem::read(written);
    } catch (const mem::Error &e) {
        fuzz::finding(QStringLiteral("written variables %1 refused: %2").arg(shown(variables), e.message()));
    }
    if (again != variables)
        fuzz::finding(QStringLiteral("read %1, read back %2").arg(shown(variables), shown(again)));
    return 0;
}
