#include "schemasql.h"

#include "storeerror.h"

#include <QSet>
#include <QSqlQuery>

namespace kalvestra::store {
namespace {

QString columnType(const FieldDef &f, Engine engine)
{
    const bool sqlite = engine == Engine::Sqlite;
    switch (f.type) {
    case FieldType::Character:
        // Texts compare by code point on both engines, whatever the server's locale.
        return sqlite ? QStringLiteral("TEXT NOT NULL DEFAULT ''")
                      : QStringLiteral("VARCHAR(%1) COLLATE \"C\" NOT NULL DEFAULT ''").arg(f.width);
    case FieldType::Numeric:
        if (f.decimals > 0)
            return sqlite ? QStringLiteral("REAL NOT NULL DEFAULT 0")
                          : QStringLiteral("NUMERIC(%1, %2) NOT NULL DEFAULT 0").arg(f.width).arg(f.decimals);
        return sqlite ? QStringLiteral("INTEGER NOT NULL DEFAULT 0")
                      : (f.width > 9 ? QStringLiteral("BIGINT NOT NULL DEFAULT 0")
                                     : QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    case FieldType::Logical:
        return sqlite ? QStringLiteral("INTEGER NOT NULL DEFAULT 0") : QStringLiteral("BOOLEAN NOT NULL DEFAULT FALSE");
    case FieldType::Date:
        return sqlite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    case FieldType::DateTime:
        return sqlite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP(0)");
    }
    return {};
}

enum class Catalogue { Tables, Indexes };

// The names of the database's tables or indexes.
QSet<QString> namesOf(Database &db, Catalogue what)
{
    const bool tables = what == Catalogue::Tables;
    QSqlQuery q = db.engine() == Engine::Sqlite
        ? db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"),
                  {tables ? QStringLiteral("table") : QStringLiteral("index")})
        : db.exec(tables ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                          "WHERE table_schema = current_schema()")
                         : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"));
    QSet<QString> names;
    while (q.next())
        names.insert(q.value(0).toString());
    return names;
}

QString versionColumnDefinition()
{
    return Database::quoted(QString::fromLatin1(schema::versionColumn)) + QStringLiteral(" BIGINT NOT NULL DEFAULT 0");
}

// The tables that carry the row version column already.
QSet<QString> versionedTables(Database &db)
{
    QSqlQuery q = db.engine() == Engine::Sqlite
        ? db.exec(QStringLiteral("SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                 "WHERE m.type = 'table' AND p.name = ?"),
                  {QString::fromLatin1(schema::versionColumn)})
        : db.exec(QStringLiteral("SELECT table_name FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND column_name = ?"),
                  {QString::fromLatin1(schema::versionColumn)});
    QSet<QString> names;
    while (q.next())
        names.insert(q.value(0).toString());
    return names;
}

// Gives the row version column to the schema's tables of a database made before there was one.
void addVersionColumns(Database &db, const QSet<QString> &tables)
{
    const auto lacking = [&db, &tables] {
        const QSet<QString> versioned = versionedTables(db);
        QStringList names;
        for (const TableDef &table : schema::tables()) {
            if (tables.contains(table.name) && !versioned.contains(table.name))
                names << table.name;
        }
        return names;
    };
    if (lacking().isEmpty())
        return;
    try {
        Transaction transaction(db);
        // Looked up again once the transaction is had: another workstation may have added them.
        for (const QString &name : lacking())
            db.exec(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Database::quoted(name), versionColumnDefinition()));
        transaction.commit();
    } catch (const StoreError &) {
        // Two workstations adding them at once on the server: the one that lost finds them added.
        if (!lacking().isEmpty())
            throw;
    }
}

QString indexName(const TableDef &table, const IndexTag &tag)
{
    return table.name + QLatin1Char('_') + tag.name;
}

QString indexStatement(const TableDef &table, const IndexTag &tag)
{
    QStringList fields;
    for (const QString &f : tag.fields)
        fields << Database::quoted(f);
    // Rows of equal keys keep their physical order: the record number ends an index that is no
    // unique key, so that the index gives the whole order of a query and a page of it is read
    // without sorting.
    if (!tag.unique)
        fields << Database::quoted(QString::fromLatin1(schema::recnoColumn));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(tag.unique ? QStringLiteral("UNIQUE ") : QString(), Database::quoted(indexName(table, tag)),
             Database::quoted(table.name), fields.join(QLatin1String(", ")));
}

// The index of the rows with the deletion mark: it holds those rows only, so that the pack finds
// them without reading the table's live rows, however many years of reports they are.
QString deletedIndexName(const TableDef &table)
{
    return table.name + QLatin1Char('_') + QString::fromLatin1(schema::deletedColumn);
}

QString deletedIndexStatement(const TableDef &table, Engine engine)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3) WHERE %4")
        .arg(Database::quoted(deletedIndexName(table)), Database::quoted(table.name),
             Database::quoted(QString::fromLatin1(schema::deletedColumn)), deletedRows(engine));
}

} // namespace

