#include "controlrepository.h"

#include "reportrepository.h"
#include "sqlreportlookups.h"
#include "store/columns.h"
#include "table.h"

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
    for (const Record &row : Table(db, table).rows(Query().only(fields))) {
        const QString code = row.text(key);
        if (!byCode.contains(code))
            byCode.insert(code, make(row));
    }
    return byCode;
}

// A dictionary of codes and names.
QHash<QString, QString> names(Database &db, QStringView table, const QString &key, const QString &name)
{
    return codes<QString>(db, table, key, {key, name}, [&name](const Record &row) { return row.text(name); });
}

// Fields of a table read by their place in its records, in the order of a query's field list.
class Fields
{
public:
    Fields(const TableDef &table, const QStringList &names)
        : m_names(names)
    {
        for (const QString &name : names)
            m_places << table.fieldIndex(name);
    }

    const QStringList &names() const { return m_names; }
    QString text(const Record &row, int field) const { return row.value(m_places[field]).toString(); }
    qint64 integer(const Record &row, int field) const { return row.value(m_places[field]).toLongLong(); }
    double number(const Record &row, int field) const { return row.value(m_places[field]).toDouble(); }
    bool flag(const Record &row, int field) const { return row.value(m_places[field]).toBool(); }
    QDate date(const Record &row, int field) const { return row.value(m_places[field]).toDate(); }

private:
    QStringList m_names;
    QList<int> m_places;
};

// The rows of a child table of the port, handed to the report of their number with the fields
// read (the number first, then `fields`); rows of a report not in `reportAt` belong to a report
// that is not checked and are left out.
template <typename Add>
void distribute(Database &db, QStringView name, const QString &port, const QStringList &fields,
                const QHash<QString, qsizetype> &reportAt, Add add)
{
    const Table table(db, name);
    // The child tables name the report's key fields as `statki` does.
    const Fields read(table.def(), QStringList{col::statki::nr_form} + fields);
    for (const Record &row : table.rows(Query().eq(col::statki::kod_portu, port).only(read.names()))) {
        const auto at = reportAt.constFind(read.text(row, 0));
        if (at != reportAt.constEnd())
            add(*at, read, row);
    }
}

} // namespace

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

    // Each child table is read once for the whole port: one query per report would cost a round
    // trip per report.
    distribute(m_db, u"pasazero", port,
               {col::pasazero::id_kod_por, col::pasazero::liczba_pas, col::pasazero::liczba_4a, col::pasazero::bal},
               reportAt, [&reports](qsizetype at, const Fields &f, const Record &row) {
                   reports[at].pasazero.append({f.text(row, 1), f.number(row, 2), f.number(row, 3), f.flag(row, 4)});
               });
    distribute(m_db, u"balasty", port, {col::balasty::id_kod_por, col::balasty::liczba, col::balasty::usuniety},
               reportAt, [&reports](qsizetype at, const Fields &f, const Record &row) {
                   reports[at].balasty.append({f.text(row, 1), f.number(row, 2), f.text(row, 3)});
               });
    distribute(m_db, u"przewozy", port,
               {col::przewozy::id_kod_por, col::przewozy::kod_tow, col::przewozy::kod_lad, col::przewozy::waga_tow,
                col::przewozy::l_jed_o, col::przewozy::l_jed_pus, col::przewozy::l_jed_wyp},
               reportAt, [&reports](qsizetype at, const Fields &f, const Record &row) {
                   reports[at].przewozy.append({row.recno(), f.text(row, 1), f.text(row, 2), f.text(row, 3),
                                                f.number(row, 4), f.number(row, 5), f.number(row, 6),
                                                f.number(row, 7)});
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
    const Query q
        = monthReports(port, agentNip, month)
              .only({col::statki::mc, col::statki::nr_statku, col::statki::nr_wywolaw, col::statki::nazwa_stat,
                     col::statki::kod_ban4, col::statki::typ_statku, col::statki::nosnosc, col::statki::kod_ban2,
                     col::statki::kierunek, col::statki::liczba_lad, col::statki::liczba_bal});
    QList<control::MonthCall> calls;
    for (const Record &row : Table(m_db, u"statki").rows(q)) {
        calls.append({row.text(col::statki::mc), row.text(col::statki::nr_statku), row.text(col::statki::nr_wywolaw),
                      row.text(col::statki::nazwa_stat), row.text(col::statki::kod_ban4),
                      row.text(col::statki::typ_statku), row.integer(col::statki::nosnosc),
                      row.text(col::statki::kod_ban2), row.text(col::statki::kierunek),
                      row.integer(col::statki::liczba_lad), row.integer(col::statki::liczba_bal)});
    }
    return calls;
}

} // namespace kalvestra::store
