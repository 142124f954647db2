#pragma once

#include <QString>
#include <optional>

namespace kalvestra::report {

// The tonnage limits of a reporting port (its `pl_porty` row): above the usual limits ships
// hardly ever call, above the hard ones they cannot.
struct PortLimits
{
    QString kod_portu;
    QString nazwa_port; // without trailing blanks
    qint64 dwt_u = 0;
    qint64 dwt_k = 0;
    qint64 gt_u = 0;
    qint64 gt_k = 0;
};

// A value above a limit of the reporting port. `shown` is the limit as the messages give it:
// the port's own limits right-aligned in 6 characters, the barge limits grouped by thousands
// ("8 000", "20 000").
struct Breach
{
    enum class Kind { Hard, Usual };
    Kind kind;
    bool barge; // a barge's limit, not the port's own
    qint64 limit;
    QString shown;
};

// Ports whose own limits apply to barges as well.
bool isMajorPort(const QString &port);
// Ship types the rules treat apart: '34' a barge, '35' a passenger ship and '36' a cruise ship
// (passenger ships carry no cargo; only a cruise ship's passengers come back aboard after a
// shore excursion), '43' a type whose cargo is never refused for the deadweight.
bool isBarge(const QString &shipType);
bool isPassengerShip(const QString &shipType); // '35' or '36'
bool isCruiseShip(const QString &shipType);
bool isWeightUnchecked(const QString &shipType);
// The gross tonnage a barge may not exceed at a port; none where barges have no limit of their own.
std::optional<qint64> bargeGrossLimit(const QString &port);

// The first limit a deadweight exceeds: the hard one, else the usual one. A barge at a port
// other than the major ones has a hard limit of 8 000 and no usual one. Every limit is exceeded
// by a value strictly above it.
std::optional<Breach> deadweightBreach(const PortLimits &port, const QString &shipType, qint64 deadweight);
// The same for the gross tonnage. A barge at a port other than the major ones: the port's barge
// limit, and 4 000 as the usual one when that is not exceeded.
std::optional<Breach> grossBreach(const PortLimits &port, const QString &shipType, qint64 gross);
// Only the hard limits, as the whole-page check repeats them.
std::optional<Breach> hardDeadweightBreach(const PortLimits &port, const QString &shipType, qint64 deadweight);
std::optional<Breach> hardGrossBreach(const PortLimits &port, const QString &shipType, qint64 gross);

// Net tonnage above nine tenths of the gross tonnage (exactly nine tenths passes).
bool netAboveNineTenths(qint64 net, qint64 gross);

// Whether the average cargo of a call with cargo exceeds the ship's deadweight by more than 10 per
// cent (exactly 10 passes); never without calls with cargo or without a deadweight. The editor
// and the month's control judge the cargo by this one rule.
bool aboveDeadweight(double weight, qint64 callsWithCargo, qint64 deadweight);
// The whole percentage, rounded half up, by which the average cargo of a call with cargo exceeds
// the ship's deadweight, when it does by more than 10 per cent (exactly 10 passes); none without
// calls with cargo or without a deadweight.
std::optional<qint64> cargoAboveDeadweight(qint64 weight, qint64 callsWithCargo, qint64 deadweight);
// The message of such an excess, as the save and page 3 show it.
QString cargoAboveDeadweightMessage(qint64 excess);

// A number right-aligned in `width` characters, as the messages show counts and limits.
QString rightAligned(qint64 value, int width);

} // namespace kalvestra::report
