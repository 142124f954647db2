// The dBase reader on any bytes: a table, and after the separator the memo file beside it. It
// must read every value of every record or refuse the file with dbf::Error; nothing else.
#include "formats/dbf/reader.h"
#include "support.h"

#include <QFile>
#include <cstdint>

using namespace kalvestra;

namespace {

// Marks the start of the memo file in an input; see dbfreader.dict.
constexpr QByteArrayView kMemoSeparator = "\n==FPT==\n";

void readAll(const QString &path)
{
    dbf::Reader reader(path);
    const QList<dbf::Field> &fields = reader.fields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int found = reader.fieldIndex(fields[i].name);
        if (found < 0 || found > i)
            fuzz::finding(QStringLiteral("field %1 is found at %2").arg(i).arg(found));
    }
    quint32 records = 0;
    while (reader.next()) {
        if (reader.recordNumber() != ++records)
            fuzz::finding(QStringLiteral("record %1 numbered %2").arg(records).arg(reader.recordNumber()));
        reader.isDeleted();
        if (reader.values().size() != fields.size())
            fuzz::finding(QStringLiteral("record %1 has a value count other than the field count").arg(records));
    }
    if (records != reader.recordCount())
        fuzz::finding(QStringLiteral("%1 records read of %2").arg(records).arg(reader.recordCount()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype cut = input.indexOf(kMemoSeparator);
    const QString table = fuzz::scratchFile(QStringLiteral("t.dbf"), cut < 0 ? input : input.first(cut));
    if (cut >= 0)
        fuzz::scratchFile(QStringLiteral("t.fpt"), input.sliced(cut + kMemoSeparator.size()));
    else
        QFile::remove(fuzz::scratchPath(QStringLiteral("t.fpt")));
    try {
        readAll(table);
    } catch (const dbf::Error &) {
        // a refused file is the expected outcome of most inputs
    }
    return 0;
}
