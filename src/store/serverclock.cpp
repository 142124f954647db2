/*
 * Answers now() by adding a stored offset to the local clock, and renews that offset through
 * measure() once it is a minute old. now() is const, yet it may run a query, throw and rewrite
 * both stored values.
 */
#include "serverclock.h"

#include "storeerror.h"

#include <QSqlQuery>

namespace kalvestra::store {
namespace {

constexpr qint64 MeasuredFor = 60 * 1000;

} // namespace

ServerClock::ServerClock(const ConnectionSettings &settings, std::unique_ptr<const Clock> local)
    : m_db(Database::open(settings))
    , m_local(std::move(local))
{
    measure();
}

ServerClock::~ServerClock() = default;

QDateTime ServerClock::now() const
{
    const qint64 local = m_local->now().toMSecsSinceEpoch();
    if (qAbs(local - m_measuredAtMs) >= MeasuredFor) {
        measure();
        // `local` predates the round trip, so the fresh reading is used: with before 1000, after
        // 1040 and server 6020, the offset is 5000 and the result 6040.
        return QDateTime::fromMSecsSinceEpoch(m_measuredAtMs + m_offsetMs);
    }
    return QDateTime::fromMSecsSinceEpoch(local + m_offsetMs);
}

void ServerClock::measure() const
{
    // The absolute time: the server's own time zone, often UTC, plays no part.
    const qint64 before = m_local->now().toMSecsSinceEpoch();
    QSqlQuery q
        = m_db->exec(QStringLiteral("SELECT CAST(FLOOR(EXTRACT(EPOCH FROM clock_timestamp()) * 1000) AS BIGINT)"));
    const qint64 after = m_local->now().toMSecsSinceEpoch();
    // Thrown before either value is assigned, so a failed reading leaves the earlier offset in
    // place.
    if (!q.next())
        throw StoreError(QStringLiteral("Serwer bazy danych nie podał swojego czasu."));
    // The server read its clock about halfway through the round trip.
    m_offsetMs = q.value(0).toLongLong() - (before + (after - before) / 2);
    m_measuredAtMs = after;
}

std::unique_ptr<const Clock> sessionClock(const ConnectionSettings &settings, std::unique_ptr<const Clock> local)
{
    if (settings.engine == Engine::Postgresql)
        return std::make_unique<ServerClock>(settings, std::move(local));
    return local;
}

} // namespace kalvestra::store
