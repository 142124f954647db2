/*
 * Builds the modal agent data window and leaves its rules to wpr_aModel. The constructor creates a
 * widget for each form field, gives the form to a FieldFlowController and opens the model last,
 * once everything is in place. The window cannot be dismissed past the model: reject() clicks
 * "Cofnij", which asks first, and closeEvent() refuses.
 */
#include "ui/wpr_a/wpr_a.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

// Qt::CustomizeWindowHint with only the title hint switches off the default title bar buttons,
// which is how the close box is left out.
wpr_a::wpr_a(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setWindowTitle(QStringLiteral("KALVESTRA - AGENCI"));
    setModal(true);

    auto *title = titleLabel(this, Qt::AlignLeft);

    auto *form = new QGridLayout;
    for (const QString &name : {QStringLiteral("id_a"), QStringLiteral("imie_a"), QStringLiteral("nazwisko_a"),
                                QStringLiteral("telefon"), QStringLiteral("fax"), QStringLiteral("email")}) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        addFormRow(form, namedLabel(QString(), QStringLiteral("lbl_") + name, this), edit);
    }
    // Never shown: outside the layout, it takes no room.
    auto *nis = new QLineEdit(this);
    nis->setObjectName(QStringLiteral("nip_a"));
    nis->setReadOnly(true);

    auto *save = namedButton(QStringLiteral("Zapisz"), QStringLiteral("Zapisz"), this);
    auto *back = namedButton(QStringLiteral("Cofnij"), QStringLiteral("Cofnij"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttonRow({save, back}));

    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

// Leaving empties tables in the database, so the click runs under m_handler. Once the form is
// closed a further call does nothing, and the question is not asked twice.
void wpr_a::reject()
{
    // Esc that reaches the window itself asks as "Cofnij" does.
    if (!m_model.form().isClosed())
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Cofnij")); });
}

// A close request can still come from the system or a keyboard shortcut; QDialog would turn it
// into reject(), while here it has no effect.
void wpr_a::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by "Zapisz" or "Cofnij" only.
    event->ignore();
}

} // namespace kalvestra::ui
