/*
 * Turns a shared group lock that could not be had within three seconds into a FileInUse failure,
 * so a caller that gets a GroupLock back really holds it.
 */
#include "ui/base/reporttables.h"

#include "core/failure.h"

namespace kalvestra::ui {

store::GroupLock useReportTables(const Session &session)
{
    store::GroupLock shared
        = session.locks.lockGroup(store::TableGroup::Raporty, store::LockMode::Shared, std::chrono::seconds(3));
    if (!shared)
        throw FileInUse(QStringLiteral("Zbiory formularzy są używane na wyłączność na innym stanowisku."),
                        FileInUse::Holder::AnotherUser);
    return shared;
}

} // namespace kalvestra::ui
