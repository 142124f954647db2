#include "ui/zmhasla/zmhasla.h"

#include "ui/controls/controls.h"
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

    auto *fields = new QFormLayout;
    for (const QString &name :
         {QStringLiteral("dotychczasowe"), QStringLiteral("nowe"), QStringLiteral("powtorzone")}) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
        fields->addRow(namedLabel(QString(), QStringLiteral("lbl_") + name, this), edit);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QString(), QStringLiteral("lbl_uzytkownik"), this));
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(namedButton(QStringLiteral("Akceptacja"), QStringLiteral("Akceptacja"), this));
    buttons->addWidget(namedButton(QStringLiteral("Zamknij"), QStringLiteral("Zamknij"), this));
    layout->addLayout(buttons);

    new FieldFlowController(this, m_model.form(), &m_handler);
    m_model.reset();
}

} // namespace kalvestra::ui
