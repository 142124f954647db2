#pragma once

#include "ui/archiwizacja/archiwizacjamodel.h"
#include "ui/base/modeldialog.h"

namespace kalvestra::ui {

// The year-end window: modal, without a close box; it ends by "Wyjście" (or Esc) and stays open
// after the reorganisation.
class archiwizacja : public ModelDialog<archiwizacjaModel>
{
    Q_OBJECT

public:
    explicit archiwizacja(Session &session, QWidget *parent = nullptr);
};

} // namespace kalvestra::ui
