#pragma once

#include "store/database.h"
#include "ui/wyb_rap/reportjob.h"

namespace kalvestra::ui {

// The printed call report of a reporting port's report number: page 1 "formularz_s1", then
// "formularz_s2" (the cargo table) when the report has cargo rows, else "formularz_s2_0". Its
// data: every field of the report's `statki` row under the field's name; the names of its port,
// flag, type and operator country (`pnazwa_portum`, `pkraj1`, `popis`, `pkraj`, the country in
// English when the report was entered with the English dictionary); `pnr_form`, `pkod_portu`,
// `pslownik`, `pnazs1`; the returning tourists of every passenger row `pliczba_4a`; the row set
// `tabm` of exactly 9 port rows (ballast ports first, then the passenger rows with a port; the
// ports beyond the ninth left out, the rows beyond the ports empty) and the row set `przewozy`
// of the cargo rows. Child rows carrying the deletion mark are left out; a dictionary row that is
// missing leaves its name empty. Throws StoreError (NotFound) when there is no such report.
ReportJob formPrint(store::Database &db, const QString &port, const QString &number);

} // namespace kalvestra::ui
