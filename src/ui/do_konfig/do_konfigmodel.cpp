/*
 * Leads the user through the port choice in steps that open one another. Entering the year builds
 * the grid, confirming it writes the ticked ports to `port_meld` and fills the default port's
 * list, and OK stores the configuration and sets the session's context. Two flags record how far
 * the window has come; neither is reset, so the list is built once and the ports are confirmed
 * once. Cancelling empties `port_meld` under an exclusive lock.
 */
#include "ui/do_konfig/do_konfigmodel.h"

#include "store/columns.h"
#include "store/inputrules.h"
#include "store/schema.h"
#include "store/table.h"
#include "ui/do_konfig/do_konfignames.h"

#include <chrono>
#include <stdexcept>

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;
using namespace names::do_konfig;
namespace col = store::col;

namespace {

const QString NoPortChosen = QStringLiteral("\r      WYBIERZ  PORT (PORTY) DO  PRZETWARZANIA.      \r");

// How long an exclusive lock is tried before the tables count as in use elsewhere.
constexpr std::chrono::milliseconds ExclusiveRetry = std::chrono::seconds(1);

// A group without a single table of its own ends in the exception. In emptyForExclusiveUse that
// happens before the commit.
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
    // Declared ahead of the transaction and therefore destroyed after it: the locks are still held
    // while the transaction ends. All are taken before a row is touched, so if the second of two
    // groups is refused, the first one's table is still full.
    std::vector<store::GroupLock> held;
    for (const store::TableGroup group : groups)
        held.push_back(
            session.locks.acquire(group, store::LockMode::Exclusive, ExclusiveRetry, store::LockRefusal::TableInUse));
    store::Transaction transaction(session.db);
    for (const store::TableGroup group : groups) {
        store::Table table(session.db, tableOf(group));
        // The empty query matches every row. Marking alone leaves the rows in the table; packing
        // is what removes them for good.
        table.markDeleted(store::Query());
        table.pack();
    }
    transaction.commit();
}

do_konfigModel::do_konfigModel(Session &session, std::function<bool()> runAgentData, QObject *parent)
    : WindowModel(session, parent)
    , m_runAgentData(std::move(runAgentData))
    , m_twybrana(store::schema::workTable(names::do_konfig::twybrana))
{
    const store::TableDef &ports = m_twybrana.def();
    m_twybrana.setColumns({
        {{QStringLiteral("Wybór"), ports.field(col::twybrana::twyb).width, true}, col::twybrana::twyb},
        {{QStringLiteral("Kod portu"), ports.field(col::twybrana::kod_portu).width}, col::twybrana::kod_portu},
        {{QStringLiteral("Nazwa portu"), ports.field(col::twybrana::nazwa).width}, col::twybrana::nazwa},
    });

    // The form starts with just the year and "Anuluj" visible. The other fields are hidden until
    // listPorts() or confirm() shows them.
    m_form.addField({.name = rok,
                     .value = QString(),
                     .input = store::inputRules(col::konfigur::rok, {.digits = true}),
                     .entered = [this] { return listPorts(); }});
    m_form.addField({.name = names::do_konfig::twybrana, .visible = false, .grid = &m_twybrana});
    m_form.addField({.name = Zatwierdz, .visible = false, .clicked = [this] { confirm(); }});
    m_form.addField({.name = kod_portu,
                     .value = QString(), // no port yet: the five blanks of the field, held right-trimmed
                     .visible = false,
                     .check = [this] { return keepOnlyDefaultSelected(); }});
    // A refused accept() leaves the window open. After a successful one the form closes whatever
    // the agent window returns, and that value becomes the form's result.
    m_form.addField({.name = OK, .visible = false, .clicked = [this] {
                         if (accept())
                             m_form.close(m_runAgentData());
                     }});
    // When cancel() throws because the table is in use elsewhere, the close after it is not
    // reached.
    m_form.addField({.name = Anuluj, .cancels = true, .clicked = [this] {
                         cancel();
                         m_form.close();
                     }});

    m_form.addLabel({.name = lbl_tytul, .caption = QStringLiteral("K O N F  I  G U R A C J A   A P L I K A C J I")});
    m_form.addLabel({.name = lbl_rok, .caption = QStringLiteral("Rok przetwarzania:"), .buddy = rok});
    m_form.addLabel({.name = lbl_twybrana,
                     .caption = QStringLiteral("Wybierz port (porty), do przetwarzania przez tę instalację aplikacji"),
                     .buddy = names::do_konfig::twybrana});
    m_form.addLabel({.name = lbl_kod_portu, .caption = QStringLiteral("Ustal port  domyślny :"), .buddy = kod_portu});
    m_form.addLabel(
        {.name = lbl_pierwszy, .caption = QStringLiteral("(przetwarzany jako pierwszy)"), .buddy = kod_portu});
}

