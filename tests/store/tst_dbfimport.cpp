#include "formats/dbf/writer.h"
#include "store/dbfexport.h"
#include "store/dbfimport.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/filebytes.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra::store;

using kalvestra::test::be32;
using kalvestra::test::le16;
using kalvestra::test::le32;
using kalvestra::test::writeFile;

namespace {

// Passed to each import as the hash for the loaded users. The source's users carry other hashes,
// so one taken over from the file would show in the comparison.
const QString initialHash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$cG9jesSFdGtvd2U$aGFzbG8gcG9jesSFdGtvd2U");

// ---- table files laid out byte by byte, as the office's older programs wrote them ----

struct Column
{
    // Copied to the start of a 32-byte descriptor whose byte 11 is the type, so ten bytes at most
    // leave room for a closing zero.
    QByteArray name;
    char type;
    // Goes into a single byte of the descriptor, so 255 is the greatest width that can be written.
    int length;
    int decimals = 0;
};

// One record: the deletion mark and each value fitted to its column: numbers right-aligned,
// other texts padded on the right; binary values (T, M) are given whole.
QByteArray record(const QList<Column> &columns, const QList<QByteArray> &values, bool deleted = false)
{
    Q_ASSERT(columns.size() == values.size());
    // The mark is a byte of its own before the first value: an asterisk for a deleted record, a
    // space for a live one.
    QByteArray bytes(1, deleted ? '*' : ' ');
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QByteArray &v = values[i];
        const int length = columns[i].length;
        Q_ASSERT(v.size() <= length);
        // The text 30.50 in a numeric column of width 7 gets two spaces in front, while PLGDY in a
        // character column of width 9 would get four behind. A value as long as its column, such
        // as a memo's block number, gets none.
        const QByteArray fill(length - v.size(), ' ');
        bytes += columns[i].type == 'N' ? fill + v : v + fill;
    }
    return bytes;
}

// A dBase III table (0x03) or an extended one (0x30 / 0x31, with its 263-byte back link). The
// header may claim more records than follow, as in a file cut short.
QByteArray tableFile(char version, char driver, const QList<Column> &columns, const QList<QByteArray> &records,
                     int claimed = -1)
{
    const bool extended = version != 0x03;
    // Starts at 1 for the deletion mark. Columns of 5 and 40 characters make records of 46 bytes.
    int recordLength = 1;
    for (const Column &c : columns)
        recordLength += c.length;
    // The fixed part, 32 bytes for each column and the closing byte: two columns give 97 bytes in
    // a dBase III file and 360 in an extended one. A reader finds the first record by this length,
    // so it must agree with the bytes appended below.
    const int headerLength = 32 + 32 * int(columns.size()) + 1 + (extended ? 263 : 0);
    QByteArray bytes(32, '\0');
    bytes[0] = version;
    // Bytes 1 to 3 hold the day of the last change as years since 1900, month and day.
    bytes[1] = char(124);
    bytes[2] = 6;
    bytes[3] = 30;
    // The negative default stands for the true count, so that 0 can still be claimed for a file
    // with records.
    bytes.replace(4, 4, le32(quint32(claimed < 0 ? records.size() : claimed)));
    bytes.replace(8, 2, le16(quint32(headerLength)));
    bytes.replace(10, 2, le16(quint32(recordLength)));
    // The language driver tells the reader the code page of the texts: 0x64 for 852 and 0xC8 for
    // 1250 in these tests, and 0 where the file does not say.
    bytes[29] = driver;
    // Counts from the start of the record, where byte 0 is the deletion mark, so the first column
    // begins at 1.
    int offset = 1;
    for (const Column &c : columns) {
        QByteArray d(32, '\0');
        d.replace(0, int(c.name.size()), c.name);
        d[11] = c.type;
        // Only extended tables get their columns' offsets here; in dBase III files the four bytes
        // stay zero and a column's place follows from the widths before it.
        d.replace(12, 4, le32(extended ? quint32(offset) : 0));
        d[16] = char(c.length);
        d[17] = char(c.decimals);
        bytes += d;
        offset += c.length;
    }
    // Ends the list of descriptors; the header does not state the number of columns.
    bytes += '\x0D';
    if (extended)
        bytes += QByteArray(263, '\0');
    for (const QByteArray &r : records) {
        // Catches a record built with another column list, which would shift all the records after
        // it.
        Q_ASSERT(r.size() == recordLength);
        bytes += r;
    }
    return bytes + '\x1A';
}

// A memo file of 64-byte blocks holding each text from block 8 on (after the 512-byte header);
// `blocks` receives the block of each text, as the table's M field holds it.
QByteArray memoFile(const QList<QByteArray> &texts, QList<QByteArray> *blocks)
{
    constexpr int blockSize = 64;
    // The 512 bytes take up blocks 0 to 7, so the first text starts at block 8 and a block number
    // of 0 is free to mean no memo.
    QByteArray memo(512, '\0');
    for (const QByteArray &text : texts) {
        // Taken before the text is appended, and exact only because the memo's size is a multiple
        // of 64 at this point. The number is little-endian as in the table file, while the memo
        // file's own numbers are big-endian.
        blocks->append(le32(quint32(memo.size() / blockSize)));
        // Each text has an 8-byte head: the kind, 1 for text, and the length in bytes without the
        // head or the padding.
        QByteArray block = be32(1) + be32(quint32(text.size())) + text;
        // Fills up the last block: a text of 12 bytes makes 20 with its head and gets 44 zeros.
        // The outer remainder keeps a text that ends exactly on a block from getting a whole empty
        // block more.
        block += QByteArray((blockSize - block.size() % blockSize) % blockSize, '\0');
        memo += block;
    }
    // The header starts with the next free block, which is known only after the texts are in: 9
    // for a single short text.
    memo.replace(0, 4, be32(quint32(memo.size() / blockSize)));
    // The low byte of the big-endian block size in bytes 6 and 7; the high byte stays zero for 64.
    memo[7] = char(blockSize);
    return memo;
}

