#pragma once

#include "core/fieldflow/formmodel.h"
#include "core/report/page1.h"
#include "core/report/portlimits.h"

#include <QList>
#include <optional>

namespace kalvestra::report {

// A ship's particulars as an earlier report or the ship register holds them.
struct ShipParticulars
{
    QString nr_statku;
    QString nr_wywolaw;
    QString nazwa_stat;
    QString kod_ban4;
    QString typ_statku;
    qint64 nosnosc = 0;
    qint64 poj_brutto = 0;
    qint64 poj_netto = 0;
    QString kod_ban2;

    bool operator==(const ShipParticulars &) const = default;
};

// The field a ship is looked up by.
enum class ShipKey { Code, CallSign, Name };

// A port of the `porty` dictionary.
struct PortEntry
{
    QString port; // name
    QString kod_portu;
    QString kraj_pol;
    QString kraj_ang;

    QString country(Language language) const { return language == Language::English ? kraj_ang : kraj_pol; }
};

// The calls of one ship in the month: arrivals, and departures other than the report's own.
struct CallCounts
{
    qint64 arrivals = 0;
    qint64 departures = 0;
};

// The rules of a cargo group (`grupylad`).
struct CargoGroupRules
{
    QString tow_tak; // goods codes allowed, 3 characters each, or "ALL"
    QString tow_nie; // goods codes refused, read while `tow_tak` is blank
    double waga_jed_k = 0; // the largest weight per unit, tonnes
    double waga_jed_u = 0; // the weight per unit above which the user is warned
    bool atPort = false; // the group has occurred at the reporting port asked about

    bool operator==(const CargoGroupRules &) const = default;
};

// What the report editor reads from the database besides the report it edits. Each question is
// narrow, so that a rule's test states its data in a few lines; the program answers them from
// the installation's tables (store::SqlReportLookups).
class ReportLookups
{
public:
    virtual ~ReportLookups();

    // The tonnage limits of a reporting port; none when it has no `pl_porty` row.
    virtual std::optional<PortLimits> portLimits(const QString &port) const = 0;

    // The ship of the latest live report (by `data_r`) of any reporting port whose field equals
    // the value (the name compared without leading and trailing blanks); else the first matching
    // row of the ship register `statki_wyk` where there is one.
    virtual std::optional<ShipParticulars> ship(ShipKey key, const QString &value) const = 0;

    // The number of a report of the port identical to the page: the same month (the page's
    // `mc`), code number, call sign, name, flag, type, deadweight, tonnages, operator country,
    // direction, kinds, counts and date. Rows with the deletion mark never count. With
    // `ownNumber` (the update modes) the report of that number and corrected reports
    // (`il_kor` above 0) do not count either.
    virtual std::optional<QString> identicalReport(const QString &port, const Page1 &page, const QDate &date,
                                                   const std::optional<QString> &ownNumber) const = 0;

    // Over the live (`usuniety` blank), uncorrected (`il_kor` 0) reports of the port in the
    // page's month for the same ship (name and call sign equal ignoring letter case; code number,
    // flag, type, deadweight and operator country equal): the calls of the arrival reports, and
    // of the departure reports other than the one numbered `ownNumber`.
    virtual CallCounts calls(const QString &port, const Page1 &page, const QString &ownNumber) const = 0;

    // Dictionary lists as the editor's lists show them, each row's key the code it stands for.
    // Flags (`ban_li`): name in the language, then the code; key `kod_ban4`. In name order.
    virtual QList<fieldflow::Choice> flags(Language language) const = 0;
    // Operator countries (`kraj_li`): name, code; key `kod_ban2`. In name order.
    virtual QList<fieldflow::Choice> countries(Language language) const = 0;
    // Countries of ports (`kraj2_li`): name, the two-letter prefix of their port codes; key the
    // prefix. In name order.
    virtual QList<fieldflow::Choice> portCountries(Language language) const = 0;
    // Ports (`port_li`): name, identifier, code; key `id_kod_por`. In the order of the Polish
    // country name.
    virtual QList<fieldflow::Choice> ports() const = 0;
    // Ship types in table order: description, code, the description of the type's category
    // (empty without one); key `typ_statku`.
    virtual QList<fieldflow::Choice> shipTypes() const = 0;
    // The `zakazane` text of a ship type: the ports the type is unusual at.
    virtual QString forbiddenPorts(const QString &shipType) const = 0;
    // The largest plausible average number of passengers per voyage of a ship type at a
    // reporting port (`grupypas`); none when the type has no row or the port no column.
    virtual std::optional<qint64> passengerLimit(const QString &shipType, const QString &port) const = 0;

    // Goods (`towary`) in code order: description, code; key `kod_tow`.
    virtual QList<fieldflow::Choice> goodsList() const = 0;
    // Cargo groups (`grupylad`) in stored order: code, description; key `kod_lad`.
    virtual QList<fieldflow::Choice> cargoGroupList() const = 0;
    // A cargo group's rules, with whether it occurred at the reporting port `port` (a port
    // without a column of its own: not); none when the dictionary does not hold the group.
    virtual std::optional<CargoGroupRules> cargoGroup(const QString &group, const QString &port) const = 0;
    // The `kategoria` of a ship type: the first characters of the cargo groups it may carry.
    virtual QString shipCategory(const QString &shipType) const = 0;

    virtual std::optional<PortEntry> port(const QString &portId) const = 0;
    virtual QString goodsDescription(const QString &goodsCode) const = 0;
    // `id_a` of the first agent in REGON order, written into every saved report.
    virtual QString agentId() const = 0;
};

} // namespace kalvestra::report
