/*
 * Creates the agent dialog's widgets under the names the model uses for its fields and labels, so
 * that captions, texts, checks and button actions come from the model and only the arrangement is
 * settled here.
 */
#include "ui/wpr_a/wpr_a.h"

#include "ui/controls/controls.h"
#include "ui/wpr_a/wpr_anames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::wpr_a;

wpr_a::wpr_a(Session &session, QWidget *parent)
    : ModelDialog(session, parent, withoutCloseBox(Cofnij))
{
    setWindowTitle(QStringLiteral("KALVESTRA - AGENCI"));

    auto *title = titleLabel(this, Qt::AlignLeft);

    auto *form = new QGridLayout;
    for (const auto &[field, label] :
         {std::pair{id_a, lbl_id_a}, std::pair{imie_a, lbl_imie_a}, std::pair{nazwisko_a, lbl_nazwisko_a},
          std::pair{telefon, lbl_telefon}, std::pair{fax, lbl_fax}, std::pair{email, lbl_email}}) {
        QLineEdit *edit = namedEdit(field, this);
        addFormRow(form, namedLabel(QString(), label, this), edit);
    }
    // Never shown: outside the layout, it takes no room.
    QLineEdit *nis = namedEdit(nip_a, this);
    nis->setReadOnly(true);

    auto *save = namedButton(QStringLiteral("Zapisz"), Zapisz, this);
    auto *back = namedButton(QStringLiteral("Cofnij"), Cofnij, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttonRow({save, back}));

    // Each named widget is made above this point, and the model is opened only after the binding,
    // so its starting state meets a complete form.
    bind();
    openModel();
}

} // namespace kalvestra::ui
