#include "sqlreportlookups.h"

#include "dictionaryrepository.h"
#include "schemasql.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <vector>

namespace kalvestra::store {
namespace {

using fieldflow::Choice;
using report::Language;

const QString kodPortu = QStringLiteral("kod_portu");
const QString nrForm = QStringLiteral("nr_form");
const QString nrStatku = QStringLiteral("nr_statku");
const QString nrWywolaw = QStringLiteral("nr_wywolaw");
const QString nazwaStat = QStringLiteral("nazwa_stat");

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
        return nrStatku;
    case report::ShipKey::CallSign:
        return nrWywolaw;
    case report::ShipKey::Name:
        break;
    }
    return nazwaStat;
}

report::ShipParticulars particulars(const Record &row)
{
    return {row.text(u"nr_statku"),     row.text(u"nr_wywolaw"),   row.text(u"nazwa_stat"),
            row.text(u"kod_ban4"),      row.text(u"typ_statku"),   row.integer(u"nosnosc"),
            row.integer(u"poj_brutto"), row.integer(u"poj_netto"), row.text(u"kod_ban2")};
}

// Rows in the Polish alphabetical order of their names; rows of equal names keep their order.
QList<Choice> inPolishOrder(const QList<std::pair<QString, Choice>> &named)
{
    const QCollator collator{QLocale(QLocale::Polish)};
    std::vector<std::pair<QCollatorSortKey, const Choice *>> keyed;
    keyed.reserve(std::size_t(named.size()));
    for (const auto &[name, choice] : named)
        keyed.emplace_back(collator.sortKey(name), &choice);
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
    const QString nameField = language == Language::English ? english : polish;
    QList<std::pair<QString, Choice>> named;
    for (const Record &row : Table(db, table).rows()) {
        const QString name = row.text(nameField);
        named.append({name, Choice{row.text(code), {name, row.text(code)}}});
    }
    return inPolishOrder(named);
}

} // namespace

SqlReportLookups::SqlReportLookups(Database &db)
    : m_db(db)
    , m_statki(db, u"statki")
    , m_hasRegister(tableExists(db, QStringLiteral("statki_wyk")))
{ }

report::PortLimits portLimitsOf(const Record &row)
{
    return report::PortLimits{row.text(u"kod_portu"), row.text(u"nazwa_port"), row.integer(u"dwt_u"),
                              row.integer(u"dwt_k"),  row.integer(u"gt_u"),    row.integer(u"gt_k")};
}

std::optional<report::PortLimits> SqlReportLookups::portLimits(const QString &port) const
{
    const std::optional<Record> row = Table(m_db, u"pl_porty").first(Query().eq(kodPortu, port));
    if (!row)
        return std::nullopt;
    return portLimitsOf(*row);
}

Query SqlReportLookups::shipQuery(report::ShipKey key, const QString &value)
{
    return Query()
        .eq(shipField(key), value.trimmed())
        .eq(QStringLiteral("usuniety"), QString())
        .order({QStringLiteral("data_r")})
        .fromLast()
        .take(1);
}

Query SqlReportLookups::blankLedNamesQuery()
{
    return Query().startsWith(nazwaStat, QStringLiteral(" "));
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
    const auto sameName = [&wanted](const Record &row) { return row.text(nazwaStat).trimmed() == wanted; };
    std::optional<Record> latest = m_statki.first(shipQuery(key, wanted));
    if (byName) {
        for (const Record &row : m_statki.rows(blankLedNamesQuery().eq(QStringLiteral("usuniety"), QString()))) {
            if (!sameName(row))
                continue;
            // The latest date, and of equal dates the row stored last, as the query reads them.
            const QDate date = row.date(u"data_r");
            if (!latest || date > latest->date(u"data_r")
                || (date == latest->date(u"data_r") && row.recno() > latest->recno()))
                latest = row;
        }
    }
    if (latest)
        return particulars(*latest);
    if (!m_hasRegister)
        return std::nullopt;
    const Table shipRegister(m_db, u"statki_wyk");
    std::optional<Record> first = shipRegister.first(Query().eq(shipField(key), wanted));
    if (byName) {
        // Rows come in physical order: the first of the same name is the one to weigh.
        for (const Record &row : shipRegister.rows(blankLedNamesQuery())) {
            if (!sameName(row))
                continue;
            if (!first || row.recno() < first->recno())
                first = row;
            break;
        }
    }
    if (first)
        return particulars(*first);
    return std::nullopt;
}

