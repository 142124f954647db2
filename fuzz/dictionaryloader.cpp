// The loader of the dictionaries `kalvestra-admin init` fills the database with, on any CSV
// text: the first line names the table, the rest is the CSV. It must load the rows or refuse
// them with StoreError, and when it loads them the table holds as many rows as it says.
#include "store/database.h"
#include "store/installer.h"
#include "store/schema.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support.h"

#include <QCoreApplication>
#include <cstdint>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

// One database of every table for the whole run; each input is loaded in a transaction that is
// rolled back.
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    if (newline < 0)
        return 0;
    const QString table = QString::fromUtf8(input.first(newline));
    if (!schema::find(table))
        return 0;
    Database &db = *database();
    Transaction transaction(db);
    int loaded = 0;
    try {
        loaded = loadCsv(db, table, input.sliced(newline + 1).toByteArray());
    } catch (const StoreError &) {
        return 0;
    }
    const qint64 stored = Table(db, table).count();
    if (stored != loaded)
        fuzz::finding(QStringLiteral("%1: %2 rows loaded, the table holds %3").arg(table).arg(loaded).arg(stored));
    return 0;
}
