/*
 * Builds the entry/exit control window and turns its window events into calls of the model. The
 * constructor creates the controls under the names that the model's fields and labels use,
 * connects the progress signal, then binds and opens the model, which decides values, enabling and
 * focus from there on. A mouse press and a return of the keyboard to the window both end in the
 * model's activated(), which leads the focus back to the month box.
 */
#include "ui/kontrol_weja/kontrol_weja.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/kontrol_weja/kontrol_wejanames.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace kalvestra::ui {

using namespace names::kontrol_weja;

kontrol_weja::kontrol_weja(Session &session, QWidget *parent)
    : ModelDialog(session, parent, withoutCloseBox(Wyjscie),
                  [this, &session](ReportJob job) {
                      wyb_rap::run(session, std::move(job), this);
                      // The keyboard back here, also where no window manager hands it back.
                      activateWindow();
                  })
    , m_progress(new WorkProgress(this))
{
    setWindowTitle(kontrol_wejaModel::caption());

    auto *month = new QLineEdit(this);
    month->setObjectName(miesiac);
    auto *form = new QGridLayout;
    addFormRow(form, namedLabel(QString(), lbl_miesiac, this), month);
    form->addWidget(namedLabel(QString(), lbl_rok, this), 0, 2);
    form->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Kontrola"), Kontrola, this),
                                 namedButton(QStringLiteral("Wydruk po kontroli"), Wydruk, this),
                                 namedButton(QStringLiteral("Wyjście"), Wyjscie, this)}));

    connect(&m_model, &kontrol_wejaModel::progressChanged, m_progress, &WorkProgress::showPercent);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &kontrol_weja::focusWindowChanged);
    bind();
    openModel();
}

void kontrol_weja::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    runAtBoundary(m_handler, [this] { m_model.activated(); });
}

void kontrol_weja::focusWindowChanged(QWindow *window)
{
    // The signal is application-wide and can come before the dialog has a native window;
    // windowHandle() is null until then.
    QWindow *own = windowHandle();
    if (!own)
        return;
    if (window && window != own && window->transientParent() == own) {
        m_inOwnChild = true;
        return;
    }
    if (window != own)
        return;
    // The flag is spent on the first return from an own message. Without it that return would
    // count as an activation and could pull the focus to the month box, away from the print button
    // that balance() focuses after its message.
    if (m_inOwnChild) {
        m_inOwnChild = false;
        return;
    }
    runAtBoundary(m_handler, [this] { m_model.activated(); });
}

} // namespace kalvestra::ui
