#pragma once

#include "core/report/reportlookups.h"

#include <QHash>
#include <functional>

// The editor's look-ups answered from a few lines of a test: each answer is a member the test
// sets. Unset ones answer "nothing" (no limits, no ship, no identical report, no calls).
class FakeReportLookups final : public kalvestra::report::ReportLookups
{
public:
    using Language = kalvestra::report::Language;
    using Choice = kalvestra::fieldflow::Choice;

    QHash<QString, kalvestra::report::PortLimits> limits; // by port code
    // The ship found for a key and value: "Code:1234567", "CallSign:SPAB", "Name:DAR".
    QHash<QString, kalvestra::report::ShipParticulars> shipsFound;
    // Answers of the report searches, given the arguments they were asked with.
    std::function<std::optional<QString>(const QString &, const kalvestra::report::Page1 &, const QDate &,
                                         const std::optional<QString> &)>
        identical = [](auto &&...) { return std::optional<QString>(); };
    std::function<kalvestra::report::CallCounts(const QString &, const kalvestra::report::Page1 &, const QString &)>
        callCounts = [](auto &&...) { return kalvestra::report::CallCounts{}; };
    QList<Choice> flagsPl, flagsEn, countriesPl, countriesEn, portCountriesPl, portCountriesEn, portList, types;
    QHash<QString, QString> forbidden; // by ship type
    QHash<QString, qint64> passengerLimits; // `grupypas` limits by ship type and port: "35:PLGDY"
    QHash<QString, kalvestra::report::PortEntry> portsById;
    QHash<QString, QString> goods; // description by code
    QString agent = QStringLiteral("AGENT1");
    QList<Choice> goodsRows, groupRows; // the goods and cargo group lists
    // Cargo group rules by group code; `atPort` answers for every reporting port but those in
    // `groupsAtPort` ("21:PLPLC" true or false), which answer for themselves.
    QHash<QString, kalvestra::report::CargoGroupRules> groupRules;
    QHash<QString, bool> groupsAtPort;
    QHash<QString, QString> categories; // `kategoria` by ship type

    static QString shipKey(kalvestra::report::ShipKey key, const QString &value)
    {
        using kalvestra::report::ShipKey;
        const char *kind = key == ShipKey::Code ? "Code" : key == ShipKey::CallSign ? "CallSign" : "Name";
        return QString::fromLatin1(kind) + u':' + value;
    }

    std::optional<kalvestra::report::PortLimits> portLimits(const QString &port) const override
    {
        if (!limits.contains(port))
            return std::nullopt;
        return limits.value(port);
    }
    std::optional<kalvestra::report::ShipParticulars> ship(kalvestra::report::ShipKey key,
                                                           const QString &value) const override
    {
        const QString k = shipKey(key, value);
        if (!shipsFound.contains(k))
            return std::nullopt;
        return shipsFound.value(k);
    }
    std::optional<QString> identicalReport(const QString &port, const kalvestra::report::Page1 &page, const QDate &date,
                                           const std::optional<QString> &own) const override
    {
        return identical(port, page, date, own);
    }
    kalvestra::report::CallCounts calls(const QString &port, const kalvestra::report::Page1 &page,
                                        const QString &own) const override
    {
        return callCounts(port, page, own);
    }
    QList<Choice> flags(Language language) const override { return language == Language::English ? flagsEn : flagsPl; }
    QList<Choice> countries(Language language) const override
    {
        return language == Language::English ? countriesEn : countriesPl;
    }
    QList<Choice> portCountries(Language language) const override
    {
        return language == Language::English ? portCountriesEn : portCountriesPl;
    }
    QList<Choice> ports() const override { return portList; }
    QList<Choice> shipTypes() const override { return types; }
    QString forbiddenPorts(const QString &shipType) const override { return forbidden.value(shipType); }
    std::optional<qint64> passengerLimit(const QString &shipType, const QString &port) const override
    {
        const QString key = shipType + u':' + port;
        if (!passengerLimits.contains(key))
            return std::nullopt;
        return passengerLimits.value(key);
    }
    std::optional<kalvestra::report::PortEntry> port(const QString &portId) const override
    {
        if (!portsById.contains(portId))
            return std::nullopt;
        return portsById.value(portId);
    }
    QString goodsDescription(const QString &goodsCode) const override { return goods.value(goodsCode); }
    QList<Choice> goodsList() const override { return goodsRows; }
    QList<Choice> cargoGroupList() const override { return groupRows; }
    std::optional<kalvestra::report::CargoGroupRules> cargoGroup(const QString &group,
                                                                 const QString &port) const override
    {
        if (!groupRules.contains(group))
            return std::nullopt;
        kalvestra::report::CargoGroupRules rules = groupRules.value(group);
        const QString atPort = group + u':' + port;
        if (groupsAtPort.contains(atPort))
            rules.atPort = groupsAtPort.value(atPort);
        return rules;
    }
    QString shipCategory(const QString &shipType) const override { return categories.value(shipType); }
    QString agentId() const override { return agent; }
};