void do_konfigModel::open()
{
    // The rows are only marked here, not packed, and no exclusive lock is requested, unlike in
    // cancel().
    store::Table(m_session.db, u"port_meld").markDeleted(store::Query());
    m_form.setValue(rok, QString::number(m_session.clock.today().year()));
    m_form.start();
}

Result do_konfigModel::listPorts()
{
    // The year can be entered more than once. Loading the grid again would replace its rows and
    // lose the user's ticks.
    if (m_listed)
        return Exit::Accept{};
    m_listed = true;
    const int nameWidth = m_twybrana.def().field(col::twybrana::nazwa).width;
    QList<store::Record> rows;
    const store::Table plPorty(m_session.db, u"pl_porty");
    for (const store::Record &port : plPorty.select(store::Query().order({col::pl_porty::kod_portu}))) {
        const QString code = port.text(col::pl_porty::kod_portu);
        // Ports whose code begins with these characters are not offered.
        if (code.startsWith(QStringLiteral("PL88")))
            continue;
        store::Record row = m_twybrana.blank();
        // The name is cut to the width of the grid's own field, and every port starts unticked.
        row.set(col::twybrana::nazwa, port.text(col::pl_porty::nazwa_port).left(nameWidth))
            .set(col::twybrana::kod_portu, code)
            .set(col::twybrana::twyb, false);
        rows.append(row);
    }
    m_twybrana.load(rows);
    // The year is always the current calendar year.
    m_form.setEnabled(rok, false);
    // The grid is made visible before the exit below sends the focus to it.
    m_form.setVisible(names::do_konfig::twybrana, true);
    m_form.setVisible(Zatwierdz, true);
    m_form.setVisible(OK, true);
    return Exit::GoTo{names::do_konfig::twybrana};
}

void do_konfigModel::confirm()
{
    if (m_confirmed)
        return;
    QStringList ticked;
    for (const store::Record &port : m_twybrana.live()) {
        if (port.flag(col::twybrana::twyb))
            ticked.append(port.text(col::twybrana::kod_portu));
    }
    // Returns before anything is stored and before the flag is set, so the user can tick a port
    // and confirm again.
    if (ticked.isEmpty()) {
        m_session.prompter.ask(dorventa(NoPortChosen));
        m_form.focus(names::do_konfig::twybrana);
        return;
    }
    store::Table portMeld(m_session.db, u"port_meld");
    {
        // The inner block ends the transaction before the messages below wait for the user. Either
        // all ticked ports are stored or none.
        store::Transaction transaction(m_session.db);
        for (const QString &code : ticked) {
            store::Record row(portMeld.def());
            row.set(col::port_meld::kod_portu, code).set(col::port_meld::wybrany_port, true);
            portMeld.insert(row);
        }
        transaction.commit();
    }
    // Set only after the commit: if an insert throws, the window still counts as unconfirmed.
    m_confirmed = true;
    QList<fieldflow::Choice> codes;
    for (const store::Record &row : portMeld.select(store::Query().order({col::port_meld::kod_portu})))
        codes.append({row.text(col::port_meld::kod_portu), {row.text(col::port_meld::kod_portu)}});
    m_form.setChoices(kod_portu, codes);
    // The field took each ticked code in turn: it holds the last one.
    m_form.setValue(kod_portu, ticked.last());
    m_form.setEnabled(Zatwierdz, false);
    // With several ports the grid is locked and the default is chosen from the list, which starts
    // at the last ticked code: ticks on A, B and C start it at C. With one port the list stays
    // hidden, but its value is already that port, and accept() reads it from there.
    if (ticked.size() > 1) {
        m_form.setEnabled(names::do_konfig::twybrana, false);
        m_session.prompter.ask(
            dorventa(QStringLiteral("\r  WYBIERZ  PORT  DOMYŚLNY  , \r"
                                    "PORT  TEN BĘDZIE  PRZTETWARZANY  W  PIERWSZEJ  KOLEJNOŚCI.  \r")));
        m_form.setVisible(kod_portu, true);
        m_form.focus(kod_portu);
    } else {
        m_session.prompter.ask(dorventa(QStringLiteral("\r  PRZETWARZANYM  PORTEM  BĘDZIE : \r   ") + ticked.first()
                                        + QStringLiteral("  \r")));
        m_form.focus(OK);
    }
}

