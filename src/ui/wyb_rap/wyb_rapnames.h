#pragma once

#include "ui/base/names.h"

// The names of the report output dialog's controls, shared by its model and its widget.
namespace kalvestra::ui::names::wyb_rap {

// Fields in tab order, then the buttons. The option buttons of "wyjscie" are named "wyjscie1"
// to "wyjscie3".
KALVESTRA_NAME(wyjscie);
KALVESTRA_NAME(nazwa_pliku);
KALVESTRA_NAME(wybierz);
KALVESTRA_NAME(rodzaj);
KALVESTRA_NAME(Wykonaj);
KALVESTRA_NAME(Anuluj);

// Labels: the fields' captions.
KALVESTRA_NAME(lbl_wyjscie);
KALVESTRA_NAME(lbl_nazwa_pliku);
KALVESTRA_NAME(lbl_rodzaj);

} // namespace kalvestra::ui::names::wyb_rap
