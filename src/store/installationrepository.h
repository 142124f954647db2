#pragma once

#include "table.h"

namespace kalvestra::store {

// The tables the program itself writes: users, agents, configuration and processed ports.
class InstallationRepository
{
public:
    explicit InstallationRepository(Database &db);

    QList<Record> users() const; // in id order
    std::optional<Record> user(const QString &id) const;
    void addUser(Record &user);
    void setPasswordHash(const QString &id, const QString &hash);
    void setLastLogin(const QString &id, const QDateTime &when);

    // The first agent in REGON order.
    std::optional<Record> firstAgent() const;

    // The configuration row; none on a fresh installation.
    std::optional<Record> configuration() const;
    // Replaces the configuration row (there is only one).
    void saveConfiguration(Record configuration);

    QList<Record> processedPorts() const; // in table order
    void addProcessedPort(const QString &port);
    void removeProcessedPort(const QString &port);
    // Moves the current-port mark to the port, appending the port when it is missing.
    void setCurrentPort(const QString &port);

private:
    Database &m_db;
    Table m_uzyt;
    Table m_agenci;
    Table m_konfigur;
    Table m_portMeld;
};

} // namespace kalvestra::store
