// The report register's search on a SQLite database of one busy port: REPORTS reports of one
// port and agent (5000 ships calling again and again through the months, 100 000 reports a year
// back from 2026, nine in ten sent, one in 97 deleted), with the flag and agent dictionaries. For
// each search the register runs (the count of the list, then its first screen of 40 rows) the
// time of the count, of the rows and of both, averaged over RUNS runs (target: both under 30 ms,
// at 1 000 000 reports too):
//
//   no condition      the agent's whole register of the port
//   call sign         one ship's reports by its call sign
//   month             the calls of March of the year 2026
//   status+direction  the sent arrivals
//
// Then a window of 100 rows half-way down the agent's register, read as the list reads it.
//
//   register_bench [REPORTS] [RUNS]   (default: 100000 50)

#include "core/error.h"
#include "reportdata.h"
#include "store/database.h"
#include "store/reportregister.h"
#include "store/schemasql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

constexpr int ships = 5000;
const QString &port = bench::benchPort;
const QString &agent = bench::benchAgent;

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The register's reports (made by reportdata.h) and the flag and agent dictionaries it joins.
void fill(Database &db, qint64 count)
{
    bench::ReportSpread spread;
    spread.count = count;
    spread.ships = ships;
    spread.sent = QStringLiteral("n % 10 <> 0");
    spread.deleted = QStringLiteral("n % 97 = 0");
    bench::fillReports(db, spread);
    db.exec(QStringLiteral("INSERT INTO bandery (kod_ban4, kraj, country) VALUES ('PL', 'Polska', 'Poland'), "
                           "('DE', 'Niemcy', 'Germany'), ('MT', 'Malta', 'Malta')"));
    db.exec(QStringLiteral("INSERT INTO agenci (id_a, imie_a, nazwisko_a, nip_a) "
                           "VALUES ('58600012300000', 'Jan', 'Kowalski', ?)"),
            {agent});
}

struct Search
{
    const char *name;
    RegisterFilter filter;
};

RegisterFilter agentsRegister()
{
    RegisterFilter f;
    f.port = port;
    f.agentNip = agent;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const qint64 reports
        = std::clamp<qint64>(arguments.value(0, QStringLiteral("100000")).toLongLong(), 1, bench::maxReports);
    const int runs = std::max(arguments.value(1, QStringLiteral("50")).toInt(), 1);
    try {
        QTemporaryDir work;
        auto db = Database::open({Engine::Sqlite, work.filePath(QStringLiteral("bench.db")), {}});
        {
            Transaction t(*db);
            createAllTables(*db);
            fill(*db, reports);
            t.commit();
        }

        QList<Search> searches;
        searches << Search{"no condition", agentsRegister()};
        RegisterFilter callSign = agentsRegister();
        callSign.callSign = QStringLiteral("SP42");
        searches << Search{"call sign", callSign};
        RegisterFilter month = agentsRegister();
        month.month = 3;
        month.year = QStringLiteral("2026");
        searches << Search{"month", month};
        RegisterFilter sentArrivals = agentsRegister();
        sentArrivals.status = RegisterFilter::Status::Sent;
        sentArrivals.direction = RegisterFilter::Direction::Arrival;
        searches << Search{"status+direction", sentArrivals};

        std::printf("%lld reports of one port and agent; %d runs each\n\n", static_cast<long long>(reports), runs);
        std::printf("%-18s %8s %12s %12s %12s\n", "search", "listed", "count, ms", "40 rows, ms", "both, ms");
        const ReportRegister reg(*db);
        QElapsedTimer timer;
        for (const Search &s : searches) {
            double counting = 0;
            double reading = 0;
            qint64 listed = 0;
            qint64 read = 0;
            for (int i = 0; i < runs; ++i) {
                timer.start();
                listed = reg.count(s.filter);
                counting += milliseconds(timer);
                timer.start();
                read += reg.rows(s.filter, 0, 40).size();
                reading += milliseconds(timer);
            }
            std::printf("%-18s %8lld %12.3f %12.3f %12.3f\n", s.name, static_cast<long long>(listed), counting / runs,
                        reading / runs, (counting + reading) / runs);
            if (read != qint64(runs) * std::min<qint64>(listed, 40))
                throw Error(
                    QStringLiteral("%1: the first screen is not the list's first rows").arg(QLatin1String(s.name)));
        }
        // A window of 100 rows half-way down the whole register, as the list reads it when scrolled
        // there: counted off from the first row, and read on from the last row of the window above.
        const RegisterFilter &whole = searches.first().filter;
        const qint64 middle = reg.count(whole) / 2;
        const QList<RegisterRow> above = reg.rows(whole, middle - 1, 1);
        if (above.isEmpty())
            throw Error(QStringLiteral("no row half-way down the register"));
        double byOffset = 0;
        double byKey = 0;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            const QList<RegisterRow> counted = reg.rows(whole, middle, 100);
            byOffset += milliseconds(timer);
            timer.start();
            const QList<RegisterRow> keyed = reg.rows(whole, above.first(), 100);
            byKey += milliseconds(timer);
            if (counted.size() != keyed.size() || counted.first().recno != keyed.first().recno)
                throw Error(QStringLiteral("the window read on is not the window counted off"));
        }
        std::printf("\nwindow of 100 rows at row %lld: %.3f ms counted off, %.3f ms read on from the row above\n",
                    static_cast<long long>(middle), byOffset / runs, byKey / runs);
    } catch (const kalvestra::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
