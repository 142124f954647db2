#pragma once

#include "core/clock.h"
#include "database.h"

#include <memory>

namespace kalvestra::store {

// The clock of the PostgreSQL server, shown in the workstation's own time zone: the workstations
// of an office date their reports by one clock, whatever each one's own is set to.
//
// It reads the server's time on a connection of its own, so that a reading never runs into a
// statement of the program's connection (a stream of rows still being handed over, a transaction
// that has failed). Between readings it keeps the difference between the server's clock and the
// workstation's `local` one: the rules ask for today many times in a row, and one round trip per
// question would cost more than the question. The difference is read when the clock is made and
// again once the workstation's clock shows a minute gone since the last reading, forward or back:
// a workstation's clock drifts by seconds a day, and one set anew by more than a minute is caught
// at the next question.
// A reading that fails throws StoreError, as every other statement of the store does.
class ServerClock final : public Clock
{
public:
    ServerClock(const ConnectionSettings &settings, std::unique_ptr<const Clock> local);
    ~ServerClock() override;

    QDateTime now() const override;

private:
    void measure() const;

    std::unique_ptr<Database> m_db;
    std::unique_ptr<const Clock> m_local;
    mutable qint64 m_offsetMs = 0; // the server's clock minus the workstation's
    mutable qint64 m_measuredAtMs = 0; // the workstation's clock at the last reading
};

// The clock a session on the installation's database goes by: on PostgreSQL the server's, read
// through the workstation's clock `local`; on SQLite, where every workstation writes the file
// itself, `local` as it is.
std::unique_ptr<const Clock> sessionClock(const ConnectionSettings &settings,
                                          std::unique_ptr<const Clock> local = std::make_unique<SystemClock>());

} // namespace kalvestra::store
