#include "store/record.h"
#include "store/reindex.h"
#include "store/schema.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/filebytes.h"
#include "testdatabase.h"

#include <QFile>
#include <QMap>
#include <QTest>
#include <functional>

using namespace kalvestra::store;

namespace {

// The record number of the one row the fixture gives every table: stored in a single byte, so
// that an index entry is pointed elsewhere by changing that byte alone.
constexpr qint64 Row = 77;

const QStringList Listed{
    QStringLiteral("bandery"),   QStringLiteral("porty"),    QStringLiteral("kraje"),    QStringLiteral("towary"),
    QStringLiteral("typystat"),  QStringLiteral("grupylad"), QStringLiteral("grupypas"), QStringLiteral("katstat"),
    QStringLiteral("port_meld"), QStringLiteral("kategori"), QStringLiteral("balasty"),  QStringLiteral("przewozy"),
    QStringLiteral("pasazero"),  QStringLiteral("statki"),
};

// A value of every type the tables hold, Polish letters in the texts.
QVariant sampleValue(const TableDef &table, const FieldDef &field)
{
    switch (field.type) {
    case FieldType::Character:
        return (QStringLiteral("Łódź ") + table.name).left(field.width);
    case FieldType::Numeric:
        return field.decimals > 0 ? QVariant(1.5) : QVariant(7);
    case FieldType::Logical:
        return true;
    case FieldType::Date:
        return QDate(2027, 4, 14);
    case FieldType::DateTime:
        return QDateTime(QDate(2027, 4, 14), QTime(10, 30));
    }
    return {};
}

void addRow(Database &db, const TableDef &def, qint64 recno)
{
    Table table(db, def);
    Record row(def);
    for (const FieldDef &field : def.fields)
        row.set(field.name, sampleValue(def, field));
    table.insert(row);
    const QString recnoColumn = Database::quoted(QString::fromLatin1(schema::recnoColumn));
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(Database::quoted(def.name), recnoColumn),
            {recno, row.recno()});
}

// Every table's rows as text: record number, deletion mark, then every field.
QMap<QString, QStringList> dump(Database &db)
{
    QMap<QString, QStringList> tables;
    for (const TableDef &def : schema::tables()) {
        if (!tableExists(db, def.name))
            continue;
        QStringList &lines = tables[def.name];
        for (const Record &r : Table(db, def).select(Query().withDeleted())) {
            QStringList cells{QString::number(r.recno()), r.isDeleted() ? QStringLiteral("*") : QStringLiteral(" ")};
            for (const QVariant &v : r.values())
                cells << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate) : v.toString());
            lines << cells.join(u'|');
        }
    }
    return tables;
}

// What SQLite's check of the file says on a connection of its own, one problem a line, without
// the line that names the database; empty for a sound file.
QStringList integrityProblems(const TestDatabase &test)
{
    const std::unique_ptr<Database> db = test.connect();
    QSqlQuery q = db->exec(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (q.next()) {
        for (const QString &line : q.value(0).toString().split(u'\n')) {
            if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database ")))
                problems << line;
        }
    }
    return problems;
}

qint64 rootPage(Database &db, const QString &name)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {name});
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The indexes of the tables named that hold every row, by their names (a partial index, that of
// the deleted rows, holds no live row to lose).
QStringList sqliteIndexes(Database &db, const QStringList &tables)
{
    QStringList indexes;
    for (const QString &table : tables) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE partial = 0"), {table});
        while (q.next())
            indexes << q.value(0).toString();
    }
    return indexes;
}

quint32 be16At(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes.at(at))) << 8 | quint8(bytes.at(at + 1));
}

quint32 be32At(const QByteArray &bytes, qsizetype at)
{
    return be16At(bytes, at) << 16 | be16At(bytes, at + 2);
}

void putBe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    bytes.replace(at, 4, kalvestra::test::be32(value));
}

// SQLite's variable-length integer at `at`; `at` moved past it.
quint64 varint(const QByteArray &bytes, qsizetype &at)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        const quint8 byte = quint8(bytes.at(at++));
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return value;
    }
    return value << 8 | quint8(bytes.at(at++));
}

// Changes the database file as damage by another program or the disk would: its bytes changed by
// `change` (given the page size), the change counter moved on so that open connections read the
// file anew. False when the file cannot be read or written, or `change` found nothing to change.
bool damageFile(const QString &path, const std::function<bool(QByteArray &, qsizetype)> &change)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    const quint32 size = be16At(bytes, 16);
    if (!change(bytes, size == 1 ? 65536 : qsizetype(size)))
        return false;
    const quint32 counter = be32At(bytes, 24) + 1;
    putBe32(bytes, 24, counter);
    putBe32(bytes, 92, counter); // the page count of the header stays valid
    return kalvestra::test::writeFile(path, bytes);
}

