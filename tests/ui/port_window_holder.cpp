// One workstation with the processed ports window open: opens the window's model on an
// installation, says "otwarte" once the window holds the processed ports, and keeps it open until
// its standard input closes. Run beside the port removal test.
#include "support/workstation.h"
#include "ui/wyb_portu/wyb_portumodel.h"

#include <QCoreApplication>

using namespace kalvestra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: port_window_holder PROGRAM_FOLDER PORT\n");
        return 2;
    }
    test::Workstation workstation(args[1]);
    workstation.session().context.pelport = args[2];
    ui::wyb_portuModel window(workstation.session());
    window.open();
    test::Workstation::say("otwarte");
    test::Workstation::holdUntilStdinCloses();
    return 0;
}
