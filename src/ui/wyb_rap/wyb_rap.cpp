/*
 * Shows the dialog that asks where a report should go and leaves the decisions to its model. The
 * constructor builds the widgets under the names the form uses, connects them through a field-flow
 * controller and then opens the model, keeping the answer in m_open. That answer decides whether
 * exec() shows anything at all. Cancelling is routed to the form while it is open, so the model
 * learns of it.
 */
#include "ui/wyb_rap/wyb_rap.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

// Blocks until the dialog is done. The output is declared before the dialog because the dialog's
// model is built on it; locals are destroyed in reverse order, so the output outlives both.
void wyb_rap::run(Session &session, ReportJob job, QWidget *parent)
{
    QtReportOutput output(parent);
    wyb_rap dialog(session, std::move(job), output, parent);
    dialog.exec();
}

wyb_rap::wyb_rap(Session &session, ReportJob job, ReportOutput &output, QWidget *parent)
    : QDialog(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session, std::move(job), output)
{
    setWindowTitle(wyb_rapModel::Caption);
    setModal(true);

    auto *optionColumn = new QVBoxLayout;
    optionColumn->addWidget(namedLabel(QString(), QStringLiteral("lbl_wyjscie"), this));
    optionGroup(QStringLiteral("wyjscie"), QStringList(3), this, optionColumn); // captions from the model
    optionColumn->addStretch();

    auto *name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("nazwa_pliku"));
    auto *choose = namedButton(QStringLiteral("..."), QStringLiteral("wybierz"), this);
    auto *kind = new QComboBox(this);
    kind->setObjectName(QStringLiteral("rodzaj"));
    auto *file = new QGridLayout;
    file->addWidget(namedLabel(QString(), QStringLiteral("lbl_nazwa_pliku"), this), 0, 0);
    file->addWidget(namedLabel(QString(), QStringLiteral("lbl_rodzaj"), this), 0, 2);
    file->addWidget(name, 1, 0);
    file->addWidget(choose, 1, 1);
    file->addWidget(kind, 1, 2);
    file->setColumnStretch(0, 1);
    file->setRowStretch(2, 1);

    auto *body = new QHBoxLayout;
    body->addLayout(optionColumn);
    body->addLayout(file, 1);

    auto *execute = namedButton(QStringLiteral("Wykonaj"), QStringLiteral("Wykonaj"), this);
    // Shown as the default: Enter in any field presses it through the model.
    execute->setDefault(true);
    auto *cancel = namedButton(QStringLiteral("Anuluj"), QStringLiteral("Anuluj"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttonRow({execute, cancel}));

    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_open = m_model.open(); });
}

// When the model did not open, Rejected is returned at once and no window appears.
int wyb_rap::exec()
{
    return m_open ? QDialog::exec() : QDialog::Rejected;
}

// The isClosed() test separates the two passes: an open form gets the "Anuluj" click, and a closed
// one lets QDialog end the dialog.
void wyb_rap::reject()
{
    // Esc that reaches the dialog itself cancels as "Anuluj" does.
    if (m_model.form().isClosed())
        QDialog::reject();
    else
        m_model.form().click(QStringLiteral("Anuluj"));
}

} // namespace kalvestra::ui
