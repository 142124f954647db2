// One workstation's login: logs a user in through the login window's rules, says what it was
// told, and keeps the session (and the user's lock) until its standard input closes. Run side by
// side with copies of itself by the login lock test.
#include "core/prompter.h"
#include "store/installation.h"
#include "store/locks.h"
#include "ui/logow/logowmodel.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

using namespace kalvestra;

namespace {

// Answers every message with its default button and writes it out, one line each.
class PrintingPrompter final : public Prompter
{
public:
    Answer ask(const Message &message) override
    {
        QString text = message.text;
        text.replace(QLatin1Char('\r'), QLatin1Char('|'));
        std::printf("komunikat: %s\n", qPrintable(text));
        std::fflush(stdout);
        switch (message.buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::RetryCancel:
            return message.defaultButton == 0 ? Answer::Retry : Answer::Cancel;
        case Buttons::AbortRetryIgnore:
            return Answer::Retry;
        case Buttons::OkCancel:
        case Buttons::Ok:
            break;
        }
        return Answer::Ok;
    }
    void notify(const QString &, int) override { }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: login_session PROGRAM_FOLDER ID PASSWORD\n");
        return 2;
    }
    Context context(args[1]);
    const store::Installation installation = store::Installation::fromProgramFolder(args[1]);
    auto db = installation.openDatabase();
    store::LockService locks(installation);
    PrintingPrompter prompter;
    SystemClock clock;
    ui::Session session{context, installation, *db, locks, prompter, clock};
    ui::LogowModel login(session, [] { return false; });
    login.setLockRetryInterval(std::chrono::milliseconds(50));
    login.form().start();
    login.form().input(QStringLiteral("Login"), args[2]);
    login.form().enter(QStringLiteral("Haslo"));
    login.form().type(args[3]);
    login.form().leave();
    if (login.outcome() != ui::LoginOutcome::Success)
        return 1;
    std::printf("zalogowany %s\n", qPrintable(context.peluser));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}
