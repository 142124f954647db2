// The store's side of a dispatch on a database of one port and agent: REPORTS reports of
// January to March (a third of each month; half of March 2026's sent before; 100 000 a year back
// from 2026) with three child rows each (one passenger row, one cargo row, and a second cargo row
// or a ballast row), and OTHER reports of another agent. Prints the time of each step of a
// dispatch of March:
//
//   copies     the seven table copies the package carries, as dBase files written into its members
//   mark       the sent marks of the dispatch (March's sent reports unsent again, then every
//              unsent report up to March marked and listed), inside a transaction rolled back
//              after each run (target on SQLite: well under 300 ms for 10 000 reports)
//   package    the dispatch list, file list and variables, and the cabinet read from the members
//   commit     one more dispatch, its transaction committed, once
//
// copies, mark and package averaged over RUNS runs, and their sum: one whole package (target:
// under 1 s for 10 000 reports); then the peak resident memory of the process so far.
//
//   dispatch_bench [--postgresql CONNINFO] [REPORTS] [OTHER] [RUNS]   (default: 10000 1000 5)
//
// CONNINFO names a PostgreSQL server where the benchmark may create and drop a database of its
// own; without it only SQLite is measured.

#include "core/error.h"
#include "formats/package/package.h"
#include "reportdata.h"
#include "store/dispatchrepository.h"
#include "store/schemasql.h"
#include "store/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString &port = bench::benchPort;
const QString &agent = bench::benchAgent;
const QString otherAgent = QStringLiteral("586-000-12-35");

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Sizes
{
    qint64 reports = 10000;
    qint64 other = 1000;
    int runs = 5;
};

void insert(Table &table, const QList<std::pair<const char16_t *, QVariant>> &fields)
{
    Record r(table.def());
    for (const auto &[field, value] : fields)
        r.set(field, value);
    table.insert(r);
}

// Reports n = first .. first + count - 1 of an agent (made by reportdata.h), of the months
// January to March in turn, the even ones of March 2026 sent.
void fillReports(Database &db, const QString &nip, qint64 first, qint64 count)
{
    bench::ReportSpread spread;
    spread.first = first;
    spread.count = count;
    spread.agent = nip;
    spread.months = 3;
    spread.sent = QStringLiteral("n % 3 = 2 AND n % 2 = 0 AND n < 100000");
    bench::fillReports(db, spread);
}

