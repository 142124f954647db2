/*
 * Judges a ship's tonnages against the limits of a port, and its cargo against its deadweight.
 * Each tonnage check first asks bargeRules whether fixed barge limits replace the port's own. The
 * full checks call their hard counterpart and turn to the usual limit only when that finds
 * nothing. For cargo, aboveDeadweight makes the decision and cargoAboveDeadweight adds the
 * percentage for the message.
 */
#include "core/report/portlimits.h"

#include "core/fieldflow/input.h"

#include <QStringList>

namespace kalvestra::report {
namespace {

constexpr qint64 BargeDeadweight = 8000;
constexpr qint64 BargeUsualGross = 4000;

bool bargeRules(const PortLimits &port, const QString &shipType)
{
    // A barge at PLGDN falls under the port's own limits; at PLDAR those are ignored altogether.
    return isBarge(shipType) && !isMajorPort(port.kod_portu);
}

Breach portBreach(Breach::Kind kind, qint64 limit)
{
    // 5000 is shown with two blanks before it.
    return Breach{kind, false, limit, rightAligned(limit, 6)};
}

Breach bargeBreach(Breach::Kind kind, qint64 limit)
{
    return Breach{kind, true, limit, fieldflow::thousands(QString::number(limit))};
}

} // namespace

bool isMajorPort(const QString &port)
{
    static const QStringList major{QStringLiteral("PLGDN"), QStringLiteral("PLGDY"), QStringLiteral("PLSZZ"),
                                   QStringLiteral("PLSWI"), QStringLiteral("PLPLC"), QStringLiteral("PLTBZ")};
    // Blanks around the code are dropped, but case counts: "plgdn" is not a major port.
    return major.contains(port.trimmed());
}

bool isBarge(const QString &shipType)
{
    return shipType.trimmed() == QStringLiteral("34");
}

bool isPassengerShip(const QString &shipType)
{
    const QString type = shipType.trimmed();
    return type == QStringLiteral("35") || type == QStringLiteral("36");
}

bool isCruiseShip(const QString &shipType)
{
    return shipType.trimmed() == QStringLiteral("36");
}

bool isWeightUnchecked(const QString &shipType)
{
    return shipType.trimmed() == QStringLiteral("43");
}

std::optional<qint64> bargeGrossLimit(const QString &port)
{
    const QString code = port.trimmed();
    if (code == QStringLiteral("PLDAR"))
        return 20000;
    static const QStringList tenThousand{QStringLiteral("PLELB"), QStringLiteral("PLKOL"), QStringLiteral("PLSPA"),
                                         QStringLiteral("PLHEL"), QStringLiteral("PLMID")};
    if (tenThousand.contains(code))
        return 10000;
    static const QStringList fiveThousand{QStringLiteral("PLFBK"), QStringLiteral("PLKRM"), QStringLiteral("PLNWA"),
                                          QStringLiteral("PLSOP"), QStringLiteral("PLUST"), QStringLiteral("PLWLA")};
    if (fiveThousand.contains(code))
        return 5000;
    // hardGrossBreach then finds no breach at such a port, and grossBreach still applies the usual
    // barge limit.
    return std::nullopt;
}

std::optional<Breach> hardDeadweightBreach(const PortLimits &port, const QString &shipType, qint64 deadweight)
{
    if (bargeRules(port, shipType)) {
        if (deadweight > BargeDeadweight)
            return bargeBreach(Breach::Kind::Hard, BargeDeadweight);
        // Returns here even without a breach, so a barge never reaches the port's limits below.
        return std::nullopt;
    }
    // A limit of 0 is not read as "no limit": any positive deadweight exceeds it.
    if (deadweight > port.dwt_k)
        return portBreach(Breach::Kind::Hard, port.dwt_k);
    return std::nullopt;
}

std::optional<Breach> deadweightBreach(const PortLimits &port, const QString &shipType, qint64 deadweight)
{
    if (auto hard = hardDeadweightBreach(port, shipType, deadweight))
        return hard;
    // bargeRules is asked again because an empty result from the hard check does not tell which
    // limits were applied.
    if (!bargeRules(port, shipType) && deadweight > port.dwt_u)
        return portBreach(Breach::Kind::Usual, port.dwt_u);
    return std::nullopt;
}

std::optional<Breach> hardGrossBreach(const PortLimits &port, const QString &shipType, qint64 gross)
{
    if (bargeRules(port, shipType)) {
        const std::optional<qint64> limit = bargeGrossLimit(port.kod_portu);
        if (limit && gross > *limit)
            return bargeBreach(Breach::Kind::Hard, *limit);
        return std::nullopt;
    }
    if (gross > port.gt_k)
        return portBreach(Breach::Kind::Hard, port.gt_k);
    return std::nullopt;
}

std::optional<Breach> grossBreach(const PortLimits &port, const QString &shipType, qint64 gross)
{
    if (auto hard = hardGrossBreach(port, shipType, gross))
        return hard;
    if (bargeRules(port, shipType)) {
        // At PLSOP, with a barge limit of 5000, a gross tonnage of 4500 is a usual breach and 6000
        // a hard one, returned above.
        if (gross > BargeUsualGross)
            return bargeBreach(Breach::Kind::Usual, BargeUsualGross);
        return std::nullopt;
    }
    if (gross > port.gt_u)
        return portBreach(Breach::Kind::Usual, port.gt_u);
    return std::nullopt;
}

bool netAboveNineTenths(qint64 net, qint64 gross)
{
    // Whole numbers keep the boundary exact: 900 of 1000 compares 9000 > 9000 and passes, 901 does
    // not.
    return net * 10 > gross * 9;
}

bool aboveDeadweight(double weight, qint64 callsWithCargo, qint64 deadweight)
{
    // Without this the product below could be 0, and any positive weight would count as an excess.
    if (callsWithCargo <= 0 || deadweight <= 0)
        return false;
    // Compared without a division: weight / calls * 100 / deadweight - 100 > 10.
    return weight * 100 > 110.0 * double(callsWithCargo * deadweight);
}

std::optional<qint64> cargoAboveDeadweight(qint64 weight, qint64 callsWithCargo, qint64 deadweight)
{
    // Also guarantees that the capacity is above zero before the division below.
    if (!aboveDeadweight(double(weight), callsWithCargo, deadweight))
        return std::nullopt;
    const qint64 capacity = callsWithCargo * deadweight;
    // Adding `capacity`, half the divisor, rounds half up in whole numbers. For 2250 t in 2 calls
    // of 1000 t, (200 * 250 + 2000) / 4000 = 13, from 12.5 per cent. The result can be 10, since
    // 10.25 per cent is an excess but rounds down.
    return (2 * 100 * (weight - capacity) + capacity) / (2 * capacity);
}

QString cargoAboveDeadweightMessage(qint64 excess)
{
    return QStringLiteral("Łączna waga brutto towarów w tonach przekracza nośność statku w tonach o ")
        + rightAligned(excess, 3) + QStringLiteral("% \rNależy skorygować nośność statku lub wagę towaru.");
}

QString rightAligned(qint64 value, int width)
{
    // A number longer than `width` is kept whole, not cut.
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

} // namespace kalvestra::report
