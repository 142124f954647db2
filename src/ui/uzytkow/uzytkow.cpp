/*
 * Builds the modal users window from plain widgets and leaves its behaviour to uzytkowModel. The
 * constructor stacks the grid, the entry rows and the buttons, hands the model's form to a
 * FieldFlowController and then opens the model. Closing takes the same road: reject() clicks the
 * form's "Zakoncz" and does not close the dialog itself.
 */
#include "ui/uzytkow/uzytkow.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

uzytkow::uzytkow(Session &session, QWidget *parent)
    : mform(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setModal(true);

    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("uzyt"));

    auto *fields = new QGridLayout;
    int row = 0;
    // The object names repeat the model's field names, and the label names repeat its "lbl_"
    // names, so a field renamed here must be renamed in uzytkowModel too.
    for (const char *name : {"nip", "id", "nazwisko", "imie", "telefon", "fax", "email"}) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        fields->addWidget(namedLabel(QString(), QStringLiteral("lbl_") + QLatin1String(name), this), row, 0);
        fields->addWidget(edit, row, 1, Qt::AlignLeft);
        ++row;
    }
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(namedButton(QStringLiteral("Nowa pozycja"), QStringLiteral("NowaPozycja"), this));
    buttons->addWidget(namedButton(QStringLiteral("Usuń"), QStringLiteral("Usun"), this));
    buttons->addWidget(namedButton(QStringLiteral("Akceptacja"), QStringLiteral("Akceptacja"), this));
    buttons->addWidget(namedButton(QStringLiteral("Zakończ"), QStringLiteral("Zakoncz"), this));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    new FieldFlowController(this, m_model.form(), &m_handler);
    // Opened last, when the widgets exist and the controller holds the form; opening reads the
    // database, so it runs under m_handler.
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

void uzytkow::reject()
{
    // The close box and an Esc that reaches the window close it as "Zakończ" does.
    if (!m_model.form().isClosed())
        m_model.form().click(QStringLiteral("Zakoncz"));
}

} // namespace kalvestra::ui
