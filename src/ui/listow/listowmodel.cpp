/*
 * Reads the processed month's reports, sorts them in memory and hands them to the table on screen
 * and to the printout. open() and execute() both go through build(), which reads the rows anew and
 * loads m_list in the chosen order. print() takes its rows from m_list and not from the store, so
 * the paper follows the screen. The Order values, shownFields() and the option captions depend on
 * each other by position.
 */
#include "ui/listow/listowmodel.h"

#include "core/prompter.h"
#include "core/routines.h"
#include "store/columns.h"
#include "store/reportrepository.h"
#include "store/schema.h"
#include "store/table.h"
#include "ui/listow/listownames.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace kalvestra::ui {

using namespace names::listow;
namespace col = store::col;

namespace {

const store::TableDef &statki()
{
    return store::schema::table(u"statki");
}

// The fields the listing reads, prints and sorts by, in the order of the sort options.
const QStringList &shownFields()
{
    // Position counts twice: build() finds the sort field at the option's number less one, and
    // rows() prints the fields in this order after `a1`.
    static const QStringList fields{col::statki::nazwa_stat, col::statki::nr_statku, col::statki::kod_ban4,
                                    col::statki::data_r, col::statki::kierunek};
    return fields;
}

int width(QStringView field)
{
    return statki().field(field).width;
}

// The fields of the index a month's reports of an agent and port are read by.
QStringList monthIndex()
{
    for (const store::IndexTag &tag : statki().tags) {
        if (tag.name == u"miesiac")
            return tag.fields;
    }
    // Without such a tag the rows are read with no order fields; ordered() still sorts them
    // afterwards.
    return {};
}

// The rows in the order of a field (none: an empty name), ties by ship name and then date, and
// rows equal in all of these in the order read. The keys are taken from each row once.
QList<store::Record> ordered(QList<store::Record> rows, const QString &field)
{
    // At most one of text and day is filled. With no sort field both stay empty in each entry,
    // compare as equal, and the ship name decides.
    struct Keyed
    {
        QString text; // the field's, when it is a text
        QDate day; // the field's, when it is a date
        QString name;
        QDate date;
        qsizetype row;
    };
    const store::TableDef &def = statki();
    const int name = def.fieldIndex(col::statki::nazwa_stat);
    const int date = def.fieldIndex(col::statki::data_r);
    // -1 stands for no sort field; neither branch in the loop then fills a key.
    const int key = field.isEmpty() ? -1 : def.fieldIndex(field);
    // Dates are compared as dates, so that 02.03 comes before 01.04, which a comparison of the
    // shown text would reverse.
    const bool byDate = key >= 0 && def.fields.at(key).type == store::FieldType::Date;
    std::vector<Keyed> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const store::Record &row = rows.at(i);
        Keyed keyed{{}, {}, row.value(name).toString(), row.value(date).toDate(), i};
        if (byDate)
            keyed.day = row.value(key).toDate();
        else if (key >= 0)
            keyed.text = row.value(key).toString();
        keys.push_back(std::move(keyed));
    }
    // For example, two reports sorted by direction with "1" in both tie on text and on the empty
    // day, so ANNA comes before BALTIC; for the same ship the earlier date comes first. The stable
    // sort keeps the reading order for what is still equal.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
        if (const int c = a.text.compare(b.text))
            return c < 0;
        if (a.day != b.day)
            return a.day < b.day;
        if (const int c = a.name.compare(b.name))
            return c < 0;
        return a.date < b.date;
    });
    QList<store::Record> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in keys, so no record is moved twice; rows itself is not reordered,
    // which keeps the indexes valid.
    for (const Keyed &keyed : keys)
        sorted.append(std::move(rows[keyed.row]));
    return sorted;
}

} // namespace

