#pragma once

#include "core/fieldflow/formmodel.h"
#include "ui/session.h"

#include <QObject>

namespace kalvestra::ui {

// What every window's model holds: the session it works in and the form of the window's fields,
// which the window binds its controls to.
class WindowModel : public QObject
{
public:
    fieldflow::FormModel &form() { return m_form; }

protected:
    WindowModel(Session &session, QObject *parent)
        : QObject(parent)
        , m_session(session)
    { }

    Session &m_session;
    fieldflow::FormModel m_form;
};

} // namespace kalvestra::ui
