// One workstation with the processed ports window open: opens the window's model on an
// installation, says "otwarte" once the window holds the processed ports, and keeps it open until
// its standard input closes. Run beside the port removal test.
#include "core/clock.h"
#include "core/prompter.h"
#include "store/installation.h"
#include "store/locks.h"
#include "ui/wyb_portu/wyb_portumodel.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace kalvestra;

namespace {

// The window says nothing when it opens on a sound installation; anything it says is written out.
class PrintingPrompter final : public Prompter
{
public:
    Answer ask(const Message &message) override
    {
        std::printf("komunikat: %s\n", qPrintable(message.text));
        std::fflush(stdout);
        return Answer::Ok;
    }
    void notify(const QString &, int) override { }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: port_window_holder PROGRAM_FOLDER PORT\n");
        return 2;
    }
    Context context(args[1]);
    context.pelport = args[2];
    const store::Installation installation = store::Installation::fromProgramFolder(args[1]);
    auto db = installation.openDatabase();
    store::LockService locks(installation);
    PrintingPrompter prompter;
    SystemClock clock;
    ui::Session session{context, installation, *db, locks, prompter, clock};
    ui::wyb_portuModel window(session);
    window.open();
    std::printf("otwarte\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}
