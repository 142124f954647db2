#pragma once

#include "core/errorhandler.h"
#include "ui/archiwizacja/archiwizacjamodel.h"

#include <QDialog>

namespace kalvestra::ui {

// The year-end window: modal, without a close box; it ends by "Wyjście" (or Esc) and stays open
// after the reorganisation.
class archiwizacja : public QDialog
{
    Q_OBJECT

public:
    explicit archiwizacja(Session &session, QWidget *parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Blad_prog m_handler;
    archiwizacjaModel m_model;
};

} // namespace kalvestra::ui
