#pragma once

// The one generator of the benchmarks' reports: every benchmark that needs reports in a database
// makes them here, on either engine, with one statement per table.

#include "store/database.h"

#include <QString>

namespace kalvestra::bench {

inline const QString benchPort = QStringLiteral("PLGDY");
inline const QString benchAgent = QStringLiteral("586-000-12-34");

// Reports n = first .. first + count - 1 of one port and agent. Report n is numbered
// (n % 100000) followed by the two digits of its year, 2026 - n / 100000 (so up to 2 000 000
// reports keep their numbers unique), of month 1 + n % months, of ship n % ships, an arrival
// when n is even. Each has three child rows: one passenger row, one cargo row, and a second
// cargo row (n even) or a ballast row (n odd). `sent` and `deleted` are SQL conditions over n
// (the benchmark's own text, never outside input); a deleted report's rows carry the deletion
// mark as well.
struct ReportSpread
{
    qint64 first = 0;
    qint64 count = 0;
    QString agent = benchAgent;
    int months = 12;
    int ships = 2000;
    QString sent = QStringLiteral("0 = 1");
    QString deleted = QStringLiteral("0 = 1");
};

// The largest number of reports fillReports can number.
constexpr qint64 maxReports = 2000000;

void fillReports(store::Database &db, const ReportSpread &spread);

// Loads dictionaries of the demonstration data folder (`<table>.csv`).
void loadDictionaries(store::Database &db, const QString &dataFolder, const QStringList &tables);

} // namespace kalvestra::bench
