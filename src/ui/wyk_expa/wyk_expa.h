#pragma once

#include "ui/base/modeldialog.h"
#include "ui/controls/controls.h"
#include "ui/wyk_expa/dispatchdialogs.h"
#include "ui/wyk_expa/mailer.h"
#include "ui/wyk_expa/wyk_expamodel.h"

namespace kalvestra::ui {

// The dispatch window: modal, without a close box; it ends by "Wyjście" (or Esc).
class wyk_expa : public FormWindow<>
{
    Q_OBJECT

public:
    explicit wyk_expa(Session &session, QWidget *parent = nullptr);

private:
    QtDispatchDialogs m_dialogs;
    DesktopMailer m_mailer;
    wyk_expaModel m_model;
    WorkProgress *m_progress;
    int m_optionBefore = 0; // the option chosen when an option button was pressed
};

} // namespace kalvestra::ui
