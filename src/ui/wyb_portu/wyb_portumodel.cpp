/*
 * Manages the list of processed ports and the mark of the current one under a shared lock held
 * while the window is open. Rows come from port_meld and their names from pl_porty, joined by port
 * code in m_names; reload() refreshes both after a change. Adding works in a mode of its own, with
 * a list of ports not yet processed. Removal trades the shared lock for an exclusive one and back.
 * A change of the current port updates the tables in one transaction and then the session context,
 * and m_previousPort remembers which row loses its mark next time.
 */
#include "ui/wyb_portu/wyb_portumodel.h"

#include "core/failure.h"
#include "core/prompter.h"
#include "store/columns.h"
#include "store/inputrules.h"
#include "store/installationrepository.h"
#include "store/schema.h"
#include "store/table.h"
#include "ui/wyb_portu/wyb_portunames.h"

#include <QSet>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace kalvestra::ui {

using namespace names::wyb_portu;
namespace col = store::col;

namespace {

const QString CurrentCaption = QStringLiteral("Aktualnie przetwarzany port: ");
const QString Correcting = QStringLiteral("KORYGOWANIE LISTY PRZETWARZANYCH PORTÓW");

constexpr quint32 CurrentColour = 0x800040;
constexpr quint32 OtherColour = 0x000000;
// The list of ports to add is a narrow one beside the grid: its names column about 110 pixels.
constexpr int ListNameWidth = 12;

// How long a lock on the processed ports is tried before they count as in use elsewhere.
constexpr std::chrono::milliseconds LockRetry = std::chrono::seconds(1);

// The widths come from the port dictionary, also for the grid of processed ports, which shows its
// codes and names.
int portWidth(QStringView field)
{
    return store::schema::table(u"pl_porty").field(field).width;
}

} // namespace

wyb_portuModel::wyb_portuModel(Session &session, QObject *parent)
    : WindowModel(session, parent)
    , m_ports(store::schema::table(u"port_meld"))
    , m_additions(store::schema::table(u"pl_porty"))
{
    // The second column has no column of port_meld behind it: its text is looked up by the row's
    // code in m_names. A code missing from the dictionary shows an empty name.
    m_ports.setColumns({
        {{QStringLiteral("Kod portu"), portWidth(col::pl_porty::kod_portu)}, col::port_meld::kod_portu},
        {{QStringLiteral("   Nazwa portu"), portWidth(col::pl_porty::nazwa_port)},
         {},
         [this](const store::Record &port) { return QVariant(m_names.value(port.text(col::port_meld::kod_portu))); }},
    });
    m_ports.setRowColour([](const store::Record &port) -> std::optional<quint32> {
        return port.flag(col::port_meld::wybrany_port) ? CurrentColour : OtherColour;
    });
    connect(&m_ports, &store::WorkTable::currentChanged, this, &wyb_portuModel::showSelected);
    m_additions.setColumns({{{QString(), portWidth(col::pl_porty::kod_portu)}, col::pl_porty::kod_portu},
                            {{QString(), ListNameWidth}, col::pl_porty::nazwa_port}});

    const auto never = [] { return false; };
    m_form.addField({.name = port_meld, .grid = &m_ports});
    m_form.addField({.name = nazwa_port,
                     .value = QString(),
                     .input = store::inputRules(col::pl_porty::nazwa_port),
                     .guard = never});
    m_form.addField({.name = Dodaj, .clicked = [this] { add(); }});
    m_form.addField({.name = lista, .visible = false, .grid = &m_additions});
    m_form.addField({.name = Akceptacja, .visible = false, .clicked = [this] { acceptAddition(); }});
    m_form.addField({.name = Usun, .clicked = [this] {
                         if (remove())
                             m_form.close(true);
                     }});
    m_form.addField({.name = Zmien, .clicked = [this] { change(); }});
    m_form.addField({.name = Wyjscie, .clicked = [this] { m_form.close(true); }});
    m_form.addLabel({.name = lbl_tytul, .caption = QStringLiteral("PRZETWARZANE  PORTY")});
    m_form.addLabel({.name = lbl_ustalenie, .caption = QStringLiteral("Ustalenie przetwarzanego portu")});
    m_form.addLabel({.name = aktualny, .caption = CurrentCaption});
    // However the window ends, another workstation may have the processed ports whole again.
    connect(&m_form, &fieldflow::FormModel::closeRequested, this, [this] { m_shared.release(); });
}

// Serves the opening and the return from a removal alike. A refusal leaves by exception, so
// callers go on only with the lock in hand.
void wyb_portuModel::holdShared()
{
    m_shared = m_session.locks.acquire(store::TableGroup::PortMeld, store::LockMode::Shared, LockRetry,
                                       store::LockRefusal::PortsInUse);
}

