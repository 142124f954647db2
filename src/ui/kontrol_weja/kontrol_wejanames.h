#pragma once

#include "ui/base/names.h"

// The names of the entry/exit control window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::kontrol_weja {

// Fields in tab order, then the buttons.
KALVESTRA_NAME(miesiac);
KALVESTRA_NAME(Kontrola);
KALVESTRA_NAME(Wydruk);
KALVESTRA_NAME(Wyjscie);

// Labels: the month's caption and the processed year.
KALVESTRA_NAME(lbl_miesiac);
KALVESTRA_NAME(lbl_rok);

} // namespace kalvestra::ui::names::kontrol_weja