// The 8 bytes of a T field: Julian day and milliseconds since midnight.
QByteArray dateTimeBytes(const QDateTime &t)
{
    // Both halves are little-endian. A time of 13:45:30 is 49530 seconds, stored as 49530000. The
    // date has no zone, so the same clock time has to come back.
    return le32(quint32(t.date().toJulianDay())) + le32(quint32(t.time().msecsSinceStartOfDay()));
}

// ---- the databases ----

QList<QVariantList> liveRows(Database &db, const QString &table)
{
    QList<QVariantList> rows;
    // Record numbers are left out, so that loaded rows can be compared with the source's whatever
    // numbers the target gives them.
    for (const Record &r : Table(db, table).select())
        rows << r.values();
    return rows;
}

// Every row of every table with its record number and deletion mark.
QMap<QString, QList<QVariantList>> everything(Database &db)
{
    QMap<QString, QList<QVariantList>> all;
    for (const TableDef &t : schema::tables()) {
        // With the number and mark in front, a row that was deleted and put back with equal values
        // still counts as a change. A table without rows gets no entry, and looking it up gives an
        // empty list.
        for (const Record &r : Table(db, t).select(Query().withDeleted()))
            all[t.name] << (QVariantList{r.recno(), r.isDeleted()} + r.values());
    }
    return all;
}

Record row(const char *table, const QList<std::pair<const char *, QVariant>> &values)
{
    // Fields that are not named keep what a new Record holds. The expected rows in the tests rely
    // on this: a field missing from a file must come out equal to one never set.
    Record r(schema::table(QString::fromLatin1(table)));
    for (const auto &[field, value] : values)
        r.set(QString::fromLatin1(field), value);
    return r;
}

void insert(Database &db, const char *table, const QList<std::pair<const char *, QVariant>> &values)
{
    Record r = row(table, values);
    Table(db, r.table()).insert(r);
}

