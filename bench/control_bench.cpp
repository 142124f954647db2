// The store's side of the month's entry/exit control on a SQLite database of one port and agent:
// REPORTS unsent reports with three child rows each (one passenger row, one cargo row, and a
// second cargo row or a ballast row), 500 more deleted ones with their rows carrying the deletion
// mark, SENT sent reports with their rows (a port's earlier months), and the delivered
// dictionaries. Prints the time of each step of a control run:
//
//   pack           the deleted reports and their rows removed (once)
//   dictionaries   the six dictionaries the rules look codes up in
//   unsent         the unsent reports with their child rows (target: well under 200 ms)
//   marks          the marks of one in ten reports and one weight in a hundred reports reset,
//                  with the blanking of the others, in one transaction
//   rules          every unsent report checked by the control's rules
//   month          the reports of March for the balance
//   balance        their arrivals and departures per ship
//
// every step but the packing averaged over RUNS runs, and their sum: one whole control
// (target: under 500 ms for 10 000 reports).
//
//   control_bench [REPORTS] [SENT] [RUNS]   (default: 10000 0 5)

#include "core/control/controlrules.h"
#include "core/error.h"
#include "store/controlrepository.h"
#include "store/installer.h"
#include "store/schemasql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

constexpr qint64 deleted = 500;
const QString port = QStringLiteral("PLGDY");
const QString agent = QStringLiteral("586-000-12-34");

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void loadDictionaries(Database &db)
{
    const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
    for (const char *table : {"pl_porty", "bandery", "kraje", "typystat", "porty", "grupylad"}) {
        QFile file(data.filePath(QLatin1String(table) + QLatin1String(".csv")));
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Brak pliku %1").arg(file.fileName()));
        loadCsv(db, QLatin1String(table), file.readAll());
    }
}

