/*
 * Gathers what one stored call report needs on paper into a print job: single values, two row sets
 * and the names of two page layouts. formPrint reads the report once, takes the language from its
 * `statki` row and hands that language and one lookup object to both table builders. Codes held in
 * the report are turned into names on the way, by the small dictionary class or the shared
 * lookups. Cells are matched to columns by position, so each builder must add them in the order in
 * which it lists its columns.
 */
#include "formprint.h"

#include "core/report/portlimits.h"
#include "store/columns.h"
#include "store/reportrepository.h"
#include "store/sqlreportlookups.h"
#include "store/storeerror.h"

namespace kalvestra::ui {
namespace {

using reports::RowSet;
using store::Record;
namespace col = store::col;

// The form lists this many ports; a report of more prints its first ones.
constexpr int PortRows = 9;

// Compared as text with the report's `slownik` field; any other content, blank included, prints in
// Polish.
const QString EnglishDictionary = QStringLiteral("2");

// A text field of the row of the key column's table whose key holds `key`; empty when the key is
// blank or the dictionary has no such row.
class Dictionary
{
public:
    // The table is derived from the key column, so a dictionary cannot be built with a key from
    // one table and rows from another.
    Dictionary(store::Database &db, store::Column keyField)
        : m_table(db, keyField.table())
        , m_keyField(keyField)
    { }

