#include "installation.h"

#include "backup.h"
#include "core/sharedfiles.h"
#include "schemasql.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kalvestra::store {
namespace {

const QString engineKey = QStringLiteral("Database/Engine");
const QString conninfoKey = QStringLiteral("Database/ConnInfo");
const QString initialPasswordKey = QStringLiteral("Users/InitialPasswordHash");

// The path the file system would reach: the longest existing part canonical (links and ".."
// resolved), a dangling link followed to where it points, the rest appended as given.
QString resolvedPath(const QString &path)
{
    // Each turn either follows a link or moves one missing name into `rest`. For /a/BAZY/x/y.db
    // with only /a/BAZY existing, `rest` becomes y.db, then x and y.db, and the canonical form of
    // /a/BAZY goes in front. Past the link limit a link is treated as a plain missing name, so the
    // loop still ends at the root, which is its own parent.
    constexpr int maxLinks = 40; // as the kernel, against a loop of links
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    for (int links = 0;;) {
        if (info.exists()) {
            rest.prepend(info.canonicalFilePath());
            return QDir::cleanPath(rest.join(QLatin1Char('/')));
        }
        if (info.isSymLink() && links++ < maxLinks) {
            info = QFileInfo(info.symLinkTarget());
            continue;
        }
        const QString parent = info.path();
        if (parent == info.filePath()) {
            rest.prepend(parent);
            return QDir::cleanPath(rest.join(QLatin1Char('/')));
        }
        rest.prepend(info.fileName());
        info = QFileInfo(parent);
    }
}

} // namespace

Installation::Installation(const QString &root)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{ }

Installation Installation::fromProgramFolder(const QString &programFolder)
{
    // Cleaned before path() is taken, as a trailing slash would count as an empty last name:
    // "/x/PROG/" would give "/x/PROG" instead of "/x".
    return Installation(QFileInfo(QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath())).path());
}

QString Installation::programFolder() const
{
    return m_root + QStringLiteral("/PROG");
}
QString Installation::dataFolder() const
{
    return m_root + QStringLiteral("/BAZY");
}
QString Installation::sendFolder() const
{
    return m_root + QStringLiteral("/Wyslij");
}
QString Installation::archiveFolder() const
{
    return m_root + QStringLiteral("/Archiwizacja");
}
QString Installation::settingsFile() const
{
    return dataFolder() + QStringLiteral("/instalacja.ini");
}
QString Installation::sqliteFile() const
{
    return dataFolder() + QStringLiteral("/veldoran.db");
}

bool Installation::isInDataFolder(const QString &path) const
{
    const QString data = resolvedPath(dataFolder());
    const QString target = resolvedPath(path);
    // The slash keeps a sibling such as BAZY2 from passing as part of BAZY.
    return target == data || target.startsWith(data + QLatin1Char('/'));
}

bool Installation::hasSettings() const
{
    return QFileInfo::exists(settingsFile());
}

ConnectionSettings Installation::connection() const
{
    // QSettings reports no error for a missing file, so without this check the default below would
    // quietly choose SQLite.
    if (!hasSettings())
        throw StoreError(QStringLiteral("Brak ustawień instalacji: %1").arg(settingsFile()),
                         StoreError::Kind::NotFound);
    QSettings ini(settingsFile(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("Nie można odczytać ustawień instalacji: %1").arg(settingsFile()));
    const QString engine = ini.value(engineKey, QStringLiteral("sqlite")).toString().trimmed().toLower();
    ConnectionSettings settings;
    if (engine == QLatin1String("postgresql")) {
        settings.engine = Engine::Postgresql;
        settings.conninfo = ini.value(conninfoKey).toString();
    } else if (engine == QLatin1String("sqlite")) {
        settings.engine = Engine::Sqlite;
        // Taken from the root, not from the ini file, so an installation folder that is moved
        // still finds its database.
        settings.sqliteFile = sqliteFile();
    } else {
        throw StoreError(QStringLiteral("Nieznany rodzaj bazy danych w ustawieniach instalacji: %1").arg(engine),
                         StoreError::Kind::Invalid);
    }
    return settings;
}

QString Installation::initialPasswordHash() const
{
    // Gives an empty string when the file or the key is missing; unlike connection(), it does not
    // throw for that.
    return QSettings(settingsFile(), QSettings::IniFormat).value(initialPasswordKey).toString();
}

void Installation::writeSettings(const ConnectionSettings &connection, const QString &initialPasswordHash) const
{
    // The hash of the initial password is no one else's business: a new file is made private
    // before anything is in it, and QSettings keeps the rights of the file it replaces.
    try {
        sharedfiles::refuseLink(settingsFile(), sharedfiles::Kind::File);
        if (!QFileInfo::exists(settingsFile()))
            sharedfiles::createEmptyFile(settingsFile());
    } catch (const sharedfiles::SharedFileError &e) {
        throw StoreError(e.message());
    }
    QSettings ini(settingsFile(), QSettings::IniFormat);
    if (connection.engine == Engine::Postgresql) {
        ini.setValue(engineKey, QStringLiteral("postgresql"));
        ini.setValue(conninfoKey, connection.conninfo);
    } else {
        ini.setValue(engineKey, QStringLiteral("sqlite"));
    }
    ini.setValue(initialPasswordKey, initialPasswordHash);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("Nie można zapisać ustawień instalacji: %1").arg(settingsFile()));
}

std::unique_ptr<Database> Installation::openDatabase() const
{
    const ConnectionSettings settings = connection();
    // Made readable by others before the program made its files private: taken back where this
    // user owns them.
    for (const QString &path : {settingsFile(), sqliteFile()})
        sharedfiles::tighten(path);
    tightenBackup(*this);
    if (settings.engine == Engine::Sqlite && !QFileInfo::exists(settings.sqliteFile))
        throw StoreError(QStringLiteral("Brak bazy danych: %1").arg(settings.sqliteFile), StoreError::Kind::NotFound);
    std::unique_ptr<Database> db = Database::open(settings);
    // An installation made by an earlier version gets what the program now relies on.
    upgradeSchema(*db);
    return db;
}

} // namespace kalvestra::store
