/*
 * Lays out the month window: title, year and month fields, two buttons. The controls only carry
 * the names the model knows its fields by; the rules of the change are the model's.
 */
#include "ui/okresy/okresy.h"

#include "ui/controls/controls.h"
#include "ui/okresy/okresynames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::okresy;

okresy::okresy(Session &session, QWidget *parent)
    : ModelDialog(session, parent, {})
{
    setWindowTitle(QStringLiteral("KALVESTRA"));

    auto *title = titleLabel(this);

    auto *form = new QGridLayout;
    for (const auto &[field, label] : {std::pair{rok, lbl_rok}, std::pair{mc, lbl_mc}}) {
        QLineEdit *edit = namedEdit(field, this);
        addFormRow(form, namedLabel(QString(), label, this), edit);
    }
    // The fields stand beside their captions, the room left over after them.
    form->setColumnStretch(2, 1);

    auto *buttons
        = buttonRow({namedButton(QStringLiteral("OK"), OK, this), namedButton(QStringLiteral("Anuluj"), Anuluj, this)});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The controls have to exist before bind(); open() comes last, as it fills in the fields and
    // starts the form.
    bind();
    m_model.open();
}

} // namespace kalvestra::ui
