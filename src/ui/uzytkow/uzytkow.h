#pragma once

#include "core/errorhandler.h"
#include "ui/base/mform.h"
#include "ui/uzytkow/uzytkowmodel.h"

class QTableWidget;

namespace kalvestra::ui {

// The users window: modal, captioned as the base window. A grid of the users above the entry
// fields of a new user; "Zakończ" or Esc closes it.
class uzytkow : public mform
{
    Q_OBJECT

public:
    explicit uzytkow(Session &session, QWidget *parent = nullptr);

private:
    void showUsers();
    void showRow(int row);

    Blad_prog m_handler;
    uzytkowModel m_model;
    QTableWidget *m_grid = nullptr;
};

} // namespace kalvestra::ui
