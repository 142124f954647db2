/*
 * Splits CSV text into rows in one pass over the characters. `quoted` tells whether separators are
 * plain text, and `cellStarted` whether a quote can still open the cell.
 */
#include "csvreader.h"

namespace kalvestra::csv {

QList<QStringList> parse(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool cellStarted = false;
    int line = 1;
    int quoteLine = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "a""b" in quotes gives a"b. The second is
                // skipped.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
        } else if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            quoteLine = line;
            // Stays set after the closing quote, so a later quote in the same cell is plain text.
            cellStarted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            cellStarted = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            cellStarted = false;
            ++line;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted)
        throw Error(QStringLiteral("Niezamknięty cudzysłów w wierszu %1 pliku CSV.").arg(quoteLine));
    // Text ending in a line break adds no row, while "a," at the end still gives a second, empty
    // cell.
    if (cellStarted || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

} // namespace kalvestra::csv
