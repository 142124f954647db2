#pragma once

#include "core/errorhandler.h"
#include "ui/listow/listowmodel.h"

#include <QDialog>

namespace kalvestra::ui {

// The month listing, modal and without a close box: it ends by "Wyjście" (or Esc).
class listow : public QDialog
{
    Q_OBJECT

public:
    explicit listow(Session &session, QWidget *parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Blad_prog m_handler;
    listowModel m_model;
};

} // namespace kalvestra::ui
