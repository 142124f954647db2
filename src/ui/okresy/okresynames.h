#pragma once

#include "ui/base/names.h"

// The names of the processing month window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::okresy {

// Fields in tab order, then the buttons.
KALVESTRA_NAME(rok);
KALVESTRA_NAME(mc);
KALVESTRA_NAME(OK);
KALVESTRA_NAME(Anuluj);

// Labels: the title line and the fields' captions.
KALVESTRA_NAME(lbl_tytul);
KALVESTRA_NAME(lbl_rok);
KALVESTRA_NAME(lbl_mc);

} // namespace kalvestra::ui::names::okresy
