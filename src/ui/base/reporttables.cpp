/*
 * Takes the shared lock on the Raporty tables; the caller keeps the returned GroupLock while using
 * them.
 */
#include "ui/base/reporttables.h"

namespace kalvestra::ui {

store::GroupLock useReportTables(const Session &session)
{
    return session.locks.acquire(store::TableGroup::Raporty, store::LockMode::Shared, std::chrono::seconds(3),
                                 store::LockRefusal::ReportTablesInUse);
}

} // namespace kalvestra::ui
