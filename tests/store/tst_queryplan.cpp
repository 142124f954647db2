#include "store/controlrepository.h"
#include "store/reportregister.h"
#include "store/schemasql.h"
#include "store/sqlreportlookups.h"
#include "store/table.h"
#include "testdatabase.h"

#include <QDate>
#include <QRegularExpression>
#include <QTest>

using namespace kalvestra::store;

Q_DECLARE_METATYPE(kalvestra::store::Query)

namespace {

const QString port = QStringLiteral("PLGDY");
const QString agent = QStringLiteral("586-000-12-34");

// A row of `statki` as a window holds it when it pages on from it.
Record reportRow()
{
    Record row(schema::table(u"statki"));
    row.set(u"kod_portu", port).set(u"nr_form", QStringLiteral("0004224")).set(u"nip_a", agent);
    row.setStored(4711, false);
    return row;
}

// The page-1 particulars of a ship the fixture holds reports of.
kalvestra::report::Page1 shipPage()
{
    kalvestra::report::Page1 page;
    page.nr_statku = QStringLiteral("9000042");
    page.nr_wywolaw = QStringLiteral("SP42");
    page.nazwa_stat = QStringLiteral("STATEK 42");
    page.kod_ban4 = QStringLiteral("PL");
    page.typ_statku = QStringLiteral("10");
    page.nosnosc = 420;
    page.kod_ban2 = QStringLiteral("PL");
    page.kierunek = kalvestra::report::Direction::Departure;
    page.lad_lad = true;
    page.liczba_lad = 1;
    page.mc = QStringLiteral("03");
    return page;
}

// A parameter written into the statement for the server's EXPLAIN, which takes no parameters.
QString literal(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    default:
        break;
    }
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// The statements of the windows that read the report table as the engines plan them: each one
// is served by an index, none reads the whole table or sorts it, on both engines.
class TstQueryPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyQueryIsServedByAnIndex_data();
    void everyQueryIsServedByAnIndex();
    void everyStatementIsServedByAnIndex_data();
    void everyStatementIsServedByAnIndex();
    void packFindsTheDeletedRowsByTheirIndex_data();
    void packFindsTheDeletedRowsByTheirIndex();

private:
    QStringList plan(const QString &sql, const QVariantList &params);
    QStringList plan(const QString &table, const Query &query, bool counted);
    void verifyServed(const QStringList &lines, const QString &table, bool limited, bool ordered);

    std::unique_ptr<TestDatabase> m_test;
};

void TstQueryPlan::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_test = std::make_unique<TestDatabase>();
    Database &db = m_test->db();
    Transaction t(db);
    createAllTables(db);
    // A year of four agents at three ports, most of it sent, as the engines' statistics see it.
    Table statki(db, u"statki");
    const QStringList agents{agent, "586-000-55-66", "204-111-00-01", "NIS-372-30-11"};
    const QStringList ports{port, "PLGDN", "PLSZZ"};
    for (int i = 0; i < 4000; ++i) {
        Record r(statki.def());
        r.set(u"nip_a", agents[i % 4]).set(u"kod_portu", ports[(i / 4) % 3]);
        r.set(u"nr_form", QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')) + QStringLiteral("26"));
        r.set(u"rok", i < 2000 ? "2025" : "2026")
            .set(u"mc", QStringLiteral("%1").arg(i / 12 % 12 + 1, 2, 10, QChar(u'0')));
        r.set(u"wyslany", i % 50 == 0 ? "" : "X").set(u"usuniety", i % 97 == 0 ? "*" : "");
        // Some 700 ships calling again and again.
        const int ship = i % 700;
        r.set(u"nr_statku", QString::number(9000000 + ship)).set(u"nr_wywolaw", QStringLiteral("SP%1").arg(ship));
        r.set(u"nazwa_stat", QStringLiteral("STATEK %1").arg(ship)).set(u"nosnosc", ship * 10);
        r.set(u"kod_ban4", "PL").set(u"typ_statku", "10").set(u"kod_ban2", "PL").set(u"kierunek", i % 2 ? "1" : "2");
        r.set(u"data_r", QDate(2025, 1, 1).addDays(i / 12));
        statki.insert(r);
        // Child rows of each kind, a few per report.
        for (const char16_t *child : {u"pasazero", u"balasty", u"przewozy"}) {
            Table rows(db, child);
            for (int k = 0; k < 3; ++k) {
                Record c(rows.def());
                c.set(u"kod_portu", r.text(u"kod_portu")).set(u"nr_form", r.text(u"nr_form"));
                rows.insert(c);
            }
        }
    }
    Table register_(db, u"statki_wyk");
    for (int ship = 0; ship < 1500; ++ship) {
        Record r(register_.def());
        r.set(u"nr_statku", QString::number(8000000 + ship)).set(u"nr_wywolaw", QStringLiteral("SQ%1").arg(ship));
        r.set(u"nazwa_stat", QStringLiteral("DAWNY %1").arg(ship));
        register_.insert(r);
    }
    t.commit();
    // The server's visibility map as its autovacuum keeps it: a count may be read from an index alone.
    db.exec(db.engine() == Engine::Postgresql ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    // Only a query that no index can serve is to read a table whole.
    if (db.engine() == Engine::Postgresql)
        db.exec(QStringLiteral("SET enable_seqscan = off"));
}

void TstQueryPlan::cleanupTestCase()
{
    m_test.reset();
}

QStringList TstQueryPlan::plan(const QString &table, const Query &query, bool counted)
{
    QVariantList params;
    const Table rows(m_test->db(), table);
    return plan(counted ? rows.countSql(query, params) : rows.selectSql(query, params), params);
}

QStringList TstQueryPlan::plan(const QString &sql, const QVariantList &params)
{
    QStringList lines;
    if (m_test->db().engine() == Engine::Sqlite) {
        QSqlQuery q = m_test->db().exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
        while (q.next())
            lines << q.value(3).toString();
        return lines;
    }
    QString numbered;
    int mark = 0;
    for (const QChar c : sql)
        numbered += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++mark) : QString(c);
    QStringList values;
    for (const QVariant &p : params)
        values << literal(p);
    m_test->db().exec(QStringLiteral("PREPARE planned AS ") + numbered);
    QSqlQuery q = m_test->db().exec(QStringLiteral("EXPLAIN EXECUTE planned")
                                    + (values.isEmpty() ? QString() : QLatin1Char('(') + values.join(u',') + u')'));
    while (q.next())
        lines << q.value(0).toString();
    q.finish();
    m_test->db().exec(QStringLiteral("DEALLOCATE planned"));
    return lines;
}

