// The import of a legacy data folder (`kalvestra-admin import-dbf --reports`) with one table file
// made of the input: its first byte chooses the table, the rest is its file, optionally followed
// by `\n==FPT==\n` and the memo file; every other table of the folder is a sound file (no rows,
// one user). It must import the folder or refuse it with StoreError, and a table imported holds
// as many rows as the import says.
#include "store/dbfimport.h"

#include "store/database.h"
#include "store/dbfexport.h"
#include "store/schema.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

// See dbfreader.dict.
constexpr QByteArrayView kMemoSeparator = "\n==FPT==\n";

const QStringList &tables()
{
    static const QStringList all = dbfImportTables(true);
    return all;
}

QString tablePath(const QString &table)
{
    return fuzz::scratchPath(table + QStringLiteral(".dbf"));
}

// The sound file of each table, written into the folder before each input.
QByteArray soundFile(const QString &table)
{
    const TableDef &def = schema::table(table);
    QList<Record> rows;
    if (table == u"uzyt") {
        Record user(def);
        user.set(u"id", QStringLiteral("ADMIN")).set(u"nazwisko", QStringLiteral("Kowalski"));
        rows.append(user);
    }
    const QString path = tablePath(table);
    exportRecords(def, rows, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fuzz::finding(QStringLiteral("cannot read back %1").arg(path));
    return file.readAll();
}

const QHash<QString, QByteArray> &soundFiles()
{
    static const QHash<QString, QByteArray> files = [] {
        QHash<QString, QByteArray> made;
        for (const QString &table : tables())
            made.insert(table, soundFile(table));
        return made;
    }();
    return files;
}

Database *database()
{
    static const std::unique_ptr<Database> db = [] {
        std::unique_ptr<Database> opened = Database::open({Engine::Sqlite, QStringLiteral(":memory:"), {}});
        Transaction transaction(*opened);
        createAllTables(*opened);
        transaction.commit();
        return opened;
    }();
    return db.get();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv); // the SQL drivers are plugins
    database();
    soundFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString table = tables().at(data[0] % tables().size());
    const QByteArrayView input = QByteArrayView(data, qsizetype(size)).sliced(1);
    const qsizetype separator = input.indexOf(kMemoSeparator);
    fuzz::scratchFile(table + QStringLiteral(".dbf"), separator < 0 ? input : input.first(separator));
    const QString memo = fuzz::scratchPath(table + QStringLiteral(".fpt"));
    if (separator >= 0)
        fuzz::scratchFile(table + QStringLiteral(".fpt"), input.sliced(separator + kMemoSeparator.size()));

    Database &db = *database();
    QList<DbfTableImport> imported;
    bool refused = false;
    try {
        imported = importDbfFolder(db, fuzz::scratchPath({}),
                                   {.reports = true, .initialPasswordHash = QStringLiteral("hash")});
    } catch (const StoreError &) {
        refused = true;
    }
    fuzz::scratchFile(table + QStringLiteral(".dbf"), soundFiles().value(table));
    QFile::remove(memo);
    if (refused)
        return 0;
    for (const DbfTableImport &result : std::as_const(imported)) {
        const qint64 stored = Table(db, result.table).count();
        if (!result.file.isEmpty() && stored != result.rows)
            fuzz::finding(QStringLiteral("%1: %2 rows imported, the table holds %3")
                              .arg(result.table)
                              .arg(result.rows)
                              .arg(stored));
    }
    return 0;
}
