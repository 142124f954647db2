#pragma once

#include "ui/base/mform.h"
#include "ui/base/modeldialog.h"
#include "ui/wyb_portu/wyb_portumodel.h"

namespace kalvestra::ui {

// The processed ports window, opened from the menu: the grid of processed ports with the current
// one in dark red, adding and removing ports and changing the current one. A removal closes it
// (accepted); "Wyjście" closes it as well.
class wyb_portu : public ModelDialog<wyb_portuModel, mform>
{
    Q_OBJECT

public:
    explicit wyb_portu(Session &session, QWidget *parent = nullptr);

    // Rejected at once when the processed ports could not be taken for use.
    int exec() override;
    // Esc and the close box end the window through its model, which gives the ports back.
    void reject() override;
};

} // namespace kalvestra::ui
