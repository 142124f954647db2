/*
 * Gives the control's model a window and passes the user's actions to it. The constructor builds
 * the controls, ties them to the model's form through a FieldFlowController and then opens the
 * model. Calls into the model run through runAtBoundary() with the window's handler. Closing is
 * decided by the form alone: reject() turns into a click on "Wyjscie", and closeEvent() refuses
 * while the form is open.
 */
#include "ui/kontrol_weja/kontrol_weja.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace kalvestra::ui {

kontrol_weja::kontrol_weja(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_model(session,
              [this, &session](ReportJob job) {
                  wyb_rap::run(session, std::move(job), this);
                  // The keyboard back here, also where no window manager hands it back.
                  activateWindow();
              })
    , m_progress(new WorkProgress(this))
{
    setModal(true);
    setWindowTitle(kontrol_wejaModel::caption());

    auto *month = new QLineEdit(this);
    month->setObjectName(QStringLiteral("miesiac"));
    month->setMaximumWidth(month->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    auto *form = new QGridLayout;
    // Both labels start empty; their captions are set in the model's form under the same object
    // names, so a name changed here has to change there too.
    addFormRow(form, namedLabel(QString(), QStringLiteral("lbl_miesiac"), this), month);
    form->addWidget(namedLabel(QString(), QStringLiteral("lbl_rok"), this), 0, 2);
    form->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Kontrola"), QStringLiteral("Kontrola"), this),
                                 namedButton(QStringLiteral("Wydruk po kontroli"), QStringLiteral("Wydruk"), this),
                                 namedButton(QStringLiteral("Wyjście"), QStringLiteral("Wyjscie"), this)}));

    connect(&m_model, &kontrol_wejaModel::progressChanged, m_progress, &WorkProgress::showPercent);
    // This signal reports every focus change in the application, so the slot has to sort out which
    // ones concern this window.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &kontrol_weja::focusWindowChanged);
    // The controller comes after the controls it serves and before open(), which sets the month
    // and starts the form.
    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

// QDialog::reject() is not called, so leaving runs the model's own clean-up; once the form is
// closed this does nothing.
void kontrol_weja::reject()
{
    // Esc that reaches the window itself leaves as "Wyjście" does.
    if (!m_model.form().isClosed())
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Wyjscie")); });
}

void kontrol_weja::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by "Wyjście" or by the control.
    if (!m_model.form().isClosed())
        event->ignore();
}

void kontrol_weja::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    runAtBoundary(m_handler, [this] { m_model.activated(); });
}

void kontrol_weja::focusWindowChanged(QWindow *window)
{
    QWindow *own = windowHandle();
    // The native window does not exist until the dialog is first shown.
    if (!own)
        return;
    // A message box opened from here has this window as its transient parent. Its gaining focus
    // sets the flag, and the return from it clears the flag without activating the model. Coming
    // back from another application finds the flag clear and sends the focus to the month box.
    if (window && window != own && window->transientParent() == own) {
        m_inOwnChild = true;
        return;
    }
    if (window != own)
        return;
    if (m_inOwnChild) {
        m_inOwnChild = false;
        return;
    }
    runAtBoundary(m_handler, [this] { m_model.activated(); });
}

} // namespace kalvestra::ui
