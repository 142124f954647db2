#pragma once

#include "core/errorhandler.h"
#include "ui/controls/controls.h"
#include "ui/kontrol_weja/kontrol_wejamodel.h"

#include <QDialog>
#include <QPointer>

class QWindow;

namespace kalvestra::ui {

// The entry/exit control window: modal, without a close box, minimise or maximise button; it
// ends by "Wyjście" (or Esc), or by the control itself.
class kontrol_weja : public QDialog
{
    Q_OBJECT

public:
    explicit kontrol_weja(Session &session, QWidget *parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void focusWindowChanged(QWindow *window);

    Blad_prog m_handler;
    kontrol_wejaModel m_model;
    WorkProgress *m_progress;
    // Whether the window lost the keyboard to a message or dialog of its own, which gives it back
    // without the window counting as activated anew.
    bool m_inOwnChild = false;
};

} // namespace kalvestra::ui