// The lock comes before the first write, so a refused lock leaves the mark where it was. The mark
// is then moved to the session's port before the rows are read, which lets the search below find
// it in fresh data.
void wyb_portuModel::open()
{
    holdShared();
    // The current-port mark is the installation's: whoever opens the window moves it to their port.
    store::InstallationRepository(m_session.db).setCurrentPort(m_session.context.pelport);
    reload();
    m_ports.setCurrent(0);
    const QList<store::Record> ports = m_ports.live();
    const auto current = std::find_if(ports.cbegin(), ports.cend(), [](const store::Record &port) {
        return port.flag(col::port_meld::wybrany_port);
    });
    // With no marked row, as when the session's port is not among the processed ones, the caption
    // stays without a name and the user is told, but the window still starts.
    if (current != ports.cend()) {
        m_previousPort = current->text(col::port_meld::kod_portu);
        showCurrent(m_names.value(m_previousPort));
    } else {
        m_previousPort.clear();
        showCurrent(QString());
        m_session.prompter.ask(plainMessage(QStringLiteral("Błędy")));
    }
    m_form.start();
}

// The names are gathered before the rows are loaded, because the grid's name column reads them. If
// a code occurs twice in the dictionary, the first name read is kept.
void wyb_portuModel::reload()
{
    m_names.clear();
    for (const store::Record &port : store::Table(m_session.db, u"pl_porty").select()) {
        if (!m_names.contains(port.text(col::pl_porty::kod_portu)))
            m_names.insert(port.text(col::pl_porty::kod_portu), port.text(col::pl_porty::nazwa_port));
    }
    m_ports.load(store::InstallationRepository(m_session.db).processedPorts());
    // Called directly, so that the name box is right even if loading leaves the current row's
    // index as it was.
    showSelected();
}

void wyb_portuModel::showSelected()
{
    // An empty grid leaves the name box as it was.
    if (const int index = m_ports.currentRecord(); index >= 0)
        m_form.setValue(nazwa_port, m_names.value(m_ports.at(index).text(col::port_meld::kod_portu)));
}

// The bare name is kept beside the caption, because change() compares it with the selected port's
// name.
void wyb_portuModel::showCurrent(const QString &name)
{
    m_currentName = name;
    m_form.setCaption(aktualny, CurrentCaption + name);
}

// The list with its accept button and the remove button exclude each other, so no port can be
// removed by button while one is being added.
void wyb_portuModel::showAdding(bool adding)
{
    m_form.setVisible(lista, adding);
    m_form.setVisible(Akceptacja, adding);
    m_form.setVisible(Usun, !adding);
}

// Offers the dictionary less the ports already processed, in code order. With A, B and C in the
// dictionary and B processed, A and C are listed. Codes beginning with PL88 are left out whether
// processed or not.
void wyb_portuModel::listAdditions()
{
    QSet<QString> processed;
    for (const store::Record &row : store::InstallationRepository(m_session.db).processedPorts())
        processed.insert(row.text(col::port_meld::kod_portu));
    QList<store::Record> additions;
    for (const store::Record &port :
         store::Table(m_session.db, u"pl_porty").select(store::Query().order({col::pl_porty::kod_portu}))) {
        const QString code = port.text(col::pl_porty::kod_portu);
        if (!code.startsWith(QStringLiteral("PL88")) && !processed.contains(code))
            additions.append(port);
    }
    m_additions.load(std::move(additions));
}

// The list is filled and shown before it takes the focus, with its first row current, so that
// accepting straight away offers that port.
void wyb_portuModel::add()
{
    listAdditions();
    showAdding(true);
    m_additions.setCurrent(0);
    m_form.focus(lista);
}

// The early returns keep the adding mode on, so the user can choose again. Once the question is
// asked, either answer ends the mode and reloads the grid; only Yes adds the port.
void wyb_portuModel::acceptAddition()
{
    const store::Table portMeld(m_session.db, u"port_meld");
    if (store::Table(m_session.db, u"pl_porty").count() == portMeld.count()) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Brak portów do dopisania!")));
        return;
    }
    const int chosen = m_additions.currentRecord();
    const QString code = chosen < 0 ? QString() : m_additions.at(chosen).text(col::pl_porty::kod_portu);
    // The table is asked again because the list may be stale: other holders of a shared lock can
    // have added the port since it was read. An empty list has no current record, which leaves the
    // code empty and ends here too.
    if (code.isEmpty() || portMeld.count(store::Query().eq(col::port_meld::kod_portu, code)) > 0) {
        m_session.prompter.ask(plainMessage(QStringLiteral("   Wybierz port!   "), QStringLiteral("VELDORAN")));
        return;
    }
    if (m_session.prompter.ask(yesNo(QStringLiteral("Czy chcesz dopisać ") + code, QStringLiteral(" ")))
        == Answer::Yes) {
        store::InstallationRepository(m_session.db).addProcessedPort(code);
        listAdditions();
    }
    showAdding(false);
    reload();
    m_form.focus(port_meld);
}