void TstQueryPlan::everyQueryIsServedByAnIndex_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Query>("query");
    QTest::addColumn<QString>("index"); // a pattern of the index names that serve it
    QTest::addColumn<bool>("counted"); // the rows are counted, not read
    QTest::addColumn<bool>("ordered"); // the index gives the order too: nothing is sorted

    // What the windows read: the register, the unsent reports (the control reads the port's,
    // the users window counts the agent's), the month's (counted by the control, read by the
    // dispatch), a report with its rows, and the dictionaries by prefix.
    const Query agents = Query().eq(QStringLiteral("nip_a"), agent);
    const Query unsent
        = Query(agents).eq(QStringLiteral("wyslany"), QString()).eq(QStringLiteral("usuniety"), QString());
    const Query register_ = Query(agents).eq(QStringLiteral("kod_portu"), port).order({"kod_portu", "nr_form"});
    const Query month
        = Query(agents).eq(QStringLiteral("kod_portu"), port).eq(QStringLiteral("mc"), QStringLiteral("03"));
    const Query reports = Query().order({"kod_portu", "nr_form"});
    const Query report = Query().eq(QStringLiteral("kod_portu"), port).eq(QStringLiteral("nr_form"), "0004224");
    const Record row = reportRow();
    using kalvestra::report::ShipKey;
    const kalvestra::report::Page1 ship = shipPage();
    const QDate date(2025, 3, 4);
    const Query identical = SqlReportLookups::identicalReportQuery(port, ship, date, std::nullopt);
    const Query identicalOther = SqlReportLookups::identicalReportQuery(port, ship, date, QStringLiteral("0004224"));
    const Query calls = SqlReportLookups::callsQuery(port, ship);

    // clang-format off
    QTest::newRow("register of the port")              << "statki" << register_ << "statki_nipa" << false << true;
    QTest::newRow("register, the next page")           << "statki" << Query(register_).after(row).take(26) << "statki_nipa" << false << true;
    QTest::newRow("register, the page before")         << "statki" << Query(register_).before(row).take(26) << "statki_nipa" << false << true;
    QTest::newRow("register, the last page")           << "statki" << Query(register_).fromLast().take(26) << "statki_nipa" << false << true;
    QTest::newRow("unsent reports of the agent")       << "statki" << unsent << "statki_niewysl" << true << false;
    QTest::newRow("unsent reports of the port")        << "statki" << Query(unsent).eq(QStringLiteral("kod_portu"), port) << "statki_niewysl" << false << true;
    QTest::newRow("the month's reports")               << "statki" << Query(month).eq(QStringLiteral("usuniety"), QString()).eq(QStringLiteral("il_kor"), 0) << "statki_miesiac" << true << false;
    QTest::newRow("the month of a year")               << "statki" << Query(month).eq(QStringLiteral("rok"), QStringLiteral("2026")) << "statki_miesiac" << false << true;
    QTest::newRow("one report")                        << "statki" << report << "statki_nrform" << false << false;
    QTest::newRow("report numbers by prefix")          << "statki" << Query().eq(QStringLiteral("kod_portu"), port).startsWith(QStringLiteral("nr_form"), "00042").order({"kod_portu", "nr_form"}) << "statki_nrform" << false << true;
    QTest::newRow("ports by prefix of the identifier") << "porty" << Query().startsWith(QStringLiteral("id_kod_por"), "PLG").order({"id_kod_por"}) << "porty_idkodpor" << false << true;
    QTest::newRow("ports by prefix of the name")       << "porty" << Query().startsWith(QStringLiteral("port"), "Gd").order({"port"}) << "porty_port" << false << true;
    QTest::newRow("base window over the reports")      << "statki" << Query(reports).take(26) << "statki_nrform" << false << true;
    QTest::newRow("base window, the next page")        << "statki" << Query(reports).after(row).take(26) << "statki_nrform" << false << true;
    QTest::newRow("base window, the last page")        << "statki" << Query(reports).fromLast().take(26) << "statki_nrform" << false << true;
    QTest::newRow("a report's passengers")             << "pasazero" << report << "pasazero_nrform" << false << true;
    QTest::newRow("identical report")                  << "statki" << identical << "statki_statek" << false << false;
    QTest::newRow("identical report, not itself")      << "statki" << identicalOther << "statki_statek" << false << false;
    QTest::newRow("a ship's calls in the month")       << "statki" << calls << "statki_statek" << false << false;
    QTest::newRow("ship by code number")               << "statki" << SqlReportLookups::shipQuery(ShipKey::Code, "9000042") << "statki_nrstatku" << false << false;
    QTest::newRow("ship by call sign")                 << "statki" << SqlReportLookups::shipQuery(ShipKey::CallSign, "SP42") << "statki_nrwywolaw" << false << false;
    QTest::newRow("ship by name")                      << "statki" << SqlReportLookups::shipQuery(ShipKey::Name, "STATEK 42") << "statki_nazwastat" << false << false;
    QTest::newRow("register by code number")           << "statki_wyk" << Query().eq(QStringLiteral("nr_statku"), "8000042").take(1) << "statki_wyk_nrstatku" << false << false;
    QTest::newRow("register by call sign")             << "statki_wyk" << Query().eq(QStringLiteral("nr_wywolaw"), "SQ42").take(1) << "statki_wyk_nrwywolaw" << false << false;
    QTest::newRow("register by name")                  << "statki_wyk" << Query().eq(QStringLiteral("nazwa_stat"), "DAWNY 42").take(1) << "statki_wyk_nazwastat" << false << false;
    // clang-format on
}

