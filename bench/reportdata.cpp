/*
 * Fills a benchmark database with synthetic reports by INSERT ... SELECT statements over a
 * generated run of integers n. Every column is computed from n, so the child tables repeat the
 * parent's port and number without reading it back. The helpers hide the SQL differences between
 * SQLite and the other engine, and one lambda expands the same placeholders in each statement,
 * which keeps the keys of the four tables equal. Dictionary tables come separately, from CSV
 * files.
 */
#include "reportdata.h"

#include "core/error.h"
#include "store/installer.h"

#include <QDir>
#include <QFile>

namespace kalvestra::bench {

using store::Engine;

namespace {

// The statement's rows n = first .. last and the text that names them after FROM.
struct Series
{
    // Goes before INSERT; empty when the engine's series needs no WITH clause.
    QString with;
    QString source;
};

Series series(Engine engine, qint64 first, qint64 last)
{
    // The recursion emits its first row before testing the bound, so first = last gives one row,
    // and so would last < first.
    if (engine == Engine::Sqlite)
        return {QStringLiteral("WITH RECURSIVE s(n) AS (SELECT %1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) ")
                    .arg(first)
                    .arg(last),
                QStringLiteral("s")};
    return {{}, QStringLiteral("generate_series(%1, %2) AS s(n)").arg(first).arg(last)};
}

// An integer expression as text of `width` digits with leading zeros.
QString padded(Engine engine, const QString &expression, int width)
{
    // printf's own per cent signs kept out of QString::arg.
    if (engine == Engine::Sqlite)
        return QStringLiteral("printf('%0") + QString::number(width) + QStringLiteral("d', ") + expression
            + QLatin1Char(')');
    // lpad also cuts text longer than the width, so the width must fit the largest value.
    return QStringLiteral("lpad(CAST(%1 AS TEXT), %2, '0')").arg(expression).arg(width);
}

} // namespace

void fillReports(store::Database &db, const ReportSpread &spread)
{
    // Must come before the series is built: with count 0 SQLite would still produce row n = first.
    if (spread.count <= 0)
        return;
    if (spread.first < 0 || spread.first + spread.count > maxReports)
        throw Error(QStringLiteral("Reports beyond %1 cannot be numbered").arg(maxReports));
    const Engine engine = db.engine();
    const Series rows = series(engine, spread.first, spread.first + spread.count - 1);
    // Integer division: n = 250007 gives 2026 - 2 = 2024. The parentheses let a later % 100 apply
    // to the whole difference.
    const QString year = QStringLiteral("(2026 - n / 100000)");
    // Ends up in a date, so months must lie in 1 to 12.
    const QString month = QStringLiteral("(1 + n % %1)").arg(spread.months);
    const QString ship = QStringLiteral("(n % %1)").arg(spread.ships);
    const QString date = engine == Engine::Sqlite
        ? QStringLiteral("printf('%04d-%02d-10', ") + year + QStringLiteral(", ") + month + QLatin1Char(')')
        : QStringLiteral("make_date(%1, %2, 10)").arg(year, month);
    // Replacements run in sequence over the whole text, so a token inside an already inserted
    // condition is expanded too. Matching is case-sensitive, which spares the lower-case column
    // names. The conditions get parentheses to stay one operand. NUMBER for n = 250007 becomes
    // '50007' || '24', that is 5000724.
    auto statement = [&](const char *sql) {
        QString text = rows.with + QLatin1String(sql);
        return text.replace(QLatin1String("SOURCE"), rows.source)
            .replace(QLatin1String("DELETED"), QLatin1Char('(') + spread.deleted + QLatin1Char(')'))
            .replace(QLatin1String("SENT"), QLatin1Char('(') + spread.sent + QLatin1Char(')'))
            .replace(QLatin1String("NUMBER"),
                     padded(engine, QStringLiteral("n % 100000"), 5) + QStringLiteral(" || ")
                         + padded(engine, year + QStringLiteral(" % 100"), 2))
            .replace(QLatin1String("YEAR"), QStringLiteral("CAST(%1 AS TEXT)").arg(year))
            .replace(QLatin1String("MONTH"), padded(engine, month, 2))
            .replace(QLatin1String("DATE"), date)
            .replace(QLatin1String("SHIP"), ship);
    };
    const QVariantList portAndAgent{benchPort, spread.agent};
    // Flags are written as comparisons such as 0 = 1 to have a boolean type on both engines. The
    // two question marks bind in order, port first and agent last.
    db.exec(statement("INSERT INTO statki (delmark, kod_portu, nr_form, rok, mc, id_a, nr_statku, nr_wywolaw, "
                      "nazwa_stat, kod_ban4, typ_statku, nosnosc, poj_brutto, poj_netto, kod_ban2, kierunek, "
                      "bal_lad, lad_bal, lad_lad, bal_bal, liczba_lad, liczba_bal, data_r, wyslany, usuniety, "
                      "bledny, uznany_k, slownik, il_kor, nip_a) "
                      "SELECT DELETED, ?, NUMBER, YEAR, MONTH, '58600012300000', CAST(9000000 + SHIP AS TEXT), "
                      "'SP' || CAST(SHIP AS TEXT), 'STATEK ' || CAST(SHIP AS TEXT), "
                      "CASE SHIP % 3 WHEN 0 THEN 'PL' WHEN 1 THEN 'DE' ELSE 'MT' END, '10', 5000 + SHIP, "
                      "4000 + SHIP, 2000, 'DE', CASE n % 2 WHEN 0 THEN '1' ELSE '2' END, 0 = 1, 0 = 1, n % 2 = 0, "
                      "n % 2 = 1, 1 - n % 2, n % 2, DATE, CASE WHEN SENT THEN 'X' ELSE '' END, "
                      "CASE WHEN DELETED THEN '*' ELSE '' END, CASE n % 7 WHEN 0 THEN 'X' ELSE '' END, '', '1', "
                      "0, ? FROM SOURCE"),
            portAndAgent);
    db.exec(statement("INSERT INTO pasazero (delmark, kod_portu, nr_form, id_kod_por, liczba_pas, liczba_4a, bal, "
                      "usuniety) SELECT DELETED, ?, NUMBER, 'DEHAM0000', n % 50, 0, n % 5 = 0, "
                      "CASE WHEN DELETED THEN '*' ELSE '' END FROM SOURCE"),
            {benchPort});
    // The pair table doubles each n, and WHERE drops k = 1 for odd n: n = 4 gets two equal rows, n
    // = 5 one.
    db.exec(statement("INSERT INTO przewozy (delmark, kod_portu, nr_form, id_kod_por, kod_tow, waga_tow, kod_lad, "
                      "l_jed_o, l_jed_pus, l_jed_wyp, usuniety) "
                      "SELECT DELETED, ?, NUMBER, 'NLRTM0000', '011', 100 + n % 1000, "
                      "CASE n % 10 WHEN 0 THEN '53' ELSE '31' END, 2, 0, 2, CASE WHEN DELETED THEN '*' ELSE '' END "
                      "FROM SOURCE, (SELECT 0 AS k UNION ALL SELECT 1) AS pair WHERE k = 0 OR n % 2 = 0 "
                      "ORDER BY n, k"),
            {benchPort});
    db.exec(statement("INSERT INTO balasty (delmark, kod_portu, nr_form, id_kod_por, liczba, usuniety) "
                      "SELECT DELETED, ?, NUMBER, 'SEMMA0000', 1, CASE WHEN DELETED THEN '*' ELSE '' END "
                      "FROM SOURCE WHERE n % 2 = 1"),
            {benchPort});
    // Refreshes the planner's statistics, so that later queries are planned for the filled tables.
    db.exec(QStringLiteral("ANALYZE"));
}

// Each name serves as both file stem and target table. Loading follows the list's order and stops
// with an Error at the first file that does not open, after the earlier ones were loaded.
void loadDictionaries(store::Database &db, const QString &dataFolder, const QStringList &tables)
{
    const QDir data(dataFolder);
    for (const QString &table : tables) {
        QFile file(data.filePath(table + QStringLiteral(".csv")));
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Brak pliku %1").arg(file.fileName()));
        store::loadCsv(db, table, file.readAll());
    }
}

} // namespace kalvestra::bench
