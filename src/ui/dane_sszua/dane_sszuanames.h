#pragma once

#include "ui/base/names.h"

// The names of the report register window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::dane_sszua {

// Search conditions in tab order, the search, the list of reports, the command and its button,
// closing, then the export of the reports found.
KALVESTRA_NAME(nr_form);
KALVESTRA_NAME(nr_statku);
KALVESTRA_NAME(nr_wywolaw);
KALVESTRA_NAME(bandera);
KALVESTRA_NAME(nazwa_stat);
KALVESTRA_NAME(typ_statku);
KALVESTRA_NAME(dz);
KALVESTRA_NAME(mc);
KALVESTRA_NAME(rok);
KALVESTRA_NAME(rejs);
KALVESTRA_NAME(kierunek);
KALVESTRA_NAME(status);
KALVESTRA_NAME(Szukaj);
KALVESTRA_NAME(lista);
KALVESTRA_NAME(polecenie);
KALVESTRA_NAME(wykonaj);
KALVESTRA_NAME(Zamknij);
KALVESTRA_NAME(Eksport);

// Labels: the headings and the fields' captions.
KALVESTRA_NAME(lbl_warunki);
KALVESTRA_NAME(lbl_podpowiedz);
KALVESTRA_NAME(lbl_nr_form);
KALVESTRA_NAME(lbl_nr_statku);
KALVESTRA_NAME(lbl_nr_wywolaw);
KALVESTRA_NAME(lbl_bandera);
KALVESTRA_NAME(lbl_nazwa_stat);
KALVESTRA_NAME(lbl_typ_statku);
KALVESTRA_NAME(lbl_data);
KALVESTRA_NAME(lbl_dz);
KALVESTRA_NAME(lbl_mc);
KALVESTRA_NAME(lbl_rok);
KALVESTRA_NAME(lbl_rejs);
KALVESTRA_NAME(lbl_kierunek);
KALVESTRA_NAME(lbl_status);
KALVESTRA_NAME(lbl_polecenie);

} // namespace kalvestra::ui::names::dane_sszua
