#include "sharedfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvestra::sharedfiles {
namespace {

constexpr mode_t FileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
constexpr mode_t FolderMode = S_IRWXU | S_IRWXG;

// The content of the program's mark in a folder it made.
constexpr char MarkerContent[] = "KALVESTRA\n";

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

SharedFileError failed(const QString &text, const QString &path)
{
    return SharedFileError(text.arg(shown(path)));
}

SharedFileError linkRefused(const QString &path, Kind kind)
{
    return failed(kind == Kind::File ? QStringLiteral("Plik %1 jest dowiązaniem symbolicznym; program go nie użyje.")
                                     : QStringLiteral("Folder %1 jest dowiązaniem symbolicznym; program go nie użyje."),
                  path);
}

SharedFileError linkInside(const QString &folder, const QString &link)
{
    return SharedFileError(QStringLiteral("Folder %1 zawiera dowiązanie symboliczne %2; program go nie usunie.")
                               .arg(shown(folder), shown(link)));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The entry itself, a link not followed; false when there is none.
bool entryOf(const QString &path, struct stat &info)
{
    return ::lstat(encoded(path).constData(), &info) == 0;
}

// A file descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// The names in an open folder, "." and ".." left out.
QList<QByteArray> namesIn(int folder)
{
    const int fd = ::dup(folder);
    if (fd < 0)
        return {};
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return {};
    }
    // The copy shares its position with the folder's own descriptor, which an earlier listing
    // left at the end.
    ::rewinddir(dir);
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Opens a folder inside an open one, never through a link.
int openFolderAt(int parent, const QByteArray &name)
{
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Refuses the whole folder when a link is anywhere in it, before anything is removed.
void checkForLinks(int folder, const QString &path, const QString &top)
{
    for (const QByteArray &name : namesIn(folder)) {
        const QString entryPath = path + QLatin1Char('/') + QFile::decodeName(name);
        struct stat info;
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            throw failed(QStringLiteral("Nie można usunąć folderu %1."), top);
        if (S_ISLNK(info.st_mode))
            throw linkInside(top, entryPath);
        if (S_ISDIR(info.st_mode)) {
            const Descriptor inner(openFolderAt(folder, name));
            if (inner.get() < 0)
                throw failed(QStringLiteral("Nie można usunąć folderu %1."), top);
            checkForLinks(inner.get(), entryPath, top);
        }
    }
}

// Removes everything in an open folder through descriptors, so that a link that appeared since
// the check is never entered.
void removeContent(int folder, const QString &path, const QString &top)
{
    for (const QByteArray &name : namesIn(folder)) {
        struct stat info;
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            throw failed(QStringLiteral("Nie można usunąć folderu %1."), top);
        if (S_ISLNK(info.st_mode))
            throw linkInside(top, path + QLatin1Char('/') + QFile::decodeName(name));
        if (S_ISDIR(info.st_mode)) {
            {
                const Descriptor inner(openFolderAt(folder, name));
                if (inner.get() < 0)
                    throw failed(QStringLiteral("Nie można usunąć folderu %1."), top);
                removeContent(inner.get(), path + QLatin1Char('/') + QFile::decodeName(name), top);
            }
            if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0)
                throw failed(QStringLiteral("Nie można usunąć folderu %1."), top);
        } else if (::unlinkat(folder, name.constData(), 0) != 0) {
            throw failed(QStringLiteral("Nie można usunąć folderu %1."), top);
        }
    }
}

// A name no one else predicts, in the target's folder, hidden from an ordinary listing.
QString temporaryBeside(const QString &target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 10; ++i)
        suffix += QLatin1Char(Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))]);
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + suffix;
}

} // namespace

bool isLink(const QString &path)
{
    struct stat info;
    return entryOf(path, info) && S_ISLNK(info.st_mode);
}

void refuseLink(const QString &path, Kind kind)
{
    if (isLink(path))
        throw linkRefused(path, kind);
}

NewFile::NewFile(const QString &target, Staging staging)
    : m_target(target)
    , m_file(target)
{
    refuseLink(target, Kind::File);
    if (staging == Staging::InPlace) {
        const int fd
            = ::open(encoded(target).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
        if (fd < 0)
            throw failed(QStringLiteral("Nie można utworzyć pliku %1."), target);
        m_temporary = target;
        if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(encoded(target).constData());
            throw failed(QStringLiteral("Nie można zapisać pliku %1."), target);
        }
        return;
    }
    // A name taken meanwhile (by chance or on purpose) is passed over for another.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = temporaryBeside(target);
        const int fd
            = ::open(encoded(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        m_temporary = candidate;
        if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            break;
        }
        return;
    }
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    throw failed(QStringLiteral("Nie można zapisać pliku %1."), target);
}

NewFile::~NewFile()
{
    if (m_committed)
        return;
    m_file.close();
    ::unlink(encoded(m_temporary).constData());
}