QList<DictionarySource> demonstrationDictionaries()
{
    QList<DictionarySource> all;
    const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
    // The table name is the file name without .csv. Files that cannot be opened are passed over.
    for (const QString &name : data.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QFile f(data.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all.append({name.chopped(4), f.readAll()});
    }
    return all;
}

// The office the files come from: the demonstration dictionaries, two live reports of two
// ports under one number and a deleted one, their child rows, the register and the
// installation tables with a password hash of that office.
void fillSource(Database &db)
{
    // The tables and all their rows go in under one transaction, with the tables first since the
    // dictionaries and reports are written to them.
    Transaction transaction(db);
    createAllTables(db);
    for (const DictionarySource &d : demonstrationDictionaries())
        loadCsv(db, d.table, d.csv);
    insert(db, "sprawozd", {{"regon", "19283746500000"}, {"nazwa", "Żegluga Północ"}, {"miasto", "Gdańsk"}});
    struct Call
    {
        const char *port, *number, *name;
    };
    // PLGDY and PLSZZ both use number 0000126, so a report is known only by port and number
    // together. Number 0000226 is marked deleted further down.
    for (const auto &[port, number, name] :
         {Call{"PLGDY", "0000126", "ŁOSOŚ"}, Call{"PLGDY", "0000226", "MEWA"}, Call{"PLSZZ", "0000126", "ORZEŁ"}}) {
        insert(db, "statki",
               {{"kod_portu", port},
                {"nr_form", number},
                {"rok", "2026"},
                {"mc", "03"},
                {"id_a", "192837465"},
                {"nr_statku", "9123456"},
                {"nazwa_stat", name},
                {"kod_ban4", "PL"},
                {"typ_statku", "11"},
                {"nosnosc", 12500},
                {"poj_brutto", 9800},
                {"poj_netto", 4200},
                {"kod_ban2", "PL"},
                {"kierunek", "1"},
                {"lad_bal", true},
                {"liczba_lad", 1},
                {"data_r", QDate(2026, 3, 14)},
                {"il_kor", 0},
                {"nip_a", "123-456-32-18"}});
        // The child row repeats the port and number of its report, which is what ties the two
        // together.
        insert(db, "przewozy",
               {{"kod_portu", port},
                {"nr_form", number},
                {"id_kod_por", "SEGOT0000"},
                {"kod_tow", "011"},
                {"waga_tow", 3400},
                {"kod_lad", "11"},
                {"l_jed_o", 12},
                {"l_jed_wyp", 12}});
    }
    // Just one passenger row and one ballast row, each under a different port: enough to keep
    // these tables from being empty, which the round trip does not accept.
    insert(db, "pasazero",
           {{"kod_portu", "PLGDY"}, {"nr_form", "0000126"}, {"id_kod_por", "SEGOT0000"}, {"liczba_pas", 140}});
    insert(db, "balasty", {{"kod_portu", "PLSZZ"}, {"nr_form", "0000126"}, {"id_kod_por", "DEROS0000"}, {"liczba", 2}});
    // One row in each of the two tables becomes deleted. This is where the round trip's count of
    // one deleted row for statki and przewozy comes from.
    for (const char *table : {"statki", "przewozy"})
        Table(db, QString::fromLatin1(table)).markDeleted(Query().eq(QStringLiteral("nr_form"), "0000226"));
    insert(db, "statki_wyk",
           {{"nr_statku", "9123456"}, {"nazwa_stat", "ŁOSOŚ"}, {"kod_ban4", "PL"}, {"nosnosc", 12500}});
    // Both users come with hashes other than initialHash, and a time in czas1 that has to survive
    // the trip through the file.
    insert(db, "uzyt",
           {{"id", "admin"},
            {"nazwisko", "Administrator"},
            {"haslo", "$argon2id$v=19$obce"},
            {"kod_portu", "PLGDY"},
            {"czas1", QDateTime(QDate(2026, 3, 5), QTime(13, 45, 30))}});
    insert(db, "uzyt", {{"id", "jkowal"}, {"nazwisko", "KOWALSKI"}, {"imie", "JAN"}, {"haslo", "$argon2id$x"}});
    insert(db, "agenci",
           {{"id_a", "19283746500000"},
            {"imie_a", "JAN"},
            {"nazwisko_a", "KOWALSKI"},
            {"email", "JAN@EXAMPLE.PL"},
            {"nip_a", "123-456-32-18"}});
    insert(db, "konfigur", {{"rok", "2026"}, {"mc", "03"}, {"kod_portu", "PLGDY"}});
    insert(db, "port_meld", {{"kod_portu", "PLGDY"}, {"wybrany_port", true}});
    // The logical field is left unset here, so the round trip covers a row with the field set and
    // one without.
    insert(db, "port_meld", {{"kod_portu", "PLSZZ"}});
    transaction.commit();
}

// The installation the files go to, with rows of its own in every kind of table.
void fillTarget(Database &db)
{
    Transaction transaction(db);
    createAllTables(db);
    // The only port in the target. The last check of refusedImportChangesNothing() counts on
    // exactly one row here.
    loadCsv(db, QStringLiteral("porty"), "port,id_kod_por,kod_portu,kraj_pol,kraj_ang\nGdynia,PLGDY0000,PLGDY,P,Pl\n");
    loadCsv(db, QStringLiteral("kraje"), "kod_ban2,kraj_pol,kraj_ang\nPL,Polska,Poland\n");
    loadCsv(db, QStringLiteral("towary"), "kod_tow,opis\n999,Demonstracja\n");
    insert(db, "uzyt", {{"id", "admin"}, {"nazwisko", "Administrator"}, {"haslo", initialHash}});
    insert(db, "statki_wyk", {{"nr_statku", "9000001"}, {"nazwa_stat", "DEMO"}});
    // Has the same port and number as a report of the source. An import that added rows instead of
    // replacing them would leave this one behind or run into a repeated key.
    insert(db, "statki", {{"kod_portu", "PLGDY"}, {"nr_form", "0000126"}, {"nazwa_stat", "DEMO"}});
    transaction.commit();
}

// ---- rows of every kind of value, and what the store and the export make of them ----

// Value `row` of a field as a table file holds it: texts with Polish letters, quotes, a backslash
// and control characters, and the row's number in front (so that unique keys differ), numbers of every sign and their
// widths' extremes, logicals, dates and date-times; row 0 holds every value empty.
QVariant fileValue(const FieldDef &f, int row)
{
    if (row == 0)
        return {};
    switch (f.type) {
    case FieldType::Character:
        return (QString::number(row) + QStringLiteral("\\Ż\tÓ\nŁW gęśla jaźń 'x' \"y\" ąĆ\r")).left(f.width);
    case FieldType::Numeric: {
        const int whole = std::min(f.width - (f.decimals > 0 ? f.decimals + 1 : 0), 9);
        double largest = 1;
        for (int i = 0; i < whole; ++i)
            largest *= 10;
        largest -= 1;
        if (f.decimals > 0)
            return row == 3 ? -1.25 * row : row == 4 ? largest + 0.99 : 0.5 * row + 0.01;
        if (row == 3 && whole > 1)
            return -qlonglong(largest / 10);
        return qlonglong(row == 4 ? largest : row * 7 % qlonglong(largest + 1));
    }
    case FieldType::Logical:
        return row % 2 == 0;
    case FieldType::Date:
        return QDate(1999 + row, row, 1 + row * 7);
    case FieldType::DateTime:
        return QDateTime(QDate(2026, row, 5), QTime(row, 45, 30 + row))
            .toString(QString::fromLatin1(dbfDateTimeFormat));
    }
    return {};
}

// Writes the import's tables to a folder with rows 0 to 4 (row 1 deleted) each, dictionaries
// with row 0 only.
void writeEveryKindOfValue(const QString &folder)
{
    const QStringList dictionaries = dbfImportTables(false);
    for (const QString &name : dbfImportTables(true)) {
        const TableDef &table = schema::table(name);
        kalvestra::dbf::Writer writer(folder + QLatin1Char('/') + name + QStringLiteral(".dbf"), dbfFields(table),
                                      kalvestra::CodePage::Cp1250, QDate(2026, 6, 30));
        const int rows = dictionaries.contains(name) && name != QLatin1String("grupylad") ? 1 : 5;
        for (int row = 0; row < rows; ++row) {
            QVariantList values;
            for (const FieldDef &f : table.fields)
                values << fileValue(f, row);
            writer.append(values, row == 1);
        }
        writer.finish();
    }
}

// The rows of a table exactly as the engine holds them, every column in its stored text (SQLite:
// with its storage class, quoted), in physical order.
QByteArray storedText(Database &db, const TableDef &table)
{
    QString sql;
    if (db.engine() == Engine::Sqlite) {
        QStringList columns{QString::fromLatin1(schema::recnoColumn), QString::fromLatin1(schema::deletedColumn),
                            QString::fromLatin1(schema::versionColumn)};
        for (const FieldDef &f : table.fields)
            columns << f.name;
        for (QString &c : columns)
            c = QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(Database::quoted(c));
        sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(" || '|' || ")), table.name);
    } else {
        sql = QStringLiteral("SELECT CAST(t AS TEXT) FROM %1 AS t").arg(table.name);
    }
    QSqlQuery q = db.exec(sql + QStringLiteral(" ORDER BY recno"));
    QByteArray text;
    while (q.next())
        text += q.value(0).toString().toUtf8() + '\n';
    return text;
}

