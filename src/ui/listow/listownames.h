#pragma once

#include "ui/base/names.h"

// The names of the month listing's controls, shared by its model and its widget.
namespace kalvestra::ui::names::listow {

// Fields in tab order, then the buttons.
KALVESTRA_NAME(sortuj);
KALVESTRA_NAME(zesta);
KALVESTRA_NAME(Wykonaj);
KALVESTRA_NAME(Wydrukuj);
KALVESTRA_NAME(Wyjscie);

// Labels.
KALVESTRA_NAME(lbl_sortuj);

} // namespace kalvestra::ui::names::listow