void NewFile::commit()
{
    const bool written = m_file.flush() && m_file.error() == QFileDevice::NoError && ::fsync(m_file.handle()) == 0;
    m_file.close();
    if (!written)
        throw failed(QStringLiteral("Nie można zapisać pliku %1."), m_target);
    // A link planted meanwhile would only be replaced by the rename, never written through; it
    // is refused all the same, as a link found at the start is.
    if (m_temporary != m_target) {
        refuseLink(m_target, Kind::File);
        if (::rename(encoded(m_temporary).constData(), encoded(m_target).constData()) != 0)
            throw failed(QStringLiteral("Nie można zapisać pliku %1."), m_target);
    }
    m_committed = true;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    NewFile file(path);
    if (file.device().write(bytes) != bytes.size())
        throw failed(QStringLiteral("Nie można zapisać pliku %1."), path);
    file.commit();
}

void createEmptyFile(const QString &path)
{
    refuseLink(path, Kind::File);
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
    if (fd < 0)
        throw failed(QStringLiteral("Nie można utworzyć pliku %1."), path);
    ::close(fd);
}

bool openForReading(QFile &file, const QString &path)
{
    // Not blocking on a pipe planted under the name; only a regular file is read.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void removeFile(const QString &path)
{
    struct stat info;
    if (!entryOf(path, info))
        return;
    if (S_ISLNK(info.st_mode))
        throw linkRefused(path, Kind::File);
    if (::unlink(encoded(path).constData()) != 0)
        throw failed(QStringLiteral("Nie można usunąć pliku %1."), path);
}

void rename(const QString &from, const QString &to, Kind kind)
{
    refuseLink(from, kind);
    refuseLink(to, kind);
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        throw SharedFileError(QStringLiteral("Nie można zmienić nazwy %1 na %2.").arg(shown(from), shown(to)));
}

void makeFolders(const QString &path)
{
    refuseLink(path, Kind::Folder);
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    qsizetype next = absolute.indexOf(QLatin1Char('/'), 1);
    for (;;) {
        const QString part = next < 0 ? absolute : absolute.left(next);
        if (::mkdir(encoded(part).constData(), FolderMode) != 0 && !(errno == EEXIST && QFileInfo(part).isDir()))
            throw failed(QStringLiteral("Nie można utworzyć folderu %1."), path);
        if (next < 0)
            return;
        next = absolute.indexOf(QLatin1Char('/'), next + 1);
    }
}

void makeOwnFolder(const QString &path)
{
    refuseLink(path, Kind::Folder);
    if (::mkdir(encoded(path).constData(), FolderMode) != 0)
        throw failed(QStringLiteral("Nie można utworzyć folderu %1."), path);
    try {
        writeFile(path + QLatin1Char('/') + markerName(), MarkerContent);
    } catch (const SharedFileError &) {
        // Without its marker the folder could never be removed again: it goes while still empty.
        ::rmdir(encoded(path).constData());
        throw failed(QStringLiteral("Nie można utworzyć folderu %1."), path);
    }
}

void removeFolder(const QString &path)
{
    struct stat info;
    if (!entryOf(path, info))
        return;
    if (S_ISLNK(info.st_mode))
        throw linkRefused(path, Kind::Folder);
    const QFileInfo place(path);
    const Descriptor parent(::open(encoded(place.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray name = encoded(place.fileName());
    {
        const Descriptor folder(parent.get() < 0 ? -1 : openFolderAt(parent.get(), name));
        if (folder.get() < 0)
            throw failed(QStringLiteral("Nie można usunąć folderu %1."), path);
        checkForLinks(folder.get(), path, path);
        removeContent(folder.get(), path, path);
    }
    if (::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) != 0)
        throw failed(QStringLiteral("Nie można usunąć folderu %1."), path);
}

void removeOwnFolder(const QString &path)
{
    struct stat info;
    if (!entryOf(path, info))
        return;
    if (S_ISLNK(info.st_mode))
        throw linkRefused(path, Kind::Folder);
    struct stat marker;
    if (!S_ISDIR(info.st_mode) || !entryOf(path + QLatin1Char('/') + markerName(), marker) || !S_ISREG(marker.st_mode))
        throw failed(QStringLiteral("Folder %1 nie został utworzony przez program; program go nie usunie."), path);
    removeFolder(path);
}

QString markerName()
{
    // A function rather than a constant: other files' constants are made from it at start-up.
    return QStringLiteral(".kalvestra");
}

void tighten(const QString &path)
{
    // Through a descriptor of the entry itself, so that a link is never followed to its target.
    const Descriptor fd(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || info.st_uid != ::geteuid())
        return;
    // Read by setting a stricter mask for the moment, never a laxer one.
    const mode_t mask = ::umask(S_IRWXG | S_IRWXO);
    ::umask(mask);
    const mode_t mode = info.st_mode & 07777;
    const mode_t tightened = mode & ~(S_IRWXO | mask);
    if (tightened != mode)
        ::fchmod(fd.get(), tightened);
}

} // namespace kalvestra::sharedfiles
