#pragma once

#include "core/errorhandler.h"
#include "ui/controls/controls.h"
#include "ui/wyk_expa/dispatchdialogs.h"
#include "ui/wyk_expa/mailer.h"
#include "ui/wyk_expa/wyk_expamodel.h"

#include <QDialog>

namespace kalvestra::ui {

// The dispatch window: modal, without a close box; it ends by "Wyjście" (or Esc).
class wyk_expa : public QDialog
{
    Q_OBJECT

public:
    explicit wyk_expa(Session &session, QWidget *parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Blad_prog m_handler;
    QtDispatchDialogs m_dialogs;
    DesktopMailer m_mailer;
    wyk_expaModel m_model;
    WorkProgress *m_progress;
    int m_optionBefore = 0; // the option chosen when an option button was pressed
};

} // namespace kalvestra::ui
