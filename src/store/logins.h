#pragma once

#include "database.h"
#include "locks.h"

#include <QStringList>

namespace kalvestra::store {

// The users of the installation other than `self` who are logged in now, on any workstation:
// those whose login lock cannot be had at one attempt (a lock that can be had is let go at
// once). Rows of `uzyt` marked deleted count too: such a user may still be working. In id order.
QStringList usersLoggedInElsewhere(Database &db, const LockService &locks, const QString &self);

} // namespace kalvestra::store
