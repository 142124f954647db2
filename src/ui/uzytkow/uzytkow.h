#pragma once

#include "ui/base/mform.h"
#include "ui/base/modeldialog.h"
#include "ui/uzytkow/uzytkowmodel.h"

namespace kalvestra::ui {

// The users window: modal, captioned as the base window. A grid of the users above the entry
// fields of a new user; "Zakończ", Esc or the close box closes it.
class uzytkow : public ModelDialog<uzytkowModel, mform>
{
    Q_OBJECT

public:
    explicit uzytkow(Session &session, QWidget *parent = nullptr);

    void reject() override;
};

} // namespace kalvestra::ui
