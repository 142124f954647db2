#pragma once

#include "ui/base/names.h"

// The names of the processed ports window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::wyb_portu {

// Fields in tab order, then the buttons.
KALVESTRA_NAME(port_meld);
KALVESTRA_NAME(nazwa_port);
KALVESTRA_NAME(Dodaj);
KALVESTRA_NAME(lista);
KALVESTRA_NAME(Akceptacja);
KALVESTRA_NAME(Usun);
KALVESTRA_NAME(Zmien);
KALVESTRA_NAME(Wyjscie);

// Labels: the title lines and the current port.
KALVESTRA_NAME(lbl_tytul);
KALVESTRA_NAME(lbl_ustalenie);
KALVESTRA_NAME(aktualny);

} // namespace kalvestra::ui::names::wyb_portu
