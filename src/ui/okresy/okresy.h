#pragma once

#include "core/errorhandler.h"
#include "ui/okresy/okresymodel.h"

#include <QDialog>

class QLineEdit;

namespace kalvestra::ui {

// The processing month window: modal, opened from the menu. Accepted once a new month is stored;
// "Anuluj" or Esc closes it without a change.
class okresy : public QDialog
{
    Q_OBJECT

public:
    explicit okresy(Session &session, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Blad_prog m_handler;
    okresyModel m_model;
    QLineEdit *m_month = nullptr;
};

} // namespace kalvestra::ui
