#include "ui/uzytkow/uzytkowmodel.h"

#include "core/checksum.h"
#include "core/identifiers.h"
#include "core/routines.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/table.h"

#include <algorithm>

namespace kalvestra::ui {

using fieldflow::Exit::Result;
using store::Query;
using store::Record;
using store::Table;
namespace Exit = fieldflow::Exit;

namespace {

const QString Title = QStringLiteral("DORVENTA");
const QString Warning = QStringLiteral("U W A G A !");
const QString Grid = QStringLiteral("uzyt");
const QString Nip = QStringLiteral("nip");
const QString Id = QStringLiteral("id");
const QString Nazwisko = QStringLiteral("nazwisko");
const QString Imie = QStringLiteral("imie");
const QString Telefon = QStringLiteral("telefon");
const QString Fax = QStringLiteral("fax");
const QString Email = QStringLiteral("email");
const QString NowaPozycja = QStringLiteral("NowaPozycja");
const QString Usun = QStringLiteral("Usun");
const QString Akceptacja = QStringLiteral("Akceptacja");
const QString Zakoncz = QStringLiteral("Zakoncz");
const QString NipA = QStringLiteral("nip_a");
constexpr int IdWidth = 8;
constexpr int NazwiskoWidth = 24;
constexpr int ImieWidth = 15;
constexpr int PhoneWidth = 15;
constexpr int EmailWidth = 40;
constexpr int NipWidth = 10;

const QString AnotherNip
    = QStringLiteral("Czy chcesz wprowadzić nowy (jeśli NIE zostanie wygenerowany automatycznie)? ");

// The sum of the checksums of a first name and a surname, each trimmed: the login's binding.
int nameSum(const QString &firstName, const QString &surname)
{
    return nameChecksum(firstName.trimmed()) + nameChecksum(surname.trimmed());
}

QString sameNames(const Record &user)
{
    return user.text(u"nazwisko").trimmed().toUpper() + u'\n' + user.text(u"imie").trimmed().toUpper();
}

// Gives the deletion mark to the row of the record number as it is stored now, so that what
// another workstation wrote to it meanwhile is not written over. A row gone already stays gone.
void markRowDeleted(Table &table, const Query &query, qint64 recno)
{
    for (Record row : table.select(query)) {
        if (row.recno() == recno) {
            row.setStored(recno, true);
            table.update(row);
        }
    }
}

} // namespace

uzytkowModel::uzytkowModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_form.addField({.name = Grid, .entered = [this] {
                         browse();
                         return Exit::Accept{};
                     }});
    addTextField(Nip, NipWidth, true, [this] { return checkNip(); });
    addTextField(Id, IdWidth, false, [this] { return checkLogin(); });
    addTextField(Nazwisko, NazwiskoWidth, false, {});
    addTextField(Imie, ImieWidth, false, [this] { return checkNames(); });
    addTextField(Telefon, PhoneWidth, true, {});
    addTextField(Fax, PhoneWidth, true, {});
    addTextField(Email, EmailWidth, false, [this] { return checkEmail(); });
    for (const QString &button : {NowaPozycja, Usun, Akceptacja, Zakoncz})
        m_form.addField({.name = button});
}

void uzytkowModel::addTextField(const QString &name, int width, bool digitsOnly, std::function<Result()> check)
{
    fieldflow::Field field{.name = name, .value = QString(), .enabled = false, .check = std::move(check)};
    // Entry keeps the field's form: its width, and digits only or capitals (the login as typed).
    field.changed = [this, name, width, digitsOnly] {
        QString typed = text(name);
        if (digitsOnly)
            typed.removeIf([name](QChar c) { return !c.isDigit() && (name == Nip || c != u' '); });
        else if (name != Id)
            typed = typed.toUpper();
        m_form.setValue(name, typed.left(width));
    };
    m_form.addField(std::move(field));
}

