#pragma once

#include "ui/base/names.h"

// The names of the login window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::logow {

// Fields in tab order, then the button.
KALVESTRA_NAME(Login);
KALVESTRA_NAME(Haslo);
KALVESTRA_NAME(Anuluj);

// Labels: the fields' captions.
KALVESTRA_NAME(lbl_Login);
KALVESTRA_NAME(lbl_Haslo);

} // namespace kalvestra::ui::names::logow
