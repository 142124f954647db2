#include "controlrepository.h"

#include "reportrepository.h"
#include "sqlreportlookups.h"
#include "store/columns.h"
#include "table.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kalvestra::store {
namespace {

// The reports a check goes through: the agent's reports of the port neither sent nor deleted.
Query unsentQuery(const QString &port, const QString &agentNip)
{
    return Query()
        .eq(col::statki::nip_a, agentNip)
        .eq(col::statki::kod_portu, port)
        .eq(col::statki::wyslany, QString())
        .eq(col::statki::usuniety, QString());
}

// A dictionary of codes read in physical order: a code held twice keeps the row read first.
template <typename Value, typename Make>
QHash<QString, Value> codes(Database &db, QStringView table, const QString &key, const QStringList &fields, Make make)
{
    QHash<QString, Value> byCode;
    // Only `fields` is fetched, so the list must hold `key` as well as every column that `make`
    // reads.
    for (const Record &row : Table(db, table).rows(Query().only(fields))) {
        const QString code = row.text(key);
        // QHash::insert replaces an existing value, so without this test the last row would win:
        // for rows A=1 and then A=2 the result has to stay A=1.
        if (!byCode.contains(code))
            byCode.insert(code, make(row));
    }
    return byCode;
}

// A dictionary of codes and names.
QHash<QString, QString> names(Database &db, QStringView table, const QString &key, const QString &name)
{
    // The lambda holds `name` by reference, which is enough because `codes` calls it only before
    // returning.
    return codes<QString>(db, table, key, {key, name}, [&name](const Record &row) { return row.text(name); });
}

// Fields of a table read by their place in its records, in the order of a query's field list.
class Fields
{
public:
    Fields(const TableDef &table, const QStringList &names)
        : m_names(names)
    {
        // The stored places are those of the table's full definition, not of the narrowed field
        // list. The accessors below take the index in `names` and translate it through `m_places`.
        for (const QString &name : names)
            m_places << table.fieldIndex(name);
    }

    const QStringList &names() const { return m_names; }
    QString text(const Record &row, int field) const { return row.value(m_places[field]).toString(); }
    qint64 integer(const Record &row, int field) const { return row.value(m_places[field]).toLongLong(); }
    bool flag(const Record &row, int field) const { return row.value(m_places[field]).toBool(); }
    QDate date(const Record &row, int field) const { return row.value(m_places[field]).toDate(); }

private:
    QStringList m_names;
    QList<int> m_places;
};

// A column of the statement's table `alias`.
QString column(QLatin1StringView alias, const QString &name)
{
    return QString(alias) + QLatin1Char('.') + Database::quoted(name);
}

QVariant notDeleted(Engine engine)
{
    return engine == Engine::Sqlite ? QVariant(0) : QVariant(false);
}

// The child rows of the checked reports, handed to the report of their number with the fields
// read (the record number, the report number, then `fields`), each report's in physical order.
template <typename Add>
void distribute(Database &db, QStringView name, const QString &port, const QString &agentNip, const QStringList &fields,
                const QHash<QString, qsizetype> &reportAt, Add add)
{
    QVariantList params;
    const Database::Statement statement
        = db.run(ControlRepository::childRowsSql(name, fields, port, agentNip, db.engine(), params), params);
    QSqlQuery &q = statement.query();
    while (q.next()) {
        // A report saved elsewhere since the reports were read is not checked: its rows stay out.
        const auto at = reportAt.constFind(q.value(1).toString());
        if (at != reportAt.constEnd())
            add(*at, q);
    }
    // A connection lost half-way must not pass for reports without rows.
    if (q.lastError().isValid())
        db.fail(q);
}

} // namespace

QString ControlRepository::childRowsSql(QStringView child, const QStringList &fields, const QString &port,
                                        const QString &agentNip, Engine engine, QVariantList &params)
{
    const QLatin1StringView s("s");
    const QLatin1StringView c("c");
    const QString recno = QString::fromLatin1(schema::recnoColumn);
    const QString deleted = QString::fromLatin1(schema::deletedColumn);
    QStringList read{column(c, recno), column(c, col::statki::nr_form)};
    for (const QString &field : fields)
        read << column(c, field);
    // The values in the stored form unsentQuery() gives them.
    const TableDef &statki = schema::table(u"statki");
    const auto stored = [&statki, engine](Column field, const QString &value) {
        return Table::sqlValue(statki, statki.field(field), value, engine);
    };
    params << stored(col::statki::nip_a, agentNip) << stored(col::statki::wyslany, QString())
           << stored(col::statki::usuniety, QString()) << stored(col::statki::kod_portu, port) << notDeleted(engine)
           << notDeleted(engine);
    // The reports drive the join (CROSS JOIN keeps SQLite to that order): the unsent ones come
    // from their index, then each one's rows from the child's, so that the sent history of the
    // port is never read.
    return QStringLiteral(
               "SELECT %1 FROM %2 s CROSS JOIN %3 c WHERE %4 = ? AND %5 = ? AND %6 = ? AND %7 = ? AND %8 = ? "
               "AND %9 = %7 AND %10 = %11 AND %12 = ? ORDER BY %13, %14")
        .arg(read.join(QLatin1String(", ")), Database::quoted(QStringLiteral("statki")),
             Database::quoted(child.toString()), column(s, col::statki::nip_a), column(s, col::statki::wyslany),
             column(s, col::statki::usuniety), column(s, col::statki::kod_portu), column(s, deleted),
             column(c, col::statki::kod_portu), column(c, col::statki::nr_form), column(s, col::statki::nr_form),
             column(c, deleted), column(s, recno), column(c, recno));
}

