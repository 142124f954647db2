#include "ui/logow/logowmodel.h"

#include "core/checksum.h"
#include "core/password.h"
#include "core/routines.h"
#include "store/columns.h"
#include "store/dispatchjournal.h"
#include "store/inputrules.h"
#include "store/installationrepository.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/tonnagecorrection.h"
#include "ui/archiwizacja/yearfiles.h"
#include "ui/logow/logownames.h"

#include <QDir>
#include <algorithm>

namespace kalvestra::ui {

using namespace names::logow;

using fieldflow::Exit::Close;
using fieldflow::Exit::GoTo;
using fieldflow::Exit::Result;
using fieldflow::Exit::Stay;
using store::Query;
using store::Record;
using store::Table;
namespace col = store::col;

namespace {

const QString LoginTitle = QStringLiteral("L O G O W A N I E ");
const QString Quirande = QStringLiteral("Quirande");

// The sum of the checksums of a first name and a surname, each trimmed.
int nameSum(const QString &firstName, const QString &surname)
{
    // The names count only through their sums, and trimming makes fields padded to different
    // widths agree.
    return nameChecksum(firstName.trimmed()) + nameChecksum(surname.trimmed());
}

} // namespace

logowModel::logowModel(Session &session, std::function<bool()> runFirstConfiguration, QObject *parent)
    : WindowModel(session, parent)
    , m_runFirstConfiguration(std::move(runFirstConfiguration))
{
    m_form.addField({.name = Login,
                     .value = QString(),
                     .input = store::inputRules(col::uzyt::id),
                     .freeText = true,
                     .columnWidths = {80, 100, 80}});
    m_form.addLabel({.name = lbl_Login, .caption = QStringLiteral("Login"), .buddy = Login});
    m_form.addField(
        {.name = Haslo, .value = QString(), .input = {.selectAll = true}, .check = [this] { return login(); }});
    m_form.addLabel({.name = lbl_Haslo, .caption = QStringLiteral("Hasło"), .buddy = Haslo});
    // Leaving is no attempt to log in: the password's check does not run.
    m_form.addField({.name = Anuluj, .cancels = true, .clicked = [this] { end(); }});
    fillLoginList();
}

void logowModel::fillLoginList()
{
    QList<fieldflow::Choice> rows;
    for (const Record &user : store::InstallationRepository(m_session.db).users()) {
        const QString id = user.text(col::uzyt::id);
        rows.append({id, {id, user.text(col::uzyt::nazwisko), user.text(col::uzyt::imie)}});
    }
    m_form.setChoices(Login, std::move(rows));
}

Result logowModel::login()
{
    m_outcome = LoginOutcome::Stay;
    Prompter &prompter = m_session.prompter;
    const QString typedLogin = m_form.value(Login).toString().trimmed();
    if (typedLogin.isEmpty()) {
        prompter.ask(dorventa(QStringLiteral("Użytkownik nie został wybrany ! "), Buttons::Ok, Icon::Exclamation));
        return GoTo{Login};
    }
    // Rows marked deleted count too: they decide whether the installation has one agent only.
    const qint64 agentCount = Table(m_session.db, u"agenci").count(Query().withDeleted());

    const QList<Record> users = store::InstallationRepository(m_session.db).users();
    if (users.isEmpty()) {
        prompter.ask(dorventa(QStringLiteral("Pusty zbior użytkowników!!!"), Buttons::Ok, Icon::Exclamation));
        // The user may leave the field: on to the list, not to "Anuluj", which only cancels.
        return GoTo{Login};
    }
    const auto found = std::find_if(users.begin(), users.end(), [&](const Record &user) {
        return user.text(col::uzyt::id).trimmed().startsWith(typedLogin);
    });
    if (found == users.end()) {
        prompter.ask(plainMessage(QStringLiteral("Błędny login"), LoginTitle, Icon::Exclamation));
        m_form.setValue(Login, QString());
        return GoTo{Login};
    }
    Record user = *found;
    const QString id = user.text(col::uzyt::id).trimmed();

    if (!verifyPassword(m_form.value(Haslo).toString(), user.text(col::uzyt::haslo))) {
        const Answer again
            = prompter.ask(yesNo(QStringLiteral("Błędne hasło\rCzy chcesz wprowadzić powtórnie ?"), LoginTitle));
        if (again != Answer::Yes) {
            end();
            return Close{};
        }
        m_form.setValue(Haslo, QString());
        return Stay{};
    }

    try {
        lockUser(id);
    } catch (const LockRefused &refused) {
        prompter.ask(dorventa(refused.message(), Buttons::Ok, Icon::Exclamation));
        m_form.setValue(Haslo, QString());
        return GoTo{Login};
    }

    applyAdministratorRule(user, agentCount);
    store::InstallationRepository(m_session.db).setLastLogin(user.text(col::uzyt::id), m_session.clock.now());
    Context &context = m_session.context;
    context.peluser = user.text(col::uzyt::id);
    context.pelport = user.text(col::uzyt::kod_portu);
    store::applyTonnageCorrection(m_session.db);
    takePortName(user);
    if (!takeConfiguration(user) || !bindAgent(user)) {
        end();
        return Close{};
    }

    warnOfClockBehindReports();
    showProcessedMonth();
    resumeDispatches();
    resumeYearEnd(m_session);
    Q_EMIT hideRequested();
    m_session.refreshCaption();
    // The hidden window lives until the end of the run; the password has no business there.
    m_form.setValue(Haslo, QString());
    m_outcome = LoginOutcome::Success;
    Q_EMIT loggedIn();
    return Stay{};
}

void logowModel::end()
{
    // The outcome is set and the lock freed before the form closes, so whoever reacts to the
    // closing finds both done.
    m_outcome = LoginOutcome::EndProgram;
    m_lock.reset();
    m_form.close();
}

void logowModel::lockUser(const QString &id)
{
    store::UserLock lock = m_session.locks.userLock(id);
    lock.acquire(5, m_lockRetryInterval);
    m_lock.emplace(std::move(lock));
}

void logowModel::applyAdministratorRule(Record &user, qint64 agentCount)
{
    // An installation with one agent lets its first user, made by the installation as
    // "Administrator", take the agent's name, so that the agent binding below finds the agent.
    if (agentCount != 1 || !user.text(col::uzyt::nazwisko).startsWith(QLatin1String("Administrator")))
        return;
    const std::optional<Record> agent = store::InstallationRepository(m_session.db).firstAgent();
    if (!agent)
        return; // the one row is marked deleted: there is no name to take
    user.set(col::uzyt::imie, agent->text(col::agenci::imie_a).left(15))
        .set(col::uzyt::nazwisko, agent->text(col::agenci::nazwisko_a).left(24));
    Table(m_session.db, u"uzyt").update(user);
}

void logowModel::takePortName(const Record &user)
{
    const std::optional<Record> port
        = Table(m_session.db, u"pl_porty").first(Query().eq(col::pl_porty::kod_portu, user.text(col::uzyt::kod_portu)));
    if (port)
        m_session.context.pelport_naz = port->text(col::pl_porty::nazwa_port);
}

bool logowModel::takeConfiguration(Record &user)
{
    store::InstallationRepository installation(m_session.db);
    const std::optional<Record> configuration = installation.configuration();
    if (!configuration) {
        // The configuration sets the context itself, and its agent window gives the first user
        // the agent's name: the user is read again so that the agent binding sees that name.
        if (!m_runFirstConfiguration())
            return false;
        if (std::optional<Record> renamed = installation.user(user.text(col::uzyt::id)))
            user = *renamed;
        return true;
    }
    Context &context = m_session.context;
    context.pelrok = configuration->text(col::konfigur::rok);
    context.pelmies = configuration->text(col::konfigur::mc);
    context.pelkapitanat = configuration->text(col::konfigur::kapitanat);
    const std::optional<Record> configuredPort
        = Table(m_session.db, u"pl_porty")
              .first(Query().eq(col::pl_porty::kod_portu, configuration->text(col::konfigur::kod_portu)));
    context.peldo_wyboru = configuredPort ? configuredPort->text(col::pl_porty::do_wyboru) : QString();
    takePortName(user);
    return true;
}

bool logowModel::bindAgent(const Record &user)
{
    const int userSum = nameSum(user.text(col::uzyt::imie), user.text(col::uzyt::nazwisko));
    for (const Record &agent : Table(m_session.db, u"agenci").select()) {
        // The agent's names are compared as wide as the user's fields hold them.
        if (nameSum(agent.text(col::agenci::imie_a).left(15), agent.text(col::agenci::nazwisko_a).left(24))
            == userSum) {
            m_session.context.pel_agent = agent.text(col::agenci::imie_a).trimmed() + QLatin1Char(' ')
                + agent.text(col::agenci::nazwisko_a).trimmed();
            m_session.context.pel_nipag = agent.text(col::agenci::nip_a);
            return true;
        }
    }
    m_session.prompter.ask(plainMessage(
        QStringLiteral("Niezgodne dane dla agenta - ") + user.text(col::uzyt::imie).trimmed() + QLatin1Char(' ')
        + user.text(col::uzyt::nazwisko).trimmed() + QStringLiteral("\rProszę skontaktować się z autorami systemu")));
    return false;
}

// On SQLite every workstation dates its reports by its own clock: one that is behind the latest
// report refuses, as dated in the future, the calls another workstation has just stored. On
// PostgreSQL the session's clock is the server's, the same for every workstation.
void logowModel::warnOfClockBehindReports()
{
    if (m_session.db.engine() != store::Engine::Sqlite)
        return;
    const std::optional<Record> latest
        = Table(m_session.db, u"statki")
              .first(Query().order({col::statki::data_r}).fromLast().only({col::statki::data_r}));
    const QDate today = m_session.clock.today();
    if (!latest || latest->date(col::statki::data_r) <= today)
        return;
    const QString Format = QStringLiteral("dd.MM.yyyy");
    m_session.prompter.ask(dorventa(QStringLiteral("Data ustawiona na tym komputerze (") + today.toString(Format)
                                        + QStringLiteral(") jest wcześniejsza niż data ostatniego zapisanego "
                                                         "formularza (")
                                        + latest->date(col::statki::data_r).toString(Format)
                                        + QStringLiteral(").\rProszę sprawdzić ustawienie zegara komputera."),
                                    Buttons::Ok, Icon::Exclamation));
}

void logowModel::showProcessedMonth()
{
    const Context &context = m_session.context;
    // An agent whose names are both blank leaves a single space here, and then no message appears.
    if (context.pel_agent.trimmed().isEmpty())
        return;
    const int month = context.pelmies.toInt();
    // With "04" in the context and a clock in May, 4 differs from 5 and the longer text naming the
    // month is shown; in April the text names just the port.
    const QString text = month != m_session.clock.today().month() ? QStringLiteral("Przetwarzany miesiąc - ")
            + FMIES(month, 2, m_session.prompter) + QStringLiteral("\rport meldunkowy - ") + context.pelport_naz
            + QStringLiteral("\rZmiana miesiąca i portu dostępna jest w opcji ADMINISTRACJA")
                                                                  : QStringLiteral("Port meldunkowy - ")
            + context.pelport_naz + QStringLiteral("\rZmiana przetwarzanego portu dostępna jest w opcji ADMINISTRACJA");
    // Titled in mixed case, unlike the program's other messages.
    m_session.prompter.ask(plainMessage(text, QStringLiteral("Dorventa"), Icon::Information));
}

// A dispatch of this user's that the program stopped in the middle of, on this workstation, is
// finished or undone now and the user told which; a file that cannot be moved is told and waits
// for the next login. Nothing of it refuses the login.
void logowModel::resumeDispatches()
{
    const QString Interrupted = QStringLiteral("Poprzednia wysyłka danych została przerwana.\r");
    store::DispatchJournal journal(m_session.db, m_session.context.peluser, store::DispatchJournal::thisWorkstation());
    try {
        for (const store::DispatchJournal::Resumed &resumed : journal.resume()) {
            const QString package = QDir::toNativeSeparators(resumed.package);
            switch (resumed.outcome) {
            case store::DispatchJournal::Outcome::Finished:
                m_session.prompter.ask(plainMessage(Interrupted + QStringLiteral("Powstał plik do wysyłki ") + package,
                                                    Quirande, Icon::Information));
                break;
            case store::DispatchJournal::Outcome::Undone:
                m_session.prompter.ask(
                    plainMessage(Interrupted + QStringLiteral("Plik ") + package
                                     + QStringLiteral(" nie powstał - formularze nie zostały oznaczone jako wysłane."),
                                 Quirande, Icon::Exclamation));
                break;
            case store::DispatchJournal::Outcome::Lost:
                m_session.prompter.ask(plainMessage(
                    Interrupted + QStringLiteral("Brak pliku ") + package
                        + QStringLiteral(" - formularze zostały oznaczone jako wysłane.\rProszę ponownie wykonać "
                                         "wysyłkę."),
                    Quirande, Icon::Exclamation));
                break;
            case store::DispatchJournal::Outcome::Waiting:
                m_session.prompter.ask(plainMessage(Interrupted + resumed.reason, Quirande, Icon::Exclamation));
                break;
            }
        }
    } catch (const store::StoreError &e) {
        m_session.prompter.ask(plainMessage(Interrupted + e.message(), Quirande, Icon::Exclamation));
    }
}

} // namespace kalvestra::ui
