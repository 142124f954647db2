#include "formprint.h"

#include "store/reportrepository.h"
#include "store/storeerror.h"

#include <QHash>

namespace kalvestra::ui {
namespace {

using reports::RowSet;
using store::Record;

// The form lists this many ports; a report of more prints its first ones.
constexpr int PortRows = 9;

const QString EnglishDictionary = QStringLiteral("2");

// A text field of the dictionary row whose `keyField` holds `key`; empty when the key is blank
// or the dictionary has no such row.
class Dictionary
{
public:
    Dictionary(store::Database &db, QStringView table, const QString &keyField)
        : m_table(db, table)
        , m_keyField(keyField)
    { }

    std::optional<Record> row(const QString &key) const
    {
        if (key.trimmed().isEmpty())
            return std::nullopt;
        return m_table.first(store::Query().eq(m_keyField, key).take(1));
    }

    QString text(const QString &key, QStringView field) const
    {
        const std::optional<Record> found = row(key);
        return found ? found->text(field) : QString();
    }

private:
    store::Table m_table;
    QString m_keyField;
};

// A port of the world ports dictionary as the form names it, each looked up once.
struct PortNames
{
    QString port;
    QString country;
    QString code;
};

class Ports
{
public:
    Ports(store::Database &db, bool english)
        : m_porty(db, u"porty", QStringLiteral("id_kod_por"))
        , m_countryField(english ? QStringLiteral("kraj_ang") : QStringLiteral("kraj_pol"))
    { }

    const PortNames &operator()(const QString &id)
    {
        auto it = m_known.find(id);
        if (it == m_known.end()) {
            PortNames names;
            if (const std::optional<Record> row = m_porty.row(id))
                names = {row->text(u"port"), row->text(m_countryField), row->text(u"kod_portu")};
            it = m_known.insert(id, names);
        }
        return *it;
    }

private:
    Dictionary m_porty;
    QString m_countryField;
    QHash<QString, PortNames> m_known;
};

QString rightAligned(qint64 number, int width)
{
    return QString::number(number).rightJustified(width, QLatin1Char(' '));
}

QString ballastCount(qint64 calls)
{
    return QStringLiteral("(bal.)") + rightAligned(calls, 3);
}

QList<Record> live(const QList<Record> &rows)
{
    QList<Record> kept;
    for (const Record &row : rows) {
        if (!row.isDeleted())
            kept.append(row);
    }
    return kept;
}

RowSet portTable(const store::Report &report, Ports &ports, qint64 &tourists)
{
    RowSet tabm;
    tabm.columns
        = {QStringLiteral("port"), QStringLiteral("kraj"), QStringLiteral("kod_portu"), QStringLiteral("liczba")};
    const auto add = [&](const QString &id, const QString &count) {
        if (tabm.rows.size() == PortRows)
            return;
        const PortNames &names = ports(id);
        tabm.rows.append({names.port, names.country, names.code, count});
    };
    for (const Record &row : live(report.balasty))
        add(row.text(u"id_kod_por"), ballastCount(row.integer(u"liczba")));
    tourists = 0;
    for (const Record &row : live(report.pasazero)) {
        tourists += row.integer(u"liczba_4a");
        if (row.text(u"id_kod_por").isEmpty())
            continue;
        const qint64 count = row.integer(u"liczba_pas");
        add(row.text(u"id_kod_por"), row.flag(u"bal") ? ballastCount(count) : rightAligned(count, 10));
    }
    while (tabm.rows.size() < PortRows)
        tabm.rows.append({QString(), QString(), QString(), QString()});
    return tabm;
}

RowSet cargoTable(store::Database &db, const QList<Record> &cargo, Ports &ports)
{
    const Dictionary towary(db, u"towary", QStringLiteral("kod_tow"));
    const Dictionary grupylad(db, u"grupylad", QStringLiteral("kod_lad"));
    RowSet przewozy;
    przewozy.columns = {QStringLiteral("port"),      QStringLiteral("kraj"),     QStringLiteral("kod_portu"),
                        QStringLiteral("kod_tow"),   QStringLiteral("opis_tow"), QStringLiteral("waga_tow"),
                        QStringLiteral("kod_lad"),   QStringLiteral("opis_lad"), QStringLiteral("l_jed_o"),
                        QStringLiteral("l_jed_pus"), QStringLiteral("l_jed_wyp")};
    for (const Record &row : cargo) {
        const PortNames &names = ports(row.text(u"id_kod_por"));
        const QString goods = row.text(u"kod_tow");
        const QString group = row.text(u"kod_lad");
        przewozy.rows.append({names.port, names.country, names.code, goods, towary.text(goods, u"opis"),
                              row.integer(u"waga_tow"), group, grupylad.text(group, u"opis"), row.integer(u"l_jed_o"),
                              row.integer(u"l_jed_pus"), row.integer(u"l_jed_wyp")});
    }
    return przewozy;
}

} // namespace

ReportJob formPrint(store::Database &db, const QString &port, const QString &number)
{
    const std::optional<store::Report> report = store::ReportRepository(db).find(port, number, true);
    if (!report)
        throw store::StoreError(QStringLiteral("Nie znaleziono formularza nr %1 portu %2.").arg(number, port),
                                store::StoreError::Kind::NotFound);
    const Record &statki = report->statki;
    const bool english = statki.text(u"slownik") == EnglishDictionary;

    ReportJob job;
    reports::ReportData &data = job.data;
    QStringList fields;
    for (const store::FieldDef &field : statki.table().fields)
        fields.append(field.name);
    data.setValues(fields, statki.values());

    data.setValue(QStringLiteral("pnr_form"), statki.text(u"nr_form"));
    data.setValue(QStringLiteral("pkod_portu"), statki.text(u"kod_portu"));
    data.setValue(
        QStringLiteral("pnazwa_portum"),
        Dictionary(db, u"pl_porty", QStringLiteral("kod_portu")).text(statki.text(u"kod_portu"), u"nazwa_port"));
    data.setValue(QStringLiteral("pkraj1"),
                  Dictionary(db, u"bandery", QStringLiteral("kod_ban4")).text(statki.text(u"kod_ban4"), u"kraj"));
    data.setValue(QStringLiteral("popis"),
                  Dictionary(db, u"typystat", QStringLiteral("typ_statku")).text(statki.text(u"typ_statku"), u"opis"));
    data.setValue(QStringLiteral("pkraj"),
                  Dictionary(db, u"kraje", QStringLiteral("kod_ban2"))
                      .text(statki.text(u"kod_ban2"), english ? u"kraj_ang" : u"kraj_pol"));
    data.setValue(QStringLiteral("pslownik"), statki.text(u"slownik"));
    data.setValue(QStringLiteral("pnazs1"), QString());

    Ports ports(db, english);
    qint64 tourists = 0;
    data.setRows(QStringLiteral("tabm"), portTable(*report, ports, tourists));
    data.setValue(QStringLiteral("pliczba_4a"), tourists);

    const QList<Record> cargo = live(report->przewozy);
    data.setRows(QStringLiteral("przewozy"), cargoTable(db, cargo, ports));
    job.layouts = {QStringLiteral("formularz_s1"),
                   cargo.isEmpty() ? QStringLiteral("formularz_s2_0") : QStringLiteral("formularz_s2")};
    return job;
}

} // namespace kalvestra::ui
