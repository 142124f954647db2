#include "guardedapplication.h"

#include "ui/errors/boundary.h"

namespace kalvestra::ui {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

void GuardedApplication::setErrorHandler(const Blad_prog *handler)
{
    m_handler = handler;
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    if (!m_handler)
        return QApplication::notify(receiver, event);
    // A Retry delivers the same event again; an abandoned one counts as handled.
    bool handled = true;
    runAtBoundary(*m_handler, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace kalvestra::ui
