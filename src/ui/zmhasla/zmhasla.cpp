#include "ui/zmhasla/zmhasla.h"

#include "core/password.h"
#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QFormLayout>
#include <QHBoxLayout>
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

    auto *user = new QLabel(m_model.userLabel(), this);
    user->setObjectName(QStringLiteral("lbl_uzytkownik"));

    auto *fields = new QFormLayout;
    const auto addPassword = [this, fields](const QString &label, const QString &name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(kMaxPasswordLength);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
        auto *caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("lbl_") + name);
        caption->setBuddy(edit);
        fields->addRow(caption, edit);
    };
    addPassword(QStringLiteral("Dotychczasowe hasło:"), QStringLiteral("dotychczasowe"));
    addPassword(QStringLiteral("Nowe hasło:"), QStringLiteral("nowe"));
    addPassword(QStringLiteral("Powtórzenie nowego hasła:"), QStringLiteral("powtorzone"));

    auto *accept = namedButton(QStringLiteral("Akceptacja"), QStringLiteral("Akceptacja"), this);
    auto *close = namedButton(QStringLiteral("Zamknij"), QStringLiteral("Zamknij"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(user);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(accept, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.accept(); }));
    connect(close, &QPushButton::clicked, this, &zmhasla::reject);

    new FieldFlowController(this, m_model.form());
    m_model.reset();
}

} // namespace kalvestra::ui
