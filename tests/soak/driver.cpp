// A headless workstation for load tests: logs in as one user and, through the models the windows
// use, saves, edits, corrects and deletes reports, runs the month's control and builds dispatch
// packages in an order its seed chooses. Each operation begins with a line of what it is meant to
// leave, so that a check after a kill can tell it whole or not at all:
//   start save <pasazero> <balasty> <przewozy>    the child rows about to be saved
//   start edit <nr> <pasazero> <balasty> <przewozy> [<version read> <name>]
//   start correct <nr>
//   start delete <nr>
//   start control
//   start dispatch <package path>
// and ends in one line:
//   saved <port> <nr_form> <pasazero> <balasty> <przewozy>
//   time save <milliseconds>     how long the save itself took, after its "saved" line
//   edited <nr> <version read> <name written>
//   corrected <nr> -> <new nr>
//   deleted <nr>
//   control <verdict>
//   dispatch <package path> <listed>
//   refused <op>: <message>      the program refused with a message of its own
//   skipped <op>                 no report left to work on
//   done <milliseconds>          the whole work, from the login on
//   error <op>: <message>        the program failed (never expected)
// The login comes first: "zalogowany <user>", or, refused, "odmowa: <message>" and exit code 3;
// after it what the login said of a dispatch interrupted earlier: "wznowiona: <message>".
// The editor, the register and the dispatch hold the report tables shared while they work, as
// their windows do; a workstation that keeps them for itself makes them wait and give up as the
// program's error handler has them do: "refused <op>: <its message>".
// With --reports LOG the reports an earlier run logged (saved or corrected, and not deleted) are
// this run's to work on too.
// With --shared the edits, corrections and deletions pick among all the reports the register
// lists, whoever saved them, so that workstations meet on the same rows. An edit then says what
// it is about to write only once its editor has read the report: its start line carries the
// child rows, the version and the ship's name as the editor holds them.
// Its lines then begin with the time they were said at (microseconds since the epoch).
// With --seconds N the work is done again, in a new order, until N seconds have passed.
#include "core/clock.h"
#include "core/error.h"
#include "core/prompter.h"
#include "store/installation.h"
#include "store/locks.h"
#include "store/retry.h"
#include "store/serverclock.h"
#include "store/sqlreportlookups.h"
#include "ui/base/reporttables.h"
#include "ui/dane_sszua/dane_sszuamodel.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/kontrol_weja/kontrol_wejamodel.h"
#include "ui/logow/logowmodel.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"
#include "ui/session.h"
#include "ui/wyk_expa/wyk_expamodel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::ui::editor;

