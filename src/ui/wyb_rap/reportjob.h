#pragma once

#include "reports/reportdata.h"

#include <QStringList>

namespace kalvestra::ui {

// A report to put out: its layouts, printed one after another as one document (a form and its
// second page), and the data they are given.
struct ReportJob
{
    QStringList layouts;
    reports::ReportData data;
};

} // namespace kalvestra::ui
