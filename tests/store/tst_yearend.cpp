#include "core/sharedfiles.h"
#include "formats/dbf/reader.h"
#include "store/dispatchjournal.h"
#include "store/installer.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/yearend.h"
#include "store/yearendjournal.h"
#include "support/filebytes.h"
#include "support/serverdatabases.h"
#include "support/umask.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace kalvestra::store;

using kalvestra::test::writeFile;

namespace {

const QString year = QStringLiteral("2026");
// Who closes the year, as the worker does.
const QString User = QStringLiteral("admin");
const QStringList reportTables{QStringLiteral("statki"), QStringLiteral("pasazero"), QStringLiteral("przewozy"),
                               QStringLiteral("balasty")};

struct Ship
{
    QString code;
    QString callSign;
    QString name;
    QString flag;
    QString type;
    int deadweight;
    int gross;
    int net;
    QString country;
};

Record report(const QString &nrForm, const Ship &ship, const QDate &date, const QString &reportYear = year)
{
    Record r(schema::table(u"statki"));
    r.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", nrForm)
        .set(u"rok", reportYear)
        .set(u"mc", QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')))
        .set(u"nr_statku", ship.code)
        .set(u"nr_wywolaw", ship.callSign)
        .set(u"nazwa_stat", ship.name)
        .set(u"kod_ban4", ship.flag)
        .set(u"typ_statku", ship.type)
        .set(u"nosnosc", ship.deadweight)
        .set(u"poj_brutto", ship.gross)
        .set(u"poj_netto", ship.net)
        .set(u"kod_ban2", ship.country)
        .set(u"kierunek", QStringLiteral("1"))
        .set(u"lad_lad", true)
        .set(u"liczba_lad", 1)
        .set(u"data_r", date)
        .set(u"nip_a", QStringLiteral("123-456-78-90"));
    return r;
}

// Stores a report with two passenger rows, one ballast row and three cargo rows; a deleted one
// carries '*' and the deletion mark on every row.
void addReport(Database &db, Record statki, bool deleted = false)
{
    const QString key = statki.text(u"nr_form");
    const QString mark = deleted ? QStringLiteral("*") : QString();
    statki.set(u"usuniety", mark);
    Table(db, u"statki").insert(statki);
    Table pasazero(db, u"pasazero");
    for (int i = 1; i <= 2; ++i) {
        Record r(pasazero.def());
        r.set(u"kod_portu", QStringLiteral("PLGDY"))
            .set(u"nr_form", key)
            .set(u"id_kod_por", QStringLiteral("DEHAM000%1").arg(i))
            .set(u"liczba_pas", 10 * i)
            .set(u"usuniety", mark);
        pasazero.insert(r);
    }
    Table balasty(db, u"balasty");
    Record ballast(balasty.def());
    ballast.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"nr_form", key)
        .set(u"id_kod_por", QStringLiteral("SEMMA0000"))
        .set(u"liczba", 1)
        .set(u"usuniety", mark);
    balasty.insert(ballast);
    Table przewozy(db, u"przewozy");
    for (int i = 1; i <= 3; ++i) {
        Record r(przewozy.def());
        r.set(u"kod_portu", QStringLiteral("PLGDY"))
            .set(u"nr_form", key)
            .set(u"id_kod_por", QStringLiteral("NLRTM000%1").arg(i))
            .set(u"kod_tow", QStringLiteral("01%1").arg(i))
            .set(u"waga_tow", 1000 * i)
            .set(u"kod_lad", QStringLiteral("11"))
            .set(u"usuniety", mark);
        przewozy.insert(r);
    }
    if (deleted) {
        for (const QString &table : reportTables)
            Table(db, table).markDeleted(Query().eq(QStringLiteral("nr_form"), key));
    }
}

void addRegisterRow(Database &db, const Ship &ship, bool deleted = false)
{
    Table shipRegister(db, u"statki_wyk");
    Record r(shipRegister.def());
    r.set(u"nr_statku", ship.code)
        .set(u"nr_wywolaw", ship.callSign)
        .set(u"nazwa_stat", ship.name)
        .set(u"kod_ban4", ship.flag)
        .set(u"typ_statku", ship.type)
        .set(u"nosnosc", ship.deadweight)
        .set(u"poj_brutto", ship.gross)
        .set(u"poj_netto", ship.net)
        .set(u"kod_ban2", ship.country);
    shipRegister.insert(r);
    if (deleted)
        shipRegister.markDeleted(Query().record(r.recno()));
}

void configure(Database &db, const QString &processedYear, const QString &month)
{
    Table konfigur(db, u"konfigur");
    Record r(konfigur.def());
    r.set(u"rok", processedYear).set(u"mc", month).set(u"kod_portu", QStringLiteral("PLGDY"));
    konfigur.insert(r);
}

// The year copy of a report table as the tests read it.
TableDef yearTable(const QString &table)
{
    TableDef def = schema::table(table);
    def.name = table + year;
    def.tags.clear();
    return def;
}

QString cell(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

// A table's rows, one line each: the record number when asked for, the deletion mark, then every
// field.
QStringList rows(Database &db, const TableDef &table, bool withRecno = true)
{
    QStringList lines;
    for (const Record &r : Table(db, table).select(Query().withDeleted())) {
        QStringList cells;
        if (withRecno)
            cells << QString::number(r.recno());
        cells << (r.isDeleted() ? QStringLiteral("*") : QStringLiteral(" "));
        for (const QVariant &v : r.values())
            cells << cell(v);
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QStringList rows(Database &db, const QString &table)
{
    return rows(db, schema::table(table));
}

// The live rows of a table as its year copy must hold them: unmarked, in physical order.
QStringList liveRows(Database &db, const QString &table)
{
    QStringList lines;
    for (const QString &line : rows(db, schema::table(table), false)) {
        if (line.startsWith(QLatin1Char(' ')))
            lines << line;
    }
    return lines;
}

QStringList registerRows(Database &db)
{
    QStringList lines;
    for (const Record &r : Table(db, u"statki_wyk").select(Query().withDeleted())) {
        QStringList cells{QString::number(r.recno()) + (r.isDeleted() ? QStringLiteral("*") : QString())};
        for (const QVariant &v : r.values())
            cells << v.toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QString configuration(Database &db)
{
    QStringList lines;
    for (const Record &r : Table(db, u"konfigur").select())
        lines << r.text(u"rok") + QLatin1Char('/') + r.text(u"mc") + QLatin1Char('/') + r.text(u"kod_portu");
    return lines.join(QLatin1Char(';'));
}

// Every table of the database, row by row: what a failed reorganisation must leave as it found.
QMap<QString, QStringList> everything(Database &db)
{
    QMap<QString, QStringList> all;
    for (const TableDef &t : schema::tables())
        all.insert(t.name, rows(db, t));
    return all;
}

QStringList filesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// What ogrinfo (GDAL) reports as the number of features of a dBase file; its output when it
// reports none.
QString featureCount(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("ogrinfo failed: ") + QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("^Feature Count: (\\d+)$"), QRegularExpression::MultilineOption).match(out);
    return m.hasMatch() ? m.captured(1) : out;
}

// The values of one field of every feature of a dBase file as ogrinfo prints them.
QStringList featureValues(const QString &file, const QString &field)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("ogrinfo failed: ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList values;
    const QRegularExpression line(QStringLiteral("^\\s+%1 \\(\\w+(?:\\(\\d+\\))?\\) = (.*)$").arg(field.toUpper()),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

// The report numbers of a dBase file's records, '*' after a marked one.
QStringList dbfReports(const QString &file)
{
    kalvestra::dbf::Reader reader(file);
    QStringList numbers;
    while (reader.next())
        numbers << reader.value(u"nr_form").toString() + (reader.isDeleted() ? QStringLiteral("*") : QString());
    return numbers;
}

QString sqlite3Output(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Makes the statement on a table fail, as a full disk or a lost connection would.
void refuse(Database &db, const QString &when, const QString &table)
{
    if (db.engine() == Engine::Sqlite) {
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(when, table));
    } else {
        db.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION refuse()")
                    .arg(when, table));
    }
}

void copyFolder(const QString &from, const QString &to)
{
    QVERIFY(QDir().mkpath(to));
    for (const QFileInfo &e : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir())
            copyFolder(e.filePath(), target);
        else
            QVERIFY2(QFile::copy(e.filePath(), target), qPrintable(target));
    }
}

const Ship nordica{QStringLiteral("9123456"),
                   QStringLiteral("SPAB"),
                   QStringLiteral("ŻEGLUGA ŚWIT"),
                   QStringLiteral("PA"),
                   QStringLiteral("10"),
                   12000,
                   9000,
                   5000,
                   QStringLiteral("PA")};
const Ship losos{QStringLiteral(""),
                 QStringLiteral("SQXY"),
                 QStringLiteral("ŁOSOŚ"),
                 QStringLiteral("PL"),
                 QStringLiteral("20"),
                 800,
                 700,
                 300,
                 QStringLiteral("PL")};

// The crash test's year: 1200 reports of 300 ships over the twelve months, every seventh deleted
// (each ship keeps live ones), and half of the ships in the register already.
Ship crashShip(int number, const QString &name)
{
    return Ship{QString::number(9000000 + number),
                QStringLiteral("SP%1").arg(number, 3, 10, QLatin1Char('0')),
                name,
                QStringLiteral("PL"),
                QStringLiteral("%1").arg(10 + number % 30),
                1000 + number,
                900 + number,
                400 + number,
                QStringLiteral("PL")};
}

constexpr int crashShips = 300;
constexpr int crashReports = 1200;

// Returns the number of live reports.
int fillCrashYear(Database &db)
{
    int live = 0;
    Transaction t(db);
    configure(db, year, QStringLiteral("12"));
    for (int s = 0; s < crashShips; s += 2)
        addRegisterRow(db, crashShip(s, QStringLiteral("STARA NAZWA %1").arg(s)));
    for (int i = 0; i < crashReports; ++i) {
        Ship ship = crashShip(i % crashShips, QStringLiteral("RAPORT %1").arg(i));
        ship.deadweight += i;
        addReport(db,
                  report(QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')) + year.right(2), ship,
                         QDate(2026, 1 + i % 12, 1 + i % 28)),
                  i % 7 == 6);
        live += i % 7 == 6 ? 0 : 1;
    }
    t.commit();
    return live;
}

QString digest(const QStringList &lines)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// What tells the years apart, one line per table: every table of the schema and the year copies
// with their row count and a digest of their rows, and the configuration.
QString yearState(Database &db)
{
    QStringList lines;
    for (const TableDef &t : schema::tables()) {
        const QStringList all = rows(db, t);
        lines << QStringLiteral("%1 %2 %3").arg(t.name).arg(all.size()).arg(digest(all));
    }
    for (const QString &table : reportTables) {
        const TableDef copy = yearTable(table);
        if (!tableExists(db, copy.name)) {
            lines << copy.name + QStringLiteral(" -");
            continue;
        }
        const QStringList all = rows(db, copy);
        lines << QStringLiteral("%1 %2 %3").arg(copy.name).arg(all.size()).arg(digest(all));
    }
    lines << QStringLiteral("konfigur ") + configuration(db);
    return lines.join(QLatin1Char('\n'));
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// The year's dBase files of a data folder and their work files (a link too), by name.
QStringList yearFilesOf(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*2026.DBF"), QStringLiteral("*2026.DBF.tmp")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name);
}

// The next login of the user on this workstation: what it finished of the year's files.
QList<YearEndJournal::Resumed> nextLogin(Database &db)
{
    return YearEndJournal(db, User, DispatchJournal::thisWorkstation()).resume();
}

// Each file's name and what became of it.
QStringList outcomes(const QList<YearEndJournal::Resumed> &files)
{
    static const char *const names[] = {"finished", "undone", "lost", "waiting"};
    QStringList lines;
    for (const YearEndJournal::Resumed &file : files)
        lines << QFileInfo(file.file).fileName() + QLatin1Char(' ') + QLatin1String(names[int(file.outcome)]);
    return lines;
}

QStringList outcomesOfAll(const QString &outcome)
{
    QStringList lines;
    for (const QString &table : reportTables)
        lines << table.toUpper() + year + QStringLiteral(".DBF ") + outcome;
    return lines;
}

// Where a year copy's rows differ from what a dBase file of it holds as dbf::Reader reads it (the
// report numbers) and as GDAL counts its records; empty when they agree.
QString fileDiffersFromCopy(Database &db, const QString &file, const QString &table)
{
    QStringList numbers;
    for (const Record &r : Table(db, yearTable(table)).select(Query().withDeleted()))
        numbers << r.text(u"nr_form");
    if (!QFileInfo(file).isFile())
        return file + QStringLiteral(": no file");
    if (dbfReports(file) != numbers)
        return file + QStringLiteral(": ") + dbfReports(file).join(u',') + QStringLiteral(" instead of ")
            + numbers.join(u',');
    if (featureCount(file) != QString::number(numbers.size()))
        return file + QStringLiteral(": GDAL counts ") + featureCount(file);
    return {};
}

// Reads the worker's output until a line that begins with `prefix`; false when the worker ends
// first.
bool waitForLine(QProcess &worker, const QByteArray &prefix)
{
    for (;;) {
        while (worker.canReadLine()) {
            if (worker.readLine().startsWith(prefix))
                return true;
        }
        if (worker.state() == QProcess::NotRunning || !worker.waitForReadyRead(30000))
            return worker.canReadLine() && waitForLine(worker, prefix);
    }
}

} // namespace

// The year-end reorganisation of the store: the year closed, the archive of the data before the
// change, the year copies, the ship register, the empty report tables and the next year, all of
// it or nothing.
class TstYearEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void closingYear_data();
    void closingYear();
    void secondRunFindsNoYear();
    void registerTakesEachShipsLatestMonth();
    void yearCopiesHoldTheLiveRows();
    void olderYearCopyIsReplaced();
    void filesReadByAnotherReader();
    void progressPerTable();
    void archiveHoldsTheDataBeforeTheChange();
    void archiveIsPrivate_data();
    void archiveIsPrivate();
    void failureChangesNothing_data();
    void failureChangesNothing();
    void refusesWhatIsNoYear_data();
    void refusesWhatIsNoYear();
    void stoppedYearEndFinishedAtNextLogin_data();
    void stoppedYearEndFinishedAtNextLogin();
    void fileNotPlacedAfterTheCommitWaits();
    void openingAddsTheJournalToAnOlderDatabase();
    void crashLeavesOneYearWhole();

private:
    void fillYear();
    QString dataFile(const QString &name) const { return m_inst->dataFolder() + QLatin1Char('/') + name; }

    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<Database> m_db;
};

void TstYearEnd::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstYearEnd::init()
{
    m_test = std::make_unique<TestDatabase>();
    m_inst = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
    ConnectionSettings connection = m_test->settings();
    if (connection.engine == Engine::Sqlite)
        connection.sqliteFile = m_inst->sqliteFile();
    createInstallation(*m_inst, connection, QStringLiteral("Start 2026!"), {});
    m_db = m_inst->openDatabase();
}

void TstYearEnd::cleanup()
{
    m_db.reset();
    m_inst.reset();
    m_test.reset();
}

// Three reports of two ships, the second one deleted; the installation in December.
void TstYearEnd::fillYear()
{
    Transaction t(*m_db);
    addReport(*m_db, report(QStringLiteral("0000126"), nordica, QDate(2026, 3, 14)));
    addReport(*m_db, report(QStringLiteral("0000226"), losos, QDate(2026, 4, 2)), true);
    addReport(*m_db, report(QStringLiteral("0000326"), losos, QDate(2026, 11, 30)));
    configure(*m_db, year, QStringLiteral("12"));
    t.commit();
}

void TstYearEnd::closingYear_data()
{
    // Each report: its year and whether it is deleted, in physical order.
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QList<bool>>("deleted");
    QTest::addColumn<QString>("expected"); // empty: none

    QTest::newRow("no report") << QStringList{} << QList<bool>{} << QString();
    // The processed year of the installation (2027 here) plays no part.
    QTest::newRow("first report") << QStringList{QStringLiteral("2025"), QStringLiteral("2026")}
                                  << QList<bool>{false, false} << QStringLiteral("2025");
    QTest::newRow("first live report") << QStringList{QStringLiteral("2024"), QStringLiteral("2025")}
                                       << QList<bool>{true, false} << QStringLiteral("2025");
    QTest::newRow("deleted reports only")
        << QStringList{QStringLiteral("2025"), QStringLiteral("2026")} << QList<bool>{true, true} << QString();
}

void TstYearEnd::closingYear()
{
    QFETCH(QStringList, years);
    QFETCH(QList<bool>, deleted);
    QFETCH(QString, expected);
    configure(*m_db, QStringLiteral("2027"), QStringLiteral("01"));
    for (int i = 0; i < years.size(); ++i)
        addReport(*m_db,
                  report(QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')) + years[i].right(2), nordica,
                         QDate(years[i].toInt(), 6, 1), years[i]),
                  deleted[i]);

    const std::optional<QString> closing = YearEnd(*m_inst, *m_db, User).closingYear();

    if (expected.isEmpty())
        QCOMPARE(closing, std::nullopt);
    else
        QCOMPARE(closing, std::optional<QString>(expected));
}

void TstYearEnd::secondRunFindsNoYear()
{
    fillYear();
    YearEnd yearEnd(*m_inst, *m_db, User);
    QCOMPARE(yearEnd.closingYear(), std::optional<QString>(year));
    QCOMPARE(yearEnd.archiveFolder(year), m_inst->root() + QStringLiteral("/Archiwizacja/31.12.2026"));
    yearEnd.reorganise(year);
    // So the window refuses a second run as it refuses an empty table.
    QCOMPARE(yearEnd.closingYear(), std::nullopt);
}

void TstYearEnd::registerTakesEachShipsLatestMonth()
{
    // clang-format off
    const Ship renamed{QStringLiteral("9123456"), QStringLiteral("SPAB"), QStringLiteral("STARA NAZWA"), QStringLiteral("PA"), QStringLiteral("10"), 5000, 4000, 3000, QStringLiteral("PA")};
    const Ship absent{QString(), QStringLiteral("SQXY"), QStringLiteral("NIEOBECNY"), QStringLiteral("PL"), QStringLiteral("20"), 100, 90, 80, QStringLiteral("PL")};
    const Ship dropped{QStringLiteral("9555555"), QStringLiteral("ZZZZ"), QStringLiteral("USUNIĘTY"), QStringLiteral("MT"), QStringLiteral("30"), 1, 1, 0, QStringLiteral("MT")};
    // The call sign with a leading blank is the same ship as the register's.
    const Ship november{QStringLiteral("9123456"), QStringLiteral(" SPAB"), QStringLiteral(" NOWA NAZWA"), QStringLiteral("MT"), QStringLiteral("11"), 7000, 6000, 3500, QStringLiteral("DE")};
    const Ship march{QStringLiteral("9123456"), QStringLiteral("SPAB"), QStringLiteral("MARZEC"), QStringLiteral("PA"), QStringLiteral("10"), 6000, 5000, 3000, QStringLiteral("PA")};
    const Ship december{QStringLiteral("9123456"), QStringLiteral("SPAB"), QStringLiteral("GRUDZIEŃ"), QStringLiteral("LR"), QStringLiteral("12"), 1, 1, 0, QStringLiteral("LR")};
    const Ship otherSign{QStringLiteral("9123456"), QStringLiteral("SPCD"), QStringLiteral("INNY SYGNAŁ"), QStringLiteral("PA"), QStringLiteral("10"), 6500, 5500, 3100, QStringLiteral("PA")};
    const Ship zuraw{QStringLiteral("9555555"), QStringLiteral("ZZZZ"), QStringLiteral("ŻURAW"), QStringLiteral("MT"), QStringLiteral("30"), 2, 2, 1, QStringLiteral("MT")};
    const Ship lateInMay{QString(), QStringLiteral("SPEF"), QStringLiteral("PIERWSZY"), QStringLiteral("PL"), QStringLiteral("20"), 10, 10, 5, QStringLiteral("PL")};
    const Ship earlyInMay{QString(), QStringLiteral("SPEF"), QStringLiteral("DRUGI"), QStringLiteral("PL"), QStringLiteral("21"), 20, 20, 10, QStringLiteral("PL")};
    // clang-format on
    {
        Transaction t(*m_db);
        addRegisterRow(*m_db, renamed);
        addRegisterRow(*m_db, absent);
        addRegisterRow(*m_db, dropped, true);
        configure(*m_db, year, QStringLiteral("12"));
        // November before March in physical order; December deleted.
        addReport(*m_db, report(QStringLiteral("0000126"), november, QDate(2026, 11, 20)));
        addReport(*m_db, report(QStringLiteral("0000226"), march, QDate(2026, 3, 5)));
        addReport(*m_db, report(QStringLiteral("0000326"), december, QDate(2026, 12, 1)), true);
        // The same code number under another call sign is another ship.
        addReport(*m_db, report(QStringLiteral("0000426"), otherSign, QDate(2026, 6, 1)));
        // Only a marked register row has this ship: it is appended.
        addReport(*m_db, report(QStringLiteral("0000526"), zuraw, QDate(2026, 2, 2)));
        // Two reports of one month: the later one in the table wins, whatever the day.
        addReport(*m_db, report(QStringLiteral("0000626"), lateInMay, QDate(2026, 5, 28)));
        addReport(*m_db, report(QStringLiteral("0000726"), earlyInMay, QDate(2026, 5, 3)));
        t.commit();
    }

    QCOMPARE(YearEnd(*m_inst, *m_db, User).reorganise(year).ships, 4);

    // The renamed ship updated in its own row in all nine fields, the others appended by code
    // number and call sign; a ship not seen this year and the marked row as they were.
    QCOMPARE(registerRows(*m_db),
             (QStringList{
                 QStringLiteral("1|9123456|SPAB|NOWA NAZWA|MT|11|7000|6000|3500|DE"),
                 QStringLiteral("2||SQXY|NIEOBECNY|PL|20|100|90|80|PL"),
                 QStringLiteral("3*|9555555|ZZZZ|USUNIĘTY|MT|30|1|1|0|MT"),
                 QStringLiteral("4||SPEF|DRUGI|PL|21|20|20|10|PL"),
                 QStringLiteral("5|9123456|SPCD|INNY SYGNAŁ|PA|10|6500|5500|3100|PA"),
                 QStringLiteral("6|9555555|ZZZZ|ŻURAW|MT|30|2|2|1|MT"),
             }));
}

void TstYearEnd::yearCopiesHoldTheLiveRows()
{
    fillYear();
    QMap<QString, QStringList> live;
    for (const QString &table : reportTables)
        live.insert(table, liveRows(*m_db, table));
    QCOMPARE(live.value(QStringLiteral("statki")).size(), 2);
    // Appended by code number and call sign: a blank code number first.
    const QStringList register_ = {QStringLiteral("1||SQXY|ŁOSOŚ|PL|20|800|700|300|PL"),
                                   QStringLiteral("2|9123456|SPAB|ŻEGLUGA ŚWIT|PA|10|12000|9000|5000|PA")};

    QCOMPARE(YearEnd(*m_inst, *m_db, User).reorganise(year).ships, 2);

    for (const QString &table : reportTables) {
        // The live rows in their order, numbered anew; the deleted report left out.
        QStringList numbered;
        for (const QString &line : live.value(table))
            numbered << QString::number(numbered.size() + 1) + QLatin1Char('|') + line;
        QCOMPARE(rows(*m_db, yearTable(table)), numbered);
        QVERIFY2(indexExists(*m_db, table + year + QStringLiteral("_nrform")), qPrintable(table));
        // Marked rows went with the others.
        QCOMPARE(rows(*m_db, table), QStringList());
    }
    QCOMPARE(registerRows(*m_db), register_);
    QCOMPARE(configuration(*m_db), QStringLiteral("2027/01/PLGDY"));
    // The new year's first report is saved as any other, the tables' indexes intact.
    addReport(*m_db, report(QStringLiteral("0000127"), nordica, QDate(2027, 1, 3), QStringLiteral("2027")));
    QCOMPARE(Table(*m_db, u"statki").count(Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000127"))), 1);
}

void TstYearEnd::olderYearCopyIsReplaced()
{
    fillYear();
    YearEnd yearEnd(*m_inst, *m_db, User);
    yearEnd.reorganise(year);
    // Reports of the same year entered after all, and the year closed once more.
    addReport(*m_db, report(QStringLiteral("0000426"), nordica, QDate(2026, 12, 30)));
    const QStringList live = liveRows(*m_db, QStringLiteral("przewozy"));

    QCOMPARE(yearEnd.reorganise(year).ships, 1);

    QCOMPARE(rows(*m_db, yearTable(QStringLiteral("przewozy")), false), live);
    QCOMPARE(dbfReports(dataFile(QStringLiteral("STATKI2026.DBF"))), QStringList{QStringLiteral("0000426")});
    QCOMPARE(dbfReports(dataFile(QStringLiteral("PRZEWOZY2026.DBF"))), QStringList(3, QStringLiteral("0000426")));
    QCOMPARE(configuration(*m_db), QStringLiteral("2027/01/PLGDY"));
}

void TstYearEnd::filesReadByAnotherReader()
{
    fillYear();
    YearEnd yearEnd(*m_inst, *m_db, User);
    const QString folder = yearEnd.archive(year);
    yearEnd.reorganise(year);

    // clang-format off
    const QList<std::pair<QString, QString>> files{
        // the year copies: the live rows
        {dataFile(QStringLiteral("STATKI2026.DBF")),   QStringLiteral("2")},
        {dataFile(QStringLiteral("PASAZERO2026.DBF")), QStringLiteral("4")},
        {dataFile(QStringLiteral("PRZEWOZY2026.DBF")), QStringLiteral("6")},
        {dataFile(QStringLiteral("BALASTY2026.DBF")),  QStringLiteral("2")},
        // the archive: every row as the year stood, the deleted report's ones too
        {folder + QStringLiteral("/statki.dbf"),       QStringLiteral("3")},
        {folder + QStringLiteral("/pasazero.dbf"),     QStringLiteral("6")},
        {folder + QStringLiteral("/przewozy.dbf"),     QStringLiteral("9")},
        {folder + QStringLiteral("/balasty.dbf"),      QStringLiteral("3")},
        {folder + QStringLiteral("/konfigur.dbf"),     QStringLiteral("1")},
    };
    // clang-format on
    for (const auto &[file, count] : files)
        QCOMPARE(featureCount(file), count);

    // Code page 1250 as the file declares it, read back by GDAL.
    QCOMPARE(featureValues(dataFile(QStringLiteral("STATKI2026.DBF")), QStringLiteral("nazwa_stat")),
             (QStringList{QStringLiteral("ŻEGLUGA ŚWIT"), QStringLiteral("ŁOSOŚ")}));
    QCOMPARE(featureValues(folder + QStringLiteral("/konfigur.dbf"), QStringLiteral("rok")),
             QStringList{QStringLiteral("2026")});
}

// The archive tells a step per table written, the reorganisation a step per year copy filled, each
// once the table of that step is done.
void TstYearEnd::progressPerTable()
{
    fillYear();
    YearEnd yearEnd(*m_inst, *m_db, User);
    const QString archives = m_inst->archiveFolder();
    QStringList archived;
    yearEnd.archive(year, [&](int done, int total) {
        const QString table = schema::tables().at(done - 1).name;
        QDirIterator files(archives, {table + QStringLiteral(".dbf")}, QDir::Files, QDirIterator::Subdirectories);
        archived << QStringLiteral("%1/%2 %3%4")
                        .arg(done)
                        .arg(total)
                        .arg(table, files.hasNext() ? QString() : QStringLiteral(" missing"));
    });
    QStringList expected;
    for (qsizetype i = 0; i < schema::tables().size(); ++i)
        expected << QStringLiteral("%1/%2 %3").arg(i + 1).arg(schema::tables().size()).arg(schema::tables().at(i).name);
    QCOMPARE(archived, expected);

    QStringList copied;
    yearEnd.reorganise(year, [&](int done, int total) {
        const TableDef copy = yearCopy(schema::reportTables().at(done - 1), year);
        copied << QStringLiteral("%1/%2 %3: %4").arg(done).arg(total).arg(copy.name).arg(Table(*m_db, copy).count());
    });
    QCOMPARE(copied,
             (QStringList{QStringLiteral("1/4 statki2026: 2"), QStringLiteral("2/4 pasazero2026: 4"),
                          QStringLiteral("3/4 przewozy2026: 6"), QStringLiteral("4/4 balasty2026: 2")}));
}

void TstYearEnd::archiveIsPrivate_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<uint>("folderMode");
    // An office whose group shares the data; and a user who keeps everything to themself.
    QTest::newRow("umask 002") << 002u << 0660u << 0770u;
    QTest::newRow("umask 077") << 077u << 0600u << 0700u;
}

// The archive holds the password hashes: the owner and the office's group read it, no one else.
void TstYearEnd::archiveIsPrivate()
{
    QFETCH(uint, mask);
    QFETCH(uint, fileMode);
    QFETCH(uint, folderMode);
    fillYear();
    const auto modeOf = [](const QString &path) {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
    };
    const kalvestra::test::Umask umask(mask);

    const QString folder = YearEnd(*m_inst, *m_db, User).archive(year);

    QCOMPARE(modeOf(folder), mode_t(folderMode));
    const QStringList files = filesOf(folder);
    QVERIFY(files.contains(QStringLiteral("statki.dbf")));
    for (const QString &file : files)
        QVERIFY2(modeOf(folder + QLatin1Char('/') + file) == mode_t(fileMode), qPrintable(file));
}

void TstYearEnd::archiveHoldsTheDataBeforeTheChange()
{
    fillYear();
    QByteArray binary;
    for (int i = 0; i < 600; ++i)
        binary.append(char(i % 256));
    QVERIFY(writeFile(dataFile(QStringLiteral("STATKI2025.DBF")), binary));
    QVERIFY(writeFile(dataFile(QStringLiteral("notatka.txt")), "pierwsza"));
    // An old file under a table's name gives way to the table itself.
    QVERIFY(writeFile(dataFile(QStringLiteral("statki.dbf")), "stary plik"));
    // The name of another workstation's lock: never opened, never copied.
    QVERIFY(writeFile(dataFile(QStringLiteral("uzytkownik-JKOWAL.lck")), {}));
    YearEnd yearEnd(*m_inst, *m_db, User);
    yearEnd.archive(year);
    // A second archive of the year replaces the first as a whole.
    QVERIFY(QFile::remove(dataFile(QStringLiteral("notatka.txt"))));
    QVERIFY(writeFile(dataFile(QStringLiteral("druga.txt")), "druga"));

    const QString folder = yearEnd.archive(year);
    yearEnd.reorganise(year);

    QCOMPARE(folder, m_inst->root() + QStringLiteral("/Archiwizacja/31.12.2026"));
    // With the program's mark, by which it knows the folder for its own.
    QStringList expected{kalvestra::sharedfiles::markerName(), QStringLiteral("STATKI2025.DBF"),
                         QStringLiteral("druga.txt"), QStringLiteral("instalacja.ini")};
    for (const TableDef &t : schema::tables())
        expected << t.name + QStringLiteral(".dbf");
    if (m_db->engine() == Engine::Sqlite)
        expected << QStringLiteral("veldoran.db");
    expected.sort();
    QCOMPARE(filesOf(folder), expected);
    QCOMPARE(filesOf(m_inst->archiveFolder()), QStringList{QStringLiteral("31.12.2026")});

    QFile copy(folder + QStringLiteral("/STATKI2025.DBF"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), binary);
    QCOMPARE(dbfReports(folder + QStringLiteral("/statki.dbf")),
             (QStringList{QStringLiteral("0000126"), QStringLiteral("0000226*"), QStringLiteral("0000326")}));
    QCOMPARE(dbfReports(folder + QStringLiteral("/balasty.dbf")),
             (QStringList{QStringLiteral("0000126"), QStringLiteral("0000226*"), QStringLiteral("0000326")}));
    if (m_db->engine() == Engine::Sqlite) {
        const QString database = folder + QStringLiteral("/veldoran.db");
        QCOMPARE(sqlite3Output(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok\n"));
        QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT nr_form, delmark FROM statki ORDER BY recno")),
                 QStringLiteral("0000126|0\n0000226|1\n0000326|0\n"));
        QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT rok, mc FROM konfigur")), QStringLiteral("2026|12\n"));
        QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%2026'")),
                 QStringLiteral("0\n"));
    }
    QCOMPARE(Table(*m_db, u"statki").count(Query().withDeleted()), 0);
}

void TstYearEnd::failureChangesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message"); // a part of the error's text

    // The last year copy's name held by a view: three copies are made before it fails.
    QTest::newRow("year copy name taken") << QStringLiteral("view") << QStringLiteral("balasty2026");
    // The last table to be emptied refuses, after the register has been brought up to date.
    QTest::newRow("emptying refused") << QStringLiteral("delete") << QStringLiteral("refused");
    // The next year refused, the very last step.
    QTest::newRow("configuration refused") << QStringLiteral("update") << QStringLiteral("refused");
    QTest::newRow("no configuration row")
        << QStringLiteral("noconfig")
        << QStringLiteral("Brak zapisu konfiguracji w tabeli konfigur: rok nie został zamknięty.");
    // A work file's name taken, by a file or by a link to a file elsewhere: neither is written
    // through, and the work files made before it are removed.
    QTest::newRow("work file name taken")
        << QStringLiteral("workfile") << QStringLiteral("PRZEWOZY2026.DBF.tmp: plik już istnieje.");
    QTest::newRow("a link in a work file's place")
        << QStringLiteral("link")
        << QStringLiteral("PRZEWOZY2026.DBF.tmp jest dowiązaniem symbolicznym; program go nie użyje.");
}

void TstYearEnd::failureChangesNothing()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    fillYear();
    addRegisterRow(*m_db,
                   Ship{QStringLiteral("9123456"), QStringLiteral("SPAB"), QStringLiteral("STARA NAZWA"),
                        QStringLiteral("PA"), QStringLiteral("10"), 1, 1, 0, QStringLiteral("PA")});
    if (failure == QLatin1String("view"))
        m_db->exec(QStringLiteral("CREATE VIEW balasty2026 AS SELECT * FROM balasty"));
    else if (failure == QLatin1String("delete"))
        refuse(*m_db, QStringLiteral("DELETE"), QStringLiteral("przewozy"));
    else if (failure == QLatin1String("update"))
        refuse(*m_db, QStringLiteral("UPDATE"), QStringLiteral("konfigur"));
    else if (failure == QLatin1String("noconfig"))
        Table(*m_db, u"konfigur").markDeleted({});
    const QString workFile = dataFile(QStringLiteral("PRZEWOZY2026.DBF.tmp"));
    const QString elsewhere = m_test->folder() + QStringLiteral("/cudzy.txt");
    QVERIFY(writeFile(elsewhere, "cudzy"));
    if (failure == QLatin1String("workfile"))
        QVERIFY(writeFile(workFile, "cudzy"));
    else if (failure == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, workFile));
    const QMap<QString, QStringList> before = everything(*m_db);
    const QStringList files = filesOf(m_inst->dataFolder());

    try {
        YearEnd(*m_inst, *m_db, User).reorganise(year);
        QFAIL("the reorganisation succeeded");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }

    QCOMPARE(everything(*m_db), before);
    for (const QString &table :
         {QStringLiteral("statki2026"), QStringLiteral("pasazero2026"), QStringLiteral("przewozy2026")})
        QVERIFY2(!tableExists(*m_db, table), qPrintable(table));
    QCOMPARE(filesOf(m_inst->dataFolder()), files);
    QCOMPARE(contents(elsewhere), QByteArray("cudzy"));
    if (failure == QLatin1String("workfile"))
        QCOMPARE(contents(workFile), QByteArray("cudzy"));
    QCOMPARE(YearEnd(*m_inst, *m_db, User).closingYear(), std::optional<QString>(year));
}

void TstYearEnd::refusesWhatIsNoYear_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a way out of the folder") << QStringLiteral("/../");
    QTest::newRow("two digits") << QStringLiteral("26");
    QTest::newRow("a letter") << QStringLiteral("2O26");
    QTest::newRow("no year after it") << QStringLiteral("9999");
}

// A year of a damaged report row names no folder and no table.
void TstYearEnd::refusesWhatIsNoYear()
{
    QFETCH(QString, text);
    fillYear();
    const QMap<QString, QStringList> before = everything(*m_db);
    const QString message = QStringLiteral("Błędny rok do zamknięcia: „%1”.").arg(text);
    YearEnd yearEnd(*m_inst, *m_db, User);

    const QList<std::function<void()>> steps{[&] { yearEnd.archive(text); }, [&] { yearEnd.reorganise(text); }};
    for (const std::function<void()> &step : steps) {
        try {
            step();
            QFAIL("the year was taken");
        } catch (const StoreError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.kind(), StoreError::Kind::Invalid);
        }
    }

