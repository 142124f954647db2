/*
 * Runs the dBase export against a fresh installation for each test and reads the files back
 * through dbf::Reader to compare them with the database. install() fills an installation from CSV
 * sources and opens m_db; a test then exports a table into the test folder and compares either the
 * rows or the refusal. The refusal tests expect both the exact Polish message and no file at the
 * target path. One test goes through the admin program in a process of its own instead of calling
 * exportTable() directly. The database, the installation and the connection are held by the class
 * and rebuilt around each test, so no rows pass from one to the next.
 */
#include "formats/dbf/reader.h"
#include "store/dbfexport.h"
#include "store/installer.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString password = QStringLiteral("Start 2026!");

QList<DictionarySource> demonstrationDictionaries()
{
    // The table's name is the file's name without its last 4 characters, so "porty.csv" feeds the
    // table "porty". A file that cannot be opened is left out without an error; only the count
    // checked in demonstrationDictionariesGoOutWhole() can show the loss.
    QList<DictionarySource> all;
    const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QFile f(data.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all.append({name.chopped(4), f.readAll()});
    }
    return all;
}

// A table's stored rows as Reader gives them back from a dBase file: the values in the types of
// the file (numbers without decimals as qlonglong, empty dates null).
QList<QVariantList> storedRows(Database &db, const TableDef &table)
{
    QList<QVariantList> rows;
    for (const Record &r : Table(db, table).select(Query().withDeleted())) {
        QVariantList values;
        for (int i = 0; i < table.fields.size(); ++i) {
            const QVariant v = r.value(i);
            // A QVariant holding an invalid QDate does not equal an empty QVariant, so the
            // comparison with the file's rows needs this conversion.
            values << (table.fields[i].type == FieldType::Date && !v.toDate().isValid() ? QVariant() : v);
        }
        rows << values;
    }
    return rows;
}

QList<QVariantList> fileRows(const QString &path)
{
    // Only values are collected, in file order; deletion marks are not compared.
    QList<QVariantList> rows;
    dbf::Reader reader(path);
    while (reader.next())
        rows << reader.values();
    return rows;
}

struct Run
{
    // Stays -1 when the program did not start or finish, which keeps that case apart from the exit
    // code 2 a refusal gives.
    int code = -1;
    QString err;
};

Run admin(const QStringList &arguments, const QString &lang)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the developer's
    // shell would defeat the language chosen here.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KALVESTRA_ADMIN), arguments);
    // False after 60 seconds and also when the program could not be started; the default Run then
    // fails the caller's check of the code.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Tables written as dBase files in code page 1250: every dictionary the installation comes with
// goes out whole and comes back as stored, a field name longer than dBase allows goes out under
// its dBase name, and a value the file cannot hold is refused with the table, field and record
// named, leaving no file.
class TstDbfExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void demonstrationDictionariesGoOutWhole();
    void everyFieldHasADbaseName();
    void longNameGoesOutUnderItsDbaseName();
    void characterOutsideTheCodePageIsRefused();
    void storedNumberBeyondTheDigitsIsRefused();
    void storedTextWithBlanksBeyondTheWidthGoesOutTrimmed();
    void adminToolRefusesTheExport_data();
    void adminToolRefusesTheExport();

private:
    void install(const QList<DictionarySource> &dictionaries);
    QString out(const QString &name) const { return m_test->folder() + QLatin1Char('/') + name; }

    // The order matters: members are destroyed from the last to the first, so the connection goes
    // before the installation and the installation before the test database.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<Database> m_db;
};

