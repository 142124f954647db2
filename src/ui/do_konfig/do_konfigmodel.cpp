#include "ui/do_konfig/do_konfigmodel.h"

#include "core/failure.h"
#include "store/table.h"

#include <chrono>
#include <stdexcept>

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;

namespace {

const QString Title = QStringLiteral("DORVENTA");
const QString Rok = QStringLiteral("rok");
const QString Grid = QStringLiteral("twybrana");
const QString Confirm = QStringLiteral("Zatwierdz");
const QString DefaultPort = QStringLiteral("kod_portu");
const QString Ok = QStringLiteral("OK");
const QString Cancel = QStringLiteral("Anuluj");
const QString KodPortu = QStringLiteral("kod_portu");
const QString WybranyPort = QStringLiteral("wybrany_port");
const QString NoPortChosen = QStringLiteral("\r      WYBIERZ  PORT (PORTY) DO  PRZETWARZANIA.      \r");
constexpr int NameWidth = 20; // of `twybrana.nazwa`

// How long an exclusive lock is tried before the tables count as in use elsewhere.
constexpr std::chrono::milliseconds ExclusiveRetry = std::chrono::seconds(1);

QString tableOf(store::TableGroup group)
{
    switch (group) {
    case store::TableGroup::PortMeld:
        return QStringLiteral("port_meld");
    case store::TableGroup::Konfigur:
        return QStringLiteral("konfigur");
    case store::TableGroup::Raporty:
    case store::TableGroup::Wszystkie:
        break;
    }
    throw std::invalid_argument("no single table for the group");
}

} // namespace

void emptyForExclusiveUse(Session &session, const QList<store::TableGroup> &groups)
{
    std::vector<store::GroupLock> held;
    for (const store::TableGroup group : groups) {
        held.push_back(session.locks.lockGroup(group, store::LockMode::Exclusive, ExclusiveRetry));
        if (!held.back())
            throw ExclusiveUseNeeded(QStringLiteral("Zbiór %1 jest używany na innym stanowisku").arg(tableOf(group)));
    }
    store::Transaction transaction(session.db);
    for (const store::TableGroup group : groups) {
        store::Table table(session.db, tableOf(group));
        table.markDeleted(store::Query());
        table.pack();
    }
    transaction.commit();
}

do_konfigModel::do_konfigModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_form.addField({.name = Rok, .value = QString(), .entered = [this] { return listPorts(); }});
    m_form.addField({.name = Grid, .visible = false});
    m_form.addField({.name = Confirm, .visible = false});
    m_form.addField({.name = DefaultPort,
                     .value = QString(), // no port yet: the five blanks of the field, held right-trimmed
                     .visible = false,
                     .check = [this] { return keepOnlyDefaultSelected(); }});
    m_form.addField({.name = Ok, .visible = false});
    m_form.addField({.name = Cancel});
}

void do_konfigModel::open()
{
    store::Table(m_session.db, u"port_meld").markDeleted(store::Query());
    m_form.setValue(Rok, QString::number(m_session.clock.today().year()));
    m_form.start();
}

Result do_konfigModel::listPorts()
{
    if (m_listed)
        return Exit::Accept{};
    m_listed = true;
    m_twybrana.clear();
    const store::Table plPorty(m_session.db, u"pl_porty");
    for (const store::Record &port : plPorty.select(store::Query().order({KodPortu}))) {
        const QString code = port.text(KodPortu);
        if (!code.startsWith(QStringLiteral("PL88")))
            m_twybrana.append(Port{port.text(u"nazwa_port").left(NameWidth), code, false});
    }
    // The year is always the current calendar year.
    m_form.setEnabled(Rok, false);
    m_form.setVisible(Grid, true);
    m_form.setVisible(Confirm, true);
    m_form.setVisible(Ok, true);
    Q_EMIT portsListed();
    return Exit::GoTo{Grid};
}

void do_konfigModel::setTicked(int row, bool ticked)
{
    if (row >= 0 && row < m_twybrana.size())
        m_twybrana[row].twyb = ticked;
}

