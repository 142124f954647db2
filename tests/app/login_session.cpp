// One workstation's login: logs a user in through the login window's rules, says what it was
// told, and keeps the session (and the user's lock) until its standard input closes. Run side by
// side with copies of itself by the login lock test.
#include "support/workstation.h"
#include "ui/logow/logowmodel.h"

#include <QCoreApplication>

using namespace kalvestra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: login_session PROGRAM_FOLDER ID PASSWORD\n");
        return 2;
    }
    test::Workstation workstation(args[1]);
    ui::logowModel login(workstation.session(), [] { return false; });
    login.setLockRetryInterval(std::chrono::milliseconds(50));
    login.form().start();
    login.form().input(QStringLiteral("Login"), args[2]);
    login.form().enter(QStringLiteral("Haslo"));
    login.form().type(args[3]);
    login.form().leave();
    if (login.outcome() != ui::LoginOutcome::Success)
        return 1;
    test::Workstation::say("zalogowany " + workstation.session().context.peluser.toStdString());
    test::Workstation::holdUntilStdinCloses();
    return 0;
}
