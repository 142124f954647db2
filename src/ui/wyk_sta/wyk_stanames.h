#pragma once

#include "ui/base/names.h"

// The names of the package listing window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::wyk_sta {

// Fields in tab order, then the buttons.
KALVESTRA_NAME(nazwa_pliku);
KALVESTRA_NAME(wybierz);
KALVESTRA_NAME(Otworz);
KALVESTRA_NAME(Wyjscie);

// Labels: the title line, the port and the path's caption.
KALVESTRA_NAME(lbl_tytul);
KALVESTRA_NAME(lbl_port);
KALVESTRA_NAME(lbl_nazwa_pliku);

} // namespace kalvestra::ui::names::wyk_sta
