// Closes a year of an installation as the archive window does, the archive first and then the
// reorganisation, as user "admin" of this workstation, and prints a line after each step; the
// crash test kills it at random points. With a step of the reorganisation named ("staged": its
// files written, before the commit; "committed": after the commit, before the files are in place)
// it kills itself there.
#include "store/installation.h"
#include "store/storeerror.h"
#include "store/yearend.h"

#include <QCoreApplication>
#include <csignal>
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
    const QStringList steps{QStringLiteral("staged"), QStringLiteral("committed")};
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && !steps.contains(args[3]))) {
        std::fprintf(stderr, "usage: yearend_worker ROOT YEAR [staged|committed]\n");
        return 2;
    }
    try {
        const Installation installation(args[1]);
        const std::unique_ptr<Database> db = installation.openDatabase();
        YearEnd yearEnd(installation, *db, QStringLiteral("admin"));
        if (args.size() == 4) {
            const YearEndJournal::Step stop
                = args[3] == steps[0] ? YearEndJournal::Step::Staged : YearEndJournal::Step::Committed;
            yearEnd.setStepHook([stop](YearEndJournal::Step reached) {
                if (reached == stop)
                    std::raise(SIGKILL);
            });
        }
        step(1, "opened");
        yearEnd.archive(args[2]);
        step(2, "archived");
        step(3, "reorganised " + QByteArray::number(yearEnd.reorganise(args[2]).ships));
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
