#pragma once

#include "core/errorhandler.h"
#include "ui/wpr_a/wpr_amodel.h"

#include <QDialog>

namespace kalvestra::ui {

// The agent data window of the first configuration: modal, without a close box. Accepted by
// "Zapisz" once the agent is stored; rejected by "Cofnij" (or Esc) answered Yes, which ends the
// program.
class wpr_a : public QDialog
{
    Q_OBJECT

public:
    explicit wpr_a(Session &session, QWidget *parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Blad_prog m_handler;
    wpr_aModel m_model;
};

} // namespace kalvestra::ui