Query SqlReportLookups::identicalReportQuery(const QString &port, const report::Page1 &page, const QDate &date,
                                             const std::optional<QString> &ownNumber)
{
    Query q = Query()
                  .eq(kodPortu, port)
                  .eq(QStringLiteral("mc"), page.mc)
                  .eq(nrStatku, page.nr_statku)
                  .eq(nrWywolaw, page.nr_wywolaw)
                  .eq(nazwaStat, page.nazwa_stat)
                  .eq(QStringLiteral("kod_ban4"), page.kod_ban4)
                  .eq(QStringLiteral("typ_statku"), page.typ_statku)
                  .eq(QStringLiteral("nosnosc"), page.nosnosc)
                  .eq(QStringLiteral("poj_brutto"), page.poj_brutto)
                  .eq(QStringLiteral("poj_netto"), page.poj_netto)
                  .eq(QStringLiteral("kod_ban2"), page.kod_ban2)
                  .eq(QStringLiteral("kierunek"), directionCode(page.kierunek))
                  .eq(QStringLiteral("bal_lad"), page.bal_lad)
                  .eq(QStringLiteral("lad_bal"), page.lad_bal)
                  .eq(QStringLiteral("lad_lad"), page.lad_lad)
                  .eq(QStringLiteral("bal_bal"), page.bal_bal)
                  .eq(QStringLiteral("liczba_lad"), page.liczba_lad)
                  .eq(QStringLiteral("liczba_bal"), page.liczba_bal)
                  .eq(QStringLiteral("data_r"), date);
    if (ownNumber)
        q.ne(nrForm, ownNumber->trimmed()).eq(QStringLiteral("il_kor"), 0);
    return q.take(1);
}

std::optional<QString> SqlReportLookups::identicalReport(const QString &port, const report::Page1 &page,
                                                         const QDate &date,
                                                         const std::optional<QString> &ownNumber) const
{
    if (const std::optional<Record> row = m_statki.first(identicalReportQuery(port, page, date, ownNumber)))
        return row->text(nrForm);
    return std::nullopt;
}

Query SqlReportLookups::callsQuery(const QString &port, const report::Page1 &page)
{
    return Query()
        .eq(kodPortu, port)
        .eq(QStringLiteral("mc"), page.mc)
        .eq(QStringLiteral("usuniety"), QString())
        .eq(QStringLiteral("il_kor"), 0)
        .eq(nrStatku, page.nr_statku)
        .eq(QStringLiteral("kod_ban4"), page.kod_ban4)
        .eq(QStringLiteral("typ_statku"), page.typ_statku)
        .eq(QStringLiteral("nosnosc"), page.nosnosc)
        .eq(QStringLiteral("kod_ban2"), page.kod_ban2)
        .eqIgnoreCase(nazwaStat, page.nazwa_stat)
        .eqIgnoreCase(nrWywolaw, page.nr_wywolaw);
}

report::CallCounts SqlReportLookups::calls(const QString &port, const report::Page1 &page,
                                           const QString &ownNumber) const
{
    const QString own = ownNumber.trimmed();
    report::CallCounts counts;
    for (const Record &row : m_statki.rows(callsQuery(port, page))) {
        const qint64 calls = row.integer(u"liczba_lad") + row.integer(u"liczba_bal");
        const QString direction = row.text(u"kierunek");
        if (direction == directionCode(report::Direction::Arrival))
            counts.arrivals += calls;
        else if (direction == directionCode(report::Direction::Departure) && (own.isEmpty() || row.text(nrForm) != own))
            counts.departures += calls;
    }
    return counts;
}

QList<Choice> SqlReportLookups::flags(Language language) const
{
    return namedCodes(m_db, u"bandery", QStringLiteral("kraj"), QStringLiteral("country"), QStringLiteral("kod_ban4"),
                      language);
}

QList<Choice> SqlReportLookups::countries(Language language) const
{
    return namedCodes(m_db, u"kraje", QStringLiteral("kraj_pol"), QStringLiteral("kraj_ang"),
                      QStringLiteral("kod_ban2"), language);
}

