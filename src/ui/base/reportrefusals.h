#pragma once

#include "core/prompter.h"
#include "store/reportrepository.h"

namespace kalvestra::ui {

// The commands of the register and the editor's modes that write a report.
enum class ReportCommand { New, Edit, Delete, Correct };

// What the user is told when a report cannot take a command as it stands (deleted, sent,
// corrected already): the register's checks before the command and the store's refusal of a
// write whose report another workstation changed meanwhile say it in the same words. `number` is
// the report's number as the register shows it; `detail` the correcting report's number (a
// correction) or the closed year.
Message reportRefusal(ReportCommand command, store::ReportChanged::Reason reason, const QString &number,
                      const QString &detail = {});
Message reportRefusal(ReportCommand command, const store::ReportChanged &refused);

} // namespace kalvestra::ui
