#pragma once

#include "ui/base/modeldialog.h"
#include "ui/controls/controls.h"
#include "ui/wyk_sta/packagedialog.h"
#include "ui/wyk_sta/wyk_stamodel.h"

namespace kalvestra::ui {

// The listing of a dispatch package's ships: modal, without a close box, minimise or maximise
// button; it ends by "Wyjście" (or Esc).
class wyk_sta : public FormWindow<>
{
    Q_OBJECT

public:
    explicit wyk_sta(Session &session, QWidget *parent = nullptr);

private:
    QtPackageDialog m_dialog;
    wyk_staModel m_model;
    WorkProgress *m_progress;
};

} // namespace kalvestra::ui
