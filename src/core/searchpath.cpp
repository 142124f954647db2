/*
 * Resolves a bare file name to a path by trying a list of folders in order and taking the first
 * match. The list is rebuilt from the disk on every lookup, so folders created meanwhile are seen.
 */
#include "searchpath.h"

#include <QDir>
#include <QFileInfo>

namespace kalvestra {
namespace {

// The entry of a folder whose name equals `name` but for letter case; empty when none.
QString entryIgnoringCase(const QString &folder, const QString &name, QDir::Filters filters)
{
    const QDir dir(folder);
    // The exact spelling wins over one differing in case. This test ignores `filters`, so callers
    // check for a folder or a file themselves.
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    for (const QString &entry : dir.entryList(filters | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

} // namespace

QStringList searchFolders(const Context &context)
{
    QStringList folders{context.kat_glow, context.rootFolder()};
    for (const char *name :
         {"Bazy", "PROGS", "PROG", "FORMS", "LIBS", "MENUS", "DATA", "REPORTS", "INCLUDE", "HELP", "GRAPHICS"}) {
        const QString folder = entryIgnoringCase(context.rootFolder(), QString::fromLatin1(name), QDir::Dirs);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            folders << QDir::cleanPath(folder);
    }
    // The program folder may be the root itself; the first occurrence keeps its place.
    folders.removeDuplicates();
    return folders;
}

QString findOnSearchPath(const Context &context, const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return {};
    for (const QString &folder : searchFolders(context)) {
        const QString path = entryIgnoringCase(folder, fileName, QDir::Files);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace kalvestra