void TstDbfExport::initTestCase()
{
    // A skip in initTestCase() skips every test of the class, so the others need no check of their
    // own.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstDbfExport::init()
{
    m_test = std::make_unique<TestDatabase>();
    // Only names the root inside the test's folder; the installation is created when a test calls
    // install().
    m_inst = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
}

void TstDbfExport::cleanup()
{
    // The connection is closed first, before the installation and the database it works on are
    // released.
    m_db.reset();
    m_inst.reset();
    m_test.reset();
}

void TstDbfExport::install(const QList<DictionarySource> &dictionaries)
{
    ConnectionSettings connection = m_test->settings();
    // With SQLite the database has to be the installation's own file; for another engine the test
    // database's settings are used unchanged.
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = m_inst->sqliteFile();
    createInstallation(*m_inst, connection, password, dictionaries);
    m_db = m_inst->openDatabase();
}

void TstDbfExport::demonstrationDictionariesGoOutWhole()
{
    const QList<DictionarySource> dictionaries = demonstrationDictionaries();
    QVERIFY(dictionaries.size() >= 11);
    install(dictionaries);
    for (const DictionarySource &d : dictionaries) {
        const TableDef &table = schema::table(d.table);
        const QString file = out(d.table + QStringLiteral(".dbf"));
        exportTable(*m_db, table, file);
        const QList<QVariantList> stored = storedRows(*m_db, table);
        // Without this check a dictionary that loaded no rows would pass, as two empty lists are
        // equal.
        QVERIFY2(!stored.isEmpty(), qPrintable(d.table));
        QCOMPARE(fileRows(file), stored);
    }
}

void TstDbfExport::everyFieldHasADbaseName()
{
    for (const TableDef &table : schema::tables()) {
        QStringList names;
        for (const FieldDef &f : table.fields) {
            const QString where = table.name + QLatin1Char('.') + f.name;
            // dBase field names have at most 10 characters: "wybrany_port" has 12 and becomes
            // "wybrany_po", while "kod_portu" with 9 must stay as it is.
            QVERIFY2(!f.dbfName.isEmpty() && f.dbfName.size() <= 10, qPrintable(where));
            if (f.name.size() <= 10)
                QCOMPARE(f.dbfName, f.name);
            // Case is ignored because names go into the file in capitals, where two names
            // differing only in case would become one.
            QVERIFY2(!names.contains(f.dbfName, Qt::CaseInsensitive), qPrintable(where));
            names << f.dbfName;
        }
    }
    QCOMPARE(schema::table(u"port_meld").field(u"wybrany_port").dbfName, QStringLiteral("wybrany_po"));
}

void TstDbfExport::longNameGoesOutUnderItsDbaseName()
{
    install({{QStringLiteral("port_meld"), "kod_portu,wybrany_port\nPLGDY,T\nPLGDN,F\n"}});
    const QString file = out(QStringLiteral("port_meld.dbf"));
    exportTable(*m_db, schema::table(u"port_meld"), file);

    dbf::Reader reader(file);
    QCOMPARE(reader.fields(),
             (QList<dbf::Field>{{QStringLiteral("KOD_PORTU"), dbf::FieldType::Character, 5},
                                {QStringLiteral("WYBRANY_PO"), dbf::FieldType::Logical, 1}}));
    QCOMPARE(fileRows(file), (QList<QVariantList>{{QStringLiteral("PLGDY"), true}, {QStringLiteral("PLGDN"), false}}));
    // A second opinion from a reader outside this project, GDAL's ogrinfo; where it is not
    // installed the test passes without it.
    if (!QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), file});
        QVERIFY(p.waitForFinished(60000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(info.contains(QStringLiteral("WYBRANY_PO (String) = T")), qPrintable(info));
    }
}

void TstDbfExport::characterOutsideTheCodePageIsRefused()
{
    // The first record can be written and the second cannot, so the refusal comes after a good
    // record and must still leave no file.
    install({{QStringLiteral("porty"),
              "port,id_kod_por,kod_portu,kraj_pol,kraj_ang\n"
              "Bergen,NOBGO0000,NOBGO,Norwegia,Norway\n"
              "Tromsø,NOTOS0000,NOTOS,Norwegia,Norway\n"}});
    const QString file = out(QStringLiteral("porty.dbf"));
    try {
        exportTable(*m_db, schema::table(u"porty"), file);
        QFAIL("the table was written");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Tabela porty.dbf, rekord 2, pole PORT: znaku „ø” w tekście „Tromsø” "
                                "nie ma w stronie kodowej CP1250."));
    }
    QVERIFY(!QFile::exists(file));
}

