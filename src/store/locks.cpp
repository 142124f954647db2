/*
 * Turns the backend's single attempts into locks that callers hold as objects. LockService picks
 * one backend for the engine and shares it with the UserLock and GroupLock objects it hands out,
 * so a lock can outlive the service. A UserLock starts unlocked and is taken by its own tryLock(),
 * while lockGroup() builds a held GroupLock only after the backend has granted the group. Retrying
 * and sleeping happen here, on the calling thread; a group that stays busy ends as an unheld
 * GroupLock or as a refusal exception.
 */
#include "locks.h"

#include "installation.h"
#include "lockbackend.h"
#include "storeerror.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace kalvestra::store {
namespace {

// How long a group request waits between two attempts while its retry time lasts.
constexpr std::chrono::milliseconds groupRetryInterval(100);

// Splits Wszystkie into the groups a backend accepts. tryLockAll() takes them in this order and
// GroupLock::release() walks the same list backwards, so both must get it from here.
std::vector<TableGroup> memberGroups(TableGroup group)
{
    if (group == TableGroup::Wszystkie)
        return {TableGroup::Raporty, TableGroup::PortMeld, TableGroup::Konfigur};
    return {group};
}

// All groups of `group` or none: a group taken before a busy one is given back at once.
bool tryLockAll(LockBackend &backend, TableGroup group, LockMode mode)
{
    const std::vector<TableGroup> members = memberGroups(group);
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (!backend.tryLockGroup(*it, mode)) {
            // The iterator stands on the busy group, so stepping back first skips it: with
            // Konfigur busy, PortMeld and then Raporty are given back.
            while (it != members.cbegin())
                backend.unlockGroup(*--it, mode);
            return false;
        }
    }
    return true;
}

std::shared_ptr<LockBackend> makeBackend(const QString &dataFolder, const ConnectionSettings &settings)
{
    if (settings.engine == Engine::Postgresql)
        return makeAdvisoryLockBackend(settings);
    return makeFileLockBackend(dataFolder);
}

// The texts are the windows' own; the type tells the error handler what follows.
[[noreturn]] void refuse(LockRefusal refusal, TableGroup group)
{
    switch (refusal) {
    case LockRefusal::PortsInUse:
        throw FileInUse(QStringLiteral("Zbiór port_meld jest używany na wyłączność na innym stanowisku"));
    case LockRefusal::PortRemoval:
        throw ExclusiveUseNeeded(QStringLiteral("Nie można usunąć portu. Plik jest używany! \r"));
    case LockRefusal::ReportTablesInUse:
        throw FileInUse(QStringLiteral("Zbiory formularzy są używane na wyłączność na innym stanowisku."),
                        FileInUse::Holder::AnotherUser);
    case LockRefusal::TableInUse:
        throw ExclusiveUseNeeded(QStringLiteral("Zbiór %1 jest używany na innym stanowisku").arg(lockGroupName(group)));
    case LockRefusal::Reindexing:
        throw ExclusiveUseNeeded(QStringLiteral("Indeksowanie tabel: zbiory są używane na innym stanowisku."));
    case LockRefusal::YearEnd:
        throw ExclusiveUseNeeded(QStringLiteral("Reorganizacja roku: zbiory są używane na innym stanowisku."));
    // Leaves the switch for the throw at the end, which also keeps the [[noreturn]] promise for a
    // value without a case.
    case LockRefusal::Packing:
        break;
    }
    throw ExclusiveUseNeeded(QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników."));
}

} // namespace

// Does not check for a conflict: the caller asks admits() first. Two shared holders make the count
// 2, and isEmpty() is true again only after two removals.
void LocalHolders::add(LockMode mode)
{
    if (mode == LockMode::Shared)
        ++m_shared;
    else
        m_exclusive = true;
}

// The mode must be the one passed to add(), otherwise the count or the flag no longer matches the
// real holders.
void LocalHolders::remove(LockMode mode)
{
    if (mode == LockMode::Shared)
        --m_shared;
    else
        m_exclusive = false;
}

// The name becomes part of the lock file's name, as in "grupa-raporty.lck", so programs that spell
// it differently would not exclude each other.
QString lockGroupName(TableGroup group)
{
    switch (group) {
    case TableGroup::Raporty:
        return QStringLiteral("raporty");
    case TableGroup::PortMeld:
        return QStringLiteral("port_meld");
    case TableGroup::Konfigur:
        return QStringLiteral("konfigur");
    case TableGroup::Wszystkie:
        break;
    }
    return QStringLiteral("wszystkie");
}

