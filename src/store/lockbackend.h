#pragma once

#include "locks.h"

#include <memory>

namespace kalvestra::store {

// The engine's side of LockService: single attempts that never wait. Groups given here are never
// TableGroup::Wszystkie, which LockService takes group by group.
class LockBackend
{
public:
    virtual ~LockBackend() = default;

    virtual bool tryLockUser(const QString &userId) = 0;
    virtual void unlockUser(const QString &userId) noexcept = 0;
    virtual bool tryLockGroup(TableGroup group, LockMode mode) = 0;
    virtual void unlockGroup(TableGroup group, LockMode mode) noexcept = 0;
    // See LockService::confirmHeld.
    virtual void confirmHeld() = 0;
};

// Who holds one lock inside this process. The operating system or the server is asked only for
// the first holder and told only after the last one, because neither excludes a second request
// of the same process (or session).
class LocalHolders
{
public:
    bool isEmpty() const { return m_shared == 0 && !m_exclusive; }
    bool admits(LockMode mode) const { return !m_exclusive && (mode == LockMode::Shared || m_shared == 0); }
    // The mode the lock is held in; only while it is held.
    LockMode mode() const { return m_exclusive ? LockMode::Exclusive : LockMode::Shared; }
    void add(LockMode mode);
    void remove(LockMode mode);

private:
    int m_shared = 0;
    bool m_exclusive = false;
};

QString lockGroupName(TableGroup group);

// Lock files in `dataFolder` (which must exist).
std::shared_ptr<LockBackend> makeFileLockBackend(const QString &dataFolder);
// Advisory locks on a connection of their own.
std::shared_ptr<LockBackend> makeAdvisoryLockBackend(const ConnectionSettings &settings);

} // namespace kalvestra::store