listowModel::listowModel(Session &session, Print print, QObject *parent)
    : WindowModel(session, parent)
    , m_print(std::move(print))
    , m_list(statki())
{
    const Context &context = session.context;
    m_caption = QStringLiteral("Listowanie zgłoszeń wejścia/ wyjścia - ")
        + FMIES(context.pelmies.toInt(), 1, session.prompter) + u' ' + context.pelrok;

    // The date column names no field and formats the value itself; its width of 10 fits
    // dd.MM.yyyy. The other columns take their width from the table definition.
    m_list.setColumns({
        {{QStringLiteral("Nazwa statku"), width(col::statki::nazwa_stat)}, col::statki::nazwa_stat},
        {{QStringLiteral("Nr kodowy"), width(col::statki::nr_statku)}, col::statki::nr_statku},
        {{QStringLiteral("Bandera"), width(col::statki::kod_ban4)}, col::statki::kod_ban4},
        {{QStringLiteral("Data"), 10},
         {},
         [](const store::Record &row) {
             return QVariant(row.date(col::statki::data_r).toString(QStringLiteral("dd.MM.yyyy")));
         }},
        {{QStringLiteral("Kierunek: 1-wejście 2-wyjście"), width(col::statki::kierunek)}, col::statki::kierunek},
    });

    m_form.addField({.name = sortuj, .value = int(Unsorted)});
    m_form.addField({.name = zesta, .grid = &m_list});
    m_form.addField({.name = Wykonaj, .clicked = [this] { execute(); }});
    m_form.addField({.name = Wydrukuj, .clicked = [this] { this->print(); }});
    m_form.addField({.name = Wyjscie, .clicked = [this] { leave(); }});
    m_form.addLabel({.name = lbl_sortuj, .caption = QStringLiteral("Sortuj według:"), .buddy = sortuj});
    // The order must be that of the Order values from ByName on.
    const QStringList options{QStringLiteral("nazwy statku"), QStringLiteral("numeru kodowego"),
                              QStringLiteral("bandery"), QStringLiteral("daty"),
                              QStringLiteral("kierunku  (wejście / wyjście)")};
    // Numbers start at 1, because 0 means that no option is chosen: the first caption belongs to
    // `sortuj1`.
    for (int option = 0; option < options.size(); ++option)
        m_form.addLabel({.name = sortuj + QString::number(option + 1), .caption = options.at(option), .buddy = sortuj});
}

void listowModel::open()
{
    build(Unsorted);
    m_form.start();
}

void listowModel::execute()
{
    build(m_form.value(sortuj).toInt());
}

void listowModel::build(int order)
{
    const Context &context = m_session.context;
    // Only the fields of shownFields() are read, so a new column or sort key has to be added there
    // first.
    QList<store::Record> rows = store::Table(m_session.db, statki())
                                    .select(store::monthReports(context.pelport, context.pel_nipag, context.pelmies)
                                                .order(monthIndex())
                                                .only(shownFields()));
    // ByDate is 4 and gives index 3, `data_r`. Unsorted, or a number outside the options, gives an
    // empty name, and the list falls back to ship name and date.
    const QString field = order >= ByName && order <= ByDirection ? shownFields().at(order - ByName) : QString();
    m_list.load(ordered(std::move(rows), field));
    m_list.setCurrent(0);
}

void listowModel::print()
{
    if (m_list.rowCount() == 0) {
        m_session.prompter.ask(dorventa(QStringLiteral("Brak danych do listowania "), Buttons::Ok, Icon::Exclamation));
        return;
    }
    m_list.setCurrent(0);
    ReportJob job{{LayoutName}, {}};
    // An option chosen since the last "Wykonaj" has no effect on the printout, as the rows come
    // from the loaded list.
    job.data.setRows(Rows, rows());
    m_print(std::move(job));
}

void listowModel::leave()
{
    m_session.context.returnToProgramFolder();
    m_form.close(true);
}

reports::RowSet listowModel::rows() const
{
    reports::RowSet set{QStringList{QStringLiteral("a1")} + shownFields(), {}};
    for (int row = 0; row < m_list.rowCount(); ++row) {
        // recordAt() turns the shown row into the record's own position, so the output keeps the
        // order on screen. The values are the stored ones: the date goes out as a value and not as
        // the column's text.
        const store::Record &report = m_list.at(m_list.recordAt(row));
        QVariantList values{QStringLiteral("1")};
        for (const QString &field : shownFields())
            values.append(report.value(field));
        set.rows.append(values);
    }
    return set;
}

} // namespace kalvestra::ui
