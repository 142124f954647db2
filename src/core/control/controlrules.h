#pragma once

#include "core/control/controlreport.h"

#include <QList>
#include <span>

namespace kalvestra::control {

// How a finding counts: a hard error makes the report not acceptable, a warning marks it
// erroneous only. A rule of kind None changes the report and finds nothing.
enum class Severity { Hard, Warning, None };

struct Finding
{
    int number;
    Severity kind;

    bool operator==(const Finding &) const = default;
};

// What every rule reads: the report (its cargo weights already reset where the reset applies),
// the dictionaries, the processed year, and the sums over the child rows.
struct RuleInput
{
    const ControlReport &report;
    const ControlDictionaries &dictionaries;
    QString processedYear; // 4 digits
    double ballastSum = 0; // `liczba_pas` of the passenger rows marked `bal`
    double passengerSum = 0; // `liczba_pas` of the other passenger rows
    double touristSum = 0; // `liczba_4a` of every passenger row
    double weightSum = 0; // `waga_tow` of every cargo row
    double unitSum = 0; // `l_jed_o` of every cargo row
};

// One rule of the month's control: its number, its kind, a short name, and whether it fires for
// a report. A rule over child rows fires when any of the rows breaks it.
struct ControlRule
{
    int number;
    Severity kind;
    const char *name;
    bool (*fires)(const RuleInput &);
};

// The rules in the order they are applied, numbered 1 to 42. Rule 28 (kind None) fires for a
// report with a cargo row whose weight the reset below sets to 0.
std::span<const ControlRule> controlRules();
const ControlRule &controlRule(int number);

// The weight reset: cargo rows of groups that carry units without a weight ('52', '53', '64')
// get the weight 0. Returns the record numbers of the rows changed, in row order.
QList<qint64> resetWeights(ControlReport &report);

// The outcome of one report's check.
struct ReportCheck
{
    QList<Finding> findings; // in rule order; never a finding of kind None
    QList<qint64> weightsReset; // cargo rows whose weight was set to 0, to be stored

    bool hasHardError() const;
    bool hasWarning() const;
    // The marks the report gets: `uznany_k` 'X' for a hard error, `bledny` 'X' for any finding.
    QString uznany_k() const;
    QString bledny() const;
};

// Resets the report's weights, then applies every rule.
ReportCheck checkReport(ControlReport &report, const ControlDictionaries &dictionaries, const QString &processedYear);

} // namespace kalvestra::control