// Points the entry of row `Row` in the index whose only page is `root` at a row that does not
// exist: the last byte of an index entry is the record number of its row.
bool misdirectEntry(QByteArray &bytes, qsizetype pageSize, qint64 root)
{
    const qsizetype page = (root - 1) * pageSize;
    if (quint8(bytes.at(page)) != 0x0A) // a leaf page of an index
        return false;
    const quint32 cells = be16At(bytes, page + 3);
    for (quint32 i = 0; i < cells; ++i) {
        qsizetype at = page + be16At(bytes, page + 8 + 2 * i);
        const quint64 payload = varint(bytes, at);
        const qsizetype last = at + qsizetype(payload) - 1;
        if (quint8(bytes.at(last)) == Row) {
            bytes[last] = char(Row + 1);
            return true;
        }
    }
    return false;
}

// PostgreSQL: the file of every index of the schema, by the index's name, with its table.
struct IndexFile
{
    QString table;
    qint64 file;
};

QMap<QString, IndexFile> indexFiles(Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT c.relname, t.relname, c.relfilenode FROM pg_index i "
                                         "JOIN pg_class c ON c.oid = i.indexrelid "
                                         "JOIN pg_class t ON t.oid = i.indrelid "
                                         "WHERE t.relnamespace = current_schema()::regnamespace"));
    QMap<QString, IndexFile> files;
    while (q.next())
        files.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toLongLong()});
    return files;
}

} // namespace

// The reindexing of the store: the fourteen tables in their order, a missing one passed over,
// every index of theirs rebuilt from the rows and no other table touched, the rows kept, and on
// SQLite the file's damage reported with the table it lies in.
class TstReindex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rebuildsTheListedTables_data();
    void rebuildsTheListedTables();
    void damageIsReported_data();
    void damageIsReported();
    void duplicateKeysOnTheServer();

private:
    Database &db() { return m_test->db(); }

    std::unique_ptr<TestDatabase> m_test;
};

void TstReindex::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstReindex::init()
{
    m_test = std::make_unique<TestDatabase>();
    Transaction t(db());
    createAllTables(db());
    for (const TableDef &def : schema::tables())
        addRow(db(), def, Row);
    t.commit();
}

void TstReindex::cleanup()
{
    m_test.reset();
}

void TstReindex::rebuildsTheListedTables_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::newRow("every table") << QStringList();
    QTest::newRow("katstat missing") << QStringList{QStringLiteral("katstat")};
    QTest::newRow("the first and the last missing") << QStringList{QStringLiteral("statki"), QStringLiteral("bandery")};
}

void TstReindex::rebuildsTheListedTables()
{
    QFETCH(QStringList, dropped);
    for (const QString &table : dropped)
        db().exec(QStringLiteral("DROP TABLE %1").arg(Database::quoted(table)));
    QStringList rebuilt;
    QStringList missing;
    for (const QString &table : Listed)
        (dropped.contains(table) ? missing : rebuilt) << table;

    const bool sqlite = db().engine() == Engine::Sqlite;
    QMap<QString, IndexFile> filesBefore;
    if (sqlite) {
        // Every index of the tables to rebuild loses its row: only a rebuild from the rows mends it.
        const QStringList indexes = sqliteIndexes(db(), rebuilt);
        QVERIFY(!indexes.isEmpty());
        QVERIFY(damageFile(m_test->settings().sqliteFile, [&](QByteArray &bytes, qsizetype pageSize) {
            for (const QString &index : indexes) {
                if (!misdirectEntry(bytes, pageSize, rootPage(db(), index)))
                    return false;
            }
            return true;
        }));
        QStringList lost;
        for (const QString &index : indexes)
            lost << QStringLiteral("row 1 missing from index ") + index;
        QStringList found = integrityProblems(*m_test);
        found.sort();
        lost.sort();
        QCOMPARE(found, lost);
    } else {
        filesBefore = indexFiles(db());
    }
    const QMap<QString, QStringList> rowsBefore = dump(db());

    ReindexReport report;
    QList<std::pair<int, int>> steps; // done, total
    try {
        report = reindex(db(), [&steps](int done, int total) { steps.append({done, total}); });
    } catch (const StoreError &e) {
        QFAIL(qPrintable(e.message()));
    }

    QCOMPARE(report.rebuilt, rebuilt);
    QCOMPARE(report.missing, missing);
    // A step per table rebuilt, the missing ones no step at all; on SQLite the check of the file last.
    const int total = int(rebuilt.size()) + (sqlite ? 1 : 0);
    QList<std::pair<int, int>> expectedSteps;
    for (int done = 1; done <= total; ++done)
        expectedSteps.append({done, total});
    QCOMPARE(steps, expectedSteps);
    QCOMPARE(dump(db()), rowsBefore);
    if (sqlite) {
        QCOMPARE(integrityProblems(*m_test), QStringList());
    } else {
        // A rebuilt index is written to a new file; the indexes of the other tables keep theirs.
        const QMap<QString, IndexFile> filesAfter = indexFiles(db());
        QCOMPARE(filesAfter.keys(), filesBefore.keys());
        QStringList renewed;
        QStringList expected;
        for (auto it = filesBefore.cbegin(); it != filesBefore.cend(); ++it) {
            if (filesAfter.value(it.key()).file != it->file)
                renewed << it.key();
            if (rebuilt.contains(it->table))
                expected << it.key();
        }
        QVERIFY(expected.contains(QStringLiteral("porty_port")));
        QCOMPARE(renewed, expected);
    }
}

