/*
 * Turns the program folder into a clean absolute path once, at construction, so that the paths
 * derived from it later do not depend on the current folder.
 */
#include "context.h"

#include <QDir>
#include <QFileInfo>

namespace kalvestra {

Context::Context(const QString &programFolder)
    : kat_glow(QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath()))
{ }

void Context::returnToProgramFolder() const
{
    if (QFileInfo(kat_glow).isDir())
        QDir::setCurrent(kat_glow);
}

QString Context::rootFolder() const
{
    return QFileInfo(kat_glow).path();
}

QString Context::iniFilePath() const
{
    if (inifile.isEmpty())
        return {};
    return QDir(kat_glow).filePath(inifile);
}

} // namespace kalvestra
