/*
 * Runs the tool on the console streams; the first of LC_ALL, LC_MESSAGES and LANG that is set
 * selects Polish if it starts with "pl".
 */
#include "admintool.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString lang
        = qEnvironmentVariable("LC_ALL", qEnvironmentVariable("LC_MESSAGES", qEnvironmentVariable("LANG")));
    const bool polish = lang.startsWith(QLatin1String("pl"));
    kalvestra::admin::AdminTool tool(out, err, polish);
    return tool.run(app.arguments().mid(1));
}
