// The store at scale, beside the command-line floor on the same rows (sqlite3; psql):
//
//   insert  appends ROWS reports through Table::insert in one transaction; the floor runs the
//           same rows as INSERT statements of one script (sqlite3 in BEGIN/COMMIT, psql -1).
//   window  opens a base window over ROWS reports in report-number order and moves to its last
//           and first row; the floor runs the window's first-page SELECT. The whole view read at
//           once, as the window did before, is shown beside it.
//   prefix  counts the reports of a port whose number begins with a prefix, over ROWS reports;
//           the floor runs the same statement, and the old form substr(col, 1, n) = ? beside it.
//
// The floor of a single statement is the command-line tool's time for many runs of it in one
// session, less its time for none, divided by their number.
//
//   store_bench [--postgresql CONNINFO] [insert ROWS] [window ROWS] [prefix ROWS]
//               (default: insert 100000 window 100000 prefix 1000000)
//
// CONNINFO names a PostgreSQL server where the benchmark may create and drop a database of its
// own; without it only SQLite is measured.

#include "core/error.h"
#include "core/prompter.h"
#include "store/database.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "ui/base/mformmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

// Used in two places that must agree: the number of copies of a statement in the tool's script,
// and the number of searches benchPrefix times. Dividing by it gives the time of one.
constexpr int statementRuns = 200;
// The order must match the CASE in fillReports, since report and the prefix search both pick a
// port by a number modulo 3.
const QStringList ports{QStringLiteral("PLGDY"), QStringLiteral("PLGDN"), QStringLiteral("PLSZZ")};

// The windows ask nothing here.
class SilentPrompter final : public Prompter
{
public:
    Answer ask(const Message &) override { return Answer::Ok; }
    void notify(const QString &, int) override { }
};