// A dBase file's bytes but for the date of its last update (bytes 1 to 3), which is the day it
// was written.
QByteArray undatedFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.size() > 4)
        bytes.replace(1, 3, QByteArray(3, '\0'));
    return bytes;
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

// Tables loaded from a folder of dBase files: files the export wrote come back as they were,
// files of older programs (extended tables with memos, deleted rows, DOS and Windows code pages)
// are read field by field, and every refusal names file, record and field and changes nothing.
class TstDbfImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void ownExportComesBackAsItWas_data();
    void ownExportComesBackAsItWas();
    void missingShipRegisterLeavesItsTable();
    void legacyTablesAreRead();
    void refusedImportChangesNothing_data();
    void refusedImportChangesNothing();
    void aLinkInATablesPlaceIsRefused();
    void storedRowsAndTheirExportStayAsTheyWere();

private:
    QString file(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_exported; // every table as the export writes it, made once
    QMap<QString, QList<QVariantList>> m_sourceRows; // the live rows of the source, per table
    std::unique_ptr<TestDatabase> m_target;
    // Owns the folder and removes it at the end; m_folder is only a path into it.
    QTemporaryDir m_folderDir;
    QDir m_folder; // a copy of the exported files for one test to change
};

void TstDbfImport::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Local on purpose: after this function the source lives on only as the exported files and the
    // rows kept in m_sourceRows.
    TestDatabase source;
    fillSource(source.db());
    for (const TableDef &t : schema::tables()) {
        exportTable(source.db(), t, m_exported.filePath(t.name + QStringLiteral(".dbf")));
        // Only live rows are kept, although the deleted ones lie in the files too; the import must
        // leave those out.
        m_sourceRows[t.name] = liveRows(source.db(), t.name);
    }
}

void TstDbfImport::init()
{
    m_target = std::make_unique<TestDatabase>();
    fillTarget(m_target->db());
    m_folder = QDir(m_folderDir.path());
    // The folder is shared by all the tests, so it is emptied first. QFile::copy() does not
    // overwrite, and a file under another spelling, such as TOWARY.DBF, would otherwise stay and
    // count as a second file of its table.
    for (const QString &name : m_folder.entryList(QDir::Files))
        QVERIFY(m_folder.remove(name));
    for (const QString &name : QDir(m_exported.path()).entryList(QDir::Files))
        QVERIFY(QFile::copy(m_exported.filePath(name), file(name)));
}

void TstDbfImport::cleanup()
{
    m_target.reset();
}

void TstDbfImport::ownExportComesBackAsItWas_data()
{
    QTest::addColumn<bool>("reports");
    QTest::newRow("dictionaries") << false;
    QTest::newRow("with the reports") << true;
}

void TstDbfImport::ownExportComesBackAsItWas()
{
    QFETCH(bool, reports);
    Database &db = m_target->db();
    // Taken before the import, to prove later that the tables outside its list were not touched.
    const QMap<QString, QList<QVariantList>> before = everything(db);
    const QList<DbfTableImport> results = importDbfFolder(db, m_folder.path(), {reports, initialHash});

    // Asking for the reports adds nine tables to the twelve that are loaded in any case.
    QCOMPARE(results.size(), reports ? 21 : 12);
    const QStringList loaded = dbfImportTables(reports);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const DbfTableImport &r = results[i];
        // The results must come in the order of dbfImportTables(), one for each table.
        QCOMPARE(r.table, loaded[i]);
        QCOMPARE(r.file, r.table + QStringLiteral(".dbf"));
        // Deleted rows are counted apart and are not part of rows.
        QCOMPARE(r.rows, int(m_sourceRows[r.table].size()));
        QCOMPARE(r.deletedRows, r.table == QLatin1String("statki") || r.table == QLatin1String("przewozy") ? 1 : 0);
        QCOMPARE(r.passedOver, QStringList());
        QCOMPARE(r.notInFile, QStringList());
        QCOMPARE(r.initialPasswords, r.table == QLatin1String("uzyt"));
    }
    const QMap<QString, QList<QVariantList>> after = everything(db);
    for (const TableDef &t : schema::tables()) {
        if (!loaded.contains(t.name)) {
            // Compared with record numbers and deletion marks, so even rewriting the same rows
            // would be noticed.
            QCOMPARE(after[t.name], before[t.name]);
            continue;
        }
        QList<QVariantList> expected = m_sourceRows[t.name];
        // A foreign password hash is never taken over: every user gets the installation's initial one.
        if (t.name == QLatin1String("uzyt")) {
            for (QVariantList &user : expected)
                user[t.fieldIndex(u"haslo")] = initialHash;
        }
        // An empty list would match a table that was merely cleared, so fillSource() has to put at
        // least one live row into each imported table.
        QVERIFY2(!expected.isEmpty(), qPrintable(t.name));
        QCOMPARE(liveRows(db, t.name), expected);
    }
}