void do_konfigModel::confirm()
{
    if (m_confirmed)
        return;
    QStringList ticked;
    for (const Port &port : m_twybrana) {
        if (port.twyb)
            ticked.append(port.kod_portu);
    }
    if (ticked.isEmpty()) {
        m_session.prompter.ask(dorventa(NoPortChosen));
        m_form.focus(Grid);
        return;
    }
    {
        store::Table portMeld(m_session.db, u"port_meld");
        store::Transaction transaction(m_session.db);
        for (const QString &code : ticked) {
            store::Record row(portMeld.def());
            row.set(KodPortu, code).set(WybranyPort, true);
            portMeld.insert(row);
        }
        transaction.commit();
    }
    m_confirmed = true;
    m_choices = ticked;
    Q_EMIT defaultPortChoicesChanged(m_choices);
    // The field took each ticked code in turn: it holds the last one.
    m_form.setValue(DefaultPort, ticked.last());
    m_form.setEnabled(Confirm, false);
    if (ticked.size() > 1) {
        m_form.setEnabled(Grid, false);
        m_session.prompter.ask(
            dorventa(QStringLiteral("\r  WYBIERZ  PORT  DOMYŚLNY  , \r"
                                    "PORT  TEN BĘDZIE  PRZTETWARZANY  W  PIERWSZEJ  KOLEJNOŚCI.  \r")));
        m_form.setVisible(DefaultPort, true);
        m_form.focus(DefaultPort);
    } else {
        m_session.prompter.ask(dorventa(QStringLiteral("\r  PRZETWARZANYM  PORTEM  BĘDZIE : \r   ") + ticked.first()
                                        + QStringLiteral("  \r")));
        m_form.focus(Ok);
    }
}

Result do_konfigModel::keepOnlyDefaultSelected()
{
    store::Table portMeld(m_session.db, u"port_meld");
    const QString chosen = text(DefaultPort);
    for (const store::Record &row : portMeld.select()) {
        if (row.text(KodPortu) != chosen && row.flag(WybranyPort)) {
            store::Record changed = row;
            changed.set(WybranyPort, false);
            portMeld.update(changed);
        }
    }
    return Exit::Accept{};
}

bool do_konfigModel::accept()
{
    // A configuration without processed ports is of no use: OK waits for the confirmation.
    if (!m_confirmed) {
        m_session.prompter.ask(dorventa(NoPortChosen));
        m_form.focus(Grid);
        return false;
    }
    const QString port = text(DefaultPort);
    const QString year = text(Rok);
    keepOnlyDefaultSelected();

    store::Table konfigur(m_session.db, u"konfigur");
    store::Record configuration(konfigur.def());
    // The window offers no maritime office and no selection group: both stay empty (blank).
    configuration.set(u"rok", year).set(u"mc", QStringLiteral("01")).set(u"kapitanat", QString());
    configuration.set(u"kod_portu", port).set(u"do_wyboru", QStringLiteral(" "));
    {
        store::Table uzyt(m_session.db, u"uzyt");
        store::Transaction transaction(m_session.db);
        konfigur.insert(configuration);
        if (std::optional<store::Record> first = uzyt.first(store::Query().order({QStringLiteral("id")}))) {
            first->set(KodPortu, port);
            uzyt.update(*first);
        }
        transaction.commit();
    }

    Context &context = m_session.context;
    context.pelrok = year;
    context.pelmies = QStringLiteral("01");
    context.pelkapitanat.clear();
    context.pelport = port;
    context.peldo_wyboru.clear(); // one blank, held right-trimmed
    const std::optional<store::Record> named
        = store::Table(m_session.db, u"pl_porty").first(store::Query().eq(KodPortu, port));
    context.pelport_naz = named ? named->text(u"nazwa_port") : QStringLiteral("brak w wykazie");
    return true;
}

void do_konfigModel::cancel()
{
    emptyForExclusiveUse(m_session, {store::TableGroup::PortMeld});
}

} // namespace kalvestra::ui
