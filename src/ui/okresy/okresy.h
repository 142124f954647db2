#pragma once

#include "ui/base/modeldialog.h"
#include "ui/okresy/okresymodel.h"

namespace kalvestra::ui {

// The processing month window: modal, opened from the menu. Accepted once a new month is stored;
// "Anuluj" or Esc closes it without a change.
class okresy : public ModelDialog<okresyModel>
{
    Q_OBJECT

public:
    explicit okresy(Session &session, QWidget *parent = nullptr);
};

} // namespace kalvestra::ui
