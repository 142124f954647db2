/*
 * Gathers the .csv files of the resource folder :/demo in name order; each becomes a source named
 * without its last four characters, so "x.csv" gives "x".
 */
#include "demodictionaries.h"

#include <QDir>
#include <QFile>

namespace kalvestra::admin {

QList<store::DictionarySource> demoDictionaries()
{
    QList<store::DictionarySource> sources;
    const QDir dir(QStringLiteral(":/demo"));
    for (const QString &name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            sources.append({name.chopped(4), file.readAll()});
    }
    return sources;
}

} // namespace kalvestra::admin
