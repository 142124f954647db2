/*
 * Gathers the .kvr files of the resource folder :/layouts in name order, each with its whole name,
 * since it is installed under that name.
 */
#include "reportlayouts.h"

#include <QDir>
#include <QFile>

namespace kalvestra::admin {

QList<store::InstalledFile> reportLayouts()
{
    QList<store::InstalledFile> layouts;
    const QDir dir(QStringLiteral(":/layouts"));
    for (const QString &name : dir.entryList({QStringLiteral("*.kvr")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            layouts.append({name, file.readAll()});
    }
    return layouts;
}

} // namespace kalvestra::admin
