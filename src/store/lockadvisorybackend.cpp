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

// One key as this process holds it.
struct Holding
{
    LocalHolders holders;
    QString userId; // of a user's key; empty for a group's
};

class AdvisoryLockBackend final : public LockBackend
{
public:
    explicit AdvisoryLockBackend(const ConnectionSettings &settings)
        : m_db(Database::open(settings))
    {
        // A connection opened again holds nothing: the locks go back on it first.
        m_db->setReconnectListener([this] { takeBack(); });
    }

    bool tryLockUser(const QString &userId) override { return tryLock(userKey(userId), LockMode::Exclusive, userId); }
    void unlockUser(const QString &userId) noexcept override { unlock(userKey(userId), LockMode::Exclusive); }
    bool tryLockGroup(TableGroup group, LockMode mode) override { return tryLock(groupKey(group), mode, {}); }
    void unlockGroup(TableGroup group, LockMode mode) noexcept override { unlock(groupKey(group), mode); }

    void confirmHeld() override
    {
        throwIfTaken();
        m_db->ensureConnected();
    }

private:
    bool tryLock(const AdvisoryKey &key, LockMode mode, const QString &userId)
    {
        throwIfTaken();
        Holding &holding = m_held[key];
        if (!holding.holders.admits(mode))
            return false;
        if (holding.holders.isEmpty()) {
            bool locked = false;
            try {
                locked = lockOnServer(key, mode);
            } catch (const StoreError &) {
                m_held.erase(key);
                throw;
            }
            if (!locked) {
                m_held.erase(key);
                return false;
            }
            holding.userId = userId;
        }
        holding.holders.add(mode);
        return true;
    }

    void unlock(const AdvisoryKey &key, LockMode mode) noexcept
    {
        const auto it = m_held.find(key);
        if (it == m_held.end())
            return;
        it->second.holders.remove(mode);
        if (!it->second.holders.isEmpty())
            return;
        m_held.erase(it);
        // A session taken over holds nothing on the server any more.
        if (!m_taken.isEmpty())
            return;
        const QString sql = mode == LockMode::Shared
            ? QStringLiteral("SELECT pg_advisory_unlock_shared(CAST(? AS integer), CAST(? AS integer))")
            : QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))");
        try {
            m_db->exec(sql, {key.first, key.second});
        } catch (const StoreError &) {
            // The connection is gone, and with it the session's locks.
        }
    }

    bool lockOnServer(const AdvisoryKey &key, LockMode mode)
    {
        const QString sql = mode == LockMode::Shared
            ? QStringLiteral("SELECT pg_try_advisory_lock_shared(CAST(? AS integer), CAST(? AS integer))")
            : QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))");
        QSqlQuery query = m_db->exec(sql, {key.first, key.second});
        return query.next() && query.value(0).toBool();
    }

    // Every lock held, on a connection just opened again: the user's first, since one login per
    // user is what matters most, then the groups.
    void takeBack()
    {
        throwIfTaken();
        for (const bool users : {true, false}) {
            for (const auto &[key, holding] : m_held) {
                if (holding.holders.isEmpty() || (key.first == groupKeyClass) == users)
                    continue;
                if (!lockOnServer(key, holding.holders.mode())) {
                    m_taken = users ? QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane, a w tym "
                                                     "czasie na innym stanowisku zalogował się użytkownik %1. "
                                                     "Program zostanie zamknięty.")
                                          .arg(holding.userId)
                                    : QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane, a w tym "
                                                     "czasie zbiory %1 zajęło inne stanowisko. Program zostanie "
                                                     "zamknięty.")
                                          .arg(lockGroupName(static_cast<TableGroup>(key.second)));
                    throwIfTaken();
                }
            }
        }
    }

    void throwIfTaken() const
    {
        if (!m_taken.isEmpty())
            throw StoreError(m_taken, StoreError::Kind::SessionTaken);
    }

    std::unique_ptr<Database> m_db;
    std::map<AdvisoryKey, Holding> m_held;
    QString m_taken; // why the session ended, once another workstation took one of its locks
};

} // namespace

std::shared_ptr<LockBackend> makeAdvisoryLockBackend(const ConnectionSettings &settings)
{
    return std::make_shared<AdvisoryLockBackend>(settings);
}

} // namespace kalvestra::store