namespace {

const QString DepartureQuestion = QStringLiteral("Czy chcesz wprowadzić zestawienie dotyczące wyjścia statku ?");
const QString NextQuestion = QStringLiteral("Czy chcesz wprowadzić następny formularz ?");

// How many times a "Retry / Cancel" message is answered Retry within one operation before the
// operation gives up: the program's own waits then bound the whole operation.
constexpr int RetriesPerOperation = 3;

// With --shared every line begins with the microseconds since the epoch at which it was said, so
// that the logs of workstations working side by side can be put in one order.
bool stampLines = false;

void say(const QString &line)
{
    QString text = line;
    text.replace(QLatin1Char('\r'), QLatin1Char('|'));
    text.replace(QLatin1Char('\n'), QLatin1Char('|'));
    if (stampLines)
        text.prepend(QStringLiteral("%1 ").arg(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count()));
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// Answers as a user who wants each operation done and nothing more: the editor's follow-up
// questions No, every other question Yes, a warning ignored, a retry a few times and then
// Cancel. Keeps what the running operation was told.
class DriverPrompter final : public Prompter
{
public:
    Answer ask(const Message &message) override
    {
        shown << message.text;
        switch (message.buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return message.text == DepartureQuestion || message.text == NextQuestion ? Answer::No : Answer::Yes;
        case Buttons::RetryCancel:
            return ++m_retries <= RetriesPerOperation ? Answer::Retry : Answer::Cancel;
        case Buttons::AbortRetryIgnore:
            // The editor's warnings that let the user accept the data as they are.
            return Answer::Ignore;
        case Buttons::OkCancel:
        case Buttons::Ok:
            break;
        }
        return Answer::Ok;
    }
    void notify(const QString &text, int) override { shown << text; }

    void startOperation()
    {
        shown.clear();
        m_retries = 0;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }

    QStringList shown;

private:
    int m_retries = 0;
};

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

// A ship number of seven digits whose last is the check digit of the first six.
QString shipNumber(quint32 base)
{
    const QString digits = QStringLiteral("%1").arg(100000 + base % 900000, 6, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 6; ++i)
        sum += digits.at(i).digitValue() * (7 - i);
    return digits + QString::number(sum % 10);
}

// The rows a save stores in the child tables. A call in ballast is a row of `pasazero` as the
// passengers are; `balasty` holds only the rows of the "balast / balast" kind, which the driver
// does not enter, so it stays 0 and the check finds any row there out of place.
struct Children
{
    int pasazero = 0;
    int balasty = 0;
    int przewozy = 0;
};

const QStringList CallPorts{QStringLiteral("DEHAM0000"), QStringLiteral("DKCPH0000"), QStringLiteral("NOOSL0000"),
                            QStringLiteral("SESTO0000")};
const QStringList Goods{QStringLiteral("011"), QStringLiteral("012"), QStringLiteral("013"), QStringLiteral("015")};

class Driver
{
public:
    Driver(const QString &programFolder, quint32 seed, bool shared)
        : m_context(programFolder)
        , m_installation(store::Installation::fromProgramFolder(programFolder))
        , m_db(m_installation.openDatabase())
        , m_locks(m_installation)
        , m_clock(store::sessionClock(m_installation.connection()))
        , m_session{m_context, m_installation, *m_db, m_locks, m_prompter, *m_clock}
        , m_lookups(*m_db)
        , m_random(seed)
        , m_seed(seed)
        , m_shared(shared)
    { }

    // The login window's rules: false, with the reason printed, when the user may not work.
    bool login(const QString &user, const QString &password)
    {
        m_user = user;
        m_login = std::make_unique<ui::logowModel>(m_session, [] { return false; });
        m_login->setLockRetryInterval(std::chrono::milliseconds(50));
        m_prompter.startOperation();
        m_login->form().start();
        m_login->form().input(QStringLiteral("Login"), user);
        m_login->form().enter(QStringLiteral("Haslo"));
        m_login->form().type(password);
        m_login->form().leave();
        if (m_login->outcome() == ui::LoginOutcome::Success) {
            say(QStringLiteral("zalogowany ") + m_context.peluser);
            for (const QString &text : std::as_const(m_prompter.shown))
                if (text.startsWith(QStringLiteral("Poprzednia wysyłka danych została przerwana.")))
                    say(QStringLiteral("wznowiona: ") + text);
            return true;
        }
        say(QStringLiteral("odmowa: ") + m_prompter.last());
        return false;
    }

    void run(const QString &op, const std::function<void()> &body)
    {
        m_prompter.startOperation();
        try {
            body();
        } catch (const Error &e) {
            say(QStringLiteral("error %1: %2").arg(op, e.message()));
        } catch (const std::exception &e) {
            say(QStringLiteral("error %1: %2").arg(op, QString::fromUtf8(e.what())));
        }
    }

    void save()
    {
        const store::GroupLock tables = useReportTables(QStringLiteral("save"));
        if (!tables)
            return;
        ui::nowy_formaModel editor(m_session, Mode::New, m_lookups);
        if (!editor.open())
            return refused(QStringLiteral("save"));
        const Children children = fill(editor);
        say(QStringLiteral("start save %1 %2 %3").arg(children.pasazero).arg(children.balasty).arg(children.przewozy));
        QElapsedTimer saving;
        saving.start();
        press(editor.form(), Zapisz);
        const double savingMs = double(saving.nsecsElapsed()) / 1e6;
        static const QRegularExpression savedAs(
            QStringLiteral("^Dane zostały zapisane ! \rNumer formularza: \r(\\S+)$"));
        for (const QString &text : std::as_const(m_prompter.shown)) {
            const QRegularExpressionMatch m = savedAs.match(text);
            if (m.hasMatch()) {
                m_own[m.captured(1)] = children;
                say(QStringLiteral("saved %1 %2 %3 %4 %5")
                        .arg(m_context.pelport, m.captured(1))
                        .arg(children.pasazero)
                        .arg(children.balasty)
                        .arg(children.przewozy));
                say(QStringLiteral("time save %1").arg(savingMs, 0, 'f', 2));
                return;
            }
        }
        refused(QStringLiteral("save"));
    }

    void edit()
    {
        const QString op = QStringLiteral("edit");
        const store::GroupLock tables = useReportTables(op);
        if (!tables)
            return;
        const QString number = pick([](const store::RegisterRow &row) { return row.wyslany != QLatin1String("X"); },
                                    store::RegisterFilter::Status::NotSent);
        if (number.isEmpty())
            return say(QStringLiteral("skipped ") + op);
        if (!m_shared) {
            // The rewrite stores the rows the report was saved with again.
            const Children &children = m_own.at(number);
            say(QStringLiteral("start edit %1 %2 %3 %4")
                    .arg(number)
                    .arg(children.pasazero)
                    .arg(children.balasty)
                    .arg(children.przewozy));
        }
        // A name no other edit writes, so that the stored one tells which edit landed.
        const QString name = QStringLiteral("POPRAWIONY %1-%2").arg(m_seed).arg(++m_edits);
        qint64 version = 0;
        bool saved = false;
        registerCommand(ui::dane_sszuaModel::Edycja, number, [&] {
            ui::nowy_formaModel editor(m_session, Mode::Edit, m_lookups);
            if (!editor.open())
                return;
            editor.activated();
            version = editor.state().stored ? editor.state().stored->version() : 0;
            if (m_shared) {
                // The rewrite stores the rows the editor read again (none of `balasty`: no driver
                // enters one).
                say(QStringLiteral("start edit %1 %2 0 %3 %4 %5")
                        .arg(number)
                        .arg(editor.state().pom_pasazer.size())
                        .arg(editor.state().pom_przewozy.size())
                        .arg(version)
                        .arg(name));
            }
            editor.form().setValue(Nazwa_statku, name);
            press(editor.form(), Zapisz);
            saved = m_prompter.last() == QStringLiteral("Informacje dla formularza %1 zostały zapisane. ").arg(number);
        });
        if (saved)
            say(QStringLiteral("edited %1 %2 %3").arg(number).arg(version).arg(name));
        else
            refused(op);
    }

    void correct()
    {
        const QString op = QStringLiteral("correct");
        const store::GroupLock tables = useReportTables(op);
        if (!tables)
            return;
        const QString number
            = pick([](const store::RegisterRow &row) { return row.wyslany == QLatin1String("X") && row.il_kor == 0; },
                   store::RegisterFilter::Status::Sent);
        if (number.isEmpty())
            return say(QStringLiteral("skipped ") + op);
        say(QStringLiteral("start correct ") + number);
        QString correcting;
        registerCommand(ui::dane_sszuaModel::Korekta, number, [&] {
            ui::nowy_formaModel editor(m_session, Mode::Correction, m_lookups);
            if (!editor.open())
                return;
            editor.activated();
            press(editor.form(), Zapisz);
            static const QRegularExpression savedAs(QStringLiteral(
                "^Korekta dla formularza (\\S+) została zapisana. \rNumer formularza korygującego\r(\\S+)$"));
            const QRegularExpressionMatch m = savedAs.match(m_prompter.last());
            if (m.hasMatch() && m.captured(1) == number)
                correcting = m.captured(2);
        });
        if (correcting.isEmpty())
            return refused(op);
        if (!m_shared)
            m_own[correcting] = m_own[number];
        say(QStringLiteral("corrected %1 -> %2").arg(number, correcting));
    }

    void remove()
    {
        const QString op = QStringLiteral("delete");
        const store::GroupLock tables = useReportTables(op);
        if (!tables)
            return;
        const QString number = pick([](const store::RegisterRow &row) { return row.wyslany != QLatin1String("X"); },
                                    store::RegisterFilter::Status::NotSent);
        if (number.isEmpty())
            return say(QStringLiteral("skipped ") + op);
        say(QStringLiteral("start delete ") + number);
        registerCommand(ui::dane_sszuaModel::Usuwanie, number, {});
        const QString asked = QStringLiteral("Czy chcesz usunąć formularz: ") + number;
        const bool confirmed = m_prompter.shown.contains(asked);
        const QString last = m_prompter.last();
        if (confirmed && (last == asked || last.contains(QStringLiteral("czy chcesz go jednak skasować?")))) {
            m_own.erase(number);
            say(QStringLiteral("deleted ") + number);
        } else {
            refused(op);
        }
    }

    void control()
    {
        say(QStringLiteral("start control"));
        ui::kontrol_wejaModel model(m_session, [](ui::ReportJob) {});
        model.open();
        model.form().type(m_context.pelmies);
        if (!press(model.form(), QStringLiteral("Kontrola"))
            || m_prompter.last()
                == QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników."))
            return refused(QStringLiteral("control"));
        say(QStringLiteral("control %1").arg(int(m_context.pel_kontr)));
    }

    void dispatch()
    {
        const store::GroupLock tables = useReportTables(QStringLiteral("dispatch"));
        if (!tables)
            return;
        NoDialogs dialogs;
        NoMailer mailer;
        ui::wyk_expaModel model(m_session, dialogs, mailer);
        model.open();
        const QString path = QDir(m_installation.sendFolder())
                                 .filePath(QStringLiteral("%1_%2_%3.pak").arg(m_user).arg(m_seed).arg(++m_packages));
        say(QStringLiteral("start dispatch ") + path);
        model.form().input(QStringLiteral("nazwa"), QDir::toNativeSeparators(path));
        press(model.form(), QStringLiteral("Wykonaj"));
        static const QRegularExpression built(QStringLiteral("^Powstał plik do wysyłki .*\rPrzygotowano (\\d+) poz"));
        const QString last = m_prompter.last();
        const QRegularExpressionMatch m = built.match(last);
        if (m.hasMatch())
            say(QStringLiteral("dispatch %1 %2").arg(path, m.captured(1)));
        else if (last.startsWith(QStringLiteral("BRAK DANYCH.\rMożna jednak powstały plik ")))
            say(QStringLiteral("dispatch %1 0").arg(path));
        else
            refused(QStringLiteral("dispatch"));
    }

    // The reports of an earlier run's log, as its result lines left them.
    bool takeOver(const QString &logPath)
    {
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        static const QRegularExpression saved(QStringLiteral("^saved \\S+ (\\S+) (\\d+) (\\d+) (\\d+)$"));
        static const QRegularExpression corrected(QStringLiteral("^corrected (\\S+) -> (\\S+)$"));
        static const QRegularExpression deleted(QStringLiteral("^deleted (\\S+)$"));
        while (!log.atEnd()) {
            const QString line = QString::fromUtf8(log.readLine()).trimmed();
            QRegularExpressionMatch m;
            if ((m = saved.match(line)).hasMatch())
                m_own[m.captured(1)] = Children{m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
            else if ((m = corrected.match(line)).hasMatch() && m_own.contains(m.captured(1)))
                m_own[m.captured(2)] = m_own.at(m.captured(1));
            else if ((m = deleted.match(line)).hasMatch())
                m_own.erase(m.captured(1));
        }
        return true;
    }

private:
    // One report of page 1, a passenger or ballast row and 1-3 cargo rows, as the user leaves
    // them: an arrival or a departure of a ship of its own, in ballast and with cargo.
    Children fill(ui::nowy_formaModel &editor)
    {
        fieldflow::FormModel &form = editor.form();
        const quint32 shipBase = m_seed * 7919u + quint32(++m_reports);
        // The number typed and left, as a user does: the ship is looked up and, found nowhere,
        // its particulars are typed after it.
        form.enter(Nr_kodowy);
        form.type(shipNumber(shipBase));
        form.leave();
        form.setValue(Nazwa_statku, QStringLiteral("SOAK %1").arg(shipBase % 100000));
        form.setValue(Kod_bandery, QStringLiteral("PL"));
        form.setValue(Typ_kod, QStringLiteral("21"));
        form.setValue(Nosnosc, QStringLiteral("1500"));
        form.setValue(Poj_brutto, QStringLiteral("1000"));
        form.setValue(Poj_netto, QStringLiteral("800"));
        form.setValue(Kod_kraju_p, QStringLiteral("PL"));
        const int direction = 1 + int(m_random.bounded(2));
        form.setValue(kier, direction);
        form.setValue(direction == 1 ? ruch2 : ruch1, true);
        const bool ballast = m_random.bounded(2) == 0;
        if (ballast)
            form.setValue(direction == 1 ? ruch1 : ruch2, true);
        form.setValue(l_lad, QStringLiteral("1"));
        if (ballast)
            form.setValue(l_bal, QStringLiteral("1"));
        form.setValue(dzien, QStringLiteral("%1").arg(1 + m_random.bounded(20), 2, 10, QLatin1Char('0')));
        form.setValue(mc, m_context.pelmies);
        form.setValue(rok, m_context.pelrok);

        Children children;
        // A call in ballast is a row of page 2 as the passengers are, stored beside them.
        store::Record row = editor.state().pom_pasazer.blank();
        row.set(u"id_kod_p", CallPorts.at(int(m_random.bounded(CallPorts.size()))));
        if (ballast)
            row.set(u"liczba", 1).set(u"bal", true);
        else
            row.set(u"liczba", 1 + int(m_random.bounded(10)));
        editor.state().pom_pasazer.append(row);
        children.pasazero = 1;
        children.przewozy = 1 + int(m_random.bounded(3));
        for (int i = 0; i < children.przewozy; ++i) {
            store::Record cargo = editor.state().pom_przewozy.blank();
            cargo.set(u"port_id", CallPorts.at(i))
                .set(u"kod_tow", Goods.at(int(m_random.bounded(Goods.size()))))
                .set(u"waga_tow", 100 + int(m_random.bounded(300)));
            editor.state().pom_przewozy.append(cargo);
        }
        return children;
    }

    // One of this driver's live reports (with --shared: of those the register lists),
    // preferably one the condition holds for as the register shows it now (a few tried at
    // random); empty when there is none.
    QString pick(const std::function<bool(const store::RegisterRow &)> &preferred, store::RegisterFilter::Status status)
    {
        if (m_shared)
            return pickListed(preferred, status);
        if (m_own.empty())
            return {};
        QString number;
        for (int attempt = 0; attempt < 5; ++attempt) {
            auto it = m_own.begin();
            std::advance(it, m_random.bounded(int(m_own.size())));
            number = it->first;
            ui::dane_sszuaModel reg(m_session, {.openEditor = [] {}, .print = [](ui::ReportJob) {}});
            const store::RegisterRow *row = find(reg, number);
            if (row && preferred(*row))
                break;
        }
        return number;
    }

    // Among the reports the register lists of the status the operation wants, searched as a
    // user narrows the list.
    QString pickListed(const std::function<bool(const store::RegisterRow &)> &preferred,
                       store::RegisterFilter::Status status)
    {
        ui::dane_sszuaModel reg(m_session, {.openEditor = [] {}, .print = [](ui::ReportJob) {}});
        reg.open();
        // The options of "status" are numbered from 1 in the filter's order.
        reg.form().input(QStringLiteral("status"), int(status) + 1);
        reg.form().click(QStringLiteral("Szukaj"));
        QString number;
        // More tries than among the driver's own: most of the listed reports may be sent.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int rows = reg.list().rowCount();
            if (rows == 0)
                break;
            // Another workstation may have deleted rows since the count was read.
            const store::RegisterRow *row = reg.list().report(int(m_random.bounded(rows)));
            if (!row)
                continue;
            number = row->nr_form;
            if (preferred(*row))
                break;
        }
        return number;
    }

    // The register opened and searched by the report's number, as a user looks one up; the
    // report's row, or nullptr when it is not listed.
    const store::RegisterRow *find(ui::dane_sszuaModel &reg, const QString &number)
    {
        reg.open();
        reg.form().input(QStringLiteral("nr_form"), number);
        reg.form().click(QStringLiteral("Szukaj"));
        reg.form().enter(QStringLiteral("lista"));
        for (int row = 0; row < reg.list().rowCount(); ++row) {
            // The count is read before the rows: another workstation's reports may come or go.
            const store::RegisterRow *r = reg.list().report(row);
            if (r && r->nr_form == number) {
                reg.list().setCurrent(row);
                return r;
            }
        }
        return nullptr;
    }

    // A command of the register on the report, the update editor run by `editor`.
    void registerCommand(ui::dane_sszuaModel::Command command, const QString &number,
                         const std::function<void()> &editor)
    {
        bool opened = false;
        ui::dane_sszuaModel reg(m_session,
                                {.openEditor =
                                     [&] {
                                         opened = true;
                                         if (editor)
                                             editor();
                                     },
                                 .print = [](ui::ReportJob) {}});
        if (!find(reg, number) || reg.wybreg() != number) {
            m_prompter.shown << QStringLiteral("report %1 not listed").arg(number);
            return;
        }
        const qsizetype told = m_prompter.shown.size();
        reg.form().input(QStringLiteral("polecenie"), int(command));
        press(reg.form(), QStringLiteral("wykonaj"));
        // The register drops a report gone meanwhile from its list without a word.
        if (!opened && m_prompter.shown.size() == told)
            m_prompter.shown << QStringLiteral("report %1 not listed").arg(number);
    }

    // A button of a window pressed as the window's slot runs it: what it throws goes to the
    // program's error handler, which tells the user (a conflict with another workstation the
    // store gave up on, say) and lets the event loop go on. False when the handler was told.
    bool press(fieldflow::FormModel &form, const QString &button)
    {
        bool ended = false;
        ui::runAtBoundary(m_handler, [&] {
            ended = false;
            form.click(button);
            ended = true;
        });
        return ended;
    }

    // The report tables held shared for the operation, as its window holds them; not held, with
    // the refusal said, when the error handler's retries were given up.
    store::GroupLock useReportTables(const QString &op)
    {
        store::GroupLock tables;
        ui::runAtBoundary(m_handler, [&] { tables = ui::useReportTables(m_session); });
        if (!tables)
            refused(op);
        return tables;
    }

    void refused(const QString &op)
    {
        const QString last = m_prompter.last();
        say(QStringLiteral("refused %1: %2").arg(op, last.isEmpty() ? QStringLiteral("(no message)") : last));
    }

    Context m_context;
    store::Installation m_installation;
    std::unique_ptr<store::Database> m_db;
    store::LockService m_locks;
    DriverPrompter m_prompter;
    std::unique_ptr<const Clock> m_clock; // as the program chooses it
    Blad_prog m_handler{m_prompter, &ui::storeFailure};
    ui::Session m_session;
    store::SqlReportLookups m_lookups;
    std::unique_ptr<ui::logowModel> m_login;
    QRandomGenerator m_random;
    quint32 m_seed;
    bool m_shared = false;
    QString m_user;
    int m_reports = 0;
    int m_packages = 0;
    int m_edits = 0;
    std::map<QString, Children> m_own;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("program-folder"), QStringLiteral("program folder"),
                                          QStringLiteral("DIR"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("user id"), QStringLiteral("ID"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("password"),
                                            QStringLiteral("PASSWORD"), QStringLiteral("kalvestra1"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("seed"), QStringLiteral("N"),
                                        QStringLiteral("1"));
    const QStringList counted{QStringLiteral("saves"),     QStringLiteral("edits"),    QStringLiteral("corrections"),
                              QStringLiteral("deletions"), QStringLiteral("controls"), QStringLiteral("dispatches")};
    const QCommandLineOption reportsOption(QStringLiteral("reports"), QStringLiteral("an earlier run's log"),
                                           QStringLiteral("LOG"));
    const QCommandLineOption sharedOption(QStringLiteral("shared"), QStringLiteral("work on every listed report"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("work again until then"),
                                           QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions(
        {folderOption, userOption, passwordOption, seedOption, reportsOption, sharedOption, secondsOption});
    for (const QString &name : counted)
        parser.addOption(QCommandLineOption(name, name, QStringLiteral("N"), QStringLiteral("0")));
    parser.process(app);
    if (!parser.isSet(folderOption) || !parser.isSet(userOption)) {
        std::fprintf(stderr,
                     "usage: kalvestra_driver --program-folder DIR --user ID --seed N --saves N "
                     "[--edits N --corrections N --deletions N --controls N --dispatches N --reports LOG --shared "
                     "--seconds N]\n");
        return 2;
    }
    const quint32 seed = parser.value(seedOption).toUInt();
    stampLines = parser.isSet(sharedOption);

    // The operations in an order of the seed's; the first one a save, so that the others find a
    // report of this workstation's.
    QStringList ops;
    for (const QString &name : counted)
        for (int i = parser.value(name).toInt(); i > 0; --i)
            ops << name;
    QRandomGenerator order(seed ^ 0x5eedu);
    for (qsizetype i = ops.size() - 1; i > 0; --i)
        ops.swapItemsAt(i, order.bounded(int(i + 1)));
    const qsizetype firstSave = ops.indexOf(QStringLiteral("saves"));
    if (firstSave > 0)
        ops.move(firstSave, 0);

    try {
        Driver driver(parser.value(folderOption), seed, parser.isSet(sharedOption));
        if (parser.isSet(reportsOption) && !driver.takeOver(parser.value(reportsOption))) {
            say(QStringLiteral("error start: ") + parser.value(reportsOption));
            return 1;
        }
        if (!driver.login(parser.value(userOption), parser.value(passwordOption)))
            return 3;
        QElapsedTimer clock;
        clock.start();
        const std::map<QString, std::pair<QString, void (Driver::*)()>> actions{
            {QStringLiteral("saves"), {QStringLiteral("save"), &Driver::save}},
            {QStringLiteral("edits"), {QStringLiteral("edit"), &Driver::edit}},
            {QStringLiteral("corrections"), {QStringLiteral("correct"), &Driver::correct}},
            {QStringLiteral("deletions"), {QStringLiteral("delete"), &Driver::remove}},
            {QStringLiteral("controls"), {QStringLiteral("control"), &Driver::control}},
            {QStringLiteral("dispatches"), {QStringLiteral("dispatch"), &Driver::dispatch}}};
        const qint64 seconds = parser.value(secondsOption).toLongLong();
        do {
            for (const QString &op : std::as_const(ops)) {
                const auto &[name, action] = actions.at(op);
                driver.run(name, [&driver, action] { (driver.*action)(); });
            }
            for (qsizetype i = ops.size() - 1; i > 0; --i)
                ops.swapItemsAt(i, order.bounded(int(i + 1)));
        } while (clock.elapsed() < seconds * 1000);
        say(QStringLiteral("done %1 retries %2").arg(clock.elapsed()).arg(store::transientRetries.load()));
    } catch (const Error &e) {
        say(QStringLiteral("error start: ") + e.message());
        return 1;
    }
    return 0;
}
