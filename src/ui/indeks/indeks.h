#pragma once

#include "ui/session.h"

namespace kalvestra::ui {

// "Indeksowanie tabel": rebuilds the indexes of the dictionaries, the processed ports and the
// report tables, with no window of its own, through transient notices and a modal indicator under
// the menu entry's name that moves a step per table and closes by itself. Every other workstation
// has to be out of the data: while one uses any table group, the shared error handler reports the
// refused exclusive use, the user is told to try later and nothing is rebuilt (false). Damage the
// rebuild finds reaches the caller as StoreError.
bool indeks(Session &session);

} // namespace kalvestra::ui