// Only a reference is kept, so the database must outlive the repository.
ControlRepository::ControlRepository(Database &db)
    : m_db(db)
{ }

qint64 ControlRepository::reportRows() const
{
    return Table(m_db, u"statki").count(Query().withDeleted());
}

void ControlRepository::pack()
{
    ReportRepository(m_db).pack();
}

control::ControlDictionaries ControlRepository::dictionaries() const
{
    control::ControlDictionaries d;
    d.pl_porty = codes<report::PortLimits>(m_db, u"pl_porty", col::pl_porty::kod_portu,
                                           {col::pl_porty::kod_portu, col::pl_porty::nazwa_port, col::pl_porty::dwt_u,
                                            col::pl_porty::dwt_k, col::pl_porty::gt_u, col::pl_porty::gt_k},
                                           portLimitsOf);
    d.bandery = names(m_db, u"bandery", col::bandery::kod_ban4, col::bandery::kraj);
    d.kraje = names(m_db, u"kraje", col::kraje::kod_ban2, col::kraje::kraj_pol);
    d.typystat = names(m_db, u"typystat", col::typystat::typ_statku, col::typystat::opis);
    d.porty = names(m_db, u"porty", col::porty::id_kod_por, col::porty::kod_portu);
    d.grupylad
        = codes<double>(m_db, u"grupylad", col::grupylad::kod_lad, {col::grupylad::kod_lad, col::grupylad::waga_jed_k},
                        [](const Record &row) { return row.number(col::grupylad::waga_jed_k); });
    return d;
}

QList<control::ControlReport> ControlRepository::unsentReports(const QString &port, const QString &agentNip) const
{
    const Table statki(m_db, u"statki");
    // Fields are taken by their place in the record: looked up by name once, not on every row.
    const Fields header(statki.def(), {col::statki::kod_portu,  col::statki::nr_form,    col::statki::nr_statku,
                                       col::statki::nr_wywolaw, col::statki::nazwa_stat, col::statki::kod_ban4,
                                       col::statki::typ_statku, col::statki::nosnosc,    col::statki::poj_brutto,
                                       col::statki::poj_netto,  col::statki::kod_ban2,   col::statki::kierunek,
                                       col::statki::bal_lad,    col::statki::lad_bal,    col::statki::lad_lad,
                                       col::statki::bal_bal,    col::statki::liczba_lad, col::statki::liczba_bal,
                                       col::statki::data_r,     col::statki::uznany_k,   col::statki::bledny});
    QList<control::ControlReport> reports;
    QHash<QString, qsizetype> reportAt; // report number -> its place in `reports`
    for (const Record &row : statki.rows(Query(unsentQuery(port, agentNip)).only(header.names()))) {
        control::ControlReport r;
        r.recno = row.recno();
        r.version = row.version();
        r.uznany_k = header.text(row, 19);
        r.bledny = header.text(row, 20);
        r.kod_portu = header.text(row, 0);
        r.nr_form = header.text(row, 1);
        r.nr_statku = header.text(row, 2);
        r.nr_wywolaw = header.text(row, 3);
        r.nazwa_stat = header.text(row, 4);
        r.kod_ban4 = header.text(row, 5);
        r.typ_statku = header.text(row, 6);
        r.nosnosc = header.integer(row, 7);
        r.poj_brutto = header.integer(row, 8);
        r.poj_netto = header.integer(row, 9);
        r.kod_ban2 = header.text(row, 10);
        r.kierunek = header.text(row, 11);
        r.bal_lad = header.flag(row, 12);
        r.lad_bal = header.flag(row, 13);
        r.lad_lad = header.flag(row, 14);
        r.bal_bal = header.flag(row, 15);
        r.liczba_lad = header.integer(row, 16);
        r.liczba_bal = header.integer(row, 17);
        r.data_r = header.date(row, 18);
        // The key is unique per port: a number names one report.
        reportAt.insert(r.nr_form, reports.size());
        reports.append(std::move(r));
    }
    if (reports.isEmpty())
        return reports;

    // Each child table is read once for all the checked reports: one query per report would cost
    // a round trip per report.
    distribute(m_db, u"pasazero", port, agentNip,
               {col::pasazero::id_kod_por, col::pasazero::liczba_pas, col::pasazero::liczba_4a, col::pasazero::bal},
               reportAt, [&reports](qsizetype at, const QSqlQuery &q) {
                   reports[at].pasazero.append(
                       {q.value(2).toString(), q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toBool()});
               });
    distribute(m_db, u"balasty", port, agentNip,
               {col::balasty::id_kod_por, col::balasty::liczba, col::balasty::usuniety}, reportAt,
               [&reports](qsizetype at, const QSqlQuery &q) {
                   reports[at].balasty.append({q.value(2).toString(), q.value(3).toDouble(), q.value(4).toString()});
               });
    distribute(m_db, u"przewozy", port, agentNip,
               {col::przewozy::id_kod_por, col::przewozy::kod_tow, col::przewozy::kod_lad, col::przewozy::waga_tow,
                col::przewozy::l_jed_o, col::przewozy::l_jed_pus, col::przewozy::l_jed_wyp},
               reportAt, [&reports](qsizetype at, const QSqlQuery &q) {
                   reports[at].przewozy.append({q.value(0).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                                                q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble(),
                                                q.value(7).toDouble(), q.value(8).toDouble()});
               });
    return reports;
}

