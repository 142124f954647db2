#include "ui/wyb_portu/wyb_portumodel.h"

#include "core/failure.h"
#include "store/installationrepository.h"
#include "store/table.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace kalvestra::ui {

namespace {

const QString Grid = QStringLiteral("port_meld");
const QString NameBox = QStringLiteral("nazwa_port");
const QString Add = QStringLiteral("Dodaj");
const QString List = QStringLiteral("lista");
const QString Accept = QStringLiteral("Akceptacja");
const QString Remove = QStringLiteral("Usun");
const QString Change = QStringLiteral("Zmien");
const QString Leave = QStringLiteral("Wyjscie");
const QString CurrentLabel = QStringLiteral("aktualny");
const QString KodPortu = QStringLiteral("kod_portu");
const QString WybranyPort = QStringLiteral("wybrany_port");
const QString CurrentCaption = QStringLiteral("Aktualnie przetwarzany port: ");
const QString Correcting = QStringLiteral("KORYGOWANIE LISTY PRZETWARZANYCH PORTÓW");

// How long a lock on the processed ports is tried before they count as in use elsewhere.
constexpr std::chrono::milliseconds LockRetry = std::chrono::seconds(1);

Message ok(const QString &text, const QString &title = {})
{
    return Message{text, title, Buttons::Ok, Icon::None, 0};
}

Message question(const QString &text, const QString &title)
{
    return Message{text, title, Buttons::YesNo, Icon::Question, 0};
}

} // namespace

wyb_portuModel::wyb_portuModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    const auto never = [] { return false; };
    m_form.addField({.name = Grid});
    m_form.addField({.name = NameBox, .value = QString(), .guard = never});
    m_form.addField({.name = Add});
    m_form.addField({.name = List, .value = QString(), .visible = false});
    m_form.addField({.name = Accept, .visible = false});
    m_form.addField({.name = Remove});
    m_form.addField({.name = Change});
    m_form.addField({.name = Leave});
    m_form.addField({.name = CurrentLabel, .value = CurrentCaption, .guard = never});
}

void wyb_portuModel::holdShared()
{
    m_shared = m_session.locks.lockGroup(store::TableGroup::PortMeld, store::LockMode::Shared, LockRetry);
    if (!m_shared)
        throw FileInUse(QStringLiteral("Zbiór port_meld jest używany na wyłączność na innym stanowisku"));
}

void wyb_portuModel::open()
{
    holdShared();
    // The current-port mark is the installation's: whoever opens the window moves it to their port.
    store::InstallationRepository(m_session.db).setCurrentPort(m_session.context.pelport);
    m_selected = 0; // the grid starts on its first row
    reload();
    selectRow(m_selected);
    const auto current
        = std::find_if(m_ports.cbegin(), m_ports.cend(), [](const Port &port) { return port.wybrany_port; });
    if (current == m_ports.cend()) {
        m_previousPort.clear();
        showCurrent(QString());
        m_session.prompter.ask(ok(QStringLiteral("Błędy")));
    } else {
        m_previousPort = current->kod_portu;
        showCurrent(current->nazwa_port);
    }
    m_form.start();
}

void wyb_portuModel::reload()
{
    QHash<QString, QString> names;
    for (const store::Record &port : store::Table(m_session.db, u"pl_porty").select()) {
        if (!names.contains(port.text(KodPortu)))
            names.insert(port.text(KodPortu), port.text(u"nazwa_port"));
    }
    m_ports.clear();
    for (const store::Record &row : store::InstallationRepository(m_session.db).processedPorts()) {
        const QString code = row.text(KodPortu);
        m_ports.append(Port{code, names.value(code), row.flag(WybranyPort)});
    }
    if (m_selected >= m_ports.size())
        m_selected = static_cast<int>(m_ports.size()) - 1;
    Q_EMIT portsChanged();
}

void wyb_portuModel::selectRow(int row)
{
    if (row < 0 || row >= m_ports.size())
        return;
    m_selected = row;
    m_form.setValue(NameBox, m_ports[row].nazwa_port);
}

void wyb_portuModel::showCurrent(const QString &name)
{
    m_currentName = name;
    m_form.setValue(CurrentLabel, CurrentCaption + name);
}

void wyb_portuModel::listAdditions()
{
    QSet<QString> processed;
    for (const store::Record &row : store::InstallationRepository(m_session.db).processedPorts())
        processed.insert(row.text(KodPortu));
    m_additions.clear();
    const store::Table plPorty(m_session.db, u"pl_porty");
    for (const store::Record &port : plPorty.select(store::Query().order({KodPortu}))) {
        const QString code = port.text(KodPortu);
        if (!code.startsWith(QStringLiteral("PL88")) && !processed.contains(code))
            m_additions.append(Port{code, port.text(u"nazwa_port"), false});
    }
    Q_EMIT additionsChanged();
}

void wyb_portuModel::chooseAddition(int row)
{
    m_form.setValue(List, row >= 0 && row < m_additions.size() ? m_additions[row].kod_portu : QString());
}

