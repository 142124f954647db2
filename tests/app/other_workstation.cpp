// Another workstation on the installation of a program folder, for the tests in which the real
// program meets what a second one did meanwhile. It does one thing and ends:
//   dispatch USER PASSWORD   logs the user in and builds the month's package as the dispatch
//                            window does, its dialogs unasked
//   edit NR NAME             rewrites the ship name of the report numbered NR
//   delete NR                marks the report numbered NR deleted
// Each holds the report tables shared while it works, as the program's windows do. Every message
// it meets is written out as "komunikat: <text>"; the exit code is 0 when the thing was done.
#include "core/error.h"
#include "store/reportrepository.h"
#include "support/workstation.h"
#include "ui/base/reporttables.h"
#include "ui/logow/logowmodel.h"
#include "ui/wyk_expa/wyk_expamodel.h"

#include <QCoreApplication>

using namespace kalvestra;

namespace {

class NoDialogs final : public ui::DispatchDialogs
{
public:
    std::optional<QDate> pickDate(const QDate &) override { return std::nullopt; }
    QString chooseFile(const QString &) override { return {}; }
};

class NoMailer final : public ui::Mailer
{
public:
    std::optional<Message> compose(const QString &, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

bool login(ui::Session &session, const QString &user, const QString &password)
{
    ui::logowModel login(session, [] { return false; });
    login.setLockRetryInterval(std::chrono::milliseconds(50));
    login.form().start();
    login.form().input(QStringLiteral("Login"), user);
    login.form().enter(QStringLiteral("Haslo"));
    login.form().type(password);
    login.form().leave();
    return login.outcome() == ui::LoginOutcome::Success;
}

bool dispatch(ui::Session &session, const QString &user, const QString &password)
{
    if (!login(session, user, password))
        return false;
    const store::GroupLock tables = ui::useReportTables(session);
    NoDialogs dialogs;
    NoMailer mailer;
    ui::wyk_expaModel model(session, dialogs, mailer);
    model.open();
    model.form().click(QStringLiteral("Wykonaj"));
    return model.czy_sa_dane();
}

const QString Port = QStringLiteral("PLGDY");

bool edit(ui::Session &session, const QString &number, const QString &name)
{
    const store::GroupLock tables = ui::useReportTables(session);
    store::ReportRepository reports(session.db);
    std::optional<store::Report> report = reports.find(Port, number);
    if (!report)
        return false;
    report->statki.set(u"nazwa_stat", name);
    reports.rewrite(*report);
    return true;
}

void remove(ui::Session &session, const QString &number)
{
    const store::GroupLock tables = ui::useReportTables(session);
    store::ReportRepository(session.db).markDeleted(Port, number);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(2);
    const qsizetype expected = command == u"delete" ? 4 : 5;
    if (args.size() != expected
        || !QStringList{QStringLiteral("dispatch"), QStringLiteral("edit"), QStringLiteral("delete")}.contains(
            command)) {
        std::fprintf(stderr,
                     "usage: other_workstation PROGRAM_FOLDER dispatch USER PASSWORD | edit NR NAME | "
                     "delete NR\n");
        return 2;
    }
    try {
        test::Workstation workstation(args[1]);
        ui::Session &session = workstation.session();
        bool done = true;
        if (command == u"dispatch")
            done = dispatch(session, args[3], args[4]);
        else if (command == u"edit")
            done = edit(session, args[3], args[4]);
        else
            remove(session, args[3]);
        test::Workstation::say(done ? "zrobione" : "niezrobione");
        return done ? 0 : 1;
    } catch (const Error &e) {
        test::Workstation::say("błąd: " + e.message().toStdString());
    }
    return 1;
}
