#include "installer.h"

#include "core/password.h"
#include "core/sharedfiles.h"
#include "formats/csv/csvreader.h"
#include "installationrepository.h"
#include "schemasql.h"
#include "store/columns.h"
#include "storeerror.h"
#include "table.h"

#include <QDir>
#include <QFileInfo>

namespace kalvestra::store {
namespace {

StoreError asStoreError(const sharedfiles::SharedFileError &e)
{
    return StoreError(e.message());
}

// A file this run made, removed again when the run fails; what cannot be removed stays.
void discard(const QString &path)
{
    try {
        sharedfiles::removeFile(path);
    } catch (const sharedfiles::SharedFileError &) { }
}

// Folders made by this run, removed again when the run fails.
class MadeFolders
{
public:
    ~MadeFolders()
    {
        if (m_keep)
            return;
        for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
            try {
                sharedfiles::removeFolder(*it);
            } catch (const sharedfiles::SharedFileError &) {
                // A link put in it meanwhile: the folder stays rather than be emptied through it.
            }
        }
    }
    void make(const QString &path)
    {
        if (QFileInfo::exists(path))
            return;
        try {
            sharedfiles::makeFolders(path);
        } catch (const sharedfiles::SharedFileError &e) {
            throw asStoreError(e);
        }
        m_made.append(path);
    }
    void keep() { m_keep = true; }

private:
    QStringList m_made;
    bool m_keep = false;
};

void fillDatabase(Database &db, const QString &initialPasswordHash, const QList<DictionarySource> &dictionaries)
{
    Transaction transaction(db);
    createAllTables(db);
    for (const DictionarySource &d : dictionaries)
        loadCsv(db, d.table, d.csv);
    Record admin(schema::table(u"uzyt"));
    admin.set(col::uzyt::id, QStringLiteral("admin"))
        .set(col::uzyt::nazwisko, QStringLiteral("Administrator"))
        .set(col::uzyt::haslo, initialPasswordHash);
    InstallationRepository(db).addUser(admin);
    transaction.commit();
}

} // namespace

QString reportsFolder(const Installation &installation)
{
    return installation.root() + QStringLiteral("/REPORTS");
}

QStringList addMissingFiles(const QString &folder, const QList<InstalledFile> &files)
{
    try {
        sharedfiles::makeFolders(folder);
    } catch (const sharedfiles::SharedFileError &e) {
        throw asStoreError(e);
    }
    const QDir dir(folder);
    // The program finds a file whatever the letter case of its name: one of another case is the
    // office's own and must not be shadowed by ours either.
    QStringList present = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList written;
    try {
        for (const InstalledFile &file : files) {
            if (present.contains(file.name, Qt::CaseInsensitive))
                continue;
            try {
                sharedfiles::writeFile(dir.filePath(file.name), file.content);
            } catch (const sharedfiles::SharedFileError &e) {
                throw asStoreError(e);
            }
            written << file.name;
            present << file.name;
        }
    } catch (...) {
        for (const QString &name : std::as_const(written))
            discard(dir.filePath(name));
        throw;
    }
    return written;
}

int loadCsv(Database &db, const QString &tableName, const QByteArray &csvText)
{
    const TableDef &def = schema::table(tableName);
    QList<QStringList> rows;
    try {
        rows = csv::parse(csvText);
    } catch (const csv::Error &e) {
        throw StoreError(QStringLiteral("%1: %2").arg(tableName, e.message()), StoreError::Kind::Invalid);
    }
    if (rows.isEmpty())
        return 0;
    QList<int> columns;
    // The first row names the fields, in any order; `columns` maps each cell position to its
    // field. Fields the header leaves out keep the value a new Record gives them.
    for (const QString &name : rows.first()) {
        const int i = def.fieldIndex(name.trimmed());
        if (i < 0)
            throw StoreError(QStringLiteral("%1: nieznane pole %2").arg(tableName, name), StoreError::Kind::Invalid);
        columns << i;
    }
    Table table(db, def);
    int loaded = 0; // blank lines are skipped, not counted
    for (qsizetype line = 1; line < rows.size(); ++line) {
        const QStringList &cells = rows[line];
        // A blank line arrives as one empty cell. In a file with a single column, a row with an
        // empty value therefore counts as blank too.
        if (cells.size() == 1 && cells.first().isEmpty())
            continue;
        if (cells.size() != columns.size())
            throw StoreError(QStringLiteral("%1, wiersz %2: %3 pól zamiast %4")
                                 .arg(tableName)
                                 .arg(line + 1)
                                 .arg(cells.size())
                                 .arg(columns.size()),
                             StoreError::Kind::Invalid);
        Record record(def);
        try {
            for (int c = 0; c < columns.size(); ++c)
                record.set(columns[c], cells[c]);
        } catch (const StoreError &e) {
            throw StoreError(QStringLiteral("%1, wiersz %2: %3").arg(tableName).arg(line + 1).arg(e.message()),
                             StoreError::Kind::Invalid);
        }
        table.insert(record);
        ++loaded;
    }
    return loaded;
}

