#pragma once

#include "store/database.h"

#include <QTemporaryDir>
#include <memory>

// A fresh, empty database for one test on the engine the test run was registered for
// (KALVESTRA_TEST_ENGINE): a SQLite file in a temporary folder, or a new database on the
// PostgreSQL server named by KALVESTRA_TEST_PG, dropped again at the end.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    // Empty when the engine can be used; otherwise why not (the test skips).
    static QString unavailableReason();
    static kalvestra::store::Engine engine();

    const kalvestra::store::ConnectionSettings &settings() const { return m_settings; }
    kalvestra::store::Database &db() { return *m_db; }
    // A second connection to the same database.
    std::unique_ptr<kalvestra::store::Database> connect() const;
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_pgName;
    kalvestra::store::ConnectionSettings m_settings;
    std::unique_ptr<kalvestra::store::Database> m_db;
};