void uzytkowModel::open()
{
    // New agent rows carry the identifier of the first agent in name order.
    const QList<Record> agents = Table(m_session.db, u"agenci").select();
    const auto key
        = [](const Record &agent) { return agent.text(u"nazwisko_a").trimmed() + agent.text(u"imie_a").trimmed(); };
    const auto first = std::min_element(agents.begin(), agents.end(),
                                        [&](const Record &a, const Record &b) { return key(a) < key(b); });
    m_regonek = first == agents.end() ? QString() : first->text(u"id_a");
    list(0);
    m_form.start();
}

void uzytkowModel::list(qint64 recno)
{
    m_users = Table(m_session.db, u"uzyt").select(Query().order({Id}));
    const auto found
        = std::find_if(m_users.cbegin(), m_users.cend(), [recno](const Record &user) { return user.recno() == recno; });
    if (found != m_users.cend())
        m_row = static_cast<int>(found - m_users.cbegin());
    else
        m_row = m_users.isEmpty() ? -1 : 0;
    Q_EMIT usersListed();
    Q_EMIT rowChosen(m_row);
}

void uzytkowModel::select(int row)
{
    m_row = row >= 0 && row < m_users.size() ? row : (m_users.isEmpty() ? -1 : 0);
    browse();
}

void uzytkowModel::browse()
{
    m_ctryb = Browsing;
    const Record *user = m_row >= 0 ? &m_users[m_row] : nullptr;
    m_form.setValue(Id, user ? user->text(u"id") : QString());
    m_form.setValue(Nazwisko, user ? user->text(u"nazwisko") : QString());
    m_form.setValue(Imie, user ? user->text(u"imie") : QString());
    for (const QString &field : {Nip, Id, Nazwisko, Imie, Telefon, Fax, Email})
        m_form.setEnabled(field, false);
    for (const QString &field : {Nip, Telefon, Fax, Email})
        m_form.setVisible(field, false);
    // Leaving an entry for the grid gives the browsing buttons back.
    m_form.setEnabled(NowaPozycja, true);
    m_form.setEnabled(Usun, true);
}

std::optional<Record> uzytkowModel::agentOf(const Record &user) const
{
    // As the login binds: the agent's names as wide as the user's fields hold them.
    const int userSum = nameSum(user.text(u"imie"), user.text(u"nazwisko"));
    for (const Record &agent : Table(m_session.db, u"agenci").select()) {
        if (nameSum(agent.text(u"imie_a").left(ImieWidth), agent.text(u"nazwisko_a").left(NazwiskoWidth)) == userSum)
            return agent;
    }
    return std::nullopt;
}