    QString text(const QString &key, QStringView field) const
    {
        if (key.trimmed().isEmpty())
            return {};
        const std::optional<Record> found = m_table.first(store::Query().eq(m_keyField, key));
        return found ? found->text(field) : QString();
    }

private:
    store::Table m_table;
    QString m_keyField;
};

// The mark takes six characters and the number is aligned to three places, while a plain passenger
// count in portTable is aligned to ten.
QString ballastCount(qint64 calls)
{
    return QStringLiteral("(bal.)") + report::rightAligned(calls, 3);
}

// The port columns of a row of the form: name, country in the report's language, code.
QVariantList portColumns(const store::SqlReportLookups &lookups, const QString &id, report::Language language)
{
    // A row without a port names none, whatever the dictionary holds under a blank code.
    const std::optional<report::PortEntry> port = id.trimmed().isEmpty() ? std::nullopt : lookups.port(id);
    // Three empty cells, not an empty list: the callers append their own cells after these, and a
    // shorter list would shift a count or a goods code into the port's columns.
    if (!port)
        return {QString(), QString(), QString()};
    return {port->port, port->country(language), port->kod_portu};
}

// `tourists` is a result: its old value is overwritten with the sum over the passenger rows,
// including those that get no line in the table.
RowSet portTable(const store::Report &report, const store::SqlReportLookups &lookups, report::Language language,
                 qint64 &tourists)
{
    RowSet tabm;
    tabm.columns
        = {QStringLiteral("port"), QStringLiteral("kraj"), QStringLiteral("kod_portu"), QStringLiteral("liczba")};
    // Once nine rows are filled further ports are dropped here, without looking them up. The loops
    // below still run to their end, which the tourist sum relies on.
    const auto add = [&](const QString &id, const QString &count) {
        if (tabm.rows.size() < PortRows)
            tabm.rows.append(portColumns(lookups, id, language) << count);
    };
    for (const Record &row : report.balasty)
        add(row.text(col::balasty::id_kod_por), ballastCount(row.integer(col::balasty::liczba)));
    tourists = 0;
    for (const Record &row : report.pasazero) {
        // Added before the port is tested, so a row without a port still counts. Rows of 5
        // tourists with a port and 3 without give 8, though only the first is printed.
        tourists += row.integer(col::pasazero::liczba_4a);
        if (row.text(col::pasazero::id_kod_por).isEmpty())
            continue;
        const qint64 count = row.integer(col::pasazero::liczba_pas);
        // A passenger row can be a ballast call too; its flag then gives it the same mark as the
        // rows from `balasty`.
        add(row.text(col::pasazero::id_kod_por),
            row.flag(col::pasazero::bal) ? ballastCount(count) : report::rightAligned(count, 10));
    }
    // Fills up to the form's fixed height: 2 ballast ports and 3 passenger ports leave 4 empty
    // rows.
    while (tabm.rows.size() < PortRows)
        tabm.rows.append({QString(), QString(), QString(), QString()});
    return tabm;
}

// Unlike the port table this one has no row limit and no filling: it holds one row for each cargo
// row, none when there are none.
RowSet cargoTable(store::Database &db, const store::Report &report, const store::SqlReportLookups &lookups,
                  report::Language language)
{
    const Dictionary grupylad(db, col::grupylad::kod_lad);
    RowSet przewozy;
    przewozy.columns = {QStringLiteral("port"),      QStringLiteral("kraj"),     QStringLiteral("kod_portu"),
                        QStringLiteral("kod_tow"),   QStringLiteral("opis_tow"), QStringLiteral("waga_tow"),
                        QStringLiteral("kod_lad"),   QStringLiteral("opis_lad"), QStringLiteral("l_jed_o"),
                        QStringLiteral("l_jed_pus"), QStringLiteral("l_jed_wyp")};
    for (const Record &row : report.przewozy) {
        const QString goods = row.text(col::przewozy::kod_tow);
        const QString group = row.text(col::przewozy::kod_lad);
        // The port gives the first three cells and the eight appended ones complete the eleven
        // columns. A new column needs its cell at the same position.
        przewozy.rows.append(portColumns(lookups, row.text(col::przewozy::id_kod_por), language)
                             << goods << lookups.goodsDescription(goods) << row.integer(col::przewozy::waga_tow)
                             << group << grupylad.text(group, col::grupylad::opis)
                             << row.integer(col::przewozy::l_jed_o) << row.integer(col::przewozy::l_jed_pus)
                             << row.integer(col::przewozy::l_jed_wyp));
    }
    return przewozy;
}

} // namespace

ReportJob formPrint(store::Database &db, const QString &port, const QString &number)
{
    // The report's live rows: those of an earlier version, replaced by an edit, keep the deletion mark.
    const std::optional<store::Report> report = store::ReportRepository(db).find(port, number);
    if (!report)
        throw store::StoreError(QStringLiteral("Nie znaleziono formularza nr %1 portu %2.").arg(number, port),
                                store::StoreError::Kind::NotFound);
    const Record &statki = report->statki;
    const report::Language language
        = statki.text(col::statki::slownik) == EnglishDictionary ? report::Language::English : report::Language::Polish;

    ReportJob job;
    reports::ReportData &data = job.data;
    QStringList fields;
    for (const store::FieldDef &field : statki.table().fields)
        fields.append(field.name);
    // Names and values are paired by position, so the field list is taken from the row's own table
    // definition.
    data.setValues(fields, statki.values());

    data.setValue(QStringLiteral("pnr_form"), statki.text(col::statki::nr_form));
    data.setValue(QStringLiteral("pkod_portu"), statki.text(col::statki::kod_portu));
    data.setValue(
        QStringLiteral("pnazwa_portum"),
        Dictionary(db, col::pl_porty::kod_portu).text(statki.text(col::statki::kod_portu), col::pl_porty::nazwa_port));
    // `pkraj1` comes from `bandery` by `kod_ban4`, while `pkraj` below comes from `kraje` by
    // `kod_ban2`. Of these looked-up names only `pkraj` follows the report's language.
    data.setValue(QStringLiteral("pkraj1"),
                  Dictionary(db, col::bandery::kod_ban4).text(statki.text(col::statki::kod_ban4), col::bandery::kraj));
    data.setValue(
        QStringLiteral("popis"),
        Dictionary(db, col::typystat::typ_statku).text(statki.text(col::statki::typ_statku), col::typystat::opis));
    data.setValue(QStringLiteral("pkraj"),
                  Dictionary(db, col::kraje::kod_ban2)
                      .text(statki.text(col::statki::kod_ban2),
                            language == report::Language::English ? col::kraje::kraj_ang : col::kraje::kraj_pol));
    data.setValue(QStringLiteral("pslownik"), statki.text(col::statki::slownik));
    data.setValue(QStringLiteral("pnazs1"), QString());

    const store::SqlReportLookups lookups(db);
    qint64 tourists = 0;
    // This call fills `tourists`, so it has to stay ahead of the line that stores `pliczba_4a`;
    // the other way round the value would be 0.
    data.setRows(QStringLiteral("tabm"), portTable(*report, lookups, language, tourists));
    data.setValue(QStringLiteral("pliczba_4a"), tourists);
    data.setRows(QStringLiteral("przewozy"), cargoTable(db, *report, lookups, language));
    job.layouts = {QStringLiteral("formularz_s1"),
                   report->przewozy.isEmpty() ? QStringLiteral("formularz_s2_0") : QStringLiteral("formularz_s2")};
    return job;
}

} // namespace kalvestra::ui
