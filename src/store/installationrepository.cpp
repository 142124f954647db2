/*
 * Reads and changes users, agents, configuration and processed ports through one Table object per
 * database table, all on the caller's Database. Single-row changes go straight to the table, while
 * those that take several steps run in a Transaction of their own.
 */
#include "installationrepository.h"

#include "store/columns.h"

namespace kalvestra::store {

InstallationRepository::InstallationRepository(Database &db)
    : m_db(db)
    , m_uzyt(db, u"uzyt")
    , m_agenci(db, u"agenci")
    , m_konfigur(db, u"konfigur")
    , m_portMeld(db, u"port_meld")
{ }

QList<Record> InstallationRepository::users() const
{
    return m_uzyt.select(Query().order({col::uzyt::id}));
}

std::optional<Record> InstallationRepository::user(const QString &id) const
{
    return m_uzyt.first(Query().eq(col::uzyt::id, id));
}

void InstallationRepository::addUser(Record &user)
{
    m_uzyt.insert(user);
}

void InstallationRepository::setPasswordHash(const QString &id, const QString &hash)
{
    // The hash is stored as given, so the caller hashes first; an id without a row changes nothing
    // and is not reported.
    m_uzyt.setFields(Query().eq(col::uzyt::id, id), {{col::uzyt::haslo, hash}});
}

void InstallationRepository::setLastLogin(const QString &id, const QDateTime &when)
{
    m_uzyt.setFields(Query().eq(col::uzyt::id, id), {{col::uzyt::czas1, when}});
}

std::optional<Record> InstallationRepository::firstAgent() const
{
    return m_agenci.first(Query().order({col::agenci::id_a}));
}

std::optional<Record> InstallationRepository::configuration() const
{
    // No order is needed, as saveConfiguration leaves a single row.
    return m_konfigur.first(Query());
}

void InstallationRepository::saveConfiguration(Record configuration)
{
    // One transaction, so that a failed insert does not cost the old configuration.
    Transaction transaction(m_db);
    m_konfigur.markDeleted(Query());
    m_konfigur.pack();
    m_konfigur.insert(configuration);
    transaction.commit();
}

QList<Record> InstallationRepository::processedPorts() const
{
    return m_portMeld.select();
}

void InstallationRepository::addProcessedPort(const QString &port)
{
    Record row(m_portMeld.def());
    // Added unmarked, so the current port stays as it was.
    row.set(col::port_meld::kod_portu, port).set(col::port_meld::wybrany_port, false);
    m_portMeld.insert(row);
}

void InstallationRepository::removeProcessedPort(const QString &port)
{
    Transaction transaction(m_db);
    m_portMeld.markDeleted(Query().eq(col::port_meld::kod_portu, port));
    m_portMeld.pack();
    transaction.commit();
}

void InstallationRepository::setCurrentPort(const QString &port)
{
    Transaction transaction(m_db);
    m_portMeld.setFields(Query(), {{col::port_meld::wybrany_port, false}});
    // A count of 0 means the port is not listed: with A marked and B unmarked, choosing C clears
    // A, matches no row and appends C already marked.
    if (m_portMeld.setFields(Query().eq(col::port_meld::kod_portu, port), {{col::port_meld::wybrany_port, true}})
        == 0) {
        Record row(m_portMeld.def());
        row.set(col::port_meld::kod_portu, port).set(col::port_meld::wybrany_port, true);
        m_portMeld.insert(row);
    }
    transaction.commit();
}

} // namespace kalvestra::store
