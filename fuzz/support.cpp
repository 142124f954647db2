/*
 * Puts fuzz inputs on disk and reports what a target finds. The files share one temporary folder,
 * and each write replaces the earlier file of that name. A failure to set up the folder or a file
 * aborts just as a finding does, so the "FINDING:" prefix on stderr tells the two apart.
 */
#include "support.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace kalvestra::fuzz {

namespace {

const QTemporaryDir &scratchFolder()
{
    // Made on the first call and shared by all later ones in the process.
    static const QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a scratch folder: %s\n", qPrintable(folder.errorString()));
        std::abort();
    }
    return folder;
}

} // namespace

QString scratchPath(const QString &name)
{
    return scratchFolder().filePath(name);
}

QString scratchFile(const QString &name, QByteArrayView bytes)
{
    const QString path = scratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), bytes.size()) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        std::abort();
    }
    // Leaving the function closes the file, which flushes it before the caller opens the path.
    return path;
}

QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
        // 17 significant digits keep any two different doubles apart: 0.1 shows as
        // 0.10000000000000001.
        text = QString::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QString: {
        // Control characters escaped and every code point listed, so that blanks, control
        // characters and look-alike letters all show.
        const QString string = value.toString();
        QString codePoints;
        text = QLatin1Char('"');
        // Goes by UTF-16 unit, so a character outside the BMP is listed as its two surrogates.
        for (QChar c : string) {
            const QString code = QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            text += c.unicode() < 0x20 || c.unicode() == 0x7F ? QStringLiteral("\\u") + code : QString(c);
            codePoints += QStringLiteral(" U+") + code;
        }
        text += QLatin1Char('"') + codePoints;
        break;
    }
    case QMetaType::QDate:
        text = value.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(Qt::ISODateWithMs);
        break;
    default:
        text = value.toString();
    }
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.typeName()), text);
}

void finding(const QString &what)
{
    std::fprintf(stderr, "FINDING: %s\n", qPrintable(what));
    std::abort();
}

} // namespace kalvestra::fuzz
