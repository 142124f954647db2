#pragma once

#include "ui/base/names.h"

// The names of the users window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::uzytkow {

// Fields in tab order: the grid of users, the entry fields of a new user, then the buttons.
KALVESTRA_NAME(uzyt);
KALVESTRA_NAME(nip);
KALVESTRA_NAME(id);
KALVESTRA_NAME(nazwisko);
KALVESTRA_NAME(imie);
KALVESTRA_NAME(telefon);
KALVESTRA_NAME(fax);
KALVESTRA_NAME(email);
KALVESTRA_NAME(NowaPozycja);
KALVESTRA_NAME(Usun);
KALVESTRA_NAME(Akceptacja);
KALVESTRA_NAME(Zakoncz);

// Labels: the entry fields' captions.
KALVESTRA_NAME(lbl_nip);
KALVESTRA_NAME(lbl_id);
KALVESTRA_NAME(lbl_nazwisko);
KALVESTRA_NAME(lbl_imie);
KALVESTRA_NAME(lbl_telefon);
KALVESTRA_NAME(lbl_fax);
KALVESTRA_NAME(lbl_email);

} // namespace kalvestra::ui::names::uzytkow
