#pragma once

#include "ui/base/modeldialog.h"
#include "ui/listow/listowmodel.h"

namespace kalvestra::ui {

// The month listing, modal and without a close box: it ends by "Wyjście" (or Esc).
class listow : public ModelDialog<listowModel>
{
    Q_OBJECT

public:
    explicit listow(Session &session, QWidget *parent = nullptr);
};

} // namespace kalvestra::ui