struct Target
{
    QString name;
    // Both sides read these settings, so the program and the command-line tool work on the same
    // database.
    ConnectionSettings settings;
    QString work; // a folder for the scripts
};

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// A value as a literal of the engine's SQL.
QString literal(const QVariant &value, Engine engine)
{
    // Tested before the type, because a null can still carry a type and would otherwise come out
    // as 0, FALSE or an empty text.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return engine == Engine::Sqlite ? QString::number(value.toBool() ? 1 : 0)
                                        : (value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    default:
        break;
    }
    // Whatever has no case above is written as text. Quotes inside are doubled, so O'Neil becomes
    // 'O''Neil' and the literal does not end early.
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A statement of the program with its parameters written in, for the command-line tool.
QString withLiterals(const QString &sql, const QVariantList &params, Engine engine)
{
    // Each question mark takes the next parameter in order. The scan does not know SQL quoting, so
    // the statement must have no question mark inside a literal and at least as many parameters as
    // marks.
    QString out;
    qsizetype next = 0;
    for (const QChar c : sql)
        out += c == QLatin1Char('?') ? literal(params.at(next++), engine) : QString(c);
    return out;
}

// Runs a script through the engine's command-line tool; its time in seconds, or -1.
double runCli(const Target &target, const QString &script, bool oneTransaction = false)
{
    // Every run overwrites the same script file, so runs on one target must follow each other, as
    // they do here.
    const QString path = target.work + QStringLiteral("/script.sql");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    file.write(script.toUtf8());
    // Closing writes out what is still buffered; the tool opens the file by its path and must find
    // the whole script there.
    file.close();
    QProcess p;
    // Result rows are discarded, so neither a terminal nor a pipe slows the tool down.
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    // Started before the process, so the time includes the tool's launch and its connection.
    // cliStatementFloor subtracts that part; benchInsert leaves it in.
    timer.start();
    if (target.settings.engine == Engine::Sqlite) {
        p.setStandardInputFile(path);
        p.start(QStringLiteral("sqlite3"), {target.settings.sqliteFile});
    } else {
        // -X skips the user's psqlrc, which could change the session, and ON_ERROR_STOP makes a
        // failing statement end the script with a non-zero exit code, which the check below turns
        // into -1.
        QStringList args{
            QStringLiteral("-X"), QStringLiteral("-q"),     QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-d"), target.settings.conninfo, QStringLiteral("-f"), path};
        // Only psql needs the switch; for sqlite3 the caller writes BEGIN and COMMIT into the
        // script itself.
        if (oneTransaction)
            args.prepend(QStringLiteral("-1"));
        p.start(QStringLiteral("psql"), args);
    }
    // There is no time limit, as a large script may run long. A tool that cannot be started also
    // ends up here, because the wait then returns false.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
        return -1;
    }
    return seconds(timer);
}

// The tool's time for one run of a statement.
double cliStatementFloor(const Target &target, const QString &statement)
{
    // A script with one trivial statement stands for the cost of starting the tool and connecting.
    const double none = runCli(target, QStringLiteral("SELECT 1;\n"));
    QString script;
    for (int i = 0; i < statementRuns; ++i)
        script += statement + QStringLiteral(";\n");
    const double many = runCli(target, script);
    // With 0.010 s for none and 0.050 s for many, the floor is 0.040 / 200 = 0.0002 s. Timing
    // noise can make the difference negative, hence the lower bound of 0; -1 is kept apart for a
    // run that failed.
    return none < 0 || many < 0 ? -1 : std::max(many - none, 0.0) / statementRuns;
}

// Report number n of the benchmark: three ports in turn.
Record report(qint64 n)
{
    // Port and number together identify n: report 7 gets ports[1], PLGDN, and number 7 / 3 = 2,
    // written 0000002. Its month is 7 % 12 + 1 = 8, written 08.
    Record r(schema::table(u"statki"));
    r.set(u"kod_portu", ports[n % 3]).set(u"nr_form", QStringLiteral("%1").arg(n / 3, 7, 10, QChar(u'0')));
    r.set(u"rok", QStringLiteral("2026")).set(u"mc", QStringLiteral("%1").arg(n % 12 + 1, 2, 10, QChar(u'0')));
    r.set(u"nazwa_stat", QStringLiteral("NORDIC ŁÓDŹ %1").arg(n))
        .set(u"nr_statku", QString::number(9000000 + n % 999999));
    r.set(u"nosnosc", n % 100000).set(u"poj_brutto", n % 90000).set(u"bal_lad", n % 2 == 0);
    r.set(u"data_r", QDate(2026, 1, 1).addDays(n % 365)).set(u"nip_a", QStringLiteral("586-000-12-34"));
    return r;
}

// Run before and after the measurements, so that each benchmark starts with an empty table
// whatever ran before it. The table itself stays, as runAll creates it only once.
void emptyReports(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM statki"));
}

// Appends reports first..last in one statement of the engine.
void fillReports(Database &db, qint64 first, qint64 last)
{
    // The engine generates the rows itself, which keeps the preparation of a large table short.
    // Ports and numbers follow the same rule as report: n = 7 gives PLGDN and 0000002.
    const bool sqlite = db.engine() == Engine::Sqlite;
    // Both forms cut the number to seven characters, so n / 3 must stay below 10000000 for the
    // numbers of a port to remain distinct.
    const QString number = sqlite ? QStringLiteral("substr('0000000' || (n / 3), -7, 7)")
                                  : QStringLiteral("lpad((n / 3)::text, 7, '0')");
    const QString port = QStringLiteral("CASE n % 3 WHEN 0 THEN 'PLGDY' WHEN 1 THEN 'PLGDN' ELSE 'PLSZZ' END");
    const QString insert
        = QStringLiteral("INSERT INTO statki (kod_portu, nr_form, rok, mc, nazwa_stat, nip_a) SELECT %1, "
                         "%2, '2026', '01', 'NORDIC ' || n, '586-000-12-34'")
              .arg(port, number);
    // The bounds are the benchmark's own numbers, not outside input.
    if (sqlite)
        db.exec(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT %1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) ")
                    .arg(first)
                    .arg(last)
                + insert + QStringLiteral(" FROM s"));
    else
        db.exec(insert + QStringLiteral(" FROM generate_series(%1, %2) AS s(n)").arg(first).arg(last));
    // Refreshes the planner's statistics after the bulk load; without it the measured queries
    // could be planned for a table of quite another size.
    db.exec(QStringLiteral("ANALYZE"));
}

// Takes seconds and prints milliseconds. The floor can be exactly 0 after the clamping in
// cliStatementFloor, and the ratio is then shown as 0.00 instead of dividing by it.
void printRatio(const Target &target, const char *what, qint64 rows, double program, double floor)
{
    std::printf("%-11s %-28s %9lld %12.3f %12.3f %7.2f\n", qPrintable(target.name), what, static_cast<long long>(rows),
                program * 1e3, floor * 1e3, floor > 0 ? program / floor : 0.0);
    // A later benchmark may run for long, so each line is pushed out at once, also when the output
    // goes to a file.
    std::fflush(stdout);
}