    QCOMPARE(filesOf(m_inst->archiveFolder()), QStringList());
    QCOMPARE(everything(*m_db), before);
}

void TstYearEnd::stoppedYearEndFinishedAtNextLogin_data()
{
    QTest::addColumn<QString>("step"); // where the worker kills itself
    QTest::addColumn<QString>("meanwhile"); // what befalls the data folder before the login
    QTest::addColumn<QStringList>("expected"); // what the login makes of each file

    QStringList folderInPlace = outcomesOfAll(QStringLiteral("finished"));
    folderInPlace[0] = QStringLiteral("STATKI2026.DBF waiting");
    QStringList copyGone = outcomesOfAll(QStringLiteral("finished"));
    copyGone[0] = QStringLiteral("STATKI2026.DBF lost");
    // clang-format off
    QTest::newRow("stopped before the commit")                      << "staged" << "" << outcomesOfAll("undone");
    QTest::newRow("stopped before the commit, an older file kept")  << "staged" << "older file" << outcomesOfAll("undone");
    QTest::newRow("stopped after the commit")                       << "committed" << "" << outcomesOfAll("finished");
    QTest::newRow("stopped after the commit, an older file replaced") << "committed" << "older file" << outcomesOfAll("finished");
    QTest::newRow("stopped after the commit, a work file gone since") << "committed" << "work file gone" << outcomesOfAll("finished");
    QTest::newRow("stopped after the commit, a folder in a file's place") << "committed" << "folder" << folderInPlace;
    QTest::newRow("stopped after the commit, a year copy gone")     << "committed" << "copy gone" << copyGone;
    // clang-format on
}