Result do_konfigModel::keepOnlyDefaultSelected()
{
    store::Table portMeld(m_session.db, u"port_meld");
    const QString chosen = text(kod_portu);
    // No row is deleted: ports other than the default stay in `port_meld`.
    for (const store::Record &row : portMeld.select()) {
        if (row.text(col::port_meld::kod_portu) != chosen && row.flag(col::port_meld::wybrany_port)) {
            store::Record changed = row;
            changed.set(col::port_meld::wybrany_port, false);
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
        m_form.focus(names::do_konfig::twybrana);
        return false;
    }
    const QString port = text(kod_portu);
    const QString year = text(rok);
    // Called here as well as from the field's check, so that storing does not depend on the user
    // having left the field.
    keepOnlyDefaultSelected();

    store::Table konfigur(m_session.db, u"konfigur");
    store::Record configuration(konfigur.def());
    // The window offers no maritime office and no selection group: both stay empty (blank).
    configuration.set(col::konfigur::rok, year)
        .set(col::konfigur::mc, QStringLiteral("01"))
        .set(col::konfigur::kapitanat, QString());
    configuration.set(col::konfigur::kod_portu, port).set(col::konfigur::do_wyboru, QStringLiteral(" "));
    {
        // The configuration and the first user's port are stored together or not at all. The first
        // user is the one with the lowest `id`; when `uzyt` is empty, the configuration is stored
        // alone.
        store::Table uzyt(m_session.db, u"uzyt");
        store::Transaction transaction(m_session.db);
        konfigur.insert(configuration);
        if (std::optional<store::Record> first = uzyt.first(store::Query().order({col::uzyt::id}))) {
            first->set(col::uzyt::kod_portu, port);
            uzyt.update(*first);
        }
        transaction.commit();
    }

    // Changed only after the commit, so a failed store leaves the session's context as it was. It
    // repeats the values just written, so that the running session works with them at once.
    Context &context = m_session.context;
    context.pelrok = year;
    context.pelmies = QStringLiteral("01");
    context.pelkapitanat.clear();
    context.pelport = port;
    context.peldo_wyboru.clear(); // one blank, held right-trimmed
    const std::optional<store::Record> named
        = store::Table(m_session.db, u"pl_porty").first(store::Query().eq(col::pl_porty::kod_portu, port));
    // A port missing from `pl_porty` does not stop the configuration; its name is replaced by this
    // text.
    context.pelport_naz = named ? named->text(col::pl_porty::nazwa_port) : QStringLiteral("brak w wykazie");
    return true;
}

void do_konfigModel::cancel()
{
    // Only the processed ports are emptied; `konfigur` is left alone here.
    emptyForExclusiveUse(m_session, {store::TableGroup::PortMeld});
}

} // namespace kalvestra::ui
