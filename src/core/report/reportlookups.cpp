/*
 * Defines the lookup interface's virtual destructor once, outside the header.
 */
#include "core/report/reportlookups.h"

namespace kalvestra::report {

ReportLookups::~ReportLookups() = default;

} // namespace kalvestra::report
