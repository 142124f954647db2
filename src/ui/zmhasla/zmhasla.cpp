/*
 * Builds the modal password change dialog and ties it to its model. The constructor creates the
 * widgets under the object names that zmhaslaModel uses for its fields and labels, then passes the
 * model's form and the error handler to a FieldFlowController. The rules of the change itself live
 * in the model.
 */
#include "ui/zmhasla/zmhasla.h"

#include "ui/controls/controls.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

zmhasla::zmhasla(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setWindowTitle(QStringLiteral("Zmiana hasła"));
    setModal(true);

    auto *fields = new QGridLayout;
    for (const QString &name :
         {QStringLiteral("dotychczasowe"), QStringLiteral("nowe"), QStringLiteral("powtorzone")}) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
        // The label has no text here: the model registers the caption and the buddy field under
        // the same "lbl_" name.
        addFormRow(fields, namedLabel(QString(), QStringLiteral("lbl_") + name, this), edit);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QString(), QStringLiteral("lbl_uzytkownik"), this));
    layout->addLayout(fields);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Akceptacja"), QStringLiteral("Akceptacja"), this),
                                 namedButton(QStringLiteral("Zamknij"), QStringLiteral("Zamknij"), this)}));

    // Created once all named widgets exist, and before reset() sets the opening values and focus.
    new FieldFlowController(this, m_model.form(), &m_handler);
    m_model.reset();
}

} // namespace kalvestra::ui
