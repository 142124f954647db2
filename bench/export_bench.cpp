// Exports a large `statki` with `kalvestra-admin export-dbf` and prints the peak memory and the
// time of the export process beside the command-line floor on the same rows (`sqlite3 -csv`,
// `psql \copy`). The rows stream from the query into the dBase writer, so the export's peak
// stays flat as the table grows.
//
//   export_bench [--runs RUNS] [--postgresql CONNINFO] [ROWS...]     (default: 1, 100000 1000000)
//   export_bench [--runs RUNS] --root ROOT
//
// CONNINFO names a PostgreSQL server where the benchmark may create and drop a database of its
// own; without it only SQLite is measured. With ROOT the `statki` of that SQLite installation is
// exported as it is (bench_data makes one). RUNS pairs of runs (the export, then the floor) give
// the medians printed.

#include "core/error.h"
#include "store/database.h"
#include "store/installer.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kalvestra::store;

namespace {

struct Measured
{
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs a program to its end, its output into a file, and takes its peak memory through the
// small helper peak_memory.
Measured measure(const QStringList &command, const QString &outputFile)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral(KALVESTRA_PEAK_MEMORY), QStringList{outputFile} + command);
    if (!p.waitForFinished(-1))
        return {};
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    bool read = false;
    const double kilobytes = p.readAllStandardOutput().trimmed().toDouble(&read);
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && read, seconds, kilobytes / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The medians of RUNS pairs of runs of two commands, one after the other.
std::pair<Measured, Measured> measurePairs(const QStringList &first, const QString &firstOutput,
                                           const QStringList &second, const QString &secondOutput, int runs)
{
    std::vector<double> times[2], peaks[2];
    for (int i = 0; i < runs; ++i) {
        for (int side = 0; side < 2; ++side) {
            const Measured m = side == 0 ? measure(first, firstOutput) : measure(second, secondOutput);
            if (!m.ok)
                return {{side == 1, 0, 0}, {false, 0, 0}};
            times[side].push_back(m.seconds);
            peaks[side].push_back(m.peakMegabytes);
        }
    }
    return {{true, median(times[0]), median(peaks[0])}, {true, median(times[1]), median(peaks[1])}};
}

// A value for row n of a field, as an expression of the engine's SQL.
QString valueOf(const FieldDef &f, Engine engine)
{
    const bool sqlite = engine == Engine::Sqlite;
    switch (f.type) {
    case FieldType::Character:
        return QStringLiteral("substr(CAST(n AS TEXT) || ' NORDIC ŁÓDŹ GDAŃSK ŚWINOUJŚCIE KOŁOBRZEG SZCZECIN "
                              "ELBLĄG USTKA DARŁOWO POLICE GDYNIA HEL JASTARNIA WŁADYSŁAWOWO', 1, %1)")
            .arg(f.width);
    case FieldType::Numeric: {
        const int digits = std::min(f.width - (f.decimals > 0 ? f.decimals + 1 : 0), 9);
        qint64 modulus = 1;
        for (int i = 0; i < digits; ++i)
            modulus *= 10;
        return QStringLiteral("(n % %1)").arg(modulus);
    }
    case FieldType::Logical:
        return sqlite ? QStringLiteral("(n % 2)") : QStringLiteral("(n % 2 = 0)");
    case FieldType::Date:
        return sqlite ? QStringLiteral("date('2024-01-01', '+' || (n % 365) || ' days')")
                      : QStringLiteral("DATE '2024-01-01' + (n % 365)");
    case FieldType::DateTime:
        return sqlite ? QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S', '2024-01-01', '+' || (n % 86400) || ' seconds')")
                      : QStringLiteral("TIMESTAMP '2024-01-01' + (n % 86400) * INTERVAL '1 second'");
    }
    return {};
}

// Appends the rows first..last (every 50th with the deletion mark) in one statement.
void fill(Database &db, const TableDef &table, qint64 first, qint64 last)
{
    QStringList columns{Database::quoted(QString::fromLatin1(schema::deletedColumn))};
    QStringList values{QStringLiteral("(n % 50 = 0)")};
    for (const FieldDef &f : table.fields) {
        columns << Database::quoted(f.name);
        values << valueOf(f, db.engine());
    }
    const QString insert
        = QStringLiteral("INSERT INTO %1 (%2) SELECT %3")
              .arg(Database::quoted(table.name), columns.join(QLatin1String(", ")), values.join(QLatin1String(", ")));
    // The bounds are the benchmark's own numbers, not outside input.
    if (db.engine() == Engine::Sqlite)
        db.exec(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT %1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) ")
                    .arg(first)
                    .arg(last)
                + insert + QStringLiteral(" FROM s"));
    else
        db.exec(insert + QStringLiteral(" FROM generate_series(%1, %2) AS s(n)").arg(first).arg(last));
}

