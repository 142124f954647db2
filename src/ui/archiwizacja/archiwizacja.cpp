/*
 * Lays out the year-end window and leaves its behaviour to the model: two buttons named after the
 * model's fields, and below them an indicator fed by the model's progressChanged signal.
 */
#include "ui/archiwizacja/archiwizacja.h"

#include "ui/archiwizacja/archiwizacjanames.h"
#include "ui/controls/controls.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::archiwizacja;

archiwizacja::archiwizacja(Session &session, QWidget *parent)
    : ModelDialog(session, parent, withoutCloseBox(Wyjscie))
{
    setWindowTitle(archiwizacjaModel::caption());

    auto *layout = new QVBoxLayout(this);
    // Two large buttons, one under the other.
    for (const auto &[text, name] : {std::pair{QStringLiteral("Archiwum zamykające rok kalendarzowy"), Archiwum},
                                     std::pair{QStringLiteral("Wyjście"), Wyjscie}}) {
        QPushButton *button = namedButton(text, name, this);
        // Measured from the button's own text and font: a hint of 200 by 25 gives at least 280 by
        // 75.
        button->setMinimumSize(button->sizeHint().width() + 80, 3 * button->sizeHint().height());
        layout->addWidget(button);
    }
    auto *progress = new WorkProgress(this);
    layout->addWidget(progress);
    connect(&m_model, &archiwizacjaModel::progressChanged, progress, &WorkProgress::showPercent);

    bind();
    openModel();
}

} // namespace kalvestra::ui
