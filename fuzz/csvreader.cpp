// The CSV reader on any bytes: it must parse them or refuse them with csv::Error, and what it
// parses must come back the same when written again with every cell quoted.
#include "formats/csv/csvreader.h"

#include "support.h"

#include <cstdint>

using namespace kalvestra;

namespace {

QByteArray quotedCsv(const QList<QStringList> &rows)
{
    QByteArray out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            QString cell = row[i];
            cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
            out += (i > 0 ? ",\"" : "\"") + cell.toUtf8() + '"';
        }
        out += '\n';
    }
    return out;
}

QString shown(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row)
            cells << fuzz::describe(cell);
        lines << QLatin1Char('[') + cells.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QList<QStringList> rows;
    try {
        rows = csv::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const csv::Error &) {
        return 0;
    }
    QList<QStringList> again;
    try {
        again = csv::parse(quotedCsv(rows));
    } catch (const csv::Error &e) {
        fuzz::finding(QStringLiteral("rewritten rows are refused: %1\n%2").arg(e.message(), shown(rows)));
    }
    if (again != rows)
        fuzz::finding(QStringLiteral("rows\n%1\nread back as\n%2").arg(shown(rows), shown(again)));
    return 0;
}