QList<Choice> SqlReportLookups::portCountries(Language language) const
{
    QSet<QString> seen;
    QList<std::pair<QString, Choice>> named;
    for (const Record &row : Table(m_db, u"porty").rows()) {
        const QString polish = row.text(u"kraj_pol");
        const QString english = row.text(u"kraj_ang");
        const QString prefix = row.text(kodPortu).left(2);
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

QList<Choice> SqlReportLookups::ports() const
{
    QList<std::pair<QString, Choice>> named;
    for (const Record &row : Table(m_db, u"porty").rows()) {
        const QString id = row.text(u"id_kod_por");
        named.append({row.text(u"kraj_pol"), Choice{id, {row.text(u"port"), id, row.text(kodPortu)}}});
    }
    return inPolishOrder(named);
}

QList<Choice> SqlReportLookups::shipTypes() const
{
    QHash<QString, QString> categories;
    for (const Record &row : Table(m_db, u"katstat").rows()) {
        const QString type = row.text(u"typ_statku");
        if (!categories.contains(type))
            categories.insert(type, row.text(u"opis"));
    }
    QList<Choice> types;
    for (const Record &row : Table(m_db, u"typystat").rows()) {
        const QString type = row.text(u"typ_statku");
        types.append(Choice{type, {row.text(u"opis"), type, categories.value(type)}});
    }
    return types;
}

QString SqlReportLookups::forbiddenPorts(const QString &shipType) const
{
    const std::optional<Record> row
        = Table(m_db, u"typystat").first(Query().eq(QStringLiteral("typ_statku"), shipType));
    return row ? row->text(u"zakazane") : QString();
}

std::optional<qint64> SqlReportLookups::passengerLimit(const QString &shipType, const QString &port) const
{
    return DictionaryRepository(m_db).passengerLimit(shipType, port);
}

QList<Choice> SqlReportLookups::goodsList() const
{
    QList<Choice> rows;
    for (const Record &row : Table(m_db, u"towary").rows(Query().order({QStringLiteral("kod_tow")}))) {
        const QString code = row.text(u"kod_tow");
        rows.append(Choice{code, {row.text(u"opis"), code}});
    }
    return rows;
}

QList<Choice> SqlReportLookups::cargoGroupList() const
{
    QList<Choice> rows;
    for (const Record &row : Table(m_db, u"grupylad").rows()) {
        const QString code = row.text(u"kod_lad");
        rows.append(Choice{code, {code, row.text(u"opis")}});
    }
    return rows;
}

std::optional<report::CargoGroupRules> SqlReportLookups::cargoGroup(const QString &group, const QString &port) const
{
    const std::optional<Record> row = Table(m_db, u"grupylad").first(Query().eq(QStringLiteral("kod_lad"), group));
    if (!row)
        return std::nullopt;
    return report::CargoGroupRules{row->text(u"tow_tak"), row->text(u"tow_nie"), row->number(u"waga_jed_k"),
                                   row->number(u"waga_jed_u"),
                                   DictionaryRepository(m_db).cargoGroupAtPort(group, port)};
}

QString SqlReportLookups::shipCategory(const QString &shipType) const
{
    const std::optional<Record> row
        = Table(m_db, u"typystat").first(Query().eq(QStringLiteral("typ_statku"), shipType));
    return row ? row->text(u"kategoria") : QString();
}

std::optional<report::PortEntry> SqlReportLookups::port(const QString &portId) const
{
    const std::optional<Record> row = Table(m_db, u"porty").first(Query().eq(QStringLiteral("id_kod_por"), portId));
    if (!row)
        return std::nullopt;
    return report::PortEntry{row->text(u"port"), row->text(kodPortu), row->text(u"kraj_pol"), row->text(u"kraj_ang")};
}

QString SqlReportLookups::goodsDescription(const QString &goodsCode) const
{
    const std::optional<Record> row = Table(m_db, u"towary").first(Query().eq(QStringLiteral("kod_tow"), goodsCode));
    return row ? row->text(u"opis") : QString();
}

QString SqlReportLookups::agentId() const
{
    const TableDef &agenci = schema::table(u"agenci");
    const auto regon
        = std::find_if(agenci.tags.cbegin(), agenci.tags.cend(), [](const IndexTag &t) { return t.name == u"regon"; });
    const std::optional<Record> row
        = Table(m_db, agenci).first(Query().order(regon != agenci.tags.cend() ? regon->fields : QStringList()));
    return row ? row->text(u"id_a") : QString();
}

} // namespace kalvestra::store
