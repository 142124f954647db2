#pragma once

#include "core/errorhandler.h"
#include "ui/zmhasla/zmhaslamodel.h"

#include <QDialog>

namespace kalvestra::ui {

// The password change window: modal; the three password fields show a '*' for every character.
// It stays open after a change until "Zamknij".
class zmhasla : public QDialog
{
    Q_OBJECT

public:
    explicit zmhasla(Session &session, QWidget *parent = nullptr);

private:
    Blad_prog m_handler;
    zmhaslaModel m_model;
};

} // namespace kalvestra::ui