void wyb_portuModel::add()
{
    listAdditions();
    m_form.setVisible(List, true);
    m_form.setVisible(Accept, true);
    m_form.setVisible(Remove, false);
    chooseAddition(0);
    m_form.focus(List);
}

void wyb_portuModel::acceptAddition()
{
    const store::Table portMeld(m_session.db, u"port_meld");
    if (store::Table(m_session.db, u"pl_porty").count() == portMeld.count()) {
        m_session.prompter.ask(ok(QStringLiteral("Brak portów do dopisania!")));
        return;
    }
    const QString code = text(List);
    if (code.isEmpty() || portMeld.count(store::Query().eq(KodPortu, code)) > 0) {
        m_session.prompter.ask(ok(QStringLiteral("   Wybierz port!   "), QStringLiteral("VELDORAN")));
        return;
    }
    if (m_session.prompter.ask(question(QStringLiteral("Czy chcesz dopisać ") + code, QStringLiteral(" ")))
        == Answer::Yes) {
        store::InstallationRepository(m_session.db).addProcessedPort(code);
        listAdditions();
    }
    m_form.setVisible(List, false);
    m_form.setVisible(Accept, false);
    m_form.setVisible(Remove, true);
    reload();
    m_form.focus(Grid);
}

bool wyb_portuModel::remove()
{
    if (m_selected < 0)
        return false;
    const Port port = m_ports[m_selected];
    if (port.wybrany_port) {
        m_session.prompter.ask(ok(QStringLiteral("\rNie można usunąć obecnie przetwarzanego portu!\r"),
                                  QStringLiteral("PRZETWARZANE PORTY")));
        return false;
    }
    if (m_session.prompter.ask(question(QStringLiteral("\r    Czy chcesz usunąć port ") + text(NameBox)
                                            + QStringLiteral("   \r   z listy przetwarzanych portów?\r"),
                                        Correcting))
        != Answer::Yes)
        return false;
    const std::optional<store::Record> user
        = store::Table(m_session.db, u"uzyt")
              .first(store::Query().eq(KodPortu, port.kod_portu).order({QStringLiteral("id")}));
    if (user) {
        m_session.prompter.ask(ok(QStringLiteral("Użytkownik ") + user->text(u"nazwisko").trimmed() + u' '
                                  + user->text(u"imie").trimmed() + QStringLiteral("\rma przypisany ten port (")
                                  + port.kod_portu + u')'));
        return false;
    }
    if (!removeExclusively(port.kod_portu)) {
        m_session.prompter.ask(ok(QStringLiteral("Nie można usunąć portu. Plik jest używany! \r"), Correcting));
        return false;
    }
    return true;
}

bool wyb_portuModel::removeExclusively(const QString &code)
{
    // Inside the process a shared lock excludes an exclusive one as well, the window's own too.
    m_shared.release();
    bool removed = false;
    std::exception_ptr failure;
    try {
        if (const store::GroupLock exclusive
            = m_session.locks.lockGroup(store::TableGroup::PortMeld, store::LockMode::Exclusive, LockRetry)) {
            store::InstallationRepository(m_session.db).removeProcessedPort(code);
            removed = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    holdShared();
    if (failure)
        std::rethrow_exception(failure);
    return removed;
}

void wyb_portuModel::change()
{
    const QString name = text(NameBox);
    if (m_selected >= 0 && name != m_currentName
        && m_session.prompter.ask(question(QStringLiteral("ZMIANA  AKTUALNIE PRZETWARZANEGO  PORTU  NA  ")
                                               + name.trimmed() + QStringLiteral("? "),
                                           QStringLiteral("DORVENTA")))
            == Answer::Yes) {
        const QString code = m_ports[m_selected].kod_portu;
        bool previousFound = false;
        {
            store::Table portMeld(m_session.db, u"port_meld");
            store::Table konfigur(m_session.db, u"konfigur");
            store::Table uzyt(m_session.db, u"uzyt");
            store::Transaction transaction(m_session.db);
            portMeld.setFields(store::Query().eq(KodPortu, code), {{WybranyPort, true}});
            previousFound = portMeld.setFields(store::Query().eq(KodPortu, m_previousPort), {{WybranyPort, false}}) > 0;
            konfigur.setFields(store::Query(), {{KodPortu, code}});
            // The user's next login starts on this port.
            uzyt.setFields(store::Query().eq(QStringLiteral("id"), m_session.context.peluser), {{KodPortu, code}});
            transaction.commit();
        }
        m_session.context.pelport = code;
        m_session.context.pelport_naz = name;
        showCurrent(name);
        m_session.refreshCaption();
        if (!previousFound)
            m_session.prompter.ask(
                ok(QStringLiteral("Błędy w zbiorze - zgłoś do autora systemu"), QStringLiteral(" B Ł Ę D Y !")));
        m_previousPort = code;
    }
    reload();
    selectRow(m_selected);
    m_form.focus(Grid);
}

} // namespace kalvestra::ui