void uzytkowModel::nowaPozycja()
{
    m_ctryb = Adding;
    for (const QString &field : {Nip, Id, Nazwisko, Imie, Telefon, Fax, Email}) {
        m_form.setValue(field, QString());
        m_form.setEnabled(field, true);
        if (field != Nip)
            m_form.setVisible(field, true);
    }
    m_form.setEnabled(NowaPozycja, false);
    m_form.setEnabled(Usun, false);
    const Answer answer = m_session.prompter.ask(
        Message{QStringLiteral("Czy chcesz wprowdzić nr NIP/NIS (nr identyfikacji statystycznej)?\r"
                               "Jeśli NIE numer NIS zostanie wygenerowany automatycznie.\r"
                               "UWAGA:\r"
                               "Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                               "na każdym z nich MUSI MIEĆ INNY numer NIS - wygenerowany automatycznie! "),
                Title, Buttons::YesNo, Icon::Question, 0});
    m_form.setVisible(Nip, answer == Answer::Yes);
    m_form.focus(answer == Answer::Yes ? Nip : Id);
}

Result uzytkowModel::checkNip()
{
    const std::optional<Record> holder = Table(m_session.db, u"agenci").first(Query().eq(NipA, formatNip(text(Nip))));
    QString question;
    if (holder) {
        question = QStringLiteral("Taki symbol NIP/NIS posiada użytkownik: ") + holder->text(u"imie_a") + u' '
            + holder->text(u"nazwisko_a") + u'\r' + AnotherNip;
    } else if (spr_nip(text(Nip)).endsWith(u'N')) {
        question = QStringLiteral("Błędny symbol NIP/NIS \r") + AnotherNip;
    } else {
        return Exit::Accept{};
    }
    const Answer answer = m_session.prompter.ask(Message{question, Title, Buttons::YesNo, Icon::Question, 0});
    m_form.setValue(Nip, QString());
    if (answer == Answer::Yes)
        return Exit::Stay{};
    // A NIS is generated instead.
    m_form.setVisible(Nip, false);
    return Exit::GoTo{Id};
}

Result uzytkowModel::checkLogin()
{
    if (m_ctryb != Adding || !loginTaken())
        return Exit::Accept{};
    if (m_session.prompter.ask(Message{QStringLiteral("\r Taki login już istnieje!!!\r Czy chcesz kontynuować ? "),
                                       Title, Buttons::YesNo, Icon::Exclamation, 0})
        == Answer::Yes) {
        m_form.setValue(Id, QString());
        return Exit::Stay{};
    }
    return Exit::GoTo{Akceptacja};
}

Result uzytkowModel::checkNames()
{
    if (m_ctryb != Adding || !namesTaken())
        return Exit::Accept{};
    if (m_session.prompter.ask(Message{
            QStringLiteral("\r Użytkownik o tym imieniu i nazwisku już istnieje!!!\r Czy chcesz kontynuować ? "), Title,
            Buttons::YesNo, Icon::Exclamation, 0})
        == Answer::Yes) {
        m_form.setValue(Nazwisko, QString());
        m_form.setValue(Imie, QString());
        return Exit::GoTo{Nazwisko};
    }
    return Exit::GoTo{Akceptacja};
}

Result uzytkowModel::checkEmail()
{
    if (text(Email).trimmed().isEmpty() || Spr_em(text(Email)))
        return Exit::Accept{};
    m_session.prompter.ask(Message{QStringLiteral("Popraw ADRES E-mail !"), QString(), Buttons::Ok, Icon::None, 0});
    return Exit::Stay{};
}

bool uzytkowModel::loginTaken() const
{
    const QString login = text(Id).trimmed();
    return !login.isEmpty() && Table(m_session.db, u"uzyt").count(Query().eq(Id, login)) > 0;
}

bool uzytkowModel::namesTaken() const
{
    const QString typed = text(Nazwisko).trimmed().toUpper() + u'\n' + text(Imie).trimmed().toUpper();
    const QList<Record> users = Table(m_session.db, u"uzyt").select();
    return std::any_of(users.begin(), users.end(), [&](const Record &user) { return sameNames(user) == typed; });
}

bool uzytkowModel::complete()
{
    const std::pair<QString, QString> items[] = {
        {Id, QStringLiteral("   login ")},
        {Nazwisko, QStringLiteral("   nazwisko ")},
        {Imie, QStringLiteral("   imię ")},
        {Email, QStringLiteral("   e-mail ")},
    };
    QString message = QStringLiteral("Podaj: ");
    bool missing = false;
    for (const auto &[field, line] : items) {
        if (text(field).trimmed().isEmpty()) {
            message += u'\r' + line;
            missing = true;
        }
    }
    if (!missing)
        return true;
    message.chop(1);
    message += QStringLiteral(". ");
    m_session.prompter.ask(Message{message, Title, Buttons::Ok, Icon::Exclamation, 0});
    m_form.focus(Id);
    return false;
}

bool uzytkowModel::akceptacja()
{
    if (!complete())
        return false;
    bool stored = false;
    if (m_ctryb == Adding) {
        QString duplicate;
        if (loginTaken())
            duplicate = QStringLiteral("\r  Taki login już istnieje!!!\r");
        else if (namesTaken())
            duplicate = QStringLiteral("\r Użytkownik o tym imieniu i nazwisku już istnieje!!!\r");
        if (!duplicate.isEmpty()) {
            m_session.prompter.ask(Message{duplicate, Title, Buttons::Ok, Icon::Exclamation, 0});
            return false;
        }
        storeNewUser();
        stored = true;
    }
    browse();
    m_form.focus(Grid);
    return stored;
}

void uzytkowModel::storeNewUser()
{
    const QString initialHash = m_session.installation.initialPasswordHash();
    if (initialHash.isEmpty()) {
        throw store::StoreError(QStringLiteral("Brak hasła początkowego w ustawieniach instalacji: %1")
                                    .arg(m_session.installation.settingsFile()),
                                store::StoreError::Kind::NotFound);
    }
    // Without a NIP typed by hand the agent gets a NIS made from the names as their fields hold them.
    const QString nip = text(Nip).trimmed().isEmpty()
        ? generateNis(m_session.clock.secondsSinceMidnight(), text(Imie), ImieWidth, text(Nazwisko), NazwiskoWidth)
        : formatNip(text(Nip));

    Table agenci(m_session.db, u"agenci");
    Record agent(agenci.def());
    agent.set(u"id_a", m_regonek).set(u"imie_a", text(Imie)).set(u"nazwisko_a", text(Nazwisko));
    agent.set(Telefon, text(Telefon)).set(Fax, text(Fax)).set(Email, text(Email)).set(NipA, nip);
    Table uzyt(m_session.db, u"uzyt");
    Record user(uzyt.def());
    user.set(Id, text(Id)).set(Nazwisko, text(Nazwisko)).set(Imie, text(Imie));
    user.set(u"haslo", initialHash).set(u"kod_portu", m_session.context.pelport);
    {
        store::Transaction transaction(m_session.db);
        agenci.insert(agent);
        uzyt.insert(user);
        transaction.commit();
    }
    list(user.recno());
}

bool uzytkowModel::hasUnsentReports(const std::optional<Record> &agent) const
{
    if (!agent)
        return false;
    const Query unsent = Query()
                             .eq(NipA, agent->text(NipA))
                             .eq(QStringLiteral("wyslany"), QString())
                             .eq(QStringLiteral("usuniety"), QString());
    return Table(m_session.db, u"statki").count(unsent) > 0;
}

bool uzytkowModel::usun()
{
    if (m_row < 0)
        return false;
    const Record user = m_users[m_row];
    const std::optional<Record> agent = agentOf(user);
    const Message unsent{QStringLiteral("Nie można usunąć agenta jeśli w danych znajdują się\r"
                                        "wprowadzone przez niego zestawienia wejścia/wyjścia,\r"
                                        "które nie zostały jeszcze wysłane do kapitanatu ."),
                         Warning, Buttons::Ok, Icon::None, 0};
    const auto refuse = [this](const Message &message) {
        m_session.prompter.ask(message);
        return false;
    };
    const QString id = user.text(u"id").trimmed();
    if (hasUnsentReports(agent))
        return refuse(unsent);
    if (id.startsWith(QLatin1String("admin")))
        return refuse(Message{QStringLiteral("Nie można usunąć administratora."), Warning, Buttons::Ok, Icon::None, 0});
    if (id.startsWith(m_session.context.peluser.trimmed()))
        return refuse(Message{QStringLiteral("Nie można usunąć samego siebie."), Warning, Buttons::Ok, Icon::None, 0});
    if (m_session.prompter.ask(Message{QStringLiteral("Czy chcesz usunąć użytkownika: ")
                                           + user.text(u"nazwisko").trimmed() + u' ' + user.text(u"imie").trimmed(),
                                       Warning, Buttons::OkCancel, Icon::Exclamation, 0})
        != Answer::Ok)
        return false;

    bool reportedMeanwhile = false;
    {
        store::Transaction transaction(m_session.db);
        // A report saved on another workstation while the question was open still stops it.
        reportedMeanwhile = hasUnsentReports(agent);
        if (!reportedMeanwhile) {
            Table uzyt(m_session.db, u"uzyt");
            markRowDeleted(uzyt, Query().eq(Id, user.text(u"id")), user.recno());
            if (agent) {
                Table agenci(m_session.db, u"agenci");
                markRowDeleted(agenci, Query().eq(NipA, agent->text(NipA)), agent->recno());
            }
            transaction.commit();
        }
    }
    if (reportedMeanwhile)
        return refuse(unsent);
    list(m_row > 0 ? m_users[m_row - 1].recno() : 0);
    browse();
    m_form.focus(Grid);
    return true;
}

} // namespace kalvestra::ui
