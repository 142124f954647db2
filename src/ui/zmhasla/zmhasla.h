#pragma once

#include "ui/base/modeldialog.h"
#include "ui/zmhasla/zmhaslamodel.h"

namespace kalvestra::ui {

// The password change window: modal; the three password fields show a '*' for every character.
// It stays open after a change until "Zamknij".
class zmhasla : public ModelDialog<zmhaslaModel>
{
    Q_OBJECT

public:
    explicit zmhasla(Session &session, QWidget *parent = nullptr);
};

} // namespace kalvestra::ui
