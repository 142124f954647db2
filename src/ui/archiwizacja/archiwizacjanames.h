#pragma once

#include "ui/base/names.h"

// The names of the year-end window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::archiwizacja {

// The buttons.
KALVESTRA_NAME(Archiwum);
KALVESTRA_NAME(Wyjscie);

} // namespace kalvestra::ui::names::archiwizacja
