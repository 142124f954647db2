#pragma once

#include "store/locks.h"
#include "ui/session.h"

namespace kalvestra::ui {

// The report tables held for shared use while a window works on them, so that the month's
// control and the reorganisation, which need them for themselves, wait for the window to close.
// Tries for a few seconds while another workstation holds them for itself; then throws
// FileInUse (another user), which the error handler offers to retry.
store::GroupLock useReportTables(const Session &session);

} // namespace kalvestra::ui