void TstQueryPlan::everyQueryIsServedByAnIndex()
{
    QFETCH(QString, table);
    QFETCH(Query, query);
    QFETCH(QString, index);
    QFETCH(bool, counted);
    QFETCH(bool, ordered);
    // Told not to sort, the server shows whether an index gives the order.
    if (m_test->db().engine() == Engine::Postgresql)
        m_test->db().exec(ordered ? QStringLiteral("SET enable_sort = off") : QStringLiteral("SET enable_sort = on"));
    const QStringList lines = plan(table, query, counted);
    QVERIFY2(lines.join(QLatin1Char('\n')).contains(QRegularExpression(index)), qPrintable(lines.join(u'\n')));
    verifyServed(lines, table, query.limit > 0, ordered);
}

// A statement of its own SQL (a join, a keyed page): `table` is read through its index too, and
// the statement's aliases are no table of their own to be scanned either.
void TstQueryPlan::verifyServed(const QStringList &lines, const QString &table, bool limited, bool ordered)
{
    const QString shown = lines.join(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString step = line.trimmed();
        if (m_test->db().engine() == Engine::Sqlite) {
            // An index read in its order is a scan too, bounded by the limit of a page.
            QVERIFY2(step != QLatin1String("SCAN ") + table, qPrintable(shown));
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")) || limited, qPrintable(shown));
            QVERIFY2(!ordered || !step.contains(QLatin1String("TEMP B-TREE")), qPrintable(shown));
        } else {
            // A scan of the record numbers with a filter reads the whole table as well.
            QVERIFY2(!step.contains(QLatin1String("Seq Scan")) && !step.contains(QLatin1String("_pkey")),
                     qPrintable(shown));
            // Equal keys of a unique index may still be put in record-number order a few at a time.
            static const QRegularExpression sortStep(QStringLiteral("^(->  )?Sort  \\("));
            QVERIFY2(!ordered || !step.contains(sortStep), qPrintable(shown));
        }
    }
}

