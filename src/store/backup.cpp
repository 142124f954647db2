#include "backup.h"

#include "core/sharedfiles.h"
#include "locks.h"
#include "schemasql.h"
#include "storeerror.h"
#include "table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <sqlite3.h>

namespace kalvestra::store {
namespace {

const QString recnoName = QString::fromLatin1(schema::recnoColumn);
const QString deletedName = QString::fromLatin1(schema::deletedColumn);

// The files SQLite keeps beside a live database. The database itself is copied through the
// engine; a journal copied beside that copy would not belong to it, and SQLite would play it
// back into the copy when opening it.
bool belongsToDatabase(const QString &fileName, const QString &databaseName)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (fileName.compare(databaseName + suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The shared folders' refusals as the store's own, which is what the callers of these pieces
// handle.
template <typename Work> void asStoreError(Work &&work)
{
    try {
        work();
    } catch (const sharedfiles::SharedFileError &e) {
        throw StoreError(e.message());
    }
}

enum class Copy { Done, Unreadable };

// A source that cannot be opened (a link among them, which is never followed), or opens but
// refuses to be read (a byte-range lock of another program), is unreadable; a target that
// cannot be written is an error.
Copy copyFile(const QString &source, const QString &target)
{
    QFile in;
    if (!sharedfiles::openForReading(in, source))
        return Copy::Unreadable;
    // Written under a name of its own and renamed when complete: no half-written files.
    sharedfiles::NewFile out(target);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return Copy::Unreadable;
        if (n == 0)
            break;
        if (out.device().write(buffer.constData(), n) != n)
            break;
    }
    out.commit();
    return Copy::Done;
}

// The SQLite file a server snapshot is written to, through SQLite's own interface: each table's
// insert is prepared once and the values are bound straight, without a driver's copy of every
// row, as Qt's SQLite driver would bind them (the copy holds what it held when written through it).
class SnapshotFile
{
public:
    class Insert
    {
    public:
        Insert(SnapshotFile &file, const QString &sql)
            : m_file(file)
        {
            const QByteArray utf8 = sql.toUtf8();
            if (sqlite3_prepare_v2(m_file.m_db, utf8.constData(), int(utf8.size()), &m_statement, nullptr) != SQLITE_OK)
                throw m_file.failure();
        }
        ~Insert() { sqlite3_finalize(m_statement); }
        Insert(const Insert &) = delete;
        Insert &operator=(const Insert &) = delete;

        // Binds the value of the 0-based column.
        void bind(int column, const QVariant &value)
        {
            const int at = column + 1;
            int result = SQLITE_OK;
            // Null as Qt's driver tells it: a null text too (an empty date's stored form).
            if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
                result = sqlite3_bind_null(m_statement, at);
            } else {
                switch (value.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    result = sqlite3_bind_int64(m_statement, at, value.toLongLong());
                    break;
                case QMetaType::Double:
                    result = sqlite3_bind_double(m_statement, at, value.toDouble());
                    break;
                default: {
                    const QByteArray text = value.toString().toUtf8();
                    result = sqlite3_bind_text64(m_statement, at, text.constData(), sqlite3_uint64(text.size()),
                                                 SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
                }
            }
            if (result != SQLITE_OK)
                throw m_file.failure();
        }
        void run()
        {
            const int result = sqlite3_step(m_statement);
            sqlite3_reset(m_statement);
            if (result != SQLITE_DONE)
                throw m_file.failure();
        }

    private:
        SnapshotFile &m_file;
        sqlite3_stmt *m_statement = nullptr;
    };

    explicit SnapshotFile(const QString &path)
        : m_path(path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK) {
            const StoreError error = failure();
            sqlite3_close(m_db);
            throw error;
        }
    }
    ~SnapshotFile() { sqlite3_close(m_db); }
    SnapshotFile(const SnapshotFile &) = delete;
    SnapshotFile &operator=(const SnapshotFile &) = delete;

    void exec(const QString &sql)
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw failure();
    }

private:
    StoreError failure() const
    {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        return StoreError(QStringLiteral("Błąd zapisu pliku %1: %2.").arg(QDir::toNativeSeparators(m_path), reason));
    }

    QString m_path;
    sqlite3 *m_db = nullptr;
};

void copyTable(Database &server, SnapshotFile &file, const TableDef &table)
{
    QStringList columns{Database::quoted(recnoName), Database::quoted(deletedName)};
    for (const FieldDef &f : table.fields)
        columns << Database::quoted(f.name);
    const QString list = columns.join(QLatin1String(", "));
    SnapshotFile::Insert insert(
        file,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
            .arg(Database::quoted(table.name), list, QStringLiteral(", ?").repeated(columns.size() - 1)));
    QSqlQuery rows = server.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                     .arg(list, Database::quoted(table.name), Database::quoted(recnoName)));
    while (rows.next()) {
        insert.bind(0, rows.value(0).toLongLong());
        insert.bind(1, rows.value(1).toBool() ? 1 : 0);
        for (int i = 0; i < table.fields.size(); ++i)
            insert.bind(i + 2, Table::sqlValue(table, table.fields[i], rows.value(i + 2), Engine::Sqlite));
        insert.run();
    }
    // A connection lost while the rows arrive ends the loop early: that is no complete copy.
    if (rows.lastError().isValid())
        throw StoreError(QStringLiteral("Błąd odczytu tabeli %1: %2.").arg(table.name, rows.lastError().text()));
}

// Every table of one moment of the server, written into a new SQLite file of the same schema,
// record numbers and deletion marks included.
void writeSnapshot(Database &server, const QString &path)
{
    SnapshotFile file(path);
    file.exec(QStringLiteral("BEGIN"));
    Transaction snapshot(server, Transaction::Mode::Snapshot);
    QStringList indexes;
    for (const TableDef &t : schema::tables()) {
        const QStringList statements = createStatements(t, Engine::Sqlite);
        file.exec(statements.first());
        copyTable(server, file, t);
        // Built once from the rows in the file, cheaper than growing with every row.
        indexes << statements.mid(1);
    }
    snapshot.commit();
    for (const QString &sql : std::as_const(indexes))
        file.exec(sql);
    file.exec(QStringLiteral("COMMIT"));
}

} // namespace

