// The report editor's save on a SQLite database of a busy year:
//
//   save      a new report with 3 child rows appended (numbered, in its own transaction), as
//             "Zapisz formularz" in new mode stores it; edit and correction as the update modes
//             store theirs (target: a save under 20 ms)
//   identical the search for a report identical to the page (the save's step 12)
//   calls     a ship's arrivals and departures in the month (the save's step 6)
//
// each averaged over SAVES runs, over REPORTS stored reports with three child rows each. The
// query plans of the two searches follow the figures.
//
//   save_bench [REPORTS] [SAVES]   (default: 100000 200)

#include "core/error.h"
#include "store/database.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/sqlreportlookups.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

constexpr int ships = 5000;
const QString year = QStringLiteral("2026");

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Reports n = 0 .. count - 1 of three ports in turn, each port numbering its own; ship n % 5000,
// dated through the year. Each has one passenger row and two cargo rows.
void fillReports(Database &db, qint64 count)
{
    // The bounds are the benchmark's own numbers, not outside input.
    const QString series
        = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ")
              .arg(count - 1);
    const QString day = QStringLiteral("date('2026-01-01', '+' || ((n / 3) % 365) || ' days')");
    const QString ship = QStringLiteral("(n % %1)").arg(ships);
    db.exec(
        series
        + QStringLiteral("INSERT INTO statki (kod_portu, nr_form, rok, mc, id_a, nr_statku, nr_wywolaw, nazwa_stat, "
                         "kod_ban4, typ_statku, nosnosc, poj_brutto, poj_netto, kod_ban2, kierunek, lad_lad, "
                         "liczba_lad, data_r, slownik, nip_a) "
                         "SELECT CASE n % 3 WHEN 0 THEN 'PLGDY' WHEN 1 THEN 'PLGDN' ELSE 'PLSZZ' END, "
                         "substr('00000' || (n / 3 + 1), -5, 5) || '26', '2026', substr(DAY, 6, 2), "
                         "'58600012300000', CAST(9000000 + SHIP AS TEXT), 'SP' || SHIP, 'STATEK ' || SHIP, 'PL', "
                         "'10', 1000 + SHIP, 900 + SHIP, 400 + SHIP, 'PL', CASE n % 2 WHEN 0 THEN '1' ELSE '2' END, "
                         "1, 1, DAY, '1', '586-000-12-34' FROM s")
              .replace(QLatin1String("DAY"), day)
              .replace(QLatin1String("SHIP"), ship));
    db.exec(QStringLiteral("INSERT INTO pasazero (kod_portu, nr_form, id_kod_por, liczba_pas) "
                           "SELECT kod_portu, nr_form, 'DEHAM0000', 12 FROM statki"));
    db.exec(QStringLiteral("INSERT INTO przewozy (kod_portu, nr_form, id_kod_por, kod_tow, waga_tow, kod_lad) "
                           "SELECT kod_portu, nr_form, 'NLRTM0000', '011', 500, '11' FROM statki "
                           "UNION ALL SELECT kod_portu, nr_form, 'SEGOT0000', '020', 300, '12' FROM statki"));
    db.exec(QStringLiteral("ANALYZE"));
}

// Page 1 of ship s arriving at PLGDY in March, as the stored reports of the ship have it.
report::Page1 page(int s)
{
    report::Page1 p;
    p.nr_statku = QString::number(9000000 + s);
    p.nr_wywolaw = QStringLiteral("SP%1").arg(s);
    p.nazwa_stat = QStringLiteral("STATEK %1").arg(s);
    p.kod_ban4 = QStringLiteral("PL");
    p.typ_statku = QStringLiteral("10");
    p.nosnosc = 1000 + s;
    p.poj_brutto = 900 + s;
    p.poj_netto = 400 + s;
    p.kod_ban2 = QStringLiteral("PL");
    p.kierunek = report::Direction::Arrival;
    p.lad_lad = true;
    p.liczba_lad = 1;
    p.dzien = QStringLiteral("05");
    p.mc = QStringLiteral("03");
    p.rok = year;
    return p;
}