void TstDbfExport::storedNumberBeyondTheDigitsIsRefused()
{
    install({});
    // Plain SQL puts 7 digits into a field 6 wide without passing through Table, so it is the
    // export that meets the number.
    m_db->exec(QStringLiteral("INSERT INTO statki (kod_portu, nr_form, nosnosc) VALUES ('PLGDY', '0000126', ?)"),
               {1234567});
    QSqlQuery stored = m_db->exec(QStringLiteral("SELECT recno FROM statki"));
    QVERIFY(stored.next());
    // This message names the stored record number, not the position in the file, so the expected
    // text is built from the recno the database gave.
    const qint64 recno = stored.value(0).toLongLong();
    const QString file = out(QStringLiteral("statki.dbf"));
    try {
        exportTable(*m_db, schema::table(u"statki"), file);
        QFAIL("the table was written");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Wartość „1234567” nie mieści się w polu statki.nosnosc (szerokość 6), zapis nr %1.")
                     .arg(recno));
    }
    QVERIFY(!QFile::exists(file));
}

// A text another program stored with blanks beyond the field's width goes out without them, as
// the program would have stored it.
void TstDbfExport::storedTextWithBlanksBeyondTheWidthGoesOutTrimmed()
{
    install({});
    // The port code is stored as 9 characters, 5 of text and 4 blanks; "0000126" must keep its
    // leading zeros as text.
    m_db->exec(QStringLiteral("INSERT INTO statki (kod_portu, nr_form, nazwa_stat) VALUES (?, '0000126', ?)"),
               {QStringLiteral("PLGDY    "), QStringLiteral("ŁOSOŚ")});
    const QString file = out(QStringLiteral("statki.dbf"));
    exportTable(*m_db, schema::table(u"statki"), file);
    const QList<QVariantList> rows = fileRows(file);
    QCOMPARE(rows.size(), 1);
    const TableDef &statki = schema::table(u"statki");
    QCOMPARE(rows[0][statki.fieldIndex(u"kod_portu")], QVariant(QStringLiteral("PLGDY")));
    QCOMPARE(rows[0][statki.fieldIndex(u"nr_form")], QVariant(QStringLiteral("0000126")));
    QCOMPARE(rows[0][statki.fieldIndex(u"nazwa_stat")], QVariant(QStringLiteral("ŁOSOŚ")));
}

void TstDbfExport::adminToolRefusesTheExport_data()
{
    QTest::addColumn<QString>("lang");
    // The tool shows the store's own message, which is Polish, under either language.
    QTest::newRow("English") << "C";
    QTest::newRow("Polish") << "pl_PL.UTF-8";
}

void TstDbfExport::adminToolRefusesTheExport()
{
    QFETCH(QString, lang);
    install({{QStringLiteral("kraje"),
              "kod_ban2,kraj_pol,kraj_ang\nPL,Polska,Poland\nAX,Wyspy Alandzkie,Åland Islands\n"}});
    // Closes the test's own connection before another process opens the same installation.
    m_db.reset();
    const QString file = out(QStringLiteral("kraje.dbf"));
    const Run r = admin({QStringLiteral("export-dbf"), QStringLiteral("--root"), m_inst->root(),
                         QStringLiteral("--table"), QStringLiteral("kraje"), QStringLiteral("--out"), file},
                        lang);
    // Record 1, Poland, is acceptable; record 2 fails on "Å", which code page 1250 lacks.
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.trimmed(),
             QStringLiteral("Tabela kraje.dbf, rekord 2, pole KRAJ_ANG: znaku „Å” w tekście "
                            "„Åland Islands” nie ma w stronie kodowej CP1250."));
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TstDbfExport)
#include "tst_dbfexport.moc"
