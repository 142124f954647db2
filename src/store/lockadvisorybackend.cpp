// PostgreSQL advisory locks of a session kept only for them: the server drops them when the
// connection ends, however the process ends.
#include "lockbackend.h"
#include "stablehash.h"
#include "storeerror.h"

#include <map>
#include <utility>

namespace kalvestra::store {
namespace {

// Keys of the two-integer form, which never meet the single bigint keys of report numbering.
using AdvisoryKey = std::pair<qint32, qint32>;

// First half of every group key ("KVGR"); the second is the group.
constexpr qint32 groupKeyClass = 0x4B564752;

// A user's key is the id's stable hash split in two halves; for the few ids of an installation it
// is free of collisions.
AdvisoryKey userKey(const QString &userId)
{
    const quint64 h = stableHash(QStringLiteral("uzytkownik:") + userId);
    return {static_cast<qint32>(h >> 32), static_cast<qint32>(h & 0xFFFFFFFFU)};
}

AdvisoryKey groupKey(TableGroup group)
{
    return {groupKeyClass, static_cast<qint32>(group)};
}

class AdvisoryLockBackend final : public LockBackend
{
public:
    explicit AdvisoryLockBackend(const ConnectionSettings &settings)
        : m_db(Database::open(settings))
    { }

    bool tryLockUser(const QString &userId) override { return tryLock(userKey(userId), LockMode::Exclusive); }
    void unlockUser(const QString &userId) noexcept override { unlock(userKey(userId), LockMode::Exclusive); }
    bool tryLockGroup(TableGroup group, LockMode mode) override { return tryLock(groupKey(group), mode); }
    void unlockGroup(TableGroup group, LockMode mode) noexcept override { unlock(groupKey(group), mode); }

private:
    bool tryLock(const AdvisoryKey &key, LockMode mode)
    {
        LocalHolders &holders = m_holders[key];
        if (!holders.admits(mode))
            return false;
        if (holders.isEmpty()) {
            const QString sql = mode == LockMode::Shared
                ? QStringLiteral("SELECT pg_try_advisory_lock_shared(CAST(? AS integer), CAST(? AS integer))")
                : QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))");
            bool locked = false;
            try {
                QSqlQuery query = m_db->exec(sql, {key.first, key.second});
                locked = query.next() && query.value(0).toBool();
            } catch (const StoreError &) {
                m_holders.erase(key);
                throw;
            }
            if (!locked) {
                m_holders.erase(key);
                return false;
            }
        }
        holders.add(mode);
        return true;
    }

    void unlock(const AdvisoryKey &key, LockMode mode) noexcept
    {
        const auto it = m_holders.find(key);
        if (it == m_holders.end())
            return;
        it->second.remove(mode);
        if (!it->second.isEmpty())
            return;
        m_holders.erase(it);
        const QString sql = mode == LockMode::Shared
            ? QStringLiteral("SELECT pg_advisory_unlock_shared(CAST(? AS integer), CAST(? AS integer))")
            : QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))");
        try {
            m_db->exec(sql, {key.first, key.second});
        } catch (const StoreError &) {
            // The connection is gone, and with it the session's locks.
        }
    }

    std::unique_ptr<Database> m_db;
    std::map<AdvisoryKey, LocalHolders> m_holders;
};

} // namespace

std::shared_ptr<LockBackend> makeAdvisoryLockBackend(const ConnectionSettings &settings)
{
    return std::make_shared<AdvisoryLockBackend>(settings);
}

} // namespace kalvestra::store
