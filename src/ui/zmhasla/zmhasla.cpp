/*
 * Lays out the password change window around controls named after the model's fields. Leaving the
 * current password opens the new one, and leaving that opens the repeat. A refused entry sends the
 * user back to the box to retype.
 */
#include "ui/zmhasla/zmhasla.h"

#include "ui/controls/controls.h"
#include "ui/zmhasla/zmhaslanames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::zmhasla;

zmhasla::zmhasla(Session &session, QWidget *parent)
    : ModelDialog(session, parent, {})
{
    setWindowTitle(QStringLiteral("Zmiana hasła"));

    auto *fields = new QGridLayout;
    for (const auto &[field, label] : {std::pair{dotychczasowe, lbl_dotychczasowe}, std::pair{nowe, lbl_nowe},
                                       std::pair{powtorzone, lbl_powtorzone}}) {
        QLineEdit *edit = namedEdit(field, this);
        edit->setEchoMode(QLineEdit::Password);
        // Qt uses this character only for masked text, so the echo mode is still needed.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
        addFormRow(fields, namedLabel(QString(), label, this), edit);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QString(), lbl_uzytkownik, this));
    layout->addLayout(fields);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Akceptacja"), Akceptacja, this),
                                 namedButton(QStringLiteral("Zamknij"), Zamknij, this)}));

    bind();
    // Leaves only the current password enabled and focused, the state the entry order starts from.
    m_model.reset();
}

} // namespace kalvestra::ui
