/*
 * Lays out the users window: the grid on top, the entry fields of a new user below it, the buttons
 * last. Each control carries the name of a field or label of the model, which fills, shows and
 * hides them as the user moves between browsing and adding.
 */
#include "ui/uzytkow/uzytkow.h"

#include "ui/controls/controls.h"
#include "ui/uzytkow/uzytkownames.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::uzytkow;

uzytkow::uzytkow(Session &session, QWidget *parent)
    : ModelDialog(session, parent, {})
{
    auto *grid = new QTableView(this);
    grid->setObjectName(uzyt);

    auto *fields = new QGridLayout;
    int row = 0;
    for (const auto &[field, label] :
         {std::pair{nip, lbl_nip}, std::pair{id, lbl_id}, std::pair{nazwisko, lbl_nazwisko}, std::pair{imie, lbl_imie},
          std::pair{telefon, lbl_telefon}, std::pair{fax, lbl_fax}, std::pair{email, lbl_email}}) {
        QLineEdit *edit = namedEdit(field, this);
        fields->addWidget(namedLabel(QString(), label, this), row, 0);
        fields->addWidget(edit, row, 1, Qt::AlignLeft);
        ++row;
    }
    // The field column takes the spare width, while the edits, aligned left, keep their own size.
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(namedButton(QStringLiteral("Nowa pozycja"), NowaPozycja, this));
    buttons->addWidget(namedButton(QStringLiteral("Usuń"), Usun, this));
    buttons->addWidget(namedButton(QStringLiteral("Akceptacja"), Akceptacja, this));
    buttons->addWidget(namedButton(QStringLiteral("Zakończ"), Zakoncz, this));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    bind();
    openModel();
}

// The click runs the model's own cancelling button, so there is one way of closing. A form already
// closed is not clicked again.
void uzytkow::reject()
{
    // The close box and an Esc that reaches the window close it as "Zakończ" does.
    if (!m_model.form().isClosed())
        m_model.form().click(Zakoncz);
}

} // namespace kalvestra::ui
