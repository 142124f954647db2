#pragma once

#include "ui/base/names.h"

// The names of the agent data window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::wpr_a {

// Fields in tab order (the NIS hidden), then the buttons.
KALVESTRA_NAME(id_a);
KALVESTRA_NAME(imie_a);
KALVESTRA_NAME(nazwisko_a);
KALVESTRA_NAME(telefon);
KALVESTRA_NAME(fax);
KALVESTRA_NAME(email);
KALVESTRA_NAME(nip_a);
KALVESTRA_NAME(Zapisz);
KALVESTRA_NAME(Cofnij);

// Labels: the title line and the fields' captions.
KALVESTRA_NAME(lbl_tytul);
KALVESTRA_NAME(lbl_id_a);
KALVESTRA_NAME(lbl_imie_a);
KALVESTRA_NAME(lbl_nazwisko_a);
KALVESTRA_NAME(lbl_telefon);
KALVESTRA_NAME(lbl_fax);
KALVESTRA_NAME(lbl_email);

} // namespace kalvestra::ui::names::wpr_a
