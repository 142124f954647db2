// Closes a year of an installation as the archive window does, the archive first and then the
// reorganisation, and prints a line after each step; the crash test kills it at random points.
#include "store/installation.h"
#include "store/storeerror.h"
#include "store/yearend.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kalvestra::store;

namespace {

void step(int number, const QByteArray &what)
{
    std::printf("step %d %s\n", number, what.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: yearend_worker ROOT YEAR\n");
        return 2;
    }
    try {
        const Installation installation(args[1]);
        const std::unique_ptr<Database> db = installation.openDatabase();
        YearEnd yearEnd(installation, *db);
        step(1, "opened");
        yearEnd.archive(args[2]);
        step(2, "archived");
        step(3, "reorganised " + QByteArray::number(yearEnd.reorganise(args[2])));
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
