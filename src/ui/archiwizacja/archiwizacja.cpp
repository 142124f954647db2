/*
 * Shows the year-end form as a modal window with two buttons and lets the form decide when the
 * window may go. Esc is turned into a click on the form's leave button, and a close event is
 * ignored until the form is closed.
 */
#include "ui/archiwizacja/archiwizacja.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

archiwizacja::archiwizacja(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setModal(true);
    setWindowTitle(archiwizacjaModel::caption());

    auto *layout = new QVBoxLayout(this);
    // Two large buttons, one under the other.
    for (const auto &[text, name] :
         {std::pair{QStringLiteral("Archiwum zamykające rok kalendarzowy"), QStringLiteral("Archiwum")},
          std::pair{QStringLiteral("Wyjście"), QStringLiteral("Wyjscie")}}) {
        // The names equal those of the model's form fields, and reject clicks the leave button by
        // the same name.
        QPushButton *button = namedButton(text, name, this);
        button->setMinimumSize(button->sizeHint().width() + 80, 3 * button->sizeHint().height());
        layout->addWidget(button);
    }

    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

void archiwizacja::reject()
{
    // QDialog::reject is not called: leaving has to run the model's own steps, and a form already
    // closed is not clicked again.
    if (!m_model.form().isClosed())
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Wyjscie")); });
}

void archiwizacja::closeEvent(QCloseEvent *event)
{
    if (!m_model.form().isClosed())
        event->ignore();
}

} // namespace kalvestra::ui
