/*
 * Shows the login window and leaves the decisions to the model. The constructor names the
 * controls, ties them to the model's form and passes the model's signals on; each show event
 * centres the window and starts the form. Esc and the close box do not end the dialog directly but
 * act as a click on "Anuluj".
 */
#include "ui/logow/logow.h"

#include "ui/controls/controls.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/logow/logownames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace kalvestra::ui {

using namespace names::logow;

logow::logow(Session &session, std::function<bool()> runFirstConfiguration, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_model(session, std::move(runFirstConfiguration))
{
    setWindowTitle(QStringLiteral("Logowanie się do systemu"));

    QComboBox *login = namedList(Login, this);
    auto *password = new QLineEdit(this);
    password->setObjectName(Haslo);
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'

    auto *layout = new QGridLayout(this);
    layout->addWidget(namedLabel(QString(), lbl_Login, this), 0, 0);
    layout->addWidget(login, 0, 1);
    layout->addWidget(namedLabel(QString(), lbl_Haslo, this), 1, 0);
    layout->addWidget(password, 1, 1);
    layout->addWidget(namedButton(QStringLiteral("Anuluj"), Anuluj, this), 2, 1, Qt::AlignRight);

    new FieldFlowController(this, m_model.form());
    connect(&m_model, &logowModel::hideRequested, this, &logow::hide);
    connect(&m_model, &logowModel::loggedIn, this, &logow::loggedIn);
    // hide() does not emit finished(), so hiding the window at the model's request is not reported
    // as closing without a login.
    connect(this, &QDialog::finished, this, &logow::closedWithoutLogin);
}

void logow::reject()
{
    // The base reject() is not called, so the model decides what cancelling does. Once the form is
    // closed a further attempt does nothing.
    if (!m_model.form().isClosed())
        m_model.form().click(Anuluj);
}

void logow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *shown = screen()) {
        // The frame is centred and not just the contents, within the screen area left free by
        // panels and taskbars.
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    // The first window of the run takes the keyboard, also where no window manager gives it.
    activateWindow();
    m_model.form().start();
}

} // namespace kalvestra::ui