void TstDbfImport::missingShipRegisterLeavesItsTable()
{
    // The ship register is the one file whose absence is shown here to be accepted; without
    // przewozy.dbf the import is refused.
    QVERIFY(m_folder.remove(QStringLiteral("statki_wyk.dbf")));
    Database &db = m_target->db();
    const QList<QVariantList> shipRegister = everything(db)[QStringLiteral("statki_wyk")];
    const QList<DbfTableImport> results = importDbfFolder(db, m_folder.path(), {true, initialHash});
    const auto it = std::find_if(results.cbegin(), results.cend(),
                                 [](const DbfTableImport &r) { return r.table == QLatin1String("statki_wyk"); });
    // The table keeps its place in the results even though nothing was loaded for it.
    QVERIFY(it != results.cend());
    // An empty file name tells a missing file from one that was there but held no rows.
    QCOMPARE(it->file, QString());
    QCOMPARE(it->rows, 0);
    // The register still has the target's own row under its old record number: a missing file does
    // not clear the table.
    QCOMPARE(everything(db)[QStringLiteral("statki_wyk")], shipRegister);
    QCOMPARE(liveRows(db, QStringLiteral("statki")), m_sourceRows[QStringLiteral("statki")]);
}

void TstDbfImport::legacyTablesAreRead()
{
    // porty: an extended table in code page 852 with a memo field the table does not have and
    // without the English country name.
    const QList<Column> portColumns{
        {"PORT", 'C', 50}, {"ID_KOD_POR", 'C', 9}, {"KOD_PORTU", 'C', 5}, {"KRAJ_POL", 'C', 40}, {"UWAGI", 'M', 4}};
    // Filled by memoFile(), so it must be called before the records that use these block numbers
    // are built.
    QList<QByteArray> portMemos;
    const QByteArray portMemo = memoFile({"port promowy"}, &portMemos);
    // The first name is cut into two literals because a hexadecimal escape takes in all
    // hexadecimal digits that follow, and the c of the next letters is one. Two records have block
    // 0, which means they have no memo.
    QVERIFY(writeFile(file(QStringLiteral("porty.dbf")),
                      tableFile(0x30, char(0x64), portColumns,
                                {record(portColumns,
                                        {"\x97winouj\x98"
                                         "cie",
                                         "PLSWI0000", "PLSWI", "Polska", portMemos[0]}),
                                 record(portColumns, {"Usuni\xa9ty", "XXXXX0000", "XXXXX", "", le32(0)}, true),
                                 record(portColumns, {"Gda\xe4sk", "PLGDN0000", "PLGDN", "Polska", le32(0)})})));
    QVERIFY(writeFile(file(QStringLiteral("porty.fpt")), portMemo));

    // towary: a 0x31 table in code page 1250 whose descriptions are memos, under capital names.
    QVERIFY(m_folder.remove(QStringLiteral("towary.dbf")));
    const QList<Column> goodsColumns{{"KOD_TOW", 'C', 3}, {"OPIS", 'M', 4}};
    // The text has 96 bytes and fills two blocks with its head, so a reader that stopped at the
    // end of one block would lose its end.
    const QByteArray coal = QByteArray("W\xeagiel kamienny i brykiety z w\xeagla kamiennego, "
                                       "koks i p\xf3\xb3koks z w\xeagla kamiennego oraz brunatnego");
    QList<QByteArray> goodsMemos;
    // The texts start at blocks 8, 9 and 10, the last one running on into block 11. The middle one
    // belongs to a deleted record.
    const QByteArray goodsMemo = memoFile({"Zbo\xbf"
                                           "e i m\xb9ka",
                                           "x", coal},
                                          &goodsMemos);
    // The exported towary.dbf was removed first, since two files of one table are refused. The
    // memo file is capitalised in the same way and has to be found beside it.
    QVERIFY(writeFile(
        file(QStringLiteral("TOWARY.DBF")),
        tableFile(0x31, char(0xC8), goodsColumns,
                  {record(goodsColumns, {"011", goodsMemos[0]}), record(goodsColumns, {"012", goodsMemos[1]}, true),
                   record(goodsColumns, {"020", goodsMemos[2]})})));
    QVERIFY(writeFile(file(QStringLiteral("TOWARY.FPT")), goodsMemo));

    // grupylad: dBase III without a language driver (code page 1250), narrower fields, two port
    // columns of the table and one it does not have.
    const QList<Column> groupColumns{{"KOD_LAD", 'C', 2},  {"OPIS", 'C', 30},         {"TOW_TAK", 'C', 60},
                                     {"TOW_NIE", 'C', 60}, {"WAGA_JED_K", 'N', 7, 2}, {"WAGA_JED_U", 'N', 7, 2},
                                     {"PLGDY", 'L', 1},    {"PL011", 'L', 1},         {"PL099", 'L', 1}};
    // The values cover the odd cases: an empty number, a logical value of a question mark in a
    // column that is passed over, and an empty text. The second description is split after its
    // first byte because the following a is a hexadecimal digit.
    QVERIFY(
        writeFile(file(QStringLiteral("grupylad.dbf")),
                  tableFile(0x03, 0, groupColumns,
                            {record(groupColumns, {"11", "Kontenery 20'", "ALL", "", "30.50", "25.00", "T", "F", "T"}),
                             record(groupColumns,
                                    {"12",
                                     "\xa3"
                                     "adunki p\xb3ynne",
                                     "", "011012", "1.25", "", "F", "T", "?"})})));

    // uzyt: an extended table in code page 852 with the old program's scrambled passwords and
    // the last login as a date-time field.
    const QList<Column> userColumns{{"ID", 'C', 8},     {"NAZWISKO", 'C', 24}, {"IMIE", 'C', 15},
                                    {"HASLO", 'C', 10}, {"KOD_PORTU", 'C', 5}, {"CZAS1", 'T', 8}};
    const QDateTime lastLogin(QDate(2026, 3, 5), QTime(13, 45, 30));
    // Eight zero bytes are a T field without a value, so the second user has no last login. The
    // surname is in code page 852, where the bytes 9D and 97 are Ł and Ś.
    QVERIFY(writeFile(
        file(QStringLiteral("uzyt.dbf")),
        tableFile(0x30, char(0x64), userColumns,
                  {record(userColumns, {"admin", "Administrator", "", "x@#$%", "PLGDY", dateTimeBytes(lastLogin)}),
                   record(userColumns, {"jkowal", "\x9dO\x97", "JAN", "abc", "PLSZZ", QByteArray(8, '\0')})})));

    Database &db = m_target->db();
    const QList<DbfTableImport> results = importDbfFolder(db, m_folder.path(), {true, initialHash});
    // Indexed by table because the results come in the import's order and only four of them are
    // looked at here.
    QMap<QString, DbfTableImport> byTable;
    for (const DbfTableImport &r : results)
        byTable.insert(r.table, r);

    const DbfTableImport ports = byTable[QStringLiteral("porty")];
    QCOMPARE(ports.file, QStringLiteral("porty.dbf"));
    QCOMPARE(ports.rows, 2);
    QCOMPARE(ports.deletedRows, 1);
    // Columns passed over are named as the file spells them, and fields not in the file as the
    // table does.
    QCOMPARE(ports.passedOver, QStringList{QStringLiteral("UWAGI")});
    QCOMPARE(ports.notInFile, QStringList{QStringLiteral("kraj_ang")});
    // The deleted port is gone, the other two keep their order in the file, and kraj_ang is left
    // as in a new record.
    QCOMPARE(
        liveRows(db, QStringLiteral("porty")),
        (QList<QVariantList>{
            row("porty",
                {{"port", "Świnoujście"}, {"id_kod_por", "PLSWI0000"}, {"kod_portu", "PLSWI"}, {"kraj_pol", "Polska"}})
                .values(),
            row("porty",
                {{"port", "Gdańsk"}, {"id_kod_por", "PLGDN0000"}, {"kod_portu", "PLGDN"}, {"kraj_pol", "Polska"}})
                .values()}));

    const DbfTableImport goods = byTable[QStringLiteral("towary")];
    // The result gives the file name as it was found in the folder, not the one made from the
    // table name.
    QCOMPARE(goods.file, QStringLiteral("TOWARY.DBF"));
    QCOMPARE(goods.rows, 2);
    QCOMPARE(goods.deletedRows, 1);
    QCOMPARE(
        liveRows(db, QStringLiteral("towary")),
        (QList<QVariantList>{{QStringLiteral("011"), QStringLiteral("Zboże i mąka")},
                             {QStringLiteral("020"),
                              QStringLiteral("Węgiel kamienny i brykiety z węgla kamiennego, koks i półkoks z węgla "
                                             "kamiennego oraz brunatnego")}}));

    const DbfTableImport groups = byTable[QStringLiteral("grupylad")];
    // The port fields expected as missing, in the order of reportingPorts(). The file has PLGDY
    // under its own name and PLFBK as PL011, so these two are left out.
    QStringList otherPorts;
    for (const QString &port : schema::reportingPorts()) {
        if (port != QLatin1String("PLGDY") && port != QLatin1String("PLFBK"))
            otherPorts << schema::portColumn(port);
    }
    QCOMPARE(groups.passedOver, QStringList{QStringLiteral("PL099")});
    QCOMPARE(groups.notInFile, otherPorts);
    // Rows are built with row(), so a logical F and an empty number in the file must equal fields
    // that were never set: pl011 in the first row, waga_jed_u and plgdy in the second.
    QCOMPARE(liveRows(db, QStringLiteral("grupylad")),
             (QList<QVariantList>{row("grupylad",
                                      {{"kod_lad", "11"},
                                       {"opis", "Kontenery 20'"},
                                       {"tow_tak", "ALL"},
                                       {"waga_jed_k", 30.5},
                                       {"waga_jed_u", 25.0},
                                       {"plgdy", true}})
                                      .values(),
                                  row("grupylad",
                                      {{"kod_lad", "12"},
                                       {"opis", "Ładunki płynne"},
                                       {"tow_nie", "011012"},
                                       {"waga_jed_k", 1.25},
                                       {"pl011", true}})
                                      .values()}));

    const DbfTableImport users = byTable[QStringLiteral("uzyt")];
    QVERIFY(users.initialPasswords);
    QCOMPARE(users.notInFile, QStringList());
    // Neither value from HASLO survives, and the empty T field leaves czas1 of the second user
    // unset.
    QCOMPARE(liveRows(db, QStringLiteral("uzyt")),
             (QList<QVariantList>{row("uzyt",
                                      {{"id", "admin"},
                                       {"nazwisko", "Administrator"},
                                       {"haslo", initialHash},
                                       {"kod_portu", "PLGDY"},
                                       {"czas1", lastLogin}})
                                      .values(),
                                  row("uzyt",
                                      {{"id", "jkowal"},
                                       {"nazwisko", "ŁOŚ"},
                                       {"imie", "JAN"},
                                       {"haslo", initialHash},
                                       {"kod_portu", "PLSZZ"}})
                                      .values()}));
    // The files of the export beside them load as they were.
    QCOMPARE(liveRows(db, QStringLiteral("kraje")), m_sourceRows[QStringLiteral("kraje")]);
}

