#pragma once

#include "ui/base/modeldialog.h"
#include "ui/wpr_a/wpr_amodel.h"

namespace kalvestra::ui {

// The agent data window of the first configuration: modal, without a close box. Accepted by
// "Zapisz" once the agent is stored; rejected by "Cofnij" (or Esc) answered Yes, which ends the
// program.
class wpr_a : public ModelDialog<wpr_aModel>
{
    Q_OBJECT

public:
    explicit wpr_a(Session &session, QWidget *parent = nullptr);
};

} // namespace kalvestra::ui
