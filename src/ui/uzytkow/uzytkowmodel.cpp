/*
 * Keeps the list of users and adds or deletes one together with the agent row that belongs to it.
 * The form is in one of two states, held in m_ctryb: browse() shows the current user read-only,
 * and nowaPozycja() opens empty fields for a new one. The field checks guide the typing, but
 * akceptacja() tests again before storeNewUser() writes. A user and an agent are tied by no key,
 * only by the checksum of their names, which agentOf() looks up for usun(). After a write the grid
 * is loaded anew by list().
 */
#include "ui/uzytkow/uzytkowmodel.h"

#include "core/checksum.h"
#include "core/identifiers.h"
#include "core/routines.h"
#include "store/columns.h"
#include "store/database.h"
#include "store/inputrules.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "ui/uzytkow/uzytkownames.h"

#include <algorithm>

namespace kalvestra::ui {

using fieldflow::Exit::Result;
using store::Query;
using store::Record;
using store::Table;
namespace Exit = fieldflow::Exit;
namespace n = names::uzytkow;
namespace col = store::col;

namespace {

const QString Warning = QStringLiteral("U W A G A !");

// Ends both questions of checkNip(): Yes lets the user type another number, No leaves it to be
// generated.
const QString AnotherNip
    = QStringLiteral("Czy chcesz wprowadzić nowy (jeśli NIE zostanie wygenerowany automatycznie)? ");

// The width of a field of the users table: the names are cut and padded as wide as it holds them.
int userWidth(QStringView field)
{
    return store::schema::table(u"uzyt").field(field).width;
}

// The sum of the checksums of a first name and a surname, each trimmed: the login's binding.
int nameSum(const QString &firstName, const QString &surname)
{
    return nameChecksum(firstName.trimmed()) + nameChecksum(surname.trimmed());
}

// The form in which two people count as the same: trimmed and in capitals. The line break between
// the names keeps "AB" + "C" apart from "A" + "BC". namesTaken() builds the typed names the same
// way, so the two must change together.
QString sameNames(const Record &user)
{
    return user.text(col::uzyt::nazwisko).trimmed().toUpper() + u'\n' + user.text(col::uzyt::imie).trimmed().toUpper();
}

// Gives the deletion mark to the row of the record number as it is stored now, so that what
// another workstation wrote to it meanwhile is not written over. A row gone already stays gone.
void markRowDeleted(Table &table, const Query &query, qint64 recno)
{
    for (Record row : table.select(query)) {
        // The query only narrows the search; the record number decides, so another row with the
        // same login or NIP is left unmarked.
        if (row.recno() == recno) {
            row.setStored(recno, true);
            table.update(row);
        }
    }
}

} // namespace

uzytkowModel::uzytkowModel(Session &session, QObject *parent)
    : WindowModel(session, parent)
    , m_users(store::schema::table(u"uzyt"))
{
    m_users.setColumns({
        {{QStringLiteral("Login"), userWidth(col::uzyt::id)}, col::uzyt::id},
        {{QStringLiteral("Nazwisko"), userWidth(col::uzyt::nazwisko)}, col::uzyt::nazwisko},
        {{QStringLiteral("Imię"), userWidth(col::uzyt::imie)}, col::uzyt::imie},
    });
    // A move to another row refills the fields below the grid, whether the user or list() made it.
    connect(&m_users, &store::WorkTable::currentChanged, this, [this] { browse(); });

    // Going back to the grid during an entry gives the entry up: browse() puts the current user's
    // data over what was typed.
    m_form.addField({.name = n::uzyt, .grid = &m_users, .entered = [this] {
                         browse();
                         return Exit::Accept{};
                     }});
    // The entry fields start disabled; nowaPozycja() enables them and browse() disables them
    // again. An empty check means the field may be left with any input its rules let in.
    const auto addEntry = [this](const QString &name, fieldflow::Input input, std::function<Result()> check) {
        m_form.addField(
            {.name = name, .value = QString(), .enabled = false, .input = input, .check = std::move(check)});
    };
    // Ten digits: the dashes of "999-999-99-99" are written in, never typed.
    addEntry(n::nip, {.width = 10, .digits = true}, [this] { return checkNip(); });
    // The login keeps what is typed; the names and the address are held in capitals.
    addEntry(n::id, store::inputRules(col::uzyt::id), [this] { return checkLogin(); });
    addEntry(n::nazwisko, store::inputRules(col::uzyt::nazwisko, {.capitals = true}), {});
    addEntry(n::imie, store::inputRules(col::uzyt::imie, {.capitals = true}), [this] { return checkNames(); });
    addEntry(n::telefon, store::inputRules(col::agenci::telefon, {.digits = true, .blanks = true}), {});
    addEntry(n::fax, store::inputRules(col::agenci::fax, {.digits = true, .blanks = true}), {});
    addEntry(n::email, store::inputRules(col::agenci::email, {.capitals = true}), [this] { return checkEmail(); });
    m_form.addField({.name = n::NowaPozycja, .clicked = [this] { nowaPozycja(); }});
    m_form.addField({.name = n::Usun, .clicked = [this] { usun(); }});
    m_form.addField({.name = n::Akceptacja, .clicked = [this] { akceptacja(); }});
    m_form.addField({.name = n::Zakoncz, .cancels = true, .clicked = [this] { m_form.close(); }});

    const struct
    {
        const QString &label;
        const QString &field;
        QString caption;
    } captions[] = {
        {n::lbl_nip, n::nip, QStringLiteral("Wprowadź numer NIP lub NIS (bez kresek):")},
        {n::lbl_id, n::id, QStringLiteral("Login")},
        {n::lbl_nazwisko, n::nazwisko, QStringLiteral("Nazwisko")},
        {n::lbl_imie, n::imie, QStringLiteral("Imię")},
        {n::lbl_telefon, n::telefon, QStringLiteral("Telefon")},
        {n::lbl_fax, n::fax, QStringLiteral("Fax :")},
        {n::lbl_email, n::email, QStringLiteral("E-mail :")},
    };
    for (const auto &[label, field, caption] : captions)
        m_form.addLabel({.name = label, .caption = caption, .buddy = field});
}

void uzytkowModel::open()
{
    // New agent rows carry the identifier of the first agent in name order.
    const QList<Record> agents = Table(m_session.db, u"agenci").select();
    const auto key = [](const Record &agent) {
        return agent.text(col::agenci::nazwisko_a).trimmed() + agent.text(col::agenci::imie_a).trimmed();
    };
    // The names are trimmed and joined for the comparison. Without any agent the identifier stays
    // empty.
    const auto first = std::min_element(agents.begin(), agents.end(),
                                        [&](const Record &a, const Record &b) { return key(a) < key(b); });
    m_regonek = first == agents.end() ? QString() : first->text(col::agenci::id_a);
    // With 0 no particular user is asked for, and the first row becomes the current one.
    list(0);
    m_form.start();
}

void uzytkowModel::list(qint64 recno)
{
    m_users.load(Table(m_session.db, u"uzyt").select(Query().order({col::uzyt::id})));
    // Stays 0 when the record number is not among the loaded users, so the first row is taken. The
    // loop counts records, while setCurrent() wants a row of the grid; rowOf() turns one into the
    // other.
    int row = 0;
    for (int index = 0; index < m_users.size(); ++index) {
        if (m_users.at(index).recno() == recno)
            row = m_users.rowOf(index);
    }
    m_users.setCurrent(row);
}

void uzytkowModel::browse()
{
    m_ctryb = Browsing;
    // The index is negative when there is no current user, and the three fields are then emptied.
    const int index = m_users.currentRecord();
    const Record *user = index >= 0 ? &m_users.at(index) : nullptr;
    m_form.setValue(n::id, user ? user->text(col::uzyt::id) : QString());
    m_form.setValue(n::nazwisko, user ? user->text(col::uzyt::nazwisko) : QString());
    m_form.setValue(n::imie, user ? user->text(col::uzyt::imie) : QString());
    for (const QString &field : {n::nip, n::id, n::nazwisko, n::imie, n::telefon, n::fax, n::email})
        m_form.setEnabled(field, false);
    // The grid's user row fills only the login and the names, so these four are hidden until an
    // entry begins.
    for (const QString &field : {n::nip, n::telefon, n::fax, n::email})
        m_form.setVisible(field, false);
    // Leaving an entry for the grid gives the browsing buttons back.
    m_form.setEnabled(n::NowaPozycja, true);
    m_form.setEnabled(n::Usun, true);
}

std::optional<Record> uzytkowModel::agentOf(const Record &user) const
{
    // As the login binds: the agent's names as wide as the user's fields hold them.
    const int userSum = nameSum(user.text(col::uzyt::imie), user.text(col::uzyt::nazwisko));
    const int imieWidth = userWidth(col::uzyt::imie);
    const int nazwiskoWidth = userWidth(col::uzyt::nazwisko);
    for (const Record &agent : Table(m_session.db, u"agenci").select()) {
        if (nameSum(agent.text(col::agenci::imie_a).left(imieWidth),
                    agent.text(col::agenci::nazwisko_a).left(nazwiskoWidth))
            == userSum)
            return agent;
    }
    return std::nullopt;
}

void uzytkowModel::nowaPozycja()
{
    // Set before the fields are opened, since checkLogin() and checkNames() look for duplicates
    // only while adding.
    m_ctryb = Adding;
    for (const QString &field : {n::nip, n::id, n::nazwisko, n::imie, n::telefon, n::fax, n::email}) {
        m_form.setValue(field, QString());
        m_form.setEnabled(field, true);
        // The NIP field is cleared and enabled like the rest, but whether it is seen depends on
        // the answer to the question below.
        if (field != n::nip)
            m_form.setVisible(field, true);
    }
    m_form.setEnabled(n::NowaPozycja, false);
    m_form.setEnabled(n::Usun, false);
    const Answer answer = m_session.prompter.ask(
        yesNo(QStringLiteral("Czy chcesz wprowdzić nr NIP/NIS (nr identyfikacji statystycznej)?\r"
                             "Jeśli NIE numer NIS zostanie wygenerowany automatycznie.\r"
                             "UWAGA:\r"
                             "Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                             "na każdym z nich MUSI MIEĆ INNY numer NIS - wygenerowany automatycznie! "),
              Dorventa));
    // Without a Yes the NIP stays hidden and empty, and the empty field is what makes
    // storeNewUser() generate a NIS.
    m_form.setVisible(n::nip, answer == Answer::Yes);
    m_form.focus(answer == Answer::Yes ? n::nip : n::id);
}

Result uzytkowModel::checkNip()
{
    // The number is looked up in the dashed form because storeNewUser() stores it that way. A
    // number already held is reported before its correctness is tested.
    const std::optional<Record> holder
        = Table(m_session.db, u"agenci").first(Query().eq(col::agenci::nip_a, formatNip(text(n::nip))));
    QString question;
    if (holder) {
        question = QStringLiteral("Taki symbol NIP/NIS posiada użytkownik: ") + holder->text(col::agenci::imie_a) + u' '
            + holder->text(col::agenci::nazwisko_a) + u'\r' + AnotherNip;
    } else if (spr_nip(text(n::nip)).endsWith(u'N')) {
        question = QStringLiteral("Błędny symbol NIP/NIS \r") + AnotherNip;
    } else {
        return Exit::Accept{};
    }
    const Answer answer = m_session.prompter.ask(yesNo(question, Dorventa));
    // Cleared whatever the answer: with Yes the user starts on an empty field, otherwise the
    // emptiness asks for a generated number.
    m_form.setValue(n::nip, QString());
    if (answer == Answer::Yes)
        return Exit::Stay{};
    // A NIS is generated instead.
    m_form.setVisible(n::nip, false);
    return Exit::GoTo{n::id};
}

Result uzytkowModel::checkLogin()
{
    if (m_ctryb != Adding || !loginTaken())
        return Exit::Accept{};
    if (m_session.prompter.ask(dorventa(QStringLiteral("\r Taki login już istnieje!!!\r Czy chcesz kontynuować ? "),
                                        Buttons::YesNo, Icon::Exclamation))
        == Answer::Yes) {
        m_form.setValue(n::id, QString());
        return Exit::Stay{};
    }
    // The taken login stays in its field, so pressing "Akceptacja" from here is stopped by the
    // same test in akceptacja().
    return Exit::GoTo{n::Akceptacja};
}

// Runs on leaving the first name, the later of the two name fields, when both can be compared. To
// go on, the user gets both emptied and starts again from the surname; otherwise the names stay
// and akceptacja() refuses them.
Result uzytkowModel::checkNames()
{
    if (m_ctryb != Adding || !namesTaken())
        return Exit::Accept{};
    if (m_session.prompter.ask(dorventa(
            QStringLiteral("\r Użytkownik o tym imieniu i nazwisku już istnieje!!!\r Czy chcesz kontynuować ? "),
            Buttons::YesNo, Icon::Exclamation))
        == Answer::Yes) {
        m_form.setValue(n::nazwisko, QString());
        m_form.setValue(n::imie, QString());
        return Exit::GoTo{n::nazwisko};
    }
    return Exit::GoTo{n::Akceptacja};
}

Result uzytkowModel::checkEmail()
{
    // An empty address may be left here, so the user can move about the form; complete() demands
    // one at acceptance.
    if (text(n::email).trimmed().isEmpty() || Spr_em(text(n::email)))
        return Exit::Accept{};
    m_session.prompter.ask(plainMessage(QStringLiteral("Popraw ADRES E-mail !")));
    return Exit::Stay{};
}

bool uzytkowModel::loginTaken() const
{
    const QString login = text(n::id).trimmed();
    // An empty login never counts as taken; complete() reports it as missing instead.
    return !login.isEmpty() && Table(m_session.db, u"uzyt").count(Query().eq(col::uzyt::id, login)) > 0;
}

bool uzytkowModel::namesTaken() const
{
    const QString typed = text(n::nazwisko).trimmed().toUpper() + u'\n' + text(n::imie).trimmed().toUpper();
    // The users are compared here one by one, because the match is on trimmed names in capitals
    // and not on the columns as stored.
    const QList<Record> users = Table(m_session.db, u"uzyt").select();
    return std::any_of(users.begin(), users.end(), [&](const Record &user) { return sameNames(user) == typed; });
}

bool uzytkowModel::complete()
{
    const std::pair<QString, QString> items[] = {
        {n::id, QStringLiteral("   login ")},
        {n::nazwisko, QStringLiteral("   nazwisko ")},
        {n::imie, QStringLiteral("   imię ")},
        {n::email, QStringLiteral("   e-mail ")},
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
    // Each line ends in a blank, which gives way to the full stop. With login and e-mail missing,
    // the last line "   e-mail " becomes "   e-mail. ". The focus then goes to the login,
    // whichever item is missing.
    message.chop(1);
    message += QStringLiteral(". ");
    m_session.prompter.ask(dorventa(message, Buttons::Ok, Icon::Exclamation));
    m_form.focus(n::id);
    return false;
}

// Returns true only when a new user was stored. While browsing nothing is written, and a complete
// form merely goes back to the grid.
bool uzytkowModel::akceptacja()
{
    if (!complete())
        return false;
    bool stored = false;
    if (m_ctryb == Adding) {
        // The checks of the single fields let the user go on to this button with a duplicate still
        // typed in, so both are tested again. After a refusal the entry stays open with its
        // values.
        QString duplicate;
        if (loginTaken())
            duplicate = QStringLiteral("\r  Taki login już istnieje!!!\r");
        else if (namesTaken())
            duplicate = QStringLiteral("\r Użytkownik o tym imieniu i nazwisku już istnieje!!!\r");
        if (!duplicate.isEmpty()) {
            m_session.prompter.ask(dorventa(duplicate, Buttons::Ok, Icon::Exclamation));
            return false;
        }
        storeNewUser();
        stored = true;
    }
    browse();
    m_form.focus(n::uzyt);
    return stored;
}

void uzytkowModel::storeNewUser()
{
    // Tested before anything is written: without an initial password hash the new user could not
    // be given one, so the save is thrown out with the settings file named.
    const QString initialHash = m_session.installation.initialPasswordHash();
    if (initialHash.isEmpty()) {
        throw store::StoreError(QStringLiteral("Brak hasła początkowego w ustawieniach instalacji: %1")
                                    .arg(m_session.installation.settingsFile()),
                                store::StoreError::Kind::NotFound);
    }
    // Without a NIP typed by hand the agent gets a NIS made from the names as their fields hold them.
    const QString nip = text(n::nip).trimmed().isEmpty()
        ? generateNis(m_session.clock.secondsSinceMidnight(), text(n::imie), userWidth(col::uzyt::imie),
                      text(n::nazwisko), userWidth(col::uzyt::nazwisko))
        : formatNip(text(n::nip));

    Table agenci(m_session.db, u"agenci");
    Record agent(agenci.def());
    agent.set(col::agenci::id_a, m_regonek)
        .set(col::agenci::imie_a, text(n::imie))
        .set(col::agenci::nazwisko_a, text(n::nazwisko));
    agent.set(col::agenci::telefon, text(n::telefon))
        .set(col::agenci::fax, text(n::fax))
        .set(col::agenci::email, text(n::email))
        .set(col::agenci::nip_a, nip);
    Table uzyt(m_session.db, u"uzyt");
    Record user(uzyt.def());
    user.set(col::uzyt::id, text(n::id))
        .set(col::uzyt::nazwisko, text(n::nazwisko))
        .set(col::uzyt::imie, text(n::imie));
    user.set(col::uzyt::haslo, initialHash).set(col::uzyt::kod_portu, m_session.context.pelport);
    {
        // Both rows go in under one commit, so a login is not stored without the agent row that
        // agentOf() will look for.
        store::Transaction transaction(m_session.db);
        agenci.insert(agent);
        uzyt.insert(user);
        transaction.commit();
    }
    // The grid is loaded anew and the new user made current by record number, since the order by
    // login may place the row anywhere.
    list(user.recno());
}

bool uzytkowModel::hasUnsentReports(const std::optional<Record> &agent) const
{
    // Reports are tied to the agent by NIP, so a user without an agent row has none to hold back
    // the deletion.
    if (!agent)
        return false;
    // A report counts while both its sent and its deleted column are empty.
    const Query unsent = Query()
                             .eq(col::statki::nip_a, agent->text(col::agenci::nip_a))
                             .eq(col::statki::wyslany, QString())
                             .eq(col::statki::usuniety, QString());
    return Table(m_session.db, u"statki").count(unsent) > 0;
}

bool uzytkowModel::usun()
{
    const int row = m_users.current();
    if (row < 0)
        return false;
    // A copy, as are the agent and the texts made from it: the row is still needed after the
    // question.
    const Record user = m_users.at(m_users.recordAt(row));
    const std::optional<Record> agent = agentOf(user);
    const Message unsent = plainMessage(QStringLiteral("Nie można usunąć agenta jeśli w danych znajdują się\r"
                                                       "wprowadzone przez niego zestawienia wejścia/wyjścia,\r"
                                                       "które nie zostały jeszcze wysłane do kapitanatu ."),
                                        Warning);
    const auto refuse = [this](const Message &message) {
        m_session.prompter.ask(message);
        return false;
    };
    const QString id = user.text(col::uzyt::id).trimmed();
    // The refusals come before the question, so the user is not asked about a deletion that cannot
    // go through. The first reason that applies is the one shown.
    if (hasUnsentReports(agent))
        return refuse(unsent);
    // Only the beginning is compared, so a login such as "admin2" is kept as well.
    if (id.startsWith(QLatin1String("admin")))
        return refuse(plainMessage(QStringLiteral("Nie można usunąć administratora."), Warning));
    if (id.startsWith(m_session.context.peluser.trimmed()))
        return refuse(plainMessage(QStringLiteral("Nie można usunąć samego siebie."), Warning));
    if (m_session.prompter.ask(Message{QStringLiteral("Czy chcesz usunąć użytkownika: ")
                                           + user.text(col::uzyt::nazwisko).trimmed() + u' '
                                           + user.text(col::uzyt::imie).trimmed(),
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
            markRowDeleted(uzyt, Query().eq(col::uzyt::id, user.text(col::uzyt::id)), user.recno());
            // The agent row is marked under the same commit as the user's. Without a matching
            // agent only the user is marked.
            if (agent) {
                Table agenci(m_session.db, u"agenci");
                markRowDeleted(agenci, Query().eq(col::agenci::nip_a, agent->text(col::agenci::nip_a)), agent->recno());
            }
            transaction.commit();
        }
    }
    // The message waits until the transaction has ended, so none is held open while the user reads
    // it.
    if (reportedMeanwhile)
        return refuse(unsent);
    // The neighbour's record number is taken from the grid before list() reloads it. Deleting row
    // 3 makes the user of row 2 current; deleting row 0 passes 0, which selects the new first row.
    list(row > 0 ? m_users.at(m_users.recordAt(row - 1)).recno() : 0);
    browse();
    m_form.focus(n::uzyt);
    return true;
}

} // namespace kalvestra::ui