void TstDbfImport::refusedImportChangesNothing_data()
{
    QTest::addColumn<QString>("name"); // the file replaced
    QTest::addColumn<QByteArray>("bytes"); // its new content; none: the file is removed
    QTest::addColumn<bool>("reports");
    QTest::addColumn<QString>("message"); // "@" stands for the folder

    // The column lists hold only the fields a case needs. A table file may lack fields, so each
    // case reaches the refusal it is meant for.
    const QList<Column> ports{{"PORT", 'C', 40}, {"KOD_PORTU", 'C', 5}};
    const QList<Column> limits{{"KOD_PORTU", 'C', 5}, {"NAZWA_PORT", 'C', 40}, {"DWT_U", 'N', 8}};
    const QList<Column> countries{{"KOD_BAN2", 'N', 2}, {"KRAJ_POL", 'C', 40}};
    const QList<Column> goods{{"KOD_TOW", 'C', 5}, {"OPIS", 'C', 20}};
    const QList<Column> memoGoods{{"KOD_TOW", 'C', 3}, {"OPIS", 'M', 4}};
    const QList<Column> reports{{"KOD_PORTU", 'C', 5}, {"NR_FORM", 'C', 7}};
    const QList<Column> users{{"ID", 'C', 8}, {"CZAS1", 'C', 14}};

    // clang-format off
    QTest::newRow("missing dictionary") << "kraje.dbf" << QByteArray() << false << "Brak pliku kraje.dbf w folderze @.";
    // Needs the reports to be asked for, since przewozy is not read otherwise.
    QTest::newRow("missing report table") << "przewozy.dbf" << QByteArray() << true
                                          << "Brak pliku przewozy.dbf w folderze @.";
    // The header claims three records and two follow. The count is compared before the rows are
    // taken.
    QTest::newRow("truncated file")
        << "porty.dbf"
        << tableFile(0x03, char(0xC8), ports, {record(ports, {"Gdynia", "PLGDY"}), record(ports, {"Hel", "PLHEL"})}, 3)
        << false
        << "Uszkodzony plik tabeli @/porty.dbf: liczba rekordów w nagłówku (3) przekracza liczbę rekordów w pliku (2).";
    // The column is 8 wide and the field 6, which is no reason to refuse by itself: 100000 has six
    // digits and passes, and only 1234567 in record 2 does not fit.
    QTest::newRow("too long number")
        << "pl_porty.dbf"
        << tableFile(0x03, char(0xC8), limits, {record(limits, {"PLGDY", "Gdynia", "100000"}),
                                                record(limits, {"PLGDN", "Gda\xf1sk", "1234567"})})
        << false
        << "Tabela pl_porty.dbf, rekord 2, pole DWT_U: "
           "Wartość „1234567” nie mieści się w polu pl_porty.dwt_u (szerokość 6).";
    // The types are compared field against field, so the message names no record, although the
    // value 48 would fit as text.
    QTest::newRow("wrong type")
        << "kraje.dbf" << tableFile(0x03, char(0xC8), countries, {record(countries, {"48", "Polska"})}) << false
        << "Tabela kraje.dbf, pole KOD_BAN2: typ N nie pasuje do pola kraje.kod_ban2 (typ C lub M).";
    // KOD_TOW is five wide in the file and three in the table, and the value uses all five.
    QTest::newRow("too long text")
        << "towary.dbf" << tableFile(0x03, char(0xC8), goods, {record(goods, {"0110A", "Zbo\xbf" "a"})}) << false
        << "Tabela towary.dbf, rekord 1, pole KOD_TOW: Wartość nie mieści się w polu kod_tow (szerokość 3).";
    // In code page 852 the byte C4 is a line-drawing character. It is read correctly but has no
    // place in 1250, so the value is refused rather than changed.
    QTest::newRow("character outside code page 1250")
        << "porty.dbf" << tableFile(0x30, char(0x64), ports, {record(ports, {"\xc4\xc4 Gdynia", "PLGDY"})}) << false
        << "Tabela porty.dbf, rekord 1, pole PORT: znaku „─” w tekście „── Gdynia” nie ma w stronie kodowej CP1250.";
    // The record points to block 8 of a memo file that is not in the folder. Here the memo belongs
    // to a field of the table, so it cannot be passed over.
    QTest::newRow("memo file missing")
        << "towary.dbf" << tableFile(0x30, char(0xC8), memoGoods, {record(memoGoods, {"011", le32(8)})}) << false
        << "Brak pliku notatek @/towary.fpt tabeli @/towary.dbf.";
    // The exported kraje.dbf stays beside the new file. The columns do not matter, as the refusal
    // comes before either file is chosen.
    QTest::newRow("two files of one table")
        << "KRAJE.DBF" << tableFile(0x03, char(0xC8), ports, {}) << false
        << "W folderze @ jest kilka plików tabeli kraje: KRAJE.DBF, kraje.dbf.";
    // A deleted row does not hold its number; the second live one is refused.
    QTest::newRow("repeated report number")
        << "statki.dbf"
        << tableFile(0x03, char(0xC8), reports, {record(reports, {"PLGDY", "0000126"}, true),
                                                 record(reports, {"PLGDY", "0000126"}),
                                                 record(reports, {"PLSZZ", "0000126"}),
                                                 record(reports, {"PLGDY", "0000126"})})
        << true << "Tabela statki.dbf, rekord 4: klucz nrform (PLGDY, 0000126) powtarza klucz rekordu 2.";
    // The only user is marked deleted, so there is a record in the file but nobody to load.
    QTest::newRow("no users")
        << "uzyt.dbf" << tableFile(0x03, char(0xC8), users, {record(users, {"admin", ""}, true)}) << true
        << "Tabela uzyt.dbf nie ma żadnego użytkownika: nikt nie mógłby się zalogować.";
    // The text has the full 14 digits but gives 13 as the month, so the length alone does not make
    // it acceptable.
    QTest::newRow("date-time text")
        << "uzyt.dbf" << tableFile(0x03, char(0xC8), users, {record(users, {"admin", "20261301000000"})}) << true
        << "Tabela uzyt.dbf, rekord 1, pole CZAS1: „20261301000000” nie jest datą i czasem (RRRRMMDDGGMMSS).";
    // clang-format on
}