// A report as the editor hands it over: the `statki` row of page 1 and three child rows.
Report editedReport(int s)
{
    const report::Page1 p = page(s);
    Report r;
    r.statki.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"rok", year).set(u"mc", p.mc);
    r.statki.set(u"nr_statku", p.nr_statku).set(u"nr_wywolaw", p.nr_wywolaw).set(u"nazwa_stat", p.nazwa_stat);
    r.statki.set(u"kod_ban4", p.kod_ban4).set(u"typ_statku", p.typ_statku).set(u"kod_ban2", p.kod_ban2);
    r.statki.set(u"nosnosc", p.nosnosc).set(u"poj_brutto", p.poj_brutto).set(u"poj_netto", p.poj_netto);
    r.statki.set(u"kierunek", QStringLiteral("1")).set(u"lad_lad", true).set(u"liczba_lad", 1);
    r.statki.set(u"data_r", QDate(2026, 3, 5)).set(u"slownik", QStringLiteral("1"));
    r.statki.set(u"nip_a", QStringLiteral("586-000-12-34"));
    Record pas(schema::table(u"pasazero"));
    pas.set(u"id_kod_por", QStringLiteral("DEHAM0000")).set(u"liczba_pas", 12);
    Record cargo(schema::table(u"przewozy"));
    cargo.set(u"id_kod_por", QStringLiteral("NLRTM0000")).set(u"kod_tow", QStringLiteral("011")).set(u"waga_tow", 500);
    Record more = cargo;
    more.set(u"kod_tow", QStringLiteral("020")).set(u"waga_tow", 300);
    r.pasazero = {pas};
    r.przewozy = {cargo, more};
    return r;
}

void printFigure(const char *what, double total, int runs)
{
    std::printf("%-34s %10.3f ms\n", what, total / runs);
    std::fflush(stdout);
}

void printPlan(Database &db, const char *what, const Query &query)
{
    QVariantList params;
    const QString sql = Table(db, u"statki").selectSql(query, params);
    std::printf("\n%s:\n", what);
    QSqlQuery plan = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
    while (plan.next())
        std::printf("  %s\n", qPrintable(plan.value(3).toString()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const qint64 reports = std::max<qint64>(arguments.value(0, QStringLiteral("100000")).toLongLong(), 1);
    const int runs = std::max(arguments.value(1, QStringLiteral("200")).toInt(), 1);
    try {
        QTemporaryDir work;
        auto db = Database::open({Engine::Sqlite, work.filePath(QStringLiteral("bench.db")), {}});
        {
            Transaction t(*db);
            createAllTables(*db);
            fillReports(*db, reports);
            t.commit();
        }
        std::printf("%lld reports, %lld child rows; %d runs each\n", static_cast<long long>(reports),
                    static_cast<long long>(3 * reports), runs);

        ReportRepository repository(*db);
        QElapsedTimer timer;
        QStringList saved;
        double total = 0;
        for (int i = 0; i < runs; ++i) {
            Report r = editedReport(i % ships);
            timer.start();
            saved << repository.append(r, year);
            total += milliseconds(timer);
        }
        printFigure("save, new report", total, runs);

        total = 0;
        for (int i = 0; i < runs; ++i) {
            Report r = *repository.find(QStringLiteral("PLGDY"), saved.at(i));
            r.statki.set(u"liczba_lad", 2);
            r.przewozy.removeLast();
            timer.start();
            repository.rewrite(r);
            total += milliseconds(timer);
        }
        printFigure("save, edit mode", total, runs);

        total = 0;
        for (int i = 0; i < runs; ++i) {
            Report r = editedReport(i % ships);
            timer.start();
            repository.correct(r, saved.at(i), year);
            total += milliseconds(timer);
        }
        printFigure("save, correction", total, runs);

        const SqlReportLookups lookups(*db);
        qint64 found = 0;
        timer.start();
        for (int i = 0; i < runs; ++i)
            found += lookups
                         .identicalReport(QStringLiteral("PLGDY"), page(i * 7 % ships), QDate(2026, 3, 5), std::nullopt)
                         .has_value();
        printFigure("identical report search", milliseconds(timer), runs);

        qint64 calls = 0;
        timer.start();
        for (int i = 0; i < runs; ++i) {
            const report::CallCounts counts = lookups.calls(QStringLiteral("PLGDY"), page(i * 7 % ships), {});
            calls += counts.arrivals + counts.departures;
        }
        printFigure("arrivals and departures count", milliseconds(timer), runs);
        std::printf("(%lld identical reports found, %lld calls counted)\n", static_cast<long long>(found),
                    static_cast<long long>(calls));

        printPlan(
            *db, "identical report search",
            SqlReportLookups::identicalReportQuery(QStringLiteral("PLGDY"), page(7), QDate(2026, 3, 5), std::nullopt));
        printPlan(*db, "arrivals and departures count", SqlReportLookups::callsQuery(QStringLiteral("PLGDY"), page(7)));
    } catch (const kalvestra::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