bool benchInsert(const Target &target, qint64 rows)
{
    auto db = Database::open(target.settings);
    emptyReports(*db);
    // The records are built before the timer starts, so only the inserts and the commit are
    // measured.
    QList<Record> records;
    records.reserve(rows);
    for (qint64 n = 0; n < rows; ++n)
        records << report(n);

    Table statki(*db, u"statki");
    QElapsedTimer timer;
    timer.start();
    {
        Transaction transaction(*db);
        for (Record &r : records)
            statki.insert(r);
        // The commit belongs inside the timed part, because the floor's script pays for its own
        // commit too.
        transaction.commit();
    }
    const double program = seconds(timer);
    // The tool is about to insert the same reports, so it must find the table as empty as the
    // program did.
    emptyReports(*db);

    const TableDef &def = statki.def();
    // The deletion mark comes first here and first in each row's values below; the two lists have
    // to keep the same order.
    QStringList columns{QString::fromLatin1(schema::deletedColumn)};
    for (const FieldDef &f : def.fields)
        columns << f.name;
    const QString head = QStringLiteral("INSERT INTO statki (%1) VALUES (").arg(columns.join(QLatin1String(", ")));
    const bool sqlite = target.settings.engine == Engine::Sqlite;
    QString script = sqlite ? QStringLiteral("BEGIN;\n") : QString();
    for (const Record &r : records) {
        QStringList values{literal(QVariant(false), target.settings.engine)};
        // Values pass through Table::sqlValue before they become literals, so the script holds the
        // form meant for the engine's column and not the raw value of the record.
        for (int i = 0; i < def.fields.size(); ++i)
            values << literal(Table::sqlValue(def, def.fields[i], r.value(i), target.settings.engine),
                              target.settings.engine);
        script += head + values.join(QLatin1String(", ")) + QStringLiteral(");\n");
    }
    if (sqlite)
        script += QStringLiteral("COMMIT;\n");
    // The program's transaction must be over by now: an unfinished write on this connection would
    // lock the SQLite file against the tool.
    const double floor = runCli(target, script, true);
    emptyReports(*db);
    if (floor < 0)
        return false;
    printRatio(target, "bulk insert", rows, program, floor);
    return true;
}

bool benchWindow(const Target &target, qint64 rows)
{
    auto db = Database::open(target.settings);
    emptyReports(*db);
    fillReports(*db, 0, rows - 1);
    SilentPrompter prompter;
    const TableDef &statki = schema::table(u"statki");
    // The window, the whole view and the floor's page are all built from this one query, so they
    // read the same rows in the same order.
    const Query view = Query().order({QStringLiteral("kod_portu"), QStringLiteral("nr_form")});

    QElapsedTimer timer;
    timer.start();
    // The constructor is what is timed as opening the window.
    ui::mformModel window(*db, statki, prompter, view);
    const double opened = seconds(timer);
    timer.restart();
    window.last();
    const double last = seconds(timer);
    timer.restart();
    window.first();
    const double first = seconds(timer);
    timer.restart();
    // One step is too short to time alone, so the mean of 1000 is taken, starting from the first
    // row where the call above left the window.
    for (int i = 0; i < 1000; ++i)
        window.next();
    const double steps = seconds(timer) / 1000;
    timer.restart();
    const qsizetype whole = Table(*db, statki).select(view).size();
    const double wholeView = seconds(timer);

    QVariantList params;
    // The limit goes on a copy of the query. selectSql fills params with the values for the
    // question marks, which withLiterals then writes into the text.
    const QString page = Table(*db, statki).selectSql(Query(view).take(26), params);
    const double floor = cliStatementFloor(target, withLiterals(page, params, target.settings.engine));
    emptyReports(*db);
    // The size of the whole view doubles as a check that all generated rows were there to be read.
    if (floor < 0 || whole != rows)
        return false;
    // All five lines share one floor, the first-page SELECT, so their ratios can be compared with
    // each other.
    printRatio(target, "base window: open", rows, opened, floor);
    printRatio(target, "base window: last row", rows, last, floor);
    printRatio(target, "base window: first row", rows, first, floor);
    printRatio(target, "base window: next row", rows, steps, floor);
    printRatio(target, "whole view (as before)", rows, wholeView, floor);
    return true;
}

