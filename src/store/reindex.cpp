#include "reindex.h"

#include "schemasql.h"
#include "storeerror.h"

#include <QHash>
#include <QRegularExpression>

namespace kalvestra::store {
namespace {

// What SQLite's check of the file may name: a table or an index by its name, or a tree (the
// rows of a table or the entries of an index) by its root page.
struct SqliteObjects
{
    QHash<QString, QString> tableByName; // a table's or an index's name -> its table
    QHash<qint64, QString> tableByRoot; // the root page of a table or an index -> its table
};

SqliteObjects sqliteObjects(Database &db)
{
    SqliteObjects objects;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name, tbl_name, rootpage FROM sqlite_master WHERE type IN (?, ?)"),
                          {QStringLiteral("table"), QStringLiteral("index")});
    while (q.next()) {
        const QString table = q.value(1).toString();
        objects.tableByName.insert(q.value(0).toString(), table);
        objects.tableByRoot.insert(q.value(2).toLongLong(), table);
    }
    return objects;
}

// The table a line of the check is about: the first word that is a table's or an index's name,
// else the first page it quotes that is the root of a table or an index. Empty when the line names
// none (a free page, a page deep inside a tree, the file's own structure).
QString tableNamed(const QString &line, const SqliteObjects &objects)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (const QRegularExpressionMatch &m : word.globalMatch(line)) {
        if (const auto found = objects.tableByName.constFind(m.captured()); found != objects.tableByName.cend())
            return *found;
    }
    static const QRegularExpression page(QStringLiteral("\\b(?:Tree|[Pp]age) (\\d+)"));
    for (const QRegularExpressionMatch &m : page.globalMatch(line)) {
        if (const auto found = objects.tableByRoot.constFind(m.captured(1).toLongLong());
            found != objects.tableByRoot.cend())
            return *found;
    }
    return {};
}

// What PRAGMA integrity_check finds, one problem a line: empty for a sound file. A row of the
// check may hold several lines; the line naming the database they belong to is left out, as the
// program attaches no other.
QStringList integrityProblems(Database &db)
{
    // quick_check would pass an index that lacks a row of its table or holds one it has not.
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (q.next()) {
        const QStringList lines = q.value(0).toString().split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database ")))
                problems << line;
        }
    }
    return problems;
}

StoreError damagedTable(const QString &table, const QString &text)
{
    return StoreError(QStringLiteral("Tabela %1 jest uszkodzona: %2").arg(table, text), StoreError::Kind::Invalid);
}

// Throws when the check of the file finds damage, naming the table of the first problem that
// names one, else the database as a whole.
void checkIntegrity(Database &db)
{
    const QStringList problems = integrityProblems(db);
    if (problems.isEmpty())
        return;
    const SqliteObjects objects = sqliteObjects(db);
    for (const QString &problem : problems) {
        if (const QString table = tableNamed(problem, objects); !table.isEmpty())
            throw damagedTable(table, problem);
    }
    throw StoreError(QStringLiteral("Baza danych jest uszkodzona: %1").arg(problems.first()),
                     StoreError::Kind::Invalid);
}

} // namespace

const QStringList &reindexedTables()
{
    static const QStringList tables{
        QStringLiteral("bandery"),   QStringLiteral("porty"),    QStringLiteral("kraje"),    QStringLiteral("towary"),
        QStringLiteral("typystat"),  QStringLiteral("grupylad"), QStringLiteral("grupypas"), QStringLiteral("katstat"),
        QStringLiteral("port_meld"), QStringLiteral("kategori"), QStringLiteral("balasty"),  QStringLiteral("przewozy"),
        QStringLiteral("pasazero"),  QStringLiteral("statki"),
    };
    return tables;
}

ReindexReport reindex(Database &db, const std::function<void(int done, int total)> &progress)
{
    const bool sqlite = db.engine() == Engine::Sqlite;
    ReindexReport report;
    const QSet<QString> existing = tableNames(db);
    QStringList rebuilt;
    for (const QString &table : reindexedTables()) {
        if (existing.contains(table))
            rebuilt << table;
        else
            report.missing << table;
    }
    // The check of the file reads every page: a step of its own rather than a bar standing full.
    const int total = int(rebuilt.size()) + (sqlite ? 1 : 0);
    const auto told = [&progress, total](int done) {
        if (progress)
            progress(done, total);
    };
    for (const QString &table : std::as_const(rebuilt)) {
        // Each table on its own: a rebuilt table is let go before the next one is taken.
        const QString statement = sqlite ? QStringLiteral("REINDEX %1") : QStringLiteral("REINDEX TABLE %1");
        try {
            db.exec(statement.arg(Database::quoted(table)));
        } catch (const StoreError &e) {
            if (e.kind() == StoreError::Kind::Busy)
                throw;
            // A rebuild that fails on the file's own pages is damage the check can place.
            if (sqlite)
                checkIntegrity(db);
            // Rows that break a unique tag, let in by a damaged index.
            if (e.kind() == StoreError::Kind::Duplicate)
                throw damagedTable(table, e.message());
            throw;
        }
        report.rebuilt << table;
        told(int(report.rebuilt.size()));
    }
    // A rebuild mends the indexes of these tables only: the check covers the rows and every other
    // table and index of the file.
    if (sqlite) {
        checkIntegrity(db);
        told(total);
    }
    return report;
}

} // namespace kalvestra::store
