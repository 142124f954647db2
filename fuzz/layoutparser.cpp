// The layout reader on any file an office may put on the program's search path: it must read the
// layout or refuse it with a LayoutError that names the file and a line of it (0: the whole file).
#include "reports/layout.h"
#include "support.h"

#include <cstdint>

using namespace kalvestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString path = fuzz::scratchFile(QStringLiteral("fuzz.kvr"), bytes);
    try {
        const reports::Layout layout = reports::Layout::load(path);
        if (layout.pageLines() <= 0 || layout.lineWidth() <= 0)
            fuzz::finding(
                QStringLiteral("a page of %1 lines of %2 characters").arg(layout.pageLines()).arg(layout.lineWidth()));
    } catch (const reports::LayoutError &e) {
        const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1; // however the lines end
        if (e.file() != path || e.line() < 0 || e.line() > lines || e.reason().isEmpty())
            fuzz::finding(QStringLiteral("refused as %1 (file %2, line %3 of %4)")
                              .arg(fuzz::describe(e.message()), e.file())
                              .arg(e.line())
                              .arg(lines));
    }
    return 0;
}
