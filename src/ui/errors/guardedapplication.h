#pragma once

#include "core/errorhandler.h"

#include <QApplication>

namespace kalvestra::ui {

// The application object's last line of defence: a failure thrown out of any event handler is
// given to the error handler before it could reach the event loop. Slots connected to signals
// are wrapped by guarded() where they are connected; this catches what no one wrapped.
class GuardedApplication : public QApplication
{
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);

    // Until a handler is set (while starting up) events are delivered unguarded.
    void setErrorHandler(const Blad_prog *handler);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    const Blad_prog *m_handler = nullptr;
};

} // namespace kalvestra::ui
