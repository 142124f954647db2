#include "dispatchrepository.h"

#include "dbfexport.h"
#include "store/columns.h"
#include "table.h"

#include <QBuffer>
#include <QSet>

namespace kalvestra::store {
namespace {

const QString sent = QStringLiteral("X");

// The dispatch list's columns as the package declares them: the place of each in a `statki` row,
// or -1 for `Wyslany`, which a listed report has just been given.
QList<int> listedPlaces(const TableDef &statki)
{
    QList<int> places;
    for (const dbf::Field &column : package::wykExpFields())
        places << (column.name.compare(QLatin1String("Wyslany"), Qt::CaseInsensitive) == 0
                       ? -1
                       : statki.fieldIndex(column.name.toLower()));
    return places;
}

// A month or year text read as a number; one that is no number reads as 0.
int numberIn(const QString &text)
{
    return text.trimmed().toInt();
}

// The reports of a port, its code compared trimmed and ignoring letter case (the stored codes
// are right-trimmed).
Query portReports(const QString &port)
{
    return Query().eqIgnoreCase(col::statki::kod_portu, port.trimmed());
}

} // namespace

DispatchRepository::DispatchRepository(Database &db)
    : m_db(db)
{ }

std::optional<DispatchAgent> DispatchRepository::agent(const QString &agentNip) const
{
    const std::optional<Record> row
        = Table(m_db, u"agenci")
              .first(Query().eq(col::agenci::nip_a, agentNip).only({col::agenci::id_a, col::agenci::nip_a}));
    if (!row)
        return std::nullopt;
    return DispatchAgent{row->text(col::agenci::nip_a).remove(QLatin1Char('-')), row->text(col::agenci::id_a).left(14)};
}

bool DispatchRepository::hasReports(const QString &agentNip) const
{
    return Table(m_db, u"statki")
        .first(Query().eq(col::statki::nip_a, agentNip).only({col::statki::nip_a}))
        .has_value();
}

std::optional<QDate> DispatchRepository::lastReportMonth(const QString &port) const
{
    const std::optional<Record> last
        = Table(m_db, u"statki")
              .first(
                  portReports(port).order({col::statki::nr_form}).fromLast().only({col::statki::rok, col::statki::mc}));
    if (!last)
        return std::nullopt;
    const QDate month(numberIn(last->text(col::statki::rok)), numberIn(last->text(col::statki::mc)), 1);
    if (!month.isValid())
        return std::nullopt;
    return month;
}

QStringList DispatchRepository::copiedTables()
{
    // The report tables with the agents, the reporting company and the processed ports, by name.
    QStringList names = schema::reportTables()
        + QStringList{QStringLiteral("agenci"), QStringLiteral("port_meld"), QStringLiteral("sprawozd")};
    names.sort();
    return names;
}

void DispatchRepository::writeCopy(const QString &table, const QString &agentNip, QIODevice *file) const
{
    const TableDef &def = schema::table(table);
    Query rows = Query().withDeleted();
    // Only the agent's own reports go; every other table goes whole.
    if (def.name == u"statki")
        rows.eq(col::statki::nip_a, agentNip);
    exportRows(m_db, def, rows, file);
}

QList<package::TableFile> DispatchRepository::tableCopies(const QString &agentNip) const
{
    QList<package::TableFile> copies;
    for (const QString &name : copiedTables()) {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        writeCopy(name, agentNip, &file);
        copies.append({name, file.data()});
    }
    return copies;
}

DispatchSelection DispatchRepository::markSent(const QString &port, const QString &agentNip, const QDate &date)
{
    Table statki(m_db, u"statki");
    const Query agentReports = portReports(port).eq(col::statki::nip_a, agentNip);
    const int month = date.month();
    const int year = date.year();

    // The months are compared as numbers, which a query cannot say: the `mc` and `rok` texts of
    // the reports are read first, and each change then goes in one statement per pair of texts
    // (a handful), not one per report. The rows are changed once the reading is over (a row
    // stream holds the connection).
    using Texts = std::pair<QString, QString>; // mc, rok
    QSet<Texts> resent; // the chosen month's texts with live reports sent before
    QSet<Texts> due; // the texts up to the date with a report to mark
    QSet<qint64> staySent; // reports of those texts sent before and not sent again now
    for (const Record &row : statki.rows(
             Query(agentReports).withDeleted().only({col::statki::mc, col::statki::rok, col::statki::wyslany}))) {
        const Texts texts{row.text(col::statki::mc), row.text(col::statki::rok)};
        const int reportMonth = numberIn(texts.first);
        const int reportYear = numberIn(texts.second);
        bool isSent = !row.text(col::statki::wyslany).isEmpty();
        // The chosen month goes out whole again: its live reports sent before become unsent.
        if (isSent && !row.isDeleted() && reportMonth == month && reportYear == year) {
            resent.insert(texts);
            isSent = false;
        }
        // Month and year each compared on its own, not as one period.
        if (reportMonth > month || reportYear > year)
            continue;
        if (isSent)
            staySent.insert(row.recno());
        else
            due.insert(texts);
    }

    DispatchSelection selection;
    for (const Texts &texts : std::as_const(resent)) {
        selection.unmarked += statki.setFields(Query(agentReports)
                                                   .ne(col::statki::wyslany, QString())
                                                   .eq(col::statki::mc, texts.first)
                                                   .eq(col::statki::rok, texts.second),
                                               {{col::statki::wyslany, QString()}});
    }
    // A deleted report not yet packed is marked too, so that it never waits for a later
    // dispatch, but it is not listed.
    for (const Texts &texts : std::as_const(due)) {
        selection.marked += statki.setFields(Query(agentReports)
                                                 .withDeleted()
                                                 .eq(col::statki::wyslany, QString())
                                                 .eq(col::statki::mc, texts.first)
                                                 .eq(col::statki::rok, texts.second),
                                             {{col::statki::wyslany, sent}});
    }
    if (selection.marked == 0)
        return selection;

    // The list is what the marking changed: the sent reports of the marked texts but those sent
    // before. A report another workstation stored meanwhile is marked and listed alike.
    const QList<int> places = listedPlaces(statki.def());
    QStringList read;
    for (const int at : places) {
        if (at >= 0)
            read << statki.def().fields.at(at).name;
    }
    const int mcAt = statki.def().fieldIndex(col::statki::mc);
    const int rokAt = statki.def().fieldIndex(col::statki::rok);
    const Query marked
        = Query(agentReports).withDeleted().eq(col::statki::wyslany, sent).order({col::statki::nr_form}).only(read);
    // A value equal to the one above it in the list shares its text: the port, year, month and
    // blank columns of a large dispatch then cost no memory of their own per row.
    const QVariant sentMark(sent);
    for (const Record &row : statki.rows(marked)) {
        if (row.isDeleted() || staySent.contains(row.recno())
            || !due.contains({row.value(mcAt).toString(), row.value(rokAt).toString()}))
            continue;
        const QVariantList *above = selection.listed.isEmpty() ? nullptr : &selection.listed.constLast();
        QVariantList values;
        values.reserve(places.size());
        for (qsizetype i = 0; i < places.size(); ++i) {
            const QVariant value = places[i] < 0 ? sentMark : row.value(places[i]);
            values << (above && above->at(i) == value ? above->at(i) : value);
        }
        selection.listed.append(std::move(values));
    }
    return selection;
}

} // namespace kalvestra::store
