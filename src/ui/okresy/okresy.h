#pragma once

#include "core/errorhandler.h"
#include "ui/okresy/okresymodel.h"

#include <QDialog>

namespace kalvestra::ui {

// The processing month window: modal, opened from the menu. Accepted once a new month is stored;
// "Anuluj" or Esc closes it without a change.
class okresy : public QDialog
{
    Q_OBJECT

public:
    explicit okresy(Session &session, QWidget *parent = nullptr);

private:
    Blad_prog m_handler;
    okresyModel m_model;
};

} // namespace kalvestra::ui
