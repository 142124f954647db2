#pragma once

#include "context.h"

#include <QStringList>

namespace kalvestra {

// The folders a file named without a folder is looked for in, in order: the program folder,
// the root folder, then the root's subfolders "Bazy", "PROGS", "PROG", "FORMS", "LIBS", "MENUS",
// "DATA", "REPORTS", "INCLUDE", "HELP" and "GRAPHICS" (letter case not significant), those that
// exist.
QStringList searchFolders(const Context &context);

// The first file of that name in the search folders (letter case not significant); empty when
// there is none. A name holding a folder is never looked up.
QString findOnSearchPath(const Context &context, const QString &fileName);

} // namespace kalvestra