// The worker killed between its work files and its commit, or between the commit and the files
// in place; the next login of the user on the workstation finishes the files from the year copy
// tables (read back by two readers) or removes the work files, and says which.
void TstYearEnd::stoppedYearEndFinishedAtNextLogin()
{
    QFETCH(QString, step);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, expected);
    fillYear();
    const QByteArray older = "starszy plik";
    if (meanwhile == QLatin1String("older file"))
        QVERIFY(writeFile(dataFile(QStringLiteral("STATKI2026.DBF")), older));
    const bool committed = step == QLatin1String("committed");

    QProcess worker;
    worker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/yearend_worker"),
                 {m_inst->root(), year, step});
    QVERIFY(worker.waitForFinished(60000));
    QVERIFY2(worker.exitStatus() == QProcess::CrashExit, worker.readAllStandardError().constData());
    QVERIFY(waitForLine(worker, "step 2 archived"));

    // What the stopped program left: the work files, and the year closed or not.
    QCOMPARE(configuration(*m_db), committed ? QStringLiteral("2027/01/PLGDY") : QStringLiteral("2026/12/PLGDY"));
    QStringList left;
    for (const QString &table : reportTables)
        left << table.toUpper() + year + QStringLiteral(".DBF.tmp");
    if (meanwhile == QLatin1String("older file"))
        left << QStringLiteral("STATKI2026.DBF");
    left.sort();
    QCOMPARE(yearFilesOf(m_inst->dataFolder()), left);
    if (meanwhile == QLatin1String("work file gone"))
        QVERIFY(QFile::remove(dataFile(QStringLiteral("STATKI2026.DBF.tmp"))));
    else if (meanwhile == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(dataFile(QStringLiteral("STATKI2026.DBF/zajety"))));
    else if (meanwhile == QLatin1String("copy gone"))
        m_db->exec(QStringLiteral("DROP TABLE statki2026"));

    const QList<YearEndJournal::Resumed> resumed = nextLogin(*m_db);

    QCOMPARE(outcomes(resumed), expected);
    for (const YearEndJournal::Resumed &file : resumed) {
        if (file.outcome == YearEndJournal::Outcome::Waiting)
            QCOMPARE(file.reason,
                     QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(file.file)
                         + QStringLiteral(": w jego miejscu jest folder."));
        else
            QCOMPARE(file.reason, QString());
    }
    for (const QString &table : reportTables) {
        const QString file = dataFile(table.toUpper() + year + QStringLiteral(".DBF"));
        const QString outcome = expected.at(reportTables.indexOf(table)).section(u' ', 1);
        if (outcome == QLatin1String("finished"))
            QCOMPARE(fileDiffersFromCopy(*m_db, file, table), QString());
        else if (outcome == QLatin1String("waiting"))
            QVERIFY(QFileInfo(file).isDir());
        else if (table == QLatin1String("statki") && meanwhile == QLatin1String("older file"))
            QCOMPARE(contents(file), older);
        else
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
    }
    // Only a file that waits keeps its entry and its work file, for the login after.
    const int waiting = int(expected.filter(QStringLiteral(" waiting")).size());
    QCOMPARE(Table(*m_db, u"kopie_rok").count(), waiting);
    QCOMPARE(QDir(m_inst->dataFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files).size(), waiting);
    QCOMPARE(nextLogin(*m_db).size(), waiting);
}

