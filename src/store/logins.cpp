/*
 * Finds who else is working by trying each listed user's lock once and reading failure as logged
 * in.
 */
#include "logins.h"

#include "store/columns.h"
#include "table.h"

namespace kalvestra::store {

QStringList usersLoggedInElsewhere(Database &db, const LockService &locks, const QString &self)
{
    QStringList others;
    const QList<Record> users
        = Table(db, u"uzyt").select(Query().withDeleted().order({col::uzyt::id}).only({col::uzyt::id}));
    for (const Record &user : users) {
        const QString id = user.text(col::uzyt::id).trimmed();
        if (id.isEmpty() || id == self.trimmed() || others.contains(id))
            continue;
        // The temporary UserLock is destroyed with this condition, which releases a lock the probe
        // has won.
        if (!locks.userLock(id).tryLock(1))
            others << id;
    }
    return others;
}

} // namespace kalvestra::store
