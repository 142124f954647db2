#pragma once

#include "core/report/reportlookups.h"
#include "table.h"

namespace kalvestra::store {

// A row of `pl_porty` as the limits of its port.
report::PortLimits portLimitsOf(const Record &row);

// The report editor's look-ups answered from the installation's tables, each dictionary read
// when it is asked for.
class SqlReportLookups final : public report::ReportLookups
{
public:
    // Whether the ship register `statki_wyk` is there is found out once, here.
    explicit SqlReportLookups(Database &db);

    std::optional<report::PortLimits> portLimits(const QString &port) const override;
    std::optional<report::ShipParticulars> ship(report::ShipKey key, const QString &value) const override;
    std::optional<QString> identicalReport(const QString &port, const report::Page1 &page, const QDate &date,
                                           const std::optional<QString> &ownNumber) const override;
    report::CallCounts calls(const QString &port, const report::Page1 &page, const QString &ownNumber) const override;

    QList<fieldflow::Choice> flags(report::Language language) const override;
    QList<fieldflow::Choice> countries(report::Language language) const override;
    QList<fieldflow::Choice> portCountries(report::Language language) const override;
    QList<fieldflow::Choice> ports() const override;
    QList<fieldflow::Choice> shipTypes() const override;
    QString forbiddenPorts(const QString &shipType) const override;
    std::optional<qint64> passengerLimit(const QString &shipType, const QString &port) const override;

    QList<fieldflow::Choice> goodsList() const override;
    QList<fieldflow::Choice> cargoGroupList() const override;
    std::optional<report::CargoGroupRules> cargoGroup(const QString &group, const QString &port) const override;
    QString shipCategory(const QString &shipType) const override;

    std::optional<report::PortEntry> port(const QString &portId) const override;
    QString goodsDescription(const QString &goodsCode) const override;
    QString agentId() const override;

    // The `statki` rows that ship(), identicalReport() and calls() read, for whoever wants to
    // see how the engine finds them.
    static Query shipQuery(report::ShipKey key, const QString &value);
    static Query identicalReportQuery(const QString &port, const report::Page1 &page, const QDate &date,
                                      const std::optional<QString> &ownNumber);
    static Query callsQuery(const QString &port, const report::Page1 &page);
    // The rows of a ship table whose name begins with a blank: looked at besides a name's own.
    static Query blankLedNamesQuery();

private:
    Database &m_db;
    Table m_statki;
    bool m_hasRegister;
};

} // namespace kalvestra::store
