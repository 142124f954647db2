#pragma once

#include "store/database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace kalvestra::test {

// What the PostgreSQL server's clock shows at one moment: the absolute time, and the date in this
// computer's time zone, whatever the server's own zone.
struct ServerMoment
{
    qint64 msecs = 0;
    QDate today;
};

inline ServerMoment serverMoment(store::Database &db)
{
    const int zoneOffset = QDateTime::currentDateTime().offsetFromUtc();
    QSqlQuery q = db.exec(QStringLiteral("SELECT CAST(FLOOR(EXTRACT(EPOCH FROM t) * 1000) AS BIGINT), "
                                         "CAST(t AT TIME ZONE CAST(? AS INTERVAL) AS DATE) "
                                         "FROM (SELECT clock_timestamp() AS t) AS moment"),
                          {QStringLiteral("%1 seconds").arg(zoneOffset)});
    q.next();
    return {q.value(0).toLongLong(), q.value(1).toDate()};
}

} // namespace kalvestra::test
