#pragma once

#include "core/errorhandler.h"
#include "ui/base/mform.h"
#include "ui/uzytkow/uzytkowmodel.h"

namespace kalvestra::ui {

// The users window: modal, captioned as the base window. A grid of the users above the entry
// fields of a new user; "Zakończ", Esc or the close box closes it.
class uzytkow : public mform
{
    Q_OBJECT

public:
    explicit uzytkow(Session &session, QWidget *parent = nullptr);

    void reject() override;

private:
    Blad_prog m_handler;
    uzytkowModel m_model;
};

} // namespace kalvestra::ui