// Returns true only after the port is gone, and the button then closes the window. The current
// port is refused before the question is asked; a port still assigned to a user is refused after
// it, naming the holder with the lowest id.
bool wyb_portuModel::remove()
{
    const int selected = m_ports.currentRecord();
    if (selected < 0)
        return false;
    const store::Record port = m_ports.at(selected);
    const QString code = port.text(col::port_meld::kod_portu);
    if (port.flag(col::port_meld::wybrany_port)) {
        m_session.prompter.ask(plainMessage(QStringLiteral("\rNie można usunąć obecnie przetwarzanego portu!\r"),
                                            QStringLiteral("PRZETWARZANE PORTY")));
        return false;
    }
    if (m_session.prompter.ask(yesNo(QStringLiteral("\r    Czy chcesz usunąć port ") + text(nazwa_port)
                                         + QStringLiteral("   \r   z listy przetwarzanych portów?\r"),
                                     Correcting))
        != Answer::Yes)
        return false;
    const std::optional<store::Record> user
        = store::Table(m_session.db, u"uzyt")
              .first(store::Query().eq(col::uzyt::kod_portu, code).order({col::uzyt::id}));
    if (user) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Użytkownik ") + user->text(col::uzyt::nazwisko).trimmed()
                                            + u' ' + user->text(col::uzyt::imie).trimmed()
                                            + QStringLiteral("\rma przypisany ten port (") + code + u')'));
        return false;
    }
    // A refused lock becomes a message and the window stays open. Other failures pass on to the
    // caller.
    try {
        removeExclusively(code);
    } catch (const LockRefused &refused) {
        m_session.prompter.ask(plainMessage(refused.message(), Correcting));
        return false;
    }
    return true;
}

// Swaps the shared lock for an exclusive one around the deletion. The exclusive lock is local to
// the try block, so it ends before the shared one is asked for again; held any longer, it would
// stand in the way of the window's own request.
void wyb_portuModel::removeExclusively(const QString &code)
{
    // Inside the process a shared lock excludes an exclusive one as well, the window's own too.
    m_shared.release();
    std::exception_ptr failure;
    try {
        const store::GroupLock exclusive = m_session.locks.acquire(
            store::TableGroup::PortMeld, store::LockMode::Exclusive, LockRetry, store::LockRefusal::PortRemoval);
        store::InstallationRepository(m_session.db).removeProcessedPort(code);
    } catch (...) {
        // The failure is set aside, not handled, so that the shared lock is taken back first:
        // after a failed removal the window goes on working and still needs it.
        failure = std::current_exception();
    }
    holdShared();
    if (failure)
        std::rethrow_exception(failure);
}

// Asks only if a row is selected and its name differs from the current port's. Pressing the button
// on the current port thus just reloads the grid and returns the focus to it.
void wyb_portuModel::change()
{
    const int selected = m_ports.currentRecord();
    const QString name = text(nazwa_port);
    if (selected >= 0 && name != m_currentName
        && m_session.prompter.ask(yesNo(QStringLiteral("ZMIANA  AKTUALNIE PRZETWARZANEGO  PORTU  NA  ") + name.trimmed()
                                            + QStringLiteral("? "),
                                        Dorventa))
            == Answer::Yes) {
        const QString code = m_ports.at(selected).text(col::port_meld::kod_portu);
        // The block ends the transaction before any message appears, so none stays open while the
        // user reads. An exception before the commit also skips the updates of the context and the
        // caption below.
        bool previousFound = false;
        {
            store::Table portMeld(m_session.db, u"port_meld");
            store::Table konfigur(m_session.db, u"konfigur");
            store::Table uzyt(m_session.db, u"uzyt");
            store::Transaction transaction(m_session.db);
            portMeld.setFields(store::Query().eq(col::port_meld::kod_portu, code),
                               {{col::port_meld::wybrany_port, true}});
            // No row with the previous code means the mark had nowhere to be taken from. The
            // change is committed all the same, and the message about it waits until the context
            // is up to date.
            previousFound = portMeld.setFields(store::Query().eq(col::port_meld::kod_portu, m_previousPort),
                                               {{col::port_meld::wybrany_port, false}})
                > 0;
            // The empty query sets the port in each configuration row.
            konfigur.setFields(store::Query(), {{col::konfigur::kod_portu, code}});
            // The user's next login starts on this port.
            uzyt.setFields(store::Query().eq(col::uzyt::id, m_session.context.peluser), {{col::uzyt::kod_portu, code}});
            transaction.commit();
        }
        m_session.context.pelport = code;
        m_session.context.pelport_naz = name;
        showCurrent(name);
        m_session.refreshCaption();
        if (!previousFound)
            m_session.prompter.ask(plainMessage(QStringLiteral("Błędy w zbiorze - zgłoś do autora systemu"),
                                                QStringLiteral(" B Ł Ę D Y !")));
        // The next change in the same window must unmark this port: after going from A to B, a
        // move to C clears B and not A.
        m_previousPort = code;
    }
    // The colours and the name box anew, whatever the answer.
    reload();
    m_form.focus(port_meld);
}

} // namespace kalvestra::ui
