#pragma once

#include "ui/base/names.h"

// The names of the password change window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::zmhasla {

// Fields in tab order, then the buttons.
KALVESTRA_NAME(dotychczasowe);
KALVESTRA_NAME(nowe);
KALVESTRA_NAME(powtorzone);
KALVESTRA_NAME(Akceptacja);
KALVESTRA_NAME(Zamknij);

// Labels: the user and the fields' captions.
KALVESTRA_NAME(lbl_uzytkownik);
KALVESTRA_NAME(lbl_dotychczasowe);
KALVESTRA_NAME(lbl_nowe);
KALVESTRA_NAME(lbl_powtorzone);

} // namespace kalvestra::ui::names::zmhasla