void TstReindex::damageIsReported_data()
{
    QTest::addColumn<QString>("damage");
    // Empty: the damage lies in no table; else the table the message names.
    QTest::addColumn<QString>("table");
    // Empty: the engine's own first line of its account, whose wording is the engine's.
    QTest::addColumn<QString>("text");

    QTest::newRow("an index page unreadable") << QStringLiteral("page") << QStringLiteral("bandery") << QString();
    QTest::newRow("rows out of order") << QStringLiteral("order") << QStringLiteral("bandery") << QString();
    QTest::newRow("an index of a table left as it is") << QStringLiteral("entry") << QStringLiteral("pl_porty")
                                                       << QStringLiteral("row 1 missing from index pl_porty_kodportu");
    QTest::newRow("a page of no table") << QStringLiteral("free") << QString() << QString();
}

void TstReindex::damageIsReported()
{
    if (db().engine() != Engine::Sqlite)
        QSKIP("the check of the database file is SQLite's");
    QFETCH(QString, damage);
    QFETCH(QString, table);
    QFETCH(QString, text);

    if (damage == QLatin1String("order"))
        addRow(db(), schema::table(u"bandery"), Row + 1);
    const qint64 bandery = rootPage(db(), QStringLiteral("bandery"));
    const qint64 banderyIndex = rootPage(db(), QStringLiteral("bandery_kodban4"));
    const qint64 portsIndex = rootPage(db(), QStringLiteral("pl_porty_kodportu"));
    QVERIFY(damageFile(m_test->settings().sqliteFile, [&](QByteArray &bytes, qsizetype pageSize) {
        if (damage == QLatin1String("page")) {
            bytes[(banderyIndex - 1) * pageSize] = 0; // no kind of page
        } else if (damage == QLatin1String("order")) {
            // The first row of the table's only page numbered after the second.
            const qsizetype page = (bandery - 1) * pageSize;
            qsizetype at = page + be16At(bytes, page + 8);
            varint(bytes, at);
            if (quint8(bytes.at(at)) != Row)
                return false;
            bytes[at] = char(Row + 2);
        } else if (damage == QLatin1String("entry")) {
            return misdirectEntry(bytes, pageSize, portsIndex);
        } else {
            // A page past the last one that no table or list of free pages holds.
            bytes.append(QByteArray(pageSize, '\0'));
            putBe32(bytes, 28, quint32(bytes.size() / pageSize));
        }
        return true;
    }));
    const QStringList before = integrityProblems(*m_test);
    QVERIFY(!before.isEmpty());

    try {
        reindex(db());
        QFAIL("the damage went unreported");
    } catch (const StoreError &e) {
        if (text.isEmpty())
            text = integrityProblems(*m_test).value(0);
        QVERIFY(!text.isEmpty());
        const QString expected = table.isEmpty()
            ? QStringLiteral("Baza danych jest uszkodzona: ") + text
            : QStringLiteral("Tabela ") + table + QStringLiteral(" jest uszkodzona: ") + text;
        QCOMPARE(e.message(), expected);
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
    }
}

void TstReindex::duplicateKeysOnTheServer()
{
    if (db().engine() != Engine::Postgresql)
        QSKIP("the server's own unique index is stood aside here");
    QSqlQuery super = db().exec(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"));
    if (!super.next() || !super.value(0).toBool())
        QSKIP("standing an index aside needs a superuser of the server");
    // The unique index of the report numbers stops taking rows, as a damaged one would, and a
    // second report of the same number is stored.
    const QString stand = QStringLiteral("UPDATE pg_index SET indisready = ? WHERE indexrelid = ?::regclass");
    db().exec(stand, {false, QStringLiteral("statki_nrform")});
    {
        const std::unique_ptr<Database> other = m_test->connect();
        addRow(*other, schema::table(u"statki"), Row + 1);
    }
    db().exec(stand, {true, QStringLiteral("statki_nrform")});
    // What the server says of the rebuild, in its own words.
    QString refusal;
    try {
        db().exec(QStringLiteral("REINDEX TABLE statki"));
    } catch (const StoreError &e) {
        refusal = e.message();
    }
    QVERIFY(refusal.contains(QLatin1String("statki_nrform")));

    try {
        reindex(db());
        QFAIL("the damage went unreported");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(), QStringLiteral("Tabela statki jest uszkodzona: ") + refusal);
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
    }
}

QTEST_GUILESS_MAIN(TstReindex)
#include "tst_reindex.moc"