QString deletedRows(Engine engine)
{
    // Written out, not bound: an engine uses a partial index only for a condition it can see
    // implies the index's own.
    return Database::quoted(QString::fromLatin1(schema::deletedColumn))
        + (engine == Engine::Sqlite ? QStringLiteral(" = 1") : QString());
}

QStringList createStatements(const TableDef &table, Engine engine)
{
    const bool sqlite = engine == Engine::Sqlite;
    QStringList columns;
    // The record number keeps the physical order of rows and is never reused.
    columns << Database::quoted(QString::fromLatin1(schema::recnoColumn))
            + (sqlite ? QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                      : QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    columns << Database::quoted(QString::fromLatin1(schema::deletedColumn))
            + (sqlite ? QStringLiteral(" INTEGER NOT NULL DEFAULT 0")
                      : QStringLiteral(" BOOLEAN NOT NULL DEFAULT FALSE"));
    columns << versionColumnDefinition();
    for (const FieldDef &f : table.fields)
        columns << Database::quoted(f.name) + QLatin1Char(' ') + columnType(f, engine);

    QStringList statements;
    statements
        << QStringLiteral("CREATE TABLE %1 (%2)").arg(Database::quoted(table.name), columns.join(QLatin1String(", ")));
    for (const IndexTag &tag : table.tags)
        statements << indexStatement(table, tag);
    statements << deletedIndexStatement(table, engine);
    return statements;
}

namespace {

int addMissingIndexes(Database &db, const QSet<QString> &tables)
{
    const QSet<QString> indexes = namesOf(db, Catalogue::Indexes);
    int made = 0;
    for (const TableDef &table : schema::tables()) {
        if (!tables.contains(table.name))
            continue;
        for (const IndexTag &tag : table.tags) {
            if (indexes.contains(indexName(table, tag)))
                continue;
            db.exec(indexStatement(table, tag));
            ++made;
        }
        if (!indexes.contains(deletedIndexName(table))) {
            db.exec(deletedIndexStatement(table, db.engine()));
            ++made;
        }
    }
    return made;
}

} // namespace

int addMissingIndexes(Database &db)
{
    return addMissingIndexes(db, namesOf(db, Catalogue::Tables));
}

void upgradeSchema(Database &db)
{
    // Three reads of the catalogue, whatever the number of tables: this runs at every opening.
    const QSet<QString> tables = namesOf(db, Catalogue::Tables);
    addVersionColumns(db, tables);
    // The program's own tables; a table of the office's data that is missing stays missing.
    for (const QStringView name : {u"wysylki", u"kopie_rok"}) {
        const TableDef &journal = schema::table(name);
        if (!tables.contains(journal.name))
            addMissingTable(db, journal);
    }
    addMissingIndexes(db, tables);
}

bool addMissingTable(Database &db, const TableDef &table)
{
    if (tableExists(db, table.name))
        return false;
    try {
        Transaction transaction(db);
        // Looked up again once the transaction is had: another workstation may have made it.
        if (tableExists(db, table.name))
            return false;
        for (const QString &sql : createStatements(table, db.engine()))
            db.exec(sql);
        transaction.commit();
    } catch (const StoreError &) {
        // Two workstations making it at once on the server: the one that lost finds it made.
        if (tableExists(db, table.name))
            return false;
        throw;
    }
    return true;
}

bool indexExists(Database &db, const QString &name)
{
    return namesOf(db, Catalogue::Indexes).contains(name);
}

void createAllTables(Database &db)
{
    for (const TableDef &t : schema::tables()) {
        for (const QString &sql : createStatements(t, db.engine()))
            db.exec(sql);
    }
}

bool tableExists(Database &db, const QString &name)
{
    return namesOf(db, Catalogue::Tables).contains(name);
}

QSet<QString> tableNames(Database &db)
{
    return namesOf(db, Catalogue::Tables);
}

} // namespace kalvestra::store