void TstQueryPlan::everyStatementIsServedByAnIndex_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QStringList>("indexes"); // patterns of the index names that serve it, each one
    QTest::addColumn<bool>("limited"); // a page: an index read in its order stops at the limit
    QTest::addColumn<bool>("ordered"); // the index gives the order too: nothing is sorted

    const Engine engine = m_test->db().engine();
    // The control reads the rows of the unsent reports only, the reports found first, in the
    // order their indexes give.
    const QList<std::pair<const char *, QStringList>> children{{"pasazero", {QStringLiteral("liczba_pas")}},
                                                               {"balasty", {QStringLiteral("liczba")}},
                                                               {"przewozy", {QStringLiteral("waga_tow")}}};
    for (const auto &[child, fields] : children) {
        QVariantList params;
        const QString sql
            = ControlRepository::childRowsSql(QString::fromLatin1(child), fields, port, agent, engine, params);
        QTest::addRow("control, the %s of the unsent reports", child)
            << sql << params
            << QStringList{QStringLiteral("statki_niewysl"), QLatin1String(child) + QStringLiteral("_nrform")} << false
            << true;
    }

    // The register: its count from the index alone, its windows entered at their first key.
    RegisterFilter whole;
    whole.port = port;
    whole.agentNip = agent;
    RegisterFilter sentArrivals = whole;
    sentArrivals.status = RegisterFilter::Status::Sent;
    sentArrivals.direction = RegisterFilter::Direction::Arrival;
    RegisterRow last;
    last.nr_form = QStringLiteral("0004224");
    last.recno = 4711;
    const auto add
        = [](const char *name, const QString &sql, const QVariantList &params, const QString &index, bool ordered) {
              QTest::newRow(name) << sql << params << QStringList{index} << true << ordered;
          };
    QVariantList params;
    QString sql = ReportRegister::countSql(whole, engine, params);
    add("register, the count", sql, params, QStringLiteral("statki_rejestr"), false);
    params.clear();
    sql = ReportRegister::countSql(sentArrivals, engine, params);
    add("register, the count of the sent arrivals", sql, params, QStringLiteral("statki_rejestr"), false);
    RegisterFilter march = whole;
    march.month = 3;
    march.year = QStringLiteral("2025");
    params.clear();
    sql = ReportRegister::countSql(march, engine, params);
    add("register, the count of a month", sql, params, QStringLiteral("statki_rejestr"), false);
    params.clear();
    sql = ReportRegister::rowsSql(whole, nullptr, engine, params);
    add("register, the first window", sql, params << 100, QStringLiteral("statki_nipa"), true);
    params.clear();
    sql = ReportRegister::rowsSql(whole, &last, engine, params);
    add("register, the window after a row", sql, params << 100, QStringLiteral("statki_nipa"), true);
}

void TstQueryPlan::everyStatementIsServedByAnIndex()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QStringList, indexes);
    QFETCH(bool, limited);
    QFETCH(bool, ordered);
    if (m_test->db().engine() == Engine::Postgresql)
        m_test->db().exec(ordered ? QStringLiteral("SET enable_sort = off") : QStringLiteral("SET enable_sort = on"));
    const QStringList lines = plan(sql, params);
    // A join reads the second table by the keys the first gives, never the whole range of a port.
    QVERIFY2(!lines.join(u'\n').contains(QRegularExpression(QStringLiteral("Hash Join|Merge Join"))),
             qPrintable(lines.join(u'\n')));
    for (const QString &index : indexes)
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(QRegularExpression(index)), qPrintable(lines.join(u'\n')));
    verifyServed(lines, QStringLiteral("statki"), limited, ordered);
}

void TstQueryPlan::packFindsTheDeletedRowsByTheirIndex_data()
{
    QTest::addColumn<QString>("table");
    for (const QString &table : schema::reportTables())
        QTest::newRow(qPrintable(table)) << table;
}

// The control's pack removes the few deleted rows beside years of live ones: the engine finds
// them by the deletion-mark index, and the server chooses it from its statistics alone.
void TstQueryPlan::packFindsTheDeletedRowsByTheirIndex()
{
    QFETCH(QString, table);
    Database &db = m_test->db();
    if (db.engine() == Engine::Postgresql)
        db.exec(QStringLiteral("SET enable_seqscan = on"));
    const QStringList lines = plan(Table(db, table).packSql(), {});
    if (db.engine() == Engine::Postgresql)
        db.exec(QStringLiteral("SET enable_seqscan = off"));
    const QString shown = lines.join(u'\n');
    QVERIFY2(shown.contains(table + QStringLiteral("_delmark")), qPrintable(shown));
    verifyServed(lines, table, false, false);
}

QTEST_GUILESS_MAIN(TstQueryPlan)
#include "tst_queryplan.moc"
