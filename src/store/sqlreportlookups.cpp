/*
 * Answers the report editor's questions from the database: the ship, port, cargo group or agent
 * behind a code, the lists of choices, and earlier reports that resemble the one being edited.
 * Tables are read afresh for each question; only the presence of `statki_wyk` is remembered. A
 * look-up of one row gives an empty optional or an empty text when nothing matches, and a list is
 * built whole before it is returned. Questions about `statki` are kept apart as static query
 * builders, and ship() and calls() finish in C++ what their queries leave open.
 */
#include "sqlreportlookups.h"

#include "dictionaryrepository.h"
#include "schemasql.h"
#include "store/columns.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <vector>

namespace kalvestra::store {
namespace {

using fieldflow::Choice;
using report::Language;

// None gives a null text, which Table compares as an empty one in a character field. The queries
// and calls() take their codes from here, so what is asked for and what is recognised stay in
// step.
QString directionCode(report::Direction direction)
{
    switch (direction) {
    case report::Direction::Arrival:
        return QStringLiteral("1");
    case report::Direction::Departure:
        return QStringLiteral("2");
    case report::Direction::None:
        break;
    }
    return {};
}

// The field of `statki` and `statki_wyk` a ship is looked up by.
QString shipField(report::ShipKey key)
{
    switch (key) {
    case report::ShipKey::Code:
        return col::statki::nr_statku;
    case report::ShipKey::CallSign:
        return col::statki::nr_wywolaw;
    case report::ShipKey::Name:
        break;
    }
    return col::statki::nazwa_stat;
}

// The braces fill ShipParticulars by position, so the order here must follow its members. ship()
// passes rows of `statki` and of `statki_wyk` alike: a column read here has to exist in both
// tables.
report::ShipParticulars particulars(const Record &row)
{
    return {
        row.text(col::statki::nr_statku),     row.text(col::statki::nr_wywolaw),   row.text(col::statki::nazwa_stat),
        row.text(col::statki::kod_ban4),      row.text(col::statki::typ_statku),   row.integer(col::statki::nosnosc),
        row.integer(col::statki::poj_brutto), row.integer(col::statki::poj_netto), row.text(col::statki::kod_ban2)};
}

// Rows in the Polish alphabetical order of their names; rows of equal names keep their order.
QList<Choice> inPolishOrder(const QList<std::pair<QString, Choice>> &named)
{
    // Polish rules place Ł right after L, where a comparison by code point would put it behind Z.
    // The sort key of a name is made once, which is cheaper than collating two texts at every
    // comparison.
    const QCollator collator{QLocale(QLocale::Polish)};
    std::vector<std::pair<QCollatorSortKey, const Choice *>> keyed;
    keyed.reserve(std::size_t(named.size()));
    // The pairs point at the choices inside `named`, which must stay unchanged until they are
    // copied out below.
    for (const auto &[name, choice] : named)
        keyed.emplace_back(collator.sortKey(name), &choice);
    // Stability matters to ports(): it sorts by country alone, so the ports of one country compare
    // equal and stay in the order they were read.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    QList<Choice> sorted;
    sorted.reserve(named.size());
    for (const auto &[key, choice] : keyed)
        sorted.append(*choice);
    return sorted;
}

// A dictionary of a name in either language and a code: name and code shown, the code the key.
QList<Choice> namedCodes(Database &db, QStringView table, const QString &polish, const QString &english,
                         const QString &code, Language language)
{
    // Any language but English shows the Polish names; the list is put in Polish order either way.
    const QString nameField = language == Language::English ? english : polish;
    QList<std::pair<QString, Choice>> named;
    for (const Record &row : Table(db, table).rows()) {
        const QString name = row.text(nameField);
        named.append({name, Choice{row.text(code), {name, row.text(code)}}});
    }
    return inPolishOrder(named);
}

} // namespace

// Keeps `db` by reference, so the database must outlive this object. A register table created
// later goes unnoticed until a new object is made.
SqlReportLookups::SqlReportLookups(Database &db)
    : m_db(db)
    , m_statki(db, u"statki")
    , m_hasRegister(tableExists(db, QStringLiteral("statki_wyk")))
{ }

report::PortLimits portLimitsOf(const Record &row)
{
    return report::PortLimits{row.text(col::pl_porty::kod_portu), row.text(col::pl_porty::nazwa_port),
                              row.integer(col::pl_porty::dwt_u),  row.integer(col::pl_porty::dwt_k),
                              row.integer(col::pl_porty::gt_u),   row.integer(col::pl_porty::gt_k)};
}

// Where several rows carry the same code, the one with the lowest record number answers, since
// Table::first() orders by record number when no order is given.
std::optional<report::PortLimits> SqlReportLookups::portLimits(const QString &port) const
{
    const std::optional<Record> row = Table(m_db, u"pl_porty").first(Query().eq(col::pl_porty::kod_portu, port));
    if (!row)
        return std::nullopt;
    return portLimitsOf(*row);
}

// Read from the last, the order runs downwards by date and then by the record number that Table
// adds to every order, so the single row taken is the latest one. A row without a date comes after
// all dated ones.
Query SqlReportLookups::shipQuery(report::ShipKey key, const QString &value)
{
    return Query()
        .eq(shipField(key), value.trimmed())
        .eq(col::statki::usuniety, QString())
        .order({col::statki::data_r})
        .fromLast()
        .take(1);
}

// Sets no condition on `usuniety`, so that it serves both ship tables: ship() adds that condition
// for `statki` and reads the register without it.
Query SqlReportLookups::blankLedNamesQuery()
{
    return Query().startsWith(col::statki::nazwa_stat, QStringLiteral(" "));
}

std::optional<report::ShipParticulars> SqlReportLookups::ship(report::ShipKey key, const QString &value) const
{
    // Every report carries a code number or a call sign, not always both: a blank one is no ship.
    const QString wanted = value.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    // Texts are stored without trailing blanks, but names imported from an office's dBase
    // folder may keep leading ones: a name is compared trimmed, and the few rows whose name
    // begins with a blank are read besides the rows equal to it.
    const bool byName = key == report::ShipKey::Name;
    const auto sameName
        = [&wanted](const Record &row) { return row.text(col::statki::nazwa_stat).trimmed() == wanted; };
    std::optional<Record> latest = m_statki.first(shipQuery(key, wanted));
    if (byName) {
        // Runs even when the query above found a row, because a name stored with a leading blank
        // may belong to a later report. sameName() decides on each row, so the query only has to
        // bring the candidates.
        for (const Record &row : m_statki.rows(blankLedNamesQuery().eq(col::statki::usuniety, QString()))) {
            if (!sameName(row))
                continue;
            // The latest date, and of equal dates the row stored last, as the query reads them.
            const QDate date = row.date(col::statki::data_r);
            // With the best row so far dated 5 March under record 40, a row of the same date wins
            // as record 52 and loses as record 31. QDate puts an invalid date below every valid
            // one, which agrees with the place of missing dates in the query's order.
            if (!latest || date > latest->date(col::statki::data_r)
                || (date == latest->date(col::statki::data_r) && row.recno() > latest->recno()))
                latest = row;
        }
    }
    // A ship found in the reports is answered from there; the register is asked only when they
    // know none.
    if (latest)
        return particulars(*latest);
    if (!m_hasRegister)
        return std::nullopt;
    const Table shipRegister(m_db, u"statki_wyk");
    // With no order given, the lowest record number comes first: the register answers with its
    // earliest row, while `statki` answers with its latest.
    std::optional<Record> first = shipRegister.first(Query().eq(shipField(key), wanted));
    if (byName) {
        // Rows come in physical order: the first of the same name is the one to weigh.
        for (const Record &row : shipRegister.rows(blankLedNamesQuery())) {
            if (!sameName(row))
                continue;
            // An exact name in record 12 gives way to a blank-led one in record 7, but stays ahead
            // of one in record 20.
            if (!first || row.recno() < first->recno())
                first = row;
            break;
        }
    }
    if (first)
        return particulars(*first);
    return std::nullopt;
}

// Each field is compared exactly, letter case included, so one differing value makes another
// report. The direction goes through directionCode(), as it is stored as a code.
Query SqlReportLookups::identicalReportQuery(const QString &port, const report::Page1 &page, const QDate &date,
                                             const std::optional<QString> &ownNumber)
{
    Query q = Query()
                  .eq(col::statki::kod_portu, port)
                  .eq(col::statki::mc, page.mc)
                  .eq(col::statki::nr_statku, page.nr_statku)
                  .eq(col::statki::nr_wywolaw, page.nr_wywolaw)
                  .eq(col::statki::nazwa_stat, page.nazwa_stat)
                  .eq(col::statki::kod_ban4, page.kod_ban4)
                  .eq(col::statki::typ_statku, page.typ_statku)
                  .eq(col::statki::nosnosc, page.nosnosc)
                  .eq(col::statki::poj_brutto, page.poj_brutto)
                  .eq(col::statki::poj_netto, page.poj_netto)
                  .eq(col::statki::kod_ban2, page.kod_ban2)
                  .eq(col::statki::kierunek, directionCode(page.kierunek))
                  .eq(col::statki::bal_lad, page.bal_lad)
                  .eq(col::statki::lad_bal, page.lad_bal)
                  .eq(col::statki::lad_lad, page.lad_lad)
                  .eq(col::statki::bal_bal, page.bal_bal)
                  .eq(col::statki::liczba_lad, page.liczba_lad)
                  .eq(col::statki::liczba_bal, page.liczba_bal)
                  .eq(col::statki::data_r, date);
    // An absent number and an empty one differ: only an absent one leaves out both conditions, so
    // that rows with any `il_kor` match. A given number excludes the report itself and limits the
    // search to rows whose `il_kor` is 0.
    if (ownNumber)
        q.ne(col::statki::nr_form, ownNumber->trimmed()).eq(col::statki::il_kor, 0);
    return q.take(1);
}

// The result is the number of the matching report. A match whose number is blank still gives a
// filled optional, so callers should test the optional and not the text.
std::optional<QString> SqlReportLookups::identicalReport(const QString &port, const report::Page1 &page,
                                                         const QDate &date,
                                                         const std::optional<QString> &ownNumber) const
{
    if (const std::optional<Record> row = m_statki.first(identicalReportQuery(port, page, date, ownNumber)))
        return row->text(col::statki::nr_form);
    return std::nullopt;
}

// Looser than identicalReportQuery(): name and call sign match in any letter case, and tonnages
// and date are not compared. The direction is left out on purpose of the counting, since calls()
// needs both directions from one read.
Query SqlReportLookups::callsQuery(const QString &port, const report::Page1 &page)
{
    return Query()
        .eq(col::statki::kod_portu, port)
        .eq(col::statki::mc, page.mc)
        .eq(col::statki::usuniety, QString())
        .eq(col::statki::il_kor, 0)
        .eq(col::statki::nr_statku, page.nr_statku)
        .eq(col::statki::kod_ban4, page.kod_ban4)
        .eq(col::statki::typ_statku, page.typ_statku)
        .eq(col::statki::nosnosc, page.nosnosc)
        .eq(col::statki::kod_ban2, page.kod_ban2)
        .eqIgnoreCase(col::statki::nazwa_stat, page.nazwa_stat)
        .eqIgnoreCase(col::statki::nr_wywolaw, page.nr_wywolaw);
}

// Sums the loaded and ballast calls of the matching rows by direction. Arrivals of 2 + 1 and 1 + 0
// give 4; a departure of 0 + 1 adds 1 unless it carries the own number.
report::CallCounts SqlReportLookups::calls(const QString &port, const report::Page1 &page,
                                           const QString &ownNumber) const
{
    const QString own = ownNumber.trimmed();
    report::CallCounts counts;
    for (const Record &row : m_statki.rows(callsQuery(port, page))) {
        const qint64 calls = row.integer(col::statki::liczba_lad) + row.integer(col::statki::liczba_bal);
        const QString direction = row.text(col::statki::kierunek);
        // The own number is left out of the departures only; an own arrival is counted. With an
        // empty own number every departure counts, and a row of neither direction adds nothing.
        if (direction == directionCode(report::Direction::Arrival))
            counts.arrivals += calls;
        else if (direction == directionCode(report::Direction::Departure)
                 && (own.isEmpty() || row.text(col::statki::nr_form) != own))
            counts.departures += calls;
    }
    return counts;
}

QList<Choice> SqlReportLookups::flags(Language language) const
{
    return namedCodes(m_db, u"bandery", col::bandery::kraj, col::bandery::country, col::bandery::kod_ban4, language);
}

QList<Choice> SqlReportLookups::countries(Language language) const
{
    return namedCodes(m_db, u"kraje", col::kraje::kraj_pol, col::kraje::kraj_ang, col::kraje::kod_ban2, language);
}

// Reduces the port table to its countries. Two rows are one country only if both names and the
// prefix agree, so a different spelling gives a further choice with the same key.
QList<Choice> SqlReportLookups::portCountries(Language language) const
{
    QSet<QString> seen;
    QList<std::pair<QString, Choice>> named;
    for (const Record &row : Table(m_db, u"porty").rows()) {
        const QString polish = row.text(col::porty::kraj_pol);
        const QString english = row.text(col::porty::kraj_ang);
        // The key of a country is the first two characters of a port code: "PLGDY" gives "PL".
        const QString prefix = row.text(col::porty::kod_portu).left(2);
        // The first row of each country stands for it.
        const QString triple = polish + QChar(0x1F) + english + QChar(0x1F) + prefix;
        if (seen.contains(triple))
            continue;
        seen.insert(triple);
        const QString name = language == Language::English ? english : polish;
        named.append({name, Choice{prefix, {name, prefix}}});
    }
    return inPolishOrder(named);
}

// Sorted by the Polish country name, which is not among the texts shown. The key is `id_kod_por`,
// the value port() expects back.
QList<Choice> SqlReportLookups::ports() const
{
    QList<std::pair<QString, Choice>> named;
    for (const Record &row : Table(m_db, u"porty").rows()) {
        const QString id = row.text(col::porty::id_kod_por);
        named.append({row.text(col::porty::kraj_pol),
                      Choice{id, {row.text(col::porty::port), id, row.text(col::porty::kod_portu)}}});
    }
    return inPolishOrder(named);
}

// Joins two tables in memory: one read of `katstat` fills the hash, so no query is needed for each
// type. The types keep the order of `typystat`.
QList<Choice> SqlReportLookups::shipTypes() const
{
    QHash<QString, QString> categories;
    for (const Record &row : Table(m_db, u"katstat").rows()) {
        const QString type = row.text(col::katstat::typ_statku);
        // QHash::insert() would replace an earlier entry; the check lets the first description of
        // a type stand.
        if (!categories.contains(type))
            categories.insert(type, row.text(col::katstat::opis));
    }
    QList<Choice> types;
    for (const Record &row : Table(m_db, u"typystat").rows()) {
        const QString type = row.text(col::typystat::typ_statku);
        // A type without a row in `katstat` is still listed, with an empty third text.
        types.append(Choice{type, {row.text(col::typystat::opis), type, categories.value(type)}});
    }
    return types;
}

// An unknown type and a type with a blank field both give an empty text, so the caller cannot tell
// them apart.
QString SqlReportLookups::forbiddenPorts(const QString &shipType) const
{
    const std::optional<Record> row = Table(m_db, u"typystat").first(Query().eq(col::typystat::typ_statku, shipType));
    return row ? row->text(col::typystat::zakazane) : QString();
}

std::optional<qint64> SqlReportLookups::passengerLimit(const QString &shipType, const QString &port) const
{
    return DictionaryRepository(m_db).passengerLimit(shipType, port);
}

// Ordered by code in the database, not by name, so inPolishOrder() is not used here.
QList<Choice> SqlReportLookups::goodsList() const
{
    QList<Choice> rows;
    for (const Record &row : Table(m_db, u"towary").rows(Query().order({col::towary::kod_tow}))) {
        const QString code = row.text(col::towary::kod_tow);
        rows.append(Choice{code, {row.text(col::towary::opis), code}});
    }
    return rows;
}

// Shows the code before the description, the reverse of goodsList(), and keeps the order of the
// table.
QList<Choice> SqlReportLookups::cargoGroupList() const
{
    QList<Choice> rows;
    for (const Record &row : Table(m_db, u"grupylad").rows()) {
        const QString code = row.text(col::grupylad::kod_lad);
        rows.append(Choice{code, {code, row.text(col::grupylad::opis)}});
    }
    return rows;
}

// Joins the group's general rules with those for the port. An unknown group returns early, before
// the port's rules are asked for.
std::optional<report::CargoGroupRules> SqlReportLookups::cargoGroup(const QString &group, const QString &port) const
{
    const std::optional<Record> row = Table(m_db, u"grupylad").first(Query().eq(col::grupylad::kod_lad, group));
    if (!row)
        return std::nullopt;
    return report::CargoGroupRules{row->text(col::grupylad::tow_tak), row->text(col::grupylad::tow_nie),
                                   row->number(col::grupylad::waga_jed_k), row->number(col::grupylad::waga_jed_u),
                                   DictionaryRepository(m_db).cargoGroupAtPort(group, port)};
}

// Reads `kategoria` from `typystat`, not the description from `katstat` that shipTypes() shows.
QString SqlReportLookups::shipCategory(const QString &shipType) const
{
    const std::optional<Record> row = Table(m_db, u"typystat").first(Query().eq(col::typystat::typ_statku, shipType));
    return row ? row->text(col::typystat::kategoria) : QString();
}

// Takes the `id_kod_por` that ports() gives as a key; the port code `kod_portu` is part of the
// answer and does not find the row.
std::optional<report::PortEntry> SqlReportLookups::port(const QString &portId) const
{
    const std::optional<Record> row = Table(m_db, u"porty").first(Query().eq(col::porty::id_kod_por, portId));
    if (!row)
        return std::nullopt;
    return report::PortEntry{row->text(col::porty::port), row->text(col::porty::kod_portu),
                             row->text(col::porty::kraj_pol), row->text(col::porty::kraj_ang)};
}

// An empty text stands for an unknown code as well as for goods without a description.
QString SqlReportLookups::goodsDescription(const QString &goodsCode) const
{
    const std::optional<Record> row = Table(m_db, u"towary").first(Query().eq(col::towary::kod_tow, goodsCode));
    return row ? row->text(col::towary::opis) : QString();
}

// The agent is the first row in the order of the `regon` index, so with several agents the answer
// does not depend on which was entered first, except between equal keys. An empty table gives an
// empty text.
QString SqlReportLookups::agentId() const
{
    const TableDef &agenci = schema::table(u"agenci");
    const auto regon
        = std::find_if(agenci.tags.cbegin(), agenci.tags.cend(), [](const IndexTag &t) { return t.name == u"regon"; });
    // Should the schema have no such tag, the empty list leaves the record number as the only
    // order, and the agent stored first is taken.
    const std::optional<Record> row
        = Table(m_db, agenci).first(Query().order(regon != agenci.tags.cend() ? regon->fields : QStringList()));
    return row ? row->text(col::agenci::id_a) : QString();
}

} // namespace kalvestra::store