// Reports n = 0 .. count - 1 numbered n (seven digits) in the year 2026, of the months in turn: the first
// `unsent` of them unsent, the next 500 deleted, the rest sent. Their rows in the same order.
void fillReports(Database &db, qint64 unsent, qint64 sent)
{
    const qint64 count = unsent + deleted + sent;
    // The bounds are the benchmark's own numbers, not outside input.
    const QString series
        = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ")
              .arg(count - 1);
    const QString isDeleted = QStringLiteral("(n >= %1 AND n < %2)").arg(unsent).arg(unsent + deleted);
    const QString isSent = QStringLiteral("(n >= %1)").arg(unsent + deleted);
    auto statement = [&](const char *sql) {
        QString text = series + QLatin1String(sql);
        return text.replace(QLatin1String("DELETED"), isDeleted)
            .replace(QLatin1String("SENT"), isSent)
            .replace(QLatin1String("NUMBER"), QStringLiteral("substr('0000000' || n, -7, 7)"));
    };
    db.exec(statement("INSERT INTO statki (delmark, kod_portu, nr_form, rok, mc, id_a, nr_statku, nr_wywolaw, "
                      "nazwa_stat, kod_ban4, typ_statku, nosnosc, poj_brutto, poj_netto, kod_ban2, kierunek, "
                      "bal_lad, lad_bal, lad_lad, bal_bal, liczba_lad, liczba_bal, data_r, wyslany, usuniety, "
                      "bledny, uznany_k, slownik, il_kor, nip_a) "
                      "SELECT DELETED, ?, NUMBER, '2026', substr('0' || (1 + n % 12), -2, 2), '58600012300000', "
                      "CAST(9000000 + n % 2000 AS TEXT), 'SP' || (n % 2000), 'STATEK ' || (n % 2000), 'MT', '10', "
                      "5000 + n % 2000, 4000 + n % 2000, 2000, 'DE', CASE n % 2 WHEN 0 THEN '1' ELSE '2' END, "
                      "0, 0, n % 2 = 0, n % 2 = 1, n % 2 = 0, n % 2, '2026-' || substr('0' || (1 + n % 12), -2, 2) "
                      "|| '-10', CASE WHEN SENT THEN 'X' ELSE '' END, CASE WHEN DELETED THEN '*' ELSE '' END, "
                      "CASE n % 7 WHEN 0 THEN 'X' ELSE '' END, '', '1', 0, ? FROM s"),
            {port, agent});
    db.exec(statement("INSERT INTO pasazero (delmark, kod_portu, nr_form, id_kod_por, liczba_pas, liczba_4a, bal, "
                      "usuniety) SELECT DELETED, ?, NUMBER, 'DEHAM0000', n % 50, 0, n % 5 = 0, "
                      "CASE WHEN DELETED THEN '*' ELSE '' END FROM s"),
            {port});
    db.exec(statement("INSERT INTO przewozy (delmark, kod_portu, nr_form, id_kod_por, kod_tow, waga_tow, kod_lad, "
                      "l_jed_o, l_jed_pus, l_jed_wyp, usuniety) "
                      "SELECT DELETED, ?, NUMBER, 'NLRTM0000', '011', 100 + n % 1000, "
                      "CASE n % 10 WHEN 0 THEN '53' ELSE '31' END, 2, 0, 2, CASE WHEN DELETED THEN '*' ELSE '' END "
                      "FROM s, (SELECT 0 AS k UNION ALL SELECT 1) WHERE k = 0 OR n % 2 = 0 ORDER BY n, k"),
            {port});
    db.exec(statement("INSERT INTO balasty (delmark, kod_portu, nr_form, id_kod_por, liczba, usuniety) "
                      "SELECT DELETED, ?, NUMBER, 'SEMMA0000', 1, CASE WHEN DELETED THEN '*' ELSE '' END "
                      "FROM s WHERE n % 2 = 1"),
            {port});
    db.exec(QStringLiteral("ANALYZE"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const qint64 unsent = std::clamp<qint64>(arguments.value(0, QStringLiteral("10000")).toLongLong(), 1, 100000);
    const qint64 sent = std::clamp<qint64>(arguments.value(1, QStringLiteral("0")).toLongLong(), 0, 1000000);
    const int runs = std::max(arguments.value(2, QStringLiteral("5")).toInt(), 1);
    try {
        QTemporaryDir work;
        auto db = Database::open({Engine::Sqlite, work.filePath(QStringLiteral("bench.db")), {}});
        {
            Transaction t(*db);
            createAllTables(*db);
            loadDictionaries(*db);
            fillReports(*db, unsent, sent);
            t.commit();
        }
        ControlRepository control(*db);
        std::printf("%lld unsent reports of one port and agent (%lld child rows), %lld deleted, %lld sent; "
                    "%d runs each\n\n",
                    static_cast<long long>(unsent), static_cast<long long>(3 * unsent), static_cast<long long>(deleted),
                    static_cast<long long>(sent), runs);
        std::printf("%-14s %10s %12s\n", "step", "rows", "ms");
        QElapsedTimer timer;

        const qint64 before = control.reportRows();
        timer.start();
        control.pack();
        double total = milliseconds(timer);
        std::printf("%-14s %10lld %12.3f\n", "pack", static_cast<long long>(before - control.reportRows()), total);

        double elapsed = 0;
        control::ControlDictionaries dictionaries;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            dictionaries = control.dictionaries();
            elapsed += milliseconds(timer);
        }
        const qint64 codes = dictionaries.pl_porty.size() + dictionaries.bandery.size() + dictionaries.kraje.size()
            + dictionaries.typystat.size() + dictionaries.porty.size() + dictionaries.grupylad.size();
        std::printf("%-14s %10lld %12.3f\n", "dictionaries", static_cast<long long>(codes), elapsed / runs);
        total += elapsed / runs;

        elapsed = 0;
        QList<control::ControlReport> reports;
        for (int i = 0; i < runs; ++i) {
            reports.clear(); // the last run's reports let go of outside the time
            timer.start();
            reports = control.unsentReports(port, agent);
            elapsed += milliseconds(timer);
        }
        qint64 children = 0;
        for (const control::ControlReport &r : reports)
            children += r.pasazero.size() + r.balasty.size() + r.przewozy.size();
        if (reports.size() != unsent || children != 3 * unsent)
            throw Error(QStringLiteral("%1 reports with %2 child rows read, not %3 with %4")
                            .arg(reports.size())
                            .arg(children)
                            .arg(unsent)
                            .arg(3 * unsent));
        std::printf("%-14s %10lld %12.3f\n", "unsent", static_cast<long long>(reports.size() + children),
                    elapsed / runs);
        total += elapsed / runs;

        elapsed = 0;
        qint64 findings = 0;
        for (int i = 0; i < runs; ++i) {
            QList<control::ControlReport> checked = reports;
            findings = 0;
            timer.start();
            for (control::ControlReport &r : checked)
                findings += control::checkReport(r, dictionaries, QStringLiteral("2026")).findings.size();
            elapsed += milliseconds(timer);
        }
        std::printf("%-14s %10lld %12.3f\n", "rules", static_cast<long long>(findings), elapsed / runs);
        total += elapsed / runs;

        QList<ControlMark> marks;
        QList<qint64> weights;
        for (qsizetype i = 0; i < reports.size(); ++i) {
            if (i % 10 == 0)
                marks.append({reports[i].recno, i % 20 == 0 ? QStringLiteral("X") : QString(), QStringLiteral("X")});
            if (i % 100 == 0)
                weights.append(reports[i].przewozy.first().recno);
        }
        elapsed = 0;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            Transaction t(*db);
            control.writeMarks(port, agent, reports, marks, weights);
            t.commit();
            elapsed += milliseconds(timer);
        }
        std::printf("%-14s %10lld %12.3f\n", "marks", static_cast<long long>(marks.size() + weights.size()),
                    elapsed / runs);
        total += elapsed / runs;

        elapsed = 0;
        QList<control::MonthCall> calls;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            calls = control.monthCalls(port, agent, QStringLiteral("03"));
            elapsed += milliseconds(timer);
        }
        std::printf("%-14s %10lld %12.3f\n", "month", static_cast<long long>(calls.size()), elapsed / runs);
        total += elapsed / runs;

        elapsed = 0;
        qint64 ships = 0;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            ships = control::entryExitBalance(calls, dictionaries.bandery, dictionaries.kraje).list_wej.size();
            elapsed += milliseconds(timer);
        }
        std::printf("%-14s %10lld %12.3f\n", "balance", static_cast<long long>(ships), elapsed / runs);
        total += elapsed / runs;
        std::printf("\n%-14s %10s %12.3f\n", "control", "", total);
    } catch (const kalvestra::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