void TstDbfImport::refusedImportChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reports);
    QFETCH(QString, message);
    // A null array means remove the file. tableFile() never returns one, because even a table
    // without records has a header.
    if (bytes.isNull())
        QVERIFY(m_folder.remove(name));
    else
        QVERIFY(writeFile(file(name), bytes));
    Database &db = m_target->db();
    const QMap<QString, QList<QVariantList>> before = everything(db);
    try {
        importDbfFolder(db, m_folder.path(), {reports, initialHash});
        QFAIL("the folder was imported");
    } catch (const StoreError &e) {
        // The folder is known only when the test runs, so its path is put in here for the
        // placeholder.
        QCOMPARE(e.message(), message.replace(QLatin1Char('@'), m_folder.path()));
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
    }
    // Covers the tables handled before the refused one too: whatever was written to them must have
    // been taken back, with the old record numbers and deletion marks.
    QCOMPARE(everything(db), before);
    // The connection is still fit for work.
    QCOMPARE(Table(db, u"porty").count(), qint64(1));
}

// A link in the folder is no table of the office's, wherever it leads: refused naming it.
void TstDbfImport::aLinkInATablesPlaceIsRefused()
{
    const QString elsewhere = m_exported.filePath(QStringLiteral("kraje.dbf"));
    QVERIFY(m_folder.remove(QStringLiteral("kraje.dbf")));
    QVERIFY(QFile::link(elsewhere, file(QStringLiteral("kraje.dbf"))));
    Database &db = m_target->db();
    const QMap<QString, QList<QVariantList>> before = everything(db);
    try {
        importDbfFolder(db, m_folder.path(), {false, initialHash});
        QFAIL("the folder was imported");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Plik %1 jest dowiązaniem symbolicznym; program go nie użyje.")
                     .arg(QDir::toNativeSeparators(file(QStringLiteral("kraje.dbf")))));
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
    }
    QCOMPARE(everything(db), before);
}

