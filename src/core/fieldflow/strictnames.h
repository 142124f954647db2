#pragma once

#include <QString>

namespace kalvestra::fieldflow {

// A name that binds no control, or that the window's model never declared, is a fault of the
// window. In use the window goes on as it can (the controller warns, the model throws); under
// test (KALVESTRA_STRICT_NAMES set, as for every registered test) the program ends at once,
// naming the window and the name, so that no such fault passes unseen behind a message box or
// a control that merely stays empty.
bool strictNames();

// Ends the program with the fault when names are strict; returns otherwise.
void endOnNameFault(const QString &window, const QString &fault);

} // namespace kalvestra::fieldflow
