#pragma once

#include "core/errorhandler.h"
#include "core/fieldflow/formmodel.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/session.h"

#include <QCloseEvent>
#include <QDialog>
#include <utility>

namespace kalvestra::ui {

// How a window's frame closes it. By default as any dialog's: the close box and Esc.
struct Frame
{
    Qt::WindowFlags flags;
    // The model's button that ends the window; set, the frame has no close box and Esc and a
    // request to close go to this button, so the window ends only as the button ends it.
    QString leave;
};

// The frame of a window that closes only through its button `leave`.
inline Frame withoutCloseBox(const QString &leave)
{
    return {Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, leave};
}

// A modal window bound to a form: the form's failures go to the window's own error handler (the
// session's prompter, store failures told in the program's words), and one controller binds the
// window's controls to the form once they are built. Window is QDialog or a dialog deriving
// from it, constructed from a parent and window flags.
template <class Window = QDialog> class FormWindow : public Window
{
public:
    void reject() override
    {
        if (m_frame.leave.isEmpty())
            Window::reject();
        else if (!m_form->isClosed())
            runAtBoundary(m_handler, [this] { m_form->click(m_frame.leave); });
    }

protected:
    FormWindow(Session &session, QWidget *parent, Frame frame)
        : Window(parent, frame.flags)
        , m_handler(session.prompter, storeFailure)
        , m_frame(std::move(frame))
    {
        this->setModal(true);
    }

    // Binds the controls built by now to the form: the controller finds them by their names.
    void bind(fieldflow::FormModel &form)
    {
        m_form = &form;
        new FieldFlowController(this, form, &m_handler);
    }

    // A request to close from outside (Alt+F4, the window manager) ends the window as its button
    // would, which may ask first or refuse.
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_frame.leave.isEmpty() && !m_form->isClosed()) {
            event->ignore();
            runAtBoundary(m_handler, [this] { m_form->click(m_frame.leave); });
        } else {
            Window::closeEvent(event);
        }
    }

    Blad_prog m_handler;

private:
    Frame m_frame;
    fieldflow::FormModel *m_form = nullptr;
};

// A form window that holds its model, made from the session and the arguments the window gives.
template <class Model, class Window = QDialog> class ModelDialog : public FormWindow<Window>
{
protected:
    template <class... ModelArgs>
    ModelDialog(Session &session, QWidget *parent, Frame frame, ModelArgs &&...modelArgs)
        : FormWindow<Window>(session, parent, std::move(frame))
        , m_model(session, std::forward<ModelArgs>(modelArgs)...)
    { }

    void bind() { FormWindow<Window>::bind(m_model.form()); }
    // Opens the model inside the window's error boundary.
    void openModel()
    {
        runAtBoundary(this->m_handler, [this] { m_model.open(); });
    }

    Model m_model;
};

} // namespace kalvestra::ui