UserLock::UserLock(std::shared_ptr<LockBackend> backend, const QString &userId)
    : m_backend(std::move(backend))
    , m_userId(userId)
{ }

// The flag is cleared in the source because its backend pointer is now null, and its destructor
// would otherwise unlock through it.
UserLock::UserLock(UserLock &&other) noexcept
    : m_backend(std::move(other.m_backend))
    , m_userId(std::move(other.m_userId))
    , m_locked(std::exchange(other.m_locked, false))
{ }

UserLock &UserLock::operator=(UserLock &&other) noexcept
{
    if (this != &other) {
        // Gives back the old lock while the backend and user id still describe it.
        unlock();
        m_backend = std::move(other.m_backend);
        m_userId = std::move(other.m_userId);
        m_locked = std::exchange(other.m_locked, false);
    }
    return *this;
}

UserLock::~UserLock()
{
    unlock();
}

bool UserLock::tryLock(int attempts, std::chrono::milliseconds interval)
{
    // Counts below 1 still give one attempt. The sleep comes only between attempts, so 5 attempts
    // 200 ms apart sleep 800 ms in total.
    for (int attempt = 0; !m_locked && attempt < std::max(attempts, 1); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(interval);
        m_locked = m_backend->tryLockUser(m_userId);
    }
    return m_locked;
}

void UserLock::acquire(int attempts, std::chrono::milliseconds interval)
{
    if (!tryLock(attempts, interval))
        throw FileInUse(QStringLiteral("Użytkownik ") + m_userId + QStringLiteral(" już pracuje. "),
                        FileInUse::Holder::AnotherUser);
}

void UserLock::unlock()
{
    if (m_locked)
        m_backend->unlockUser(m_userId);
    m_locked = false;
}

GroupLock::GroupLock(std::shared_ptr<LockBackend> backend, TableGroup group, LockMode mode)
    : m_backend(std::move(backend))
    , m_group(group)
    , m_mode(mode)
{ }

// Moving the pointer empties the source, which thereby stops being held and releases nothing.
GroupLock::GroupLock(GroupLock &&other) noexcept
    : m_backend(std::move(other.m_backend))
    , m_group(other.m_group)
    , m_mode(other.m_mode)
{ }

GroupLock &GroupLock::operator=(GroupLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_backend = std::move(other.m_backend);
        m_group = other.m_group;
        m_mode = other.m_mode;
    }
    return *this;
}

GroupLock::~GroupLock()
{
    release();
}

void GroupLock::release()
{
    if (!m_backend)
        return;
    const std::vector<TableGroup> members = memberGroups(m_group);
    for (auto it = members.crbegin(); it != members.crend(); ++it)
        m_backend->unlockGroup(*it, m_mode);
    // Dropping the backend marks the lock as not held, so a second release() or the destructor
    // returns early.
    m_backend.reset();
}

LockService::LockService(const QString &dataFolder, const ConnectionSettings &settings)
    : m_backend(makeBackend(dataFolder, settings))
{ }

LockService::LockService(const Installation &installation)
    : LockService(installation.dataFolder(), installation.connection())
{ }

LockService::~LockService() = default;

UserLock LockService::userLock(const QString &userId) const
{
    // Trimmed so that " ab " and "ab" ask for the same lock.
    const QString id = userId.trimmed();
    if (id.isEmpty())
        throw StoreError(QStringLiteral("Identyfikator użytkownika jest pusty."), StoreError::Kind::Invalid);
    return UserLock(m_backend, id);
}

void LockService::confirmHeld() const
{
    m_backend->confirmHeld();
}

GroupLock LockService::acquire(TableGroup group, LockMode mode, std::chrono::milliseconds retryFor,
                               LockRefusal refusal) const
{
    GroupLock held = lockGroup(group, mode, retryFor);
    if (!held)
        refuse(refusal, group);
    return held;
}

GroupLock LockService::lockGroup(TableGroup group, LockMode mode, std::chrono::milliseconds retryFor) const
{
    const QDeadlineTimer deadline(retryFor.count());
    // A failed round holds no group while it sleeps. With 250 ms and quick attempts, tries come at
    // about 0, 100, 200 and 250 ms, the last sleep being cut to the time left.
    while (!tryLockAll(*m_backend, group, mode)) {
        // Checked after the attempt, so a retry time of zero still tries once.
        if (deadline.hasExpired())
            return {};
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            groupRetryInterval, std::chrono::milliseconds(deadline.remainingTime())));
    }
    return GroupLock(m_backend, group, mode);
}

} // namespace kalvestra::store
