#pragma once

#include "core/failure.h"
#include "database.h"

#include <QString>
#include <chrono>
#include <memory>

namespace kalvestra::store {

class Installation;
class LockBackend;

// Groups of tables that are locked together. A window holds its group shared while it uses the
// tables; packing, reindexing, the reorganisation and the removal of a port need it exclusive.
enum class TableGroup {
    Raporty, // statki, pasazero, balasty, przewozy
    PortMeld, // port_meld
    Konfigur, // konfigur
    Wszystkie, // every group above, taken one after the other
};

enum class LockMode { Shared, Exclusive };

// Why a window asks for a group, and so what it tells when another workstation keeps it: each
// kind has one text and one code (locks.cpp), thrown as a LockRefused (core/failure.h).
enum class LockRefusal {
    PortsInUse, // the processed ports window: port_meld held for itself elsewhere; offered again
    PortRemoval, // the removal of a processed port
    ReportTablesInUse, // a window on the report tables: held for itself elsewhere; offered again
    TableInUse, // the first configuration empties a table (port_meld or konfigur) used elsewhere
    Reindexing, // "Indeksowanie tabel"
    YearEnd, // the reorganisation of the closed year
    Packing, // the month's control packs the report tables
};

// The lock that lets one user id work on one workstation at a time. Created unlocked by
// LockService::userLock; released by unlock() or on destruction. Move-only.
class UserLock
{
public:
    UserLock(UserLock &&other) noexcept;
    UserLock &operator=(UserLock &&other) noexcept;
    ~UserLock();

    QString userId() const { return m_userId; }
    bool isLocked() const { return m_locked; }

    // Makes up to `attempts` attempts, `interval` apart; false when every one failed (the user
    // works elsewhere). True at once when this object holds the lock already.
    bool tryLock(int attempts = 5, std::chrono::milliseconds interval = std::chrono::milliseconds(200));
    // The same for the login: throws FileInUse (another user) with the text the login shows when
    // every attempt failed.
    void acquire(int attempts, std::chrono::milliseconds interval);
    void unlock();

private:
    friend class LockService;
    UserLock(std::shared_ptr<LockBackend> backend, const QString &userId);

    std::shared_ptr<LockBackend> m_backend;
    QString m_userId;
    bool m_locked = false;
};

// A held group lock, released on destruction or by release(). A default-constructed or
// moved-from object holds nothing. Move-only.
class GroupLock
{
public:
    GroupLock() = default;
    GroupLock(GroupLock &&other) noexcept;
    GroupLock &operator=(GroupLock &&other) noexcept;
    ~GroupLock();

    bool isHeld() const { return m_backend != nullptr; }
    explicit operator bool() const { return isHeld(); }
    TableGroup group() const { return m_group; }
    LockMode mode() const { return m_mode; }

    void release();

private:
    friend class LockService;
    GroupLock(std::shared_ptr<LockBackend> backend, TableGroup group, LockMode mode);

    std::shared_ptr<LockBackend> m_backend;
    TableGroup m_group = TableGroup::Raporty;
    LockMode m_mode = LockMode::Shared;
};

// User and table-group locks of one installation, the same for both engines.
//
// SQLite installations lock files in the data folder with the operating system's file locks,
// which the system drops when the process ends, however it ends. A user's file is
// "uzytkownik-<id>.lck", a group's "grupa-<name>.lck"; the id is written with every character
// other than an ASCII letter, digit, '_' or '-' as %XX of its UTF-8 bytes, so no id can leave the
// folder, name a device or make two users share a file (on a case-sensitive file system; on a
// shared folder that ignores case, "ab" and "AB" share one). PostgreSQL installations use
// advisory locks of a session of their own, which the server drops when the connection ends.
//
// File locks (fcntl) and advisory locks of one session do not exclude a second request of the
// same process, and closing any handle of a lock file drops all of the process's locks on it.
// So every lock is counted inside the process as well: a second lock of one user id fails, an
// exclusive group lock fails while the group is held shared anywhere in the process, and two
// services in one process exclude each other as two workstations would. Use from one thread.
class LockService
{
public:
    // PostgreSQL settings open the service's own connection; SQLite settings use the lock files
    // of `dataFolder`, which must exist. Throws StoreError when either cannot be used.
    LockService(const QString &dataFolder, const ConnectionSettings &settings);
    explicit LockService(const Installation &installation);
    ~LockService();

    LockService(const LockService &) = delete;
    LockService &operator=(const LockService &) = delete;

    // The lock of a user id (trimmed), not taken yet. Throws StoreError (Invalid) for an empty id.
    UserLock userLock(const QString &userId) const;

    // Tries the group until it is taken or `retryFor` has passed (one attempt for zero); an
    // unheld GroupLock when the group stayed busy, for a caller that only asks (the installation
    // tool); the windows take their groups through acquire().
    [[nodiscard]] GroupLock lockGroup(TableGroup group, LockMode mode,
                                      std::chrono::milliseconds retryFor = std::chrono::milliseconds(0)) const;
    // The same for a window: the held group, or the refusal's LockRefused (FileInUse or
    // ExclusiveUseNeeded) when it stayed busy.
    [[nodiscard]] GroupLock acquire(TableGroup group, LockMode mode, std::chrono::milliseconds retryFor,
                                    LockRefusal refusal) const;

    // Makes sure the locks are still this process's once the program's connection to the server
    // was opened again: the server may have dropped the service's own connection, idle till then,
    // with it. A connection found dropped is opened again, and every lock the process holds taken
    // back on it before anything else, as whenever the service's connection is opened again.
    // Throws StoreError: SessionTaken (and at every later request) when another workstation took
    // one of them meanwhile, Unreachable when the server cannot be reached. Lock files need
    // nothing: the system keeps them for as long as the process lives.
    void confirmHeld() const;

private:
    std::shared_ptr<LockBackend> m_backend;
};

// Whether a file of a data folder, named without its folder, is one of the lock files above.
// Only the lock service may open one: closing any other handle of it drops this process's locks.
bool isLockFile(const QString &fileName);

} // namespace kalvestra::store
