#pragma once

#include "ui/base/modeldialog.h"
#include "ui/controls/controls.h"
#include "ui/kontrol_weja/kontrol_wejamodel.h"

#include <QPointer>

class QWindow;

namespace kalvestra::ui {

// The entry/exit control window: modal, without a close box, minimise or maximise button; it
// ends by "Wyjście" (or Esc), or by the control itself.
class kontrol_weja : public ModelDialog<kontrol_wejaModel>
{
    Q_OBJECT

public:
    explicit kontrol_weja(Session &session, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void focusWindowChanged(QWindow *window);

    WorkProgress *m_progress;
    // Whether the window lost the keyboard to a message or dialog of its own, which gives it back
    // without the window counting as activated anew.
    bool m_inOwnChild = false;
};

} // namespace kalvestra::ui
