#pragma once

#include "database.h"

namespace kalvestra::store {

// The one-time correction of the tonnage limits of six Polish ports, made at a login. It is made
// when PLDAR still has its old usual deadweight limit of 2000 t and moves it to 3500 t, so that it
// happens once per data folder. True when the limits were changed now.
bool applyTonnageCorrection(Database &db);

} // namespace kalvestra::store