void fill(Database &db, const Sizes &sizes)
{
    Transaction t(db);
    createAllTables(db);
    Table agenci(db, u"agenci");
    insert(agenci,
           {{u"id_a", QStringLiteral("58600012300000")},
            {u"imie_a", QStringLiteral("Zdzisław")},
            {u"nazwisko_a", QStringLiteral("Żółkiewski")},
            {u"email", QStringLiteral("biuro@port.pl")},
            {u"nip_a", agent}});
    Table sprawozd(db, u"sprawozd");
    insert(sprawozd,
           {{u"regon", QStringLiteral("58600012300000")},
            {u"nazwa", QStringLiteral("Agencja Morska")},
            {u"miasto", QStringLiteral("Gdańsk")}});
    Table portMeld(db, u"port_meld");
    insert(portMeld, {{u"kod_portu", port}, {u"wybrany_port", true}});
    insert(portMeld, {{u"kod_portu", QStringLiteral("PLGDN")}, {u"wybrany_port", false}});
    fillReports(db, agent, 0, sizes.reports);
    fillReports(db, otherAgent, sizes.reports, sizes.other);
    t.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

void measure(const char *engine, Database &db, const Sizes &sizes)
{
    fill(db, sizes);
    DispatchRepository dispatch(db);
    std::printf("%s: %lld reports of one port and agent (%lld child rows), %lld of another agent; %d runs each\n",
                engine, static_cast<long long>(sizes.reports), static_cast<long long>(3 * sizes.reports),
                static_cast<long long>(sizes.other), sizes.runs);
    std::printf("%-10s %12s %12s\n", "step", "rows/bytes", "ms");
    QElapsedTimer timer;

    // Every copy written into the package as the dispatch writes it; the last run's package is kept.
    const QDate march(2026, 3, 31);
    const QDateTime made(march, QTime(12, 0));
    double elapsed = 0;
    std::unique_ptr<package::Writer> writer;
    for (int i = 0; i < sizes.runs; ++i) {
        writer.reset();
        timer.start();
        writer = std::make_unique<package::Writer>(made);
        for (const QString &table : DispatchRepository::copiedTables())
            writer->addCopy(table, [&](QIODevice *file) { dispatch.writeCopy(table, agent, file); });
        elapsed += milliseconds(timer);
    }
    std::printf("%-10s %12lld %12.3f\n", "copies", static_cast<long long>(DispatchRepository::copiedTables().size()),
                elapsed / sizes.runs);
    double total = elapsed / sizes.runs;

    elapsed = 0;
    DispatchSelection selection;
    for (int i = 0; i < sizes.runs; ++i) {
        Transaction t(db);
        timer.start();
        selection = dispatch.markSent(port, agent, march);
        elapsed += milliseconds(timer);
    }
    if (selection.listed.size() != sizes.reports || selection.marked != sizes.reports)
        throw Error(QStringLiteral("%1 reports listed and %2 marked, not %3")
                        .arg(selection.listed.size())
                        .arg(selection.marked)
                        .arg(sizes.reports));
    std::printf("%-10s %12lld %12.3f   (%d unmarked first)\n", "mark", static_cast<long long>(sizes.reports),
                elapsed / sizes.runs, selection.unmarked);
    total += elapsed / sizes.runs;

    elapsed = 0;
    QByteArray cabinet;
    const package::Variables variables{port,
                                       QStringLiteral("5860001234"),
                                       march,
                                       0,
                                       package::reportCount(selection.listed.size()),
                                       QStringLiteral("12345678500000")};
    for (int i = 0; i < sizes.runs; ++i) {
        timer.start();
        cabinet = writer->cabinet(package::wykExp(selection.listed), variables);
        elapsed += milliseconds(timer);
    }
    std::printf("%-10s %12lld %12.3f\n", "package", static_cast<long long>(cabinet.size()), elapsed / sizes.runs);
    total += elapsed / sizes.runs;
    std::printf("%-10s %12s %12.3f\n", "whole", "", total);
    // What one dispatch holds is let go of first: the commit is measured alone.
    selection = {};
    cabinet.clear();
    writer.reset();

    timer.start();
    {
        Transaction t(db);
        selection = dispatch.markSent(port, agent, march);
        t.commit();
    }
    std::printf("%-10s %12lld %12.3f\n", "commit", static_cast<long long>(selection.marked), milliseconds(timer));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-10s %12s %12.1f\n\n", "peak MB", "", double(usage.ru_maxrss) / 1024);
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
    Sizes sizes;
    sizes.other = std::clamp<qint64>(arguments.value(1, QStringLiteral("1000")).toLongLong(), 0, 9000);
    sizes.reports = std::clamp<qint64>(arguments.value(0, QStringLiteral("10000")).toLongLong(), 1,
                                       bench::maxReports - sizes.other);
    sizes.runs = std::max(arguments.value(2, QStringLiteral("5")).toInt(), 1);
    try {
        {
            QTemporaryDir work;
            auto db = Database::open({Engine::Sqlite, work.filePath(QStringLiteral("bench.db")), {}});
            measure("SQLite", *db, sizes);
        }
        if (!server.isEmpty()) {
            const QString name = QStringLiteral("kv_dispatch_bench_%1").arg(QCoreApplication::applicationPid());
            auto admin = Database::open({Engine::Postgresql, {}, server});
            admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            try {
                auto db = Database::open({Engine::Postgresql, {}, server + QStringLiteral(" dbname=") + name});
                measure("PostgreSQL", *db, sizes);
            } catch (const kalvestra::Error &) {
                admin->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
                throw;
            }
            admin->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
        }
    } catch (const kalvestra::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
