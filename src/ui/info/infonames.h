#pragma once

#include "ui/base/names.h"

// The names of the information window's controls, shared by its model and its widget.
namespace kalvestra::ui::names::info {

// The values beside their texts.
KALVESTRA_NAME(agent);
KALVESTRA_NAME(nip);
KALVESTRA_NAME(sciezka);

// Labels of the texts, from top to bottom.
KALVESTRA_NAME(lbl_wersja);
KALVESTRA_NAME(lbl_autorzy);
KALVESTRA_NAME(lbl_uzytkownik);
KALVESTRA_NAME(lbl_agent);
KALVESTRA_NAME(lbl_nip);
KALVESTRA_NAME(lbl_sciezka);

} // namespace kalvestra::ui::names::info
