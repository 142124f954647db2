/*
 * Turns rows of variants into one CSV byte array: text() picks a cell's spelling by its type,
 * quoted() wraps it where needed, and write() joins the cells in a string that is encoded once, at
 * the end.
 */
#include "csvwriter.h"

#include <QDate>
#include <QString>

namespace kalvestra::csv {
namespace {

QString text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, which a spreadsheet keeps, with the Polish decimal mark.
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    default:
        return value.toString();
    }
}

// The comma needs no quoting, since semicolons separate the cells: 1,5 stays bare, while a;"b"
// becomes "a;""b""".
QString quoted(const QString &cell)
{
    if (!cell.contains(u';') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    QString doubled = cell;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

} // namespace

QByteArray write(const QList<QVariantList> &rows)
{
    QString out;
    for (const QVariantList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += u';';
            out += quoted(text(row.at(i)));
        }
        out += QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace kalvestra::csv
