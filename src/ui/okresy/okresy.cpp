/*
 * Builds the month dialog and ties it to its model. The edits and buttons carry the names of the
 * model's fields, the controller is then attached, and only after that does open() fill in the
 * values and start the form.
 */
#include "ui/okresy/okresy.h"

#include "ui/controls/controls.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

okresy::okresy(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setWindowTitle(QStringLiteral("KALVESTRA"));
    setModal(true);

    auto *title = titleLabel(this);

    auto *form = new QGridLayout;
    // Each name serves as the edit's object name and, behind "lbl_", as its label's; okresyModel
    // uses the same names for its fields and labels.
    for (const QString &field : {QStringLiteral("rok"), QStringLiteral("mc")}) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(field);
        addFormRow(form, namedLabel(QString(), QStringLiteral("lbl_") + field, this), edit);
    }
    // The fields stand beside their captions, the room left over after them.
    form->setColumnStretch(2, 1);

    auto *buttons = buttonRow({namedButton(QStringLiteral("OK"), QStringLiteral("OK"), this),
                               namedButton(QStringLiteral("Anuluj"), QStringLiteral("Anuluj"), this)});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    new FieldFlowController(this, m_model.form(), &m_handler);
    m_model.open();
}

} // namespace kalvestra::ui
