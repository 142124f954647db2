// Exports a large `statki` with `kalvestra-admin export-dbf` and prints the peak memory and the
// time of the export process beside the command-line floor on the same rows (`sqlite3 -csv`,
// `psql \copy`). The rows stream from the query into the dBase writer, so the export's peak
// stays flat as the table grows.
//
// Then imports a folder of the import's tables holding REPORTS reports with
// `kalvestra-admin import-dbf --reports` beside the peers that load the same files: `ogr2ogr -f
// SQLite` into a new SQLite file, `pgdbf | psql` into a database of its own on the server (each
// only where it is installed).
//
//   export_bench [--postgresql CONNINFO] [--import REPORTS] [ROWS...]
//                (default: --import 100000, 100000 1000000)
//
// CONNINFO names a PostgreSQL server where the benchmark may create and drop databases of its
// own; without it only SQLite is measured.

#include "core/error.h"
#include "store/database.h"
#include "store/dbfexport.h"
#include "store/dbfimport.h"
#include "store/installer.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kalvestra::store;

namespace {

// Fills `statki` in growing steps over its own connection and, at each size, has two child
// processes read the same rows out: the admin tool's export and the engine's own command-line
// client. Both go through measure, so their seconds and peaks are taken the same way, and run
// prints them side by side with the ratio of the times. An installation must exist before run is
// called, because the export finds its database through the installation's root. Main goes through
// SQLite first and then, if a server was named, through a PostgreSQL database that it drops before
// returning run's result.
struct Measured
{
    // Starts false so that the empty result of measure counts as a failure.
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
    // The helper takes the output file first and the command after it. The seconds therefore
    // include starting the helper and the program, equally for the export and the floor.
    p.start(QStringLiteral(KALVESTRA_PEAK_MEMORY), QStringList{outputFile} + command);
    // With -1 there is no time limit, so a long export is not cut off; false here means, for
    // instance, that the helper could not be started.
    if (!p.waitForFinished(-1))
        return {};
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    bool read = false;
    const double kilobytes = p.readAllStandardOutput().trimmed().toDouble(&read);
    // Success needs a normal exit, code 0 and a readable number on the helper's standard output.
    // That number is taken as kilobytes: 51200 becomes 50.
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && read, seconds, kilobytes / 1024.0};
}

// A value for row n of a field, as an expression of the engine's SQL.
QString valueOf(const FieldDef &f, Engine engine)
{
    const bool sqlite = engine == Engine::Sqlite;
    switch (f.type) {
    case FieldType::Character:
        // The row number leads, so wider fields differ from row to row, and the Polish letters
        // make the export encode more than ASCII. Row 12 in a field of width 7 gives "12 NORD".
        return QStringLiteral("substr(CAST(n AS TEXT) || ' NORDIC ŁÓDŹ GDAŃSK ŚWINOUJŚCIE KOŁOBRZEG SZCZECIN "
                              "ELBLĄG USTKA DARŁOWO POLICE GDYNIA HEL JASTARNIA WŁADYSŁAWOWO', 1, %1)")
            .arg(f.width);
    case FieldType::Numeric: {
        // The decimals and their point take room from the whole digits: width 8 with 2 decimals
        // leaves 5, hence n % 100000. The cap of 9 keeps the modulus at one thousand million,
        // within a 32-bit integer.
        const int digits = std::min(f.width - (f.decimals > 0 ? f.decimals + 1 : 0), 9);
        qint64 modulus = 1;
        for (int i = 0; i < digits; ++i)
            modulus *= 10;
        return QStringLiteral("(n % %1)").arg(modulus);
    }
    case FieldType::Logical:
        // SQLite stores 0 or 1 while PostgreSQL needs a boolean. The parity differs too: n = 3 is
        // true in SQLite and false in PostgreSQL, but half the rows are true in both.
        return sqlite ? QStringLiteral("(n % 2)") : QStringLiteral("(n % 2 = 0)");
    case FieldType::Date:
        return sqlite ? QStringLiteral("date('2024-01-01', '+' || (n % 365) || ' days')")
                      : QStringLiteral("DATE '2024-01-01' + (n % 365)");
    case FieldType::DateTime:
        return sqlite ? QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S', '2024-01-01', '+' || (n % 86400) || ' seconds')")
                      : QStringLiteral("TIMESTAMP '2024-01-01' + (n % 86400) * INTERVAL '1 second'");
    }
    // A new field type needs a case above, as an empty expression would leave a gap in the SELECT
    // list.
    return {};
}