void createInstallation(const Installation &installation, const ConnectionSettings &connection,
                        const QString &initialPassword, const QList<DictionarySource> &dictionaries,
                        const QList<InstalledFile> &reportLayouts)
{
    using Reason = InstallationRefused::Reason;
    if (!isLongEnough(initialPassword))
        throw InstallationRefused(Reason::PasswordTooShort,
                                  QStringLiteral("Hasło musi mieć co najmniej %1 znaków.").arg(kMinPasswordLength));
    if (const PasswordFault fault = passwordFault(initialPassword); fault != PasswordFault::None)
        throw InstallationRefused(fault == PasswordFault::TooLong ? Reason::PasswordTooLong
                                                                  : Reason::PasswordControlCharacter,
                                  passwordProblem(initialPassword));
    if (installation.hasSettings() || QFileInfo::exists(installation.sqliteFile()))
        throw InstallationRefused(Reason::InstallationExists,
                                  QStringLiteral("W folderze %1 jest już instalacja.").arg(installation.root()));

    std::unique_ptr<Database> db;
    if (connection.engine == Engine::Postgresql) {
        db = Database::open(connection);
        if (tableExists(*db, QStringLiteral("uzyt")))
            throw InstallationRefused(
                InstallationRefused::Reason::ServerHasTables,
                QStringLiteral("Baza danych na serwerze PostgreSQL zawiera już tabele instalacji."));
    }

    // One hash for the first user and for the settings: hashing is the slow part of a new installation.
    const QString initialPasswordHash = hashPassword(initialPassword);
    MadeFolders folders;
    for (const QString &folder : {installation.root(), installation.programFolder(), installation.dataFolder(),
                                  installation.sendFolder(), installation.archiveFolder(), reportsFolder(installation)})
        folders.make(folder);

    ConnectionSettings settings = connection;
    if (connection.engine == Engine::Sqlite) {
        // Built under another name and renamed when complete, so that a failed run leaves no
        // database that looks like an installation. The file is made private before SQLite
        // opens it (an empty file is an empty database to it), and SQLite gives its journal the
        // rights of the database: no moment in which others could read either.
        const QString building = installation.sqliteFile() + QStringLiteral(".new");
        try {
            sharedfiles::removeFile(building);
            sharedfiles::createEmptyFile(building);
        } catch (const sharedfiles::SharedFileError &e) {
            throw asStoreError(e);
        }
        try {
            std::unique_ptr<Database> sqlite = Database::open({Engine::Sqlite, building, {}});
            fillDatabase(*sqlite, initialPasswordHash, dictionaries);
        } catch (...) {
            discard(building);
            throw;
        }
        try {
            sharedfiles::rename(building, installation.sqliteFile(), sharedfiles::Kind::File);
        } catch (const sharedfiles::SharedFileError &) {
            discard(building);
            throw StoreError(QStringLiteral("Nie można utworzyć bazy danych %1").arg(installation.sqliteFile()));
        }
        settings.sqliteFile = installation.sqliteFile();
    } else {
        fillDatabase(*db, initialPasswordHash, dictionaries);
    }
    // The settings last: they make the folder an installation.
    QStringList layoutsWritten;
    try {
        layoutsWritten = addMissingFiles(reportsFolder(installation), reportLayouts);
        installation.writeSettings(settings, initialPasswordHash);
    } catch (...) {
        discard(installation.sqliteFile());
        for (const QString &name : std::as_const(layoutsWritten))
            discard(QDir(reportsFolder(installation)).filePath(name));
        throw;
    }
    folders.keep();
}

} // namespace kalvestra::store