// A file whose place is taken by a folder: the year is closed all the same, the other files are
// in place, and the file waits for a login after the folder has gone.
void TstYearEnd::fileNotPlacedAfterTheCommitWaits()
{
    fillYear();
    const QString statki = dataFile(QStringLiteral("STATKI2026.DBF"));
    QVERIFY(QDir().mkpath(statki + QStringLiteral("/zajety")));

    const YearEnd::Reorganisation done = YearEnd(*m_inst, *m_db, User).reorganise(year);

    QCOMPARE(done.ships, 2);
    QCOMPARE(outcomes(done.waiting), QStringList{QStringLiteral("STATKI2026.DBF waiting")});
    QCOMPARE(done.waiting.first().file, statki);
    QCOMPARE(done.waiting.first().reason,
             QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(statki)
                 + QStringLiteral(": w jego miejscu jest folder."));
    QCOMPARE(configuration(*m_db), QStringLiteral("2027/01/PLGDY"));
    QCOMPARE(Table(*m_db, u"statki").count(Query().withDeleted()), 0);
    for (const QString &table : reportTables.mid(1))
        QCOMPARE(fileDiffersFromCopy(*m_db, dataFile(table.toUpper() + year + QStringLiteral(".DBF")), table),
                 QString());

    // The same at the next login while the folder is still there.
    QCOMPARE(outcomes(nextLogin(*m_db)), QStringList{QStringLiteral("STATKI2026.DBF waiting")});
    QVERIFY(QDir(statki).removeRecursively());
    QCOMPARE(outcomes(nextLogin(*m_db)), QStringList{QStringLiteral("STATKI2026.DBF finished")});
    QCOMPARE(fileDiffersFromCopy(*m_db, statki, QStringLiteral("statki")), QString());
    QCOMPARE(Table(*m_db, u"kopie_rok").count(), 0);
    QCOMPARE(QDir(m_inst->dataFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
}

void TstYearEnd::openingAddsTheJournalToAnOlderDatabase()
{
    m_db->exec(QStringLiteral("DROP TABLE kopie_rok"));
    m_db = m_inst->openDatabase();
    QVERIFY(tableExists(*m_db, QStringLiteral("kopie_rok")));
    QVERIFY(indexExists(*m_db, QStringLiteral("kopie_rok_uzytstac")));
    fillYear();
    QCOMPARE(YearEnd(*m_inst, *m_db, User).reorganise(year).waiting.size(), 0);
    QVERIFY(QFileInfo(dataFile(QStringLiteral("STATKI2026.DBF"))).isFile());
}

// The archive and the reorganisation killed at random points, each time on a fresh copy of one
// installation: the database afterwards passes its check and holds either the old year whole or
// the new one whole.
void TstYearEnd::crashLeavesOneYearWhole()
{
    const bool sqlite = TestDatabase::engine() == Engine::Sqlite;
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/yearend_worker");
    const QString base = m_test->folder() + QStringLiteral("/crash");
    const QString prefix = QStringLiteral("kvye_%1_").arg(QCoreApplication::applicationPid());
    kalvestra::test::ServerDatabases server;

    // The installation every run starts from.
    const Installation fixture(base + QStringLiteral("/fixture"));
    ConnectionSettings connection{Engine::Sqlite, fixture.sqliteFile(), {}};
    if (!sqlite)
        connection = {Engine::Postgresql, {}, server.create(prefix + QStringLiteral("fixture"))};
    createInstallation(fixture, connection, QStringLiteral("Start 2026!"), {});
    QString oldState;
    int liveReports = 0;
    {
        const std::unique_ptr<Database> db = fixture.openDatabase();
        liveReports = fillCrashYear(*db);
        oldState = yearState(*db);
    }

    auto prepare = [&](int run) {
        const Installation copy(base + QStringLiteral("/run%1").arg(run));
        copyFolder(fixture.root(), copy.root());
        if (!sqlite)
            copy.writeSettings(
                {Engine::Postgresql,
                 {},
                 server.create(prefix + QStringLiteral("run%1").arg(run), prefix + QStringLiteral("fixture"))},
                fixture.initialPasswordHash());
        return copy;
    };
    auto finish = [&](int run) {
        if (!sqlite)
            server.drop(prefix + QStringLiteral("run%1").arg(run));
        QDir(base + QStringLiteral("/run%1").arg(run)).removeRecursively();
    };
    // The database of a run as the next start of the program finds it, checked by the engine,
    // once the next login has finished or undone the year's files: with the new year every file
    // holds its year copy, with the old one there is none, nor a work file.
    auto stateAfter = [&](const Installation &run) {
        const std::unique_ptr<Database> db = Database::open(run.connection());
        if (sqlite) {
            QSqlQuery check = db->exec(QStringLiteral("PRAGMA integrity_check"));
            if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
                return QStringLiteral("integrity check failed");
        }
        for (const YearEndJournal::Resumed &file : nextLogin(*db)) {
            if (file.outcome == YearEndJournal::Outcome::Waiting || file.outcome == YearEndJournal::Outcome::Lost)
                return QStringLiteral("not finished: ") + outcomes({file}).join(QString()) + u' ' + file.reason;
        }
        const bool closed = tableExists(*db, yearTable(QStringLiteral("statki")).name);
        QStringList expected;
        for (const QString &table : reportTables) {
            const QString name = table.toUpper() + year + QStringLiteral(".DBF");
            if (!closed)
                continue;
            expected << name;
            if (const QString differs = fileDiffersFromCopy(*db, run.dataFolder() + u'/' + name, table);
                !differs.isEmpty())
                return differs;
        }
        expected.sort();
        if (const QStringList files = yearFilesOf(run.dataFolder()); files != expected)
            return QStringLiteral("year files: ") + files.join(u',');
        return yearState(*db);
    };

    // One run to the end: the new year, and how long the two steps take.
    QString newState;
    qint64 archivedAt = 0;
    qint64 reorganisedIn = 0;
    {
        const Installation run = prepare(0);
        QProcess p;
        QElapsedTimer clock;
        p.start(worker, {run.root(), year});
        clock.start();
        QVERIFY(waitForLine(p, "step 2 archived"));
        archivedAt = clock.elapsed();
        QVERIFY(waitForLine(p, "step 3 reorganised 300"));
        reorganisedIn = clock.elapsed() - archivedAt;
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        newState = stateAfter(run);
        {
            const std::unique_ptr<Database> db = Database::open(run.connection());
            QCOMPARE(configuration(*db), QStringLiteral("2027/01/PLGDY"));
            QCOMPARE(Table(*db, u"statki").count(Query().withDeleted()), 0);
            const TableDef copy = yearTable(QStringLiteral("statki"));
            QCOMPARE(Table(*db, copy).count(), liveReports);
            QCOMPARE(Table(*db, u"statki_wyk").count(), crashShips);
        }
        QVERIFY(QFile::exists(run.dataFolder() + QStringLiteral("/STATKI2026.DBF")));
        finish(0);
    }
    QVERIFY(newState != oldState);

    const quint32 seed = qEnvironmentVariableIsSet("KALVESTRA_CRASH_SEED")
        ? qEnvironmentVariable("KALVESTRA_CRASH_SEED").toUInt()
        : QRandomGenerator::global()->generate();
    qInfo("seed %u (KALVESTRA_CRASH_SEED repeats it); archive %lld ms, reorganisation %lld ms", seed, archivedAt,
          reorganisedIn);
    QRandomGenerator random(seed);
    int oldYears = 0;
    int newYears = 0;
    for (int i = 1; i <= 20; ++i) {
        const Installation run = prepare(i);
        QProcess p;
        QElapsedTimer clock;
        p.start(worker, {run.root(), year});
        QVERIFY(p.waitForStarted());
        clock.start();
        // A quarter of the kills fall before the reorganisation, half in its first half (the
        // copies and the register; the year files are written after them, before the commit, and
        // renamed into place after it) and a quarter anywhere in it.
        const int phase = int(random.bounded(4));
        const bool inReorganisation = phase != 0;
        if (inReorganisation)
            QVERIFY(waitForLine(p, "step 2 archived"));
        const qint64 span = phase == 0 ? archivedAt : phase == 3 ? reorganisedIn : reorganisedIn / 2;
        const int delay = int(random.bounded(span + 1));
        if (!p.waitForFinished(delay)) {
            p.kill();
            QVERIFY(p.waitForFinished(30000));
        }
        const QString state = stateAfter(run);
        qInfo("run %d: %s + %d ms, %s", i, inReorganisation ? "archived" : "started", delay,
              state == oldState       ? "old year"
                  : state == newState ? "new year"
                                      : "MIXED");
        QVERIFY2(state == oldState || state == newState, qPrintable(state));
        if (state == oldState) {
            ++oldYears;
            // The year files follow the commit only.
            QCOMPARE(yearFilesOf(run.dataFolder()), QStringList());
        } else {
            ++newYears;
        }
        finish(i);
    }
    qInfo("old year %d times, new year %d times", oldYears, newYears);
}

QTEST_GUILESS_MAIN(TstYearEnd)
#include "tst_yearend.moc"