bool benchPrefix(const Target &target, qint64 rows)
{
    auto db = Database::open(target.settings);
    emptyReports(*db);
    fillReports(*db, 0, rows - 1);
    Table statki(*db, u"statki");
    // Search 7 asks for port PLGDN and prefix 00007, which covers the numbers 0000700 to 0000799:
    // 100 reports once the table is large enough.
    const auto search = [](int i) {
        return Query()
            .eq(QStringLiteral("kod_portu"), ports[i % 3])
            .startsWith(QStringLiteral("nr_form"), QStringLiteral("%1").arg(i % 3000, 5, 10, QChar(u'0')));
    };
    QElapsedTimer timer;
    timer.start();
    // Summing the counts shows that the searches met real rows; a total of 0 fails the benchmark
    // below, as its time would say nothing about finding them.
    qint64 found = 0;
    for (int i = 0; i < statementRuns; ++i)
        found += statki.count(search(i));
    const double program = seconds(timer) / statementRuns;

    QVariantList params;
    // Search 7 stands for all in the floor; the substr statement below spells out the same port
    // and prefix, so both count the same reports.
    const QString count = statki.countSql(search(7), params);
    const QString statement = withLiterals(count, params, target.settings.engine);
    const double floor = cliStatementFloor(target, statement);
    const QString cut = QStringLiteral("SELECT COUNT(*) FROM statki WHERE delmark = %1 AND kod_portu = '%2' AND "
                                       "substr(nr_form, 1, 5) = '00007'")
                            .arg(literal(QVariant(false), target.settings.engine), ports[7 % 3]);
    // Run once and not statementRuns times, so only the tool's start is taken off and nothing is
    // divided.
    const double before = runCli(target, cut + QStringLiteral(";\n")) - runCli(target, QStringLiteral("SELECT 1;\n"));
    emptyReports(*db);
    if (floor < 0 || found == 0)
        return false;
    printRatio(target, "prefix search", rows, program, floor);
    printRatio(target, "substr form, one run (before)", rows, before, floor);
    return true;
}

bool runAll(const Target &target, const QList<std::pair<QString, qint64>> &runs)
{
    {
        // The inner block closes this connection once the tables are committed; each benchmark
        // then opens its own.
        auto db = Database::open(target.settings);
        Transaction t(*db);
        createAllTables(*db);
        t.commit();
    }
    for (const auto &[what, rows] : runs) {
        // main has already refused unknown names, so what is neither insert nor window can only be
        // prefix.
        const bool ok = what == QLatin1String("insert") ? benchInsert(target, rows)
            : what == QLatin1String("window")           ? benchWindow(target, rows)
                                                        : benchPrefix(target, rows);
        if (!ok) {
            std::fprintf(stderr, "%s: %s failed at %lld rows\n", qPrintable(target.name), qPrintable(what),
                         static_cast<long long>(rows));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString server;
    // The option is recognised only in front of the benchmarks, and its value is taken off with
    // it, so that name and row count pairs remain.
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--postgresql")) {
        server = arguments.at(1);
        arguments = arguments.mid(2);
    }
    QList<std::pair<QString, qint64>> runs;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        const QString what = arguments.at(i);
        if (what != QLatin1String("insert") && what != QLatin1String("window") && what != QLatin1String("prefix")) {
            std::fprintf(stderr, "unknown benchmark: %s\n", qPrintable(what));
            return 2;
        }
        // Text that is no number converts to 0 and is raised to 1. Each benchmark thus has at
        // least one row, and the bounds 0 to rows - 1 given to fillReports stay in order.
        runs.append({what, std::max<qint64>(arguments.at(i + 1).toLongLong(), 1)});
    }
    if (runs.isEmpty())
        runs = {{QStringLiteral("insert"), 100000},
                {QStringLiteral("window"), 100000},
                {QStringLiteral("prefix"), 1000000}};

    std::printf("%-11s %-28s %9s %12s %12s %7s\n", "engine", "work", "rows", "program ms", "floor ms", "ratio");
    try {
        {
            // Holds the database and the scripts, and deletes them at the end of the block; it
            // must therefore outlive runAll.
            QTemporaryDir work;
            const Target sqlite{
                QStringLiteral("SQLite"), {Engine::Sqlite, work.filePath(QStringLiteral("bench.db")), {}}, work.path()};
            if (!runAll(sqlite, runs))
                return 1;
        }
        if (!server.isEmpty()) {
            // The process id keeps benchmarks running at the same time on one server out of each
            // other's database.
            const QString name = QStringLiteral("kv_store_bench_%1").arg(QCoreApplication::applicationPid());
            // This connection stays on the server's own database, because PostgreSQL does not drop
            // the database a session is connected to. No Transaction is opened, as CREATE DATABASE
            // and DROP DATABASE are refused inside one.
            auto admin = Database::open({Engine::Postgresql, {}, server});
            admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            bool ok = false;
            {
                QTemporaryDir work;
                // The database name is appended as another keyword, so CONNINFO has to be in the
                // keyword=value form and not a URI.
                const Target postgresql{QStringLiteral("PostgreSQL"),
                                        {Engine::Postgresql, {}, server + QStringLiteral(" dbname=") + name},
                                        work.path()};
                // The result is kept instead of returned at once, so the database is dropped after
                // a failed benchmark too.
                ok = runAll(postgresql, runs);
            }
            // FORCE ends sessions still connected to the database, which would otherwise make the
            // drop fail.
            admin->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
            if (!ok)
                return 1;
        }
    } catch (const kalvestra::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
