// Lock files in the data folder, locked with the operating system's advisory file locks.
#include "lockbackend.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/sync/file_lock.hpp>
#include <map>
#include <mutex>

namespace kalvestra::store {
namespace {

using boost::interprocess::file_lock;
using boost::interprocess::interprocess_exception;

// The longest file name that the usual file systems accept.
constexpr qsizetype maxFileNameLength = 255;

constexpr QLatin1String userFilePrefix("uzytkownik-");
constexpr QLatin1String groupFilePrefix("grupa-");
constexpr QLatin1String lockFileSuffix(".lck");

// One open lock file of this process. The table is process-wide on purpose: the system keeps
// one lock per process and file, and closing any handle of the file drops it, so the process
// must keep exactly one handle per lock file, whichever service took the lock.
struct OpenLockFile
{
    std::unique_ptr<file_lock> lock;
    LocalHolders holders;
};

std::mutex &openLockFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, OpenLockFile> &openLockFiles()
{
    static std::map<QString, OpenLockFile> files;
    return files;
}

// Letters, digits, '_' and '-' stand for themselves; every other byte of the UTF-8 form becomes
// %XX. The name can then hold no separator, no "..", no control character and no device name.
QString encodedUserId(const QString &userId)
{
    QString encoded;
    for (const char c : userId.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_'
            || byte == '-')
            encoded += QLatin1Char(c);
        else
            encoded += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

class FileLockBackend final : public LockBackend
{
public:
    explicit FileLockBackend(const QString &folder)
        : m_folder(folder)
    { }

    bool tryLockUser(const QString &userId) override
    {
        const QString path = userFile(userId);
        if (QFileInfo(path).fileName().size() > maxFileNameLength)
            throw StoreError(QStringLiteral("Identyfikator użytkownika %1 jest za długi.").arg(userId),
                             StoreError::Kind::Invalid);
        return tryLock(path, LockMode::Exclusive);
    }
    void unlockUser(const QString &userId) noexcept override { unlock(userFile(userId), LockMode::Exclusive); }
    bool tryLockGroup(TableGroup group, LockMode mode) override { return tryLock(groupFile(group), mode); }
    void unlockGroup(TableGroup group, LockMode mode) noexcept override { unlock(groupFile(group), mode); }
    // The system keeps a file's lock for as long as this process has the file open.
    void confirmHeld() override { }

private:
    QString userFile(const QString &userId) const
    {
        return m_folder + QLatin1Char('/') + userFilePrefix + encodedUserId(userId) + lockFileSuffix;
    }

    QString groupFile(TableGroup group) const
    {
        return m_folder + QLatin1Char('/') + groupFilePrefix + lockGroupName(group) + lockFileSuffix;
    }

    static bool tryLock(const QString &path, LockMode mode)
    {
        const std::lock_guard guard(openLockFilesMutex());
        OpenLockFile &file = openLockFiles()[path];
        if (!file.holders.admits(mode))
            return false;
        if (file.holders.isEmpty()) {
            bool locked = false;
            try {
                file.lock = open(path);
                locked = mode == LockMode::Shared ? file.lock->try_lock_sharable() : file.lock->try_lock();
            } catch (const interprocess_exception &e) {
                openLockFiles().erase(path);
                throw StoreError(QStringLiteral("Nie można zablokować pliku %1: %2")
                                     .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(e.what())));
            } catch (const StoreError &) {
                openLockFiles().erase(path);
                throw;
            }
            if (!locked) {
                openLockFiles().erase(path);
                return false;
            }
        }
        file.holders.add(mode);
        return true;
    }

    static void unlock(const QString &path, LockMode mode) noexcept
    {
        const std::lock_guard guard(openLockFilesMutex());
        const auto it = openLockFiles().find(path);
        if (it == openLockFiles().end())
            return;
        it->second.holders.remove(mode);
        // Closing the last handle gives the lock back.
        if (it->second.holders.isEmpty())
            openLockFiles().erase(it);
    }

    // Called only while this process holds nothing on the file, since closing the handle that
    // creates it would drop such a lock.
    static std::unique_ptr<file_lock> open(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            throw StoreError(QStringLiteral("Nie można utworzyć pliku blokady %1: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        file.close();
        return std::make_unique<file_lock>(QFile::encodeName(path).constData());
    }

    QString m_folder;
};

} // namespace

bool isLockFile(const QString &fileName)
{
    // Either case: on a shared folder that ignores case, any spelling is the same file.
    return fileName.endsWith(lockFileSuffix, Qt::CaseInsensitive)
        && (fileName.startsWith(userFilePrefix, Qt::CaseInsensitive)
            || fileName.startsWith(groupFilePrefix, Qt::CaseInsensitive));
}

std::shared_ptr<LockBackend> makeFileLockBackend(const QString &dataFolder)
{
    // One spelling per folder, so that the process-wide table sees one file under one name.
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("Nie ma folderu danych %1").arg(QDir::toNativeSeparators(dataFolder)));
    return std::make_shared<FileLockBackend>(folder);
}

} // namespace kalvestra::store
