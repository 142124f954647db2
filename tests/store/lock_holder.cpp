// Takes one lock of an installation, says "locked" (or "busy" and ends with 1), and keeps it
// until its standard input ends, or for --hold milliseconds; run by the lock tests so that a
// lock is held by another process.
#include "store/installation.h"
#include "store/locks.h"
#include "store/storeerror.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>
#include <thread>

using namespace kalvestra::store;

namespace {

// Compares the name exactly, letter case included, with the four known groups. An unknown or empty
// name gives nullopt, which main turns into a usage error only when --group was given.
std::optional<TableGroup> groupNamed(const QString &name)
{
    // clang-format off
    const std::pair<const char *, TableGroup> groups[] = {
        {"raporty", TableGroup::Raporty}, {"port_meld", TableGroup::PortMeld},
        {"konfigur", TableGroup::Konfigur}, {"wszystkie", TableGroup::Wszystkie},
    };
    // clang-format on
    for (const auto &[n, group] : groups) {
        if (name == QLatin1String(n))
            return group;
    }
    return std::nullopt;
}

// The flush is needed because output to a pipe is buffered: without it "locked" would reach the
// waiting test only when this process ends, and by then the lock is gone.
void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption root(QStringLiteral("installation"), QStringLiteral("root folder"),
                                  QStringLiteral("ROOT"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("user id"), QStringLiteral("ID"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("table group"), QStringLiteral("NAME"));
    const QCommandLineOption exclusive(QStringLiteral("exclusive"), QStringLiteral("group for exclusive use"));
    const QCommandLineOption retry(QStringLiteral("retry"), QStringLiteral("group retry time"), QStringLiteral("MS"),
                                   QStringLiteral("0"));
    const QCommandLineOption hold(QStringLiteral("hold"), QStringLiteral("release after"), QStringLiteral("MS"));
    parser.addOptions({root, user, group, exclusive, retry, hold});
    parser.process(app);
    const std::optional<TableGroup> tableGroup = groupNamed(parser.value(group));
    // Comparing the two isSet results refuses both options together as well as neither, so exactly
    // one kind of lock is asked for.
    if (!parser.isSet(root) || parser.isSet(user) == parser.isSet(group) || (parser.isSet(group) && !tableGroup)) {
        std::fprintf(stderr,
                     "usage: lock_holder --installation ROOT (--user ID | --group NAME [--exclusive] "
                     "[--retry MS]) [--hold MS]\n");
        return 2;
    }
    try {
        const LockService locks{Installation(parser.value(root))};
        // Both locks are declared outside the branches so that the one taken lives through the
        // wait below; leaving the try block ends them, before the LockService they came from.
        std::optional<UserLock> userLock;
        GroupLock groupLock;
        if (parser.isSet(user)) {
            userLock.emplace(locks.userLock(parser.value(user)));
            if (!userLock->tryLock(1)) {
                say("busy");
                return 1;
            }
        } else {
            // Without --retry the option's default makes the retry time 0 ms. --exclusive and
            // --retry matter only in this branch and are ignored with --user.
            groupLock = locks.lockGroup(*tableGroup, parser.isSet(exclusive) ? LockMode::Exclusive : LockMode::Shared,
                                        std::chrono::milliseconds(parser.value(retry).toInt()));
            if (!groupLock) {
                say("busy");
                return 1;
            }
        }
        // Said only once the lock is held, so a test that has read the word can start its own
        // attempt at once.
        say("locked");
        if (parser.isSet(hold)) {
            // A --hold value that is not a number converts to 0, and the lock is given up
            // immediately.
            std::this_thread::sleep_for(std::chrono::milliseconds(parser.value(hold).toInt()));
        } else {
            QFile in;
            // readAll blocks until the other end closes the pipe, which also happens when the
            // parent process dies, so the holder does not outlive its test. What is read is thrown
            // away.
            if (in.open(stdin, QIODevice::ReadOnly))
                in.readAll();
        }
    } catch (const StoreError &e) {
        // The message goes to standard error and the code is 2, so a store failure is not mistaken
        // for a busy lock, which ends with 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