// Fills (unless `filled` already holds the rows), exports and measures one engine; false when a
// step failed.
bool run(const QString &engineName, const Installation &installation, const ConnectionSettings &settings,
         const QList<qint64> &sizes, const QString &work, int runs, qint64 filled = 0)
{
    const TableDef &statki = schema::table(u"statki");
    auto db = Database::open(settings);
    QList<double> peaks;
    for (const qint64 rows : sizes) {
        if (rows > filled) {
            fill(*db, statki, filled + 1, rows);
            filled = rows;
        }
        const QString out = work + QStringLiteral("/statki.dbf");
        const QString csv = work + QStringLiteral("/statki.csv");
        const QStringList floorCommand = settings.engine == Engine::Sqlite
            ? QStringList{QStringLiteral("sqlite3"), QStringLiteral("-csv"), settings.sqliteFile,
                          QStringLiteral("SELECT * FROM statki")}
            : QStringList{QStringLiteral("psql"),
                          QStringLiteral("-X"),
                          QStringLiteral("-q"),
                          QStringLiteral("-d"),
                          settings.conninfo,
                          QStringLiteral("-c"),
                          QStringLiteral("\\copy statki TO STDOUT CSV")};
        const auto [exported, floor] = measurePairs(
            {QStringLiteral(KALVESTRA_ADMIN), QStringLiteral("export-dbf"), QStringLiteral("--root"),
             installation.root(), QStringLiteral("--table"), QStringLiteral("statki"), QStringLiteral("--out"), out},
            QStringLiteral("/dev/null"), floorCommand, csv, runs);
        if (!exported.ok || !floor.ok) {
            std::fprintf(stderr, "%s: %s failed at %lld rows\n", qPrintable(engineName),
                         exported.ok ? "the command-line floor" : "export-dbf", static_cast<long long>(rows));
            return false;
        }
        peaks << exported.peakMegabytes;
        std::printf("%-11s %9lld %9.1f %9.2f %11.1f %9.2f %11.1f %7.2f\n", qPrintable(engineName),
                    static_cast<long long>(rows), double(QFileInfo(out).size()) / 1e6, exported.seconds,
                    exported.peakMegabytes, floor.seconds, floor.peakMegabytes, exported.seconds / floor.seconds);
        std::fflush(stdout);
    }
    if (peaks.size() > 1)
        std::printf("%s: peak memory at %lld rows / at %lld rows: %.2f (flat: about 1)\n", qPrintable(engineName),
                    static_cast<long long>(sizes.last()), static_cast<long long>(sizes.first()),
                    peaks.last() / peaks.first());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString server, root;
    int runs = 1;
    while (arguments.size() >= 2 && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        const QString value = arguments.takeFirst();
        if (option == QLatin1String("--postgresql"))
            server = value;
        else if (option == QLatin1String("--root"))
            root = value;
        else if (option == QLatin1String("--runs"))
            runs = std::max(value.toInt(), 1);
        else {
            std::fprintf(stderr, "unknown option: %s\n", qPrintable(option));
            return 2;
        }
    }
    QList<qint64> sizes;
    for (const QString &a : arguments)
        sizes << a.toLongLong();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    std::sort(sizes.begin(), sizes.end());

    std::printf("export-dbf of statki; time and peak memory of the export process beside the command-line floor "
                "(medians of %d pairs)\n",
                runs);
    std::printf("%-11s %9s %9s %9s %11s %9s %11s %7s\n", "engine", "rows", "file MB", "export s", "export MB",
                "floor s", "floor MB", "ratio");
    if (!root.isEmpty()) {
        try {
            QTemporaryDir work;
            const Installation installation(root);
            const ConnectionSettings settings{Engine::Sqlite, installation.sqliteFile(), {}};
            qint64 rows = 0;
            {
                auto db = Database::open(settings);
                QSqlQuery count = db->exec(QStringLiteral("SELECT COUNT(*) FROM statki"));
                if (count.next())
                    rows = count.value(0).toLongLong();
            }
            return run(QStringLiteral("SQLite"), installation, settings, {rows}, work.path(), runs, rows) ? 0 : 1;
        } catch (const kalvestra::Error &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    }
    try {
        {
            QTemporaryDir work;
            const Installation installation(work.filePath(QStringLiteral("root")));
            const ConnectionSettings settings{Engine::Sqlite, installation.sqliteFile(), {}};
            createInstallation(installation, settings, QStringLiteral("kalvestra1"), {});
            if (!run(QStringLiteral("SQLite"), installation, settings, sizes, work.path(), runs))
                return 1;
        }
        if (!server.isEmpty()) {
            const QString name = QStringLiteral("kv_export_bench_%1").arg(QCoreApplication::applicationPid());
            auto admin = Database::open({Engine::Postgresql, {}, server});
            admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            bool ok = false;
            {
                QTemporaryDir work;
                const Installation installation(work.filePath(QStringLiteral("root")));
                const ConnectionSettings settings{Engine::Postgresql, {}, server + QStringLiteral(" dbname=") + name};
                createInstallation(installation, settings, QStringLiteral("kalvestra1"), {});
                ok = run(QStringLiteral("PostgreSQL"), installation, settings, sizes, work.path(), runs);
            }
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