QStringList ControlRepository::writeMarks(const QString &port, const QString &agentNip,
                                          const QList<control::ControlReport> &checked, const QList<ControlMark> &marks,
                                          const QList<qint64> &weightsReset)
{
    Table statki(m_db, u"statki");
    QHash<qint64, const ControlMark *> markOf;
    for (const ControlMark &mark : marks)
        markOf.insert(mark.recno, &mark);
    QHash<qint64, qint64> versions; // the version each checked row has once its marks are written
    QStringList changed;
    for (const control::ControlReport &report : checked) {
        const ControlMark *mark = markOf.value(report.recno);
        const QString uznany = mark ? mark->uznany_k : QString();
        const QString wrong = mark ? mark->bledny : QString();
        if (uznany == report.uznany_k && wrong == report.bledny) {
            versions.insert(report.recno, report.version);
            continue;
        }
        if (statki.setFields(Query().unchanged(report.recno, report.version),
                             {{col::statki::uznany_k, uznany}, {col::statki::bledny, wrong}})
            == 1)
            versions.insert(report.recno, report.version + 1);
        else
            changed << report.nr_form;
    }
    Table przewozy(m_db, u"przewozy");
    for (const qint64 recno : weightsReset)
        przewozy.setFields(Query().record(recno), {{col::przewozy::waga_tow, 0}});
    // Read once the marks are written: a report saved or rewritten elsewhere after the check read
    // it shows a version the check did not leave.
    for (const Record &row : statki.rows(Query(unsentQuery(port, agentNip)).only({col::statki::nr_form}))) {
        const auto it = versions.constFind(row.recno());
        if ((it == versions.cend() || *it != row.version()) && !changed.contains(row.text(col::statki::nr_form)))
            changed << row.text(col::statki::nr_form);
    }
    return changed;
}

QList<control::MonthCall> ControlRepository::monthCalls(const QString &port, const QString &agentNip,
                                                        const QString &month) const
{
    // The statement of the rows, read straight from its columns: a month of a busy port's history
    // is many rows, each of which a record would make whole.
    const Query q
        = monthReports(port, agentNip, month)
              .only({col::statki::mc, col::statki::nr_statku, col::statki::nr_wywolaw, col::statki::nazwa_stat,
                     col::statki::kod_ban4, col::statki::typ_statku, col::statki::nosnosc, col::statki::kod_ban2,
                     col::statki::kierunek, col::statki::liczba_lad, col::statki::liczba_bal});
    QVariantList params;
    const Database::Statement statement = m_db.run(Table(m_db, u"statki").selectSql(q, params), params);
    QSqlQuery &rows = statement.query();
    // The fields follow the record number, deletion mark and version, in the order asked for.
    const auto text = [&rows](int field) { return rows.value(3 + field).toString(); };
    const auto integer = [&rows](int field) { return rows.value(3 + field).toLongLong(); };
    QList<control::MonthCall> calls;
    while (rows.next())
        calls.append({text(0), text(1), text(2), text(3), text(4), text(5), integer(6), text(7), text(8), integer(9),
                      integer(10)});
    // A connection lost half-way must not pass for the end of the month.
    if (rows.lastError().isValid())
        m_db.fail(rows);
    return calls;
}

} // namespace kalvestra::store