void copyDatabase(Database &db, const QString &path)
{
    // Made here first, so that the copy is private from its first byte: SQLite takes an empty
    // file as a new database and creates its own files with the rights the program gave it.
    asStoreError([&] { sharedfiles::createEmptyFile(path); });
    if (db.engine() == Engine::Sqlite) {
        // One read transaction of the engine: a copy of one moment, while other workstations
        // may go on writing (they wait for it as for any reader).
        db.exec(QStringLiteral("VACUUM INTO ?"), {path});
    } else {
        writeSnapshot(db, path);
    }
}

void copyDataFiles(const Installation &installation, const QString &target, QStringList &copied, QStringList &skipped)
{
    asStoreError([&] {
        const QString databaseName = QFileInfo(installation.sqliteFile()).fileName();
        // Regular files only: a pipe or device would block or never end.
        const QFileInfoList files
            = QDir(installation.dataFolder()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &file : files) {
            const QString name = file.fileName();
            // A lock file is never opened here: closing the handle would give up the locks this
            // process holds on it (the user's for the whole run, the windows' groups).
            if (belongsToDatabase(name, databaseName) || isLockFile(name))
                continue;
            if (copyFile(file.filePath(), target + QLatin1Char('/') + name) == Copy::Done)
                copied << name;
            else
                skipped << name;
        }
    });
}

StagedFolder::StagedFolder(const QString &folder)
    : m_folder(folder)
    , m_building(folder + QStringLiteral(".new"))
    , m_previous(folder + QStringLiteral(".old"))
{
    asStoreError([&] {
        // A link planted under any of the three names would lead the removals below, or the copy,
        // outside the installation: refused before anything is written or removed.
        for (const QString &path : {m_folder, m_building, m_previous})
            sharedfiles::refuseLink(path, sharedfiles::Kind::Folder);
        sharedfiles::makeFolders(QFileInfo(folder).path());
        // A run stopped between the two renames of place() left the last copy under its temporary
        // name: it is the copy again.
        if (!QFileInfo::exists(m_folder) && QFileInfo::exists(m_previous))
            sharedfiles::rename(m_previous, m_folder, sharedfiles::Kind::Folder);
        // Only folders with the program's marker are removed: a copy of an earlier run.
        for (const QString &leftover : {m_building, m_previous})
            sharedfiles::removeOwnFolder(leftover);
        sharedfiles::makeOwnFolder(m_building);
    });
}

StagedFolder::~StagedFolder()
{
    if (m_placed)
        return;
    try {
        sharedfiles::removeOwnFolder(m_building);
    } catch (const sharedfiles::SharedFileError &) {
        // Left for the next run, which removes it or says why not.
    }
}

void StagedFolder::place()
{
    asStoreError([&] {
        const bool hadCopy = QFileInfo::exists(m_folder);
        if (hadCopy)
            sharedfiles::rename(m_folder, m_previous, sharedfiles::Kind::Folder);
        try {
            sharedfiles::rename(m_building, m_folder, sharedfiles::Kind::Folder);
        } catch (const sharedfiles::SharedFileError &) {
            // Should this fail too, the next run puts the previous copy back (the constructor).
            if (hadCopy) {
                try {
                    sharedfiles::rename(m_previous, m_folder, sharedfiles::Kind::Folder);
                } catch (const sharedfiles::SharedFileError &) { }
            }
            throw;
        }
        m_placed = true;
        // The new copy is in place; a previous one that cannot be removed now is removed next time.
        try {
            sharedfiles::removeOwnFolder(m_previous);
        } catch (const sharedfiles::SharedFileError &) { }
    });
}

QString backupFolder(const Installation &installation)
{
    return installation.archiveFolder() + QStringLiteral("/kopia_bazy");
}

void tightenBackup(const Installation &installation)
{
    const QString folder = backupFolder(installation);
    if (sharedfiles::isLink(folder))
        return;
    sharedfiles::tighten(folder);
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        sharedfiles::tighten(file.filePath());
}

BackupReport backupAtExit(const Installation &installation, Database &db)
{
    const QString folder = backupFolder(installation);
    try {
        StagedFolder staged(folder);
        BackupReport report;
        const QString databaseName = QFileInfo(installation.sqliteFile()).fileName();
        copyDatabase(db, staged.building() + QLatin1Char('/') + databaseName);
        report.copied << databaseName;
        copyDataFiles(installation, staged.building(), report.copied, report.skipped);
        staged.place();
        report.folder = folder;
        return report;
    } catch (const StoreError &e) {
        throw StoreError(QStringLiteral("Nie wykonano kopii zapasowej bazy danych w folderze %1. %2")
                             .arg(QDir::toNativeSeparators(folder), e.message()),
                         e.kind());
    }
}

} // namespace kalvestra::store
