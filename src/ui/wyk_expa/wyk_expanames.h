#pragma once

#include "ui/base/names.h"

// The names of the dispatch window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::wyk_expa {

// Fields in tab order, then the buttons. The option buttons of "wybor" are named "wybor1" and
// "wybor2".
KALVESTRA_NAME(wybor);
KALVESTRA_NAME(rok);
KALVESTRA_NAME(miesiac);
KALVESTRA_NAME(data_wys);
KALVESTRA_NAME(kalendarz);
KALVESTRA_NAME(nazwa);
KALVESTRA_NAME(zapisz);
KALVESTRA_NAME(Wykonaj);
KALVESTRA_NAME(Email);
KALVESTRA_NAME(Wyjscie);

// Labels: the title line, the port and the fields' captions.
KALVESTRA_NAME(lbl_tytul);
KALVESTRA_NAME(lbl_port);
KALVESTRA_NAME(lbl_kod_portu);
KALVESTRA_NAME(lbl_nazwa_portu);
KALVESTRA_NAME(lbl_rok);
KALVESTRA_NAME(lbl_miesiac);
KALVESTRA_NAME(lbl_data_wys);
KALVESTRA_NAME(lbl_nazwa);

} // namespace kalvestra::ui::names::wyk_expa
