#pragma once

#include "ui/base/names.h"

// The names of the configuration window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::do_konfig {

// Fields in tab order, then the buttons.
KALVESTRA_NAME(rok);
KALVESTRA_NAME(twybrana);
KALVESTRA_NAME(Zatwierdz);
KALVESTRA_NAME(kod_portu);
KALVESTRA_NAME(OK);
KALVESTRA_NAME(Anuluj);

// Labels: the title line and the fields' captions.
KALVESTRA_NAME(lbl_tytul);
KALVESTRA_NAME(lbl_rok);
KALVESTRA_NAME(lbl_twybrana);
KALVESTRA_NAME(lbl_kod_portu);
KALVESTRA_NAME(lbl_pierwszy);

} // namespace kalvestra::ui::names::do_konfig
