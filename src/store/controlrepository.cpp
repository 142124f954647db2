#include "controlrepository.h"

#include "reportrepository.h"
#include "sqlreportlookups.h"
#include "table.h"

namespace kalvestra::store {
namespace {

const QString kodPortu = QStringLiteral("kod_portu");
const QString nrForm = QStringLiteral("nr_form");
const QString nipA = QStringLiteral("nip_a");
const QString wyslany = QStringLiteral("wyslany");
const QString usuniety = QStringLiteral("usuniety");
const QString uznanyK = QStringLiteral("uznany_k");
const QString bledny = QStringLiteral("bledny");
const QString idKodPor = QStringLiteral("id_kod_por");
const QString wagaTow = QStringLiteral("waga_tow");

// The reports a check goes through: the agent's reports of the port neither sent nor deleted.
Query unsentQuery(const QString &port, const QString &agentNip)
{
    return Query().eq(nipA, agentNip).eq(kodPortu, port).eq(wyslany, QString()).eq(usuniety, QString());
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
    const Fields read(table.def(), QStringList{nrForm} + fields);
    for (const Record &row : table.rows(Query().eq(kodPortu, port).only(read.names()))) {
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
    d.pl_porty = codes<report::PortLimits>(m_db, u"pl_porty", kodPortu,
                                           {kodPortu, QStringLiteral("nazwa_port"), QStringLiteral("dwt_u"),
                                            QStringLiteral("dwt_k"), QStringLiteral("gt_u"), QStringLiteral("gt_k")},
                                           portLimitsOf);
    d.bandery = names(m_db, u"bandery", QStringLiteral("kod_ban4"), QStringLiteral("kraj"));
    d.kraje = names(m_db, u"kraje", QStringLiteral("kod_ban2"), QStringLiteral("kraj_pol"));
    d.typystat = names(m_db, u"typystat", QStringLiteral("typ_statku"), QStringLiteral("opis"));
    d.porty = names(m_db, u"porty", idKodPor, kodPortu);
    d.grupylad = codes<double>(m_db, u"grupylad", QStringLiteral("kod_lad"),
                               {QStringLiteral("kod_lad"), QStringLiteral("waga_jed_k")},
                               [](const Record &row) { return row.number(u"waga_jed_k"); });
    return d;
}

QList<control::ControlReport> ControlRepository::unsentReports(const QString &port, const QString &agentNip) const
{
    const Table statki(m_db, u"statki");
    // Fields are taken by their place in the record: looked up by name once, not on every row.
    const Fields header(statki.def(),
                        {kodPortu,
                         nrForm,
                         QStringLiteral("nr_statku"),
                         QStringLiteral("nr_wywolaw"),
                         QStringLiteral("nazwa_stat"),
                         QStringLiteral("kod_ban4"),
                         QStringLiteral("typ_statku"),
                         QStringLiteral("nosnosc"),
                         QStringLiteral("poj_brutto"),
                         QStringLiteral("poj_netto"),
                         QStringLiteral("kod_ban2"),
                         QStringLiteral("kierunek"),
                         QStringLiteral("bal_lad"),
                         QStringLiteral("lad_bal"),
                         QStringLiteral("lad_lad"),
                         QStringLiteral("bal_bal"),
                         QStringLiteral("liczba_lad"),
                         QStringLiteral("liczba_bal"),
                         QStringLiteral("data_r"),
                         uznanyK,
                         bledny});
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
               {idKodPor, QStringLiteral("liczba_pas"), QStringLiteral("liczba_4a"), QStringLiteral("bal")}, reportAt,
               [&reports](qsizetype at, const Fields &f, const Record &row) {
                   reports[at].pasazero.append({f.text(row, 1), f.number(row, 2), f.number(row, 3), f.flag(row, 4)});
               });
    distribute(m_db, u"balasty", port, {idKodPor, QStringLiteral("liczba"), usuniety}, reportAt,
               [&reports](qsizetype at, const Fields &f, const Record &row) {
                   reports[at].balasty.append({f.text(row, 1), f.number(row, 2), f.text(row, 3)});
               });
    distribute(m_db, u"przewozy", port,
               {idKodPor, QStringLiteral("kod_tow"), QStringLiteral("kod_lad"), wagaTow, QStringLiteral("l_jed_o"),
                QStringLiteral("l_jed_pus"), QStringLiteral("l_jed_wyp")},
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
        if (statki.setFields(Query().unchanged(report.recno, report.version), {{uznanyK, uznany}, {bledny, wrong}})
            == 1)
            versions.insert(report.recno, report.version + 1);
        else
            changed << report.nr_form;
    }
    Table przewozy(m_db, u"przewozy");
    for (const qint64 recno : weightsReset)
        przewozy.setFields(Query().record(recno), {{wagaTow, 0}});
    // Read once the marks are written: a report saved or rewritten elsewhere after the check read
    // it shows a version the check did not leave.
    for (const Record &row : statki.rows(Query(unsentQuery(port, agentNip)).only({nrForm}))) {
        const auto it = versions.constFind(row.recno());
        if ((it == versions.cend() || *it != row.version()) && !changed.contains(row.text(nrForm)))
            changed << row.text(nrForm);
    }
    return changed;
}

QList<control::MonthCall> ControlRepository::monthCalls(const QString &port, const QString &agentNip,
                                                        const QString &month) const
{
    const Query q = monthReports(port, agentNip, month)
                        .only({QStringLiteral("mc"), QStringLiteral("nr_statku"), QStringLiteral("nr_wywolaw"),
                               QStringLiteral("nazwa_stat"), QStringLiteral("kod_ban4"), QStringLiteral("typ_statku"),
                               QStringLiteral("nosnosc"), QStringLiteral("kod_ban2"), QStringLiteral("kierunek"),
                               QStringLiteral("liczba_lad"), QStringLiteral("liczba_bal")});
    QList<control::MonthCall> calls;
    for (const Record &row : Table(m_db, u"statki").rows(q)) {
        calls.append({row.text(u"mc"), row.text(u"nr_statku"), row.text(u"nr_wywolaw"), row.text(u"nazwa_stat"),
                      row.text(u"kod_ban4"), row.text(u"typ_statku"), row.integer(u"nosnosc"), row.text(u"kod_ban2"),
                      row.text(u"kierunek"), row.integer(u"liczba_lad"), row.integer(u"liczba_bal")});
    }
    return calls;
}

} // namespace kalvestra::store