// Appends the rows first..last (every 50th with the deletion mark) in one statement.
void fill(Database &db, const TableDef &table, qint64 first, qint64 last)
{
    // The two lists grow in step, the deletion mark first; the INSERT pairs columns with values by
    // position alone.
    QStringList columns{Database::quoted(QString::fromLatin1(schema::deletedColumn))};
    QStringList values{QStringLiteral("(n % 50 = 0)")};
    for (const FieldDef &f : table.fields) {
        columns << Database::quoted(f.name);
        values << valueOf(f, db.engine());
    }
    // Both engines supply the row number as n from a source named s, which lets the same SELECT
    // list serve either. The bounds are inclusive, and the recursive query yields its first row
    // unconditionally, so first must not exceed last.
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

// Fills, exports and measures one engine; false when a step failed.
bool run(const QString &engineName, const Installation &installation, const ConnectionSettings &settings,
         const QList<qint64> &sizes, const QString &work)
{
    const TableDef &statki = schema::table(u"statki");
    auto db = Database::open(settings);
    QList<double> peaks;
    // Rows already in the table. Sizes of 100000 and 1000000 insert 1 to 100000, then 100001 to
    // 1000000; a repeated size inserts nothing and is measured again.
    qint64 filled = 0;
    for (const qint64 rows : sizes) {
        if (rows > filled) {
            fill(*db, statki, filled + 1, rows);
            filled = rows;
        }
        const QString out = work + QStringLiteral("/statki.dbf");
        // The export writes its own file through --out, so its standard output is discarded; the
        // floor's standard output is the data itself and goes to the CSV file.
        const Measured exported = measure({QStringLiteral(KALVESTRA_ADMIN), QStringLiteral("export-dbf"),
                                           QStringLiteral("--root"), installation.root(), QStringLiteral("--table"),
                                           QStringLiteral("statki"), QStringLiteral("--out"), out},
                                          QStringLiteral("/dev/null"));
        const QString csv = work + QStringLiteral("/statki.csv");
        const Measured floor = settings.engine == Engine::Sqlite
            ? measure({QStringLiteral("sqlite3"), QStringLiteral("-csv"), settings.sqliteFile,
                       QStringLiteral("SELECT * FROM statki")},
                      csv)
            : measure({QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"),
                       settings.conninfo, QStringLiteral("-c"), QStringLiteral("\\copy statki TO STDOUT CSV")},
                      csv);
        // If both failed, the message names export-dbf.
        if (!exported.ok || !floor.ok) {
            std::fprintf(stderr, "%s: %s failed at %lld rows\n", qPrintable(engineName),
                         exported.ok ? "the command-line floor" : "export-dbf", static_cast<long long>(rows));
            return false;
        }
        peaks << exported.peakMegabytes;
        std::printf("%-11s %9lld %9.1f %9.2f %11.1f %9.2f %11.1f %7.2f\n", qPrintable(engineName),
                    static_cast<long long>(rows), double(QFileInfo(out).size()) / 1e6, exported.seconds,
                    exported.peakMegabytes, floor.seconds, floor.peakMegabytes, exported.seconds / floor.seconds);
        // Shows each finished line at once, even through a pipe, while the next size is still
        // running.
        std::fflush(stdout);
    }
    // Compares the largest size with the smallest, which relies on ascending sizes: 44 MB against
    // 40 MB prints 1.10.
    if (peaks.size() > 1)
        std::printf("%s: peak memory at %lld rows / at %lld rows: %.2f (flat: about 1)\n", qPrintable(engineName),
                    static_cast<long long>(sizes.last()), static_cast<long long>(sizes.first()),
                    peaks.last() / peaks.first());
    return true;
}

void printImport(const QString &engineName, const char *peer, qint64 reports, const Measured &program,
                 const Measured &floor)
{
    std::printf("%-11s %-24s %9lld %9.2f %11.1f %9.2f %11.1f %7.2f\n", qPrintable(engineName), peer,
                static_cast<long long>(reports), program.seconds, program.peakMegabytes, floor.seconds,
                floor.peakMegabytes, floor.ok ? program.seconds / floor.seconds : 0.0);
    std::fflush(stdout);
}

// Writes a folder of the import's tables with `reports` reports (every 50th with the deletion
// mark), imports it into the installation and loads it with the engine's peer; false when a
// step failed. `peerConninfo` names the server's database for pgdbf's tables.
bool runImport(const QString &engineName, const Installation &installation, const ConnectionSettings &settings,
               qint64 reports, const QString &work, const QString &peerConninfo)
{
    const QString folder = work + QStringLiteral("/import");
    QDir().mkpath(folder);
    {
        auto db = Database::open(settings);
        db->exec(QStringLiteral("DELETE FROM statki"));
        fill(*db, schema::table(u"statki"), 1, reports);
        for (const QString &table : dbfImportTables(true))
            exportTable(*db, schema::table(table), folder + QLatin1Char('/') + table + QStringLiteral(".dbf"));
    }
    std::printf("%-11s %-24s %9s %9s %11s %9s %11s %7s\n", "engine", "import of a folder", "reports", "import s",
                "import MB", "peer s", "peer MB", "ratio");
    const Measured imported
        = measure({QStringLiteral(KALVESTRA_ADMIN), QStringLiteral("import-dbf"), QStringLiteral("--root"),
                   installation.root(), QStringLiteral("--from"), folder, QStringLiteral("--reports")},
                  QStringLiteral("/dev/null"));
    if (!imported.ok) {
        std::fprintf(stderr, "%s: import-dbf failed at %lld reports\n", qPrintable(engineName),
                     static_cast<long long>(reports));
        return false;
    }
    const bool sqlite = settings.engine == Engine::Sqlite;
    const QString peer = sqlite ? QStringLiteral("ogr2ogr") : QStringLiteral("pgdbf");
    if (QStandardPaths::findExecutable(peer).isEmpty()) {
        std::printf("%-11s %-24s %9lld %9.2f %11.1f   (%s is not installed)\n", qPrintable(engineName), "import-dbf",
                    static_cast<long long>(reports), imported.seconds, imported.peakMegabytes, qPrintable(peer));
        return true;
    }
    Measured floor;
    if (sqlite) {
        const QString target = work + QStringLiteral("/ogr2ogr.sqlite");
        QFile::remove(target);
        floor = measure({peer, QStringLiteral("-f"), QStringLiteral("SQLite"), target, folder},
                        QStringLiteral("/dev/null"));
    } else {
        // The benchmark's own folder and server: no quote in them.
        const QString script = QStringLiteral("for f in '%1'/*.dbf; do pgdbf -s cp1250 \"$f\" || exit 1; done | "
                                              "psql -X -q -v ON_ERROR_STOP=1 -d '%2'")
                                   .arg(folder, peerConninfo);
        floor = measure({QStringLiteral("sh"), QStringLiteral("-c"), script}, QStringLiteral("/dev/null"));
    }
    if (!floor.ok) {
        std::fprintf(stderr, "%s: %s failed at %lld reports\n", qPrintable(engineName), qPrintable(peer),
                     static_cast<long long>(reports));
        return false;
    }
    printImport(engineName, sqlite ? "import-dbf / ogr2ogr" : "import-dbf / pgdbf|psql", reports, imported, floor);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString server;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--postgresql")) {
        server = arguments.at(1);
        arguments = arguments.mid(2);
    }
    qint64 reports = 100000;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--import")) {
        reports = std::max<qint64>(arguments.at(1).toLongLong(), 1);
        arguments = arguments.mid(2);
    }
    QList<qint64> sizes;
    for (const QString &a : arguments)
        sizes << a.toLongLong();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    std::sort(sizes.begin(), sizes.end());

    std::printf("export-dbf of statki; time and peak memory of the export process beside the command-line floor\n");
    std::printf("%-11s %9s %9s %9s %11s %9s %11s %7s\n", "engine", "rows", "file MB", "export s", "export MB",
                "floor s", "floor MB", "ratio");
    try {
        {
            QTemporaryDir work;
            const Installation installation(work.filePath(QStringLiteral("root")));
            const ConnectionSettings settings{Engine::Sqlite, installation.sqliteFile(), {}};
            createInstallation(installation, settings, QStringLiteral("kalvestra1"), {});
            if (!run(QStringLiteral("SQLite"), installation, settings, sizes, work.path())
                || !runImport(QStringLiteral("SQLite"), installation, settings, reports, work.path(), {}))
                return 1;
        }
        if (!server.isEmpty()) {
            const QString name = QStringLiteral("kv_export_bench_%1").arg(QCoreApplication::applicationPid());
            auto admin = Database::open({Engine::Postgresql, {}, server});
            const QString peer = name + QStringLiteral("_peer");
            admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            admin->exec(QStringLiteral("CREATE DATABASE %1").arg(peer));
            bool ok = false;
            {
                QTemporaryDir work;
                const Installation installation(work.filePath(QStringLiteral("root")));
                const ConnectionSettings settings{Engine::Postgresql, {}, server + QStringLiteral(" dbname=") + name};
                createInstallation(installation, settings, QStringLiteral("kalvestra1"), {});
                ok = run(QStringLiteral("PostgreSQL"), installation, settings, sizes, work.path())
                    && runImport(QStringLiteral("PostgreSQL"), installation, settings, reports, work.path(),
                                 server + QStringLiteral(" dbname=") + peer);
            }
            admin->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
            admin->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(peer));
            if (!ok)
                return 1;
        }
    } catch (const kalvestra::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