// Every kind of value through an import and an export again: the rows stored and the files
// written are pinned by their digests, taken when the import still inserted row by row and the
// export still went through records. Whatever path the rows take, they stay these bytes.
void TstDbfImport::storedRowsAndTheirExportStayAsTheyWere()
{
    const QString storedOnSqlite = QStringLiteral("2f38a8fab993e0a64a6bd77a2e51aa8030ad579a19791412db64b04d7b64dde6");
    const QString storedOnPostgresql
        = QStringLiteral("207c1a406102f5e4a81b41d7eb1676f40909dec70e20bac20f3a07efe9723a1d");
    const QString exported = QStringLiteral("96555b61fedf286e51eea1c64be49dfb80abdd6eb407b7e6393ec76176f8cce3");

    QTemporaryDir source;
    writeEveryKindOfValue(source.path());
    Database &db = m_target->db();
    importDbfFolder(db, source.path(), {true, initialHash});
    // A marked row goes out with its mark.
    Table(db, u"statki").markDeleted(Query().startsWith(QStringLiteral("kod_portu"), QStringLiteral("3")));

    QByteArray stored;
    QByteArray files;
    QTemporaryDir out;
    for (const QString &name : dbfImportTables(true)) {
        const TableDef &table = schema::table(name);
        stored += name.toUtf8() + '\n' + storedText(db, table);
        const QString path = out.filePath(name + QStringLiteral(".dbf"));
        exportTable(db, table, path);
        files += undatedFile(path);
    }
    QCOMPARE(sha256(stored), db.engine() == Engine::Sqlite ? storedOnSqlite : storedOnPostgresql);
    QCOMPARE(sha256(files), exported);
}

QTEST_GUILESS_MAIN(TstDbfImport)
#include "tst_dbfimport.moc"
