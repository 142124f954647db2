/*
 * Builds the window of the first configuration and joins its controls to the model, which holds
 * the fields, the captions and the steps behind the buttons. The constructor creates the controls,
 * binds them through a controller and only then opens the model. OK runs the model's step, which
 * calls back into runAgentData() for the second window. Every way out passes through the model's
 * form, whose close request ends the dialog.
 */
#include "ui/do_konfig/do_konfig.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/wpr_a/wpr_a.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

bool runFirstConfiguration(Session &session, QWidget *parent)
{
    do_konfig window(session, parent);
    return window.exec() == QDialog::Accepted;
}

do_konfig::do_konfig(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_model(session, [this, &session] { return runAgentData(session); })
{
    setWindowTitle(QStringLiteral("KALVESTRA"));
    setModal(true);

    auto *title = titleLabel(this);

    // Object names are the link to the model: each must equal a field or label name declared
    // there. The labels get their captions from the model, so they start empty.
    auto *year = new QLineEdit(this);
    year->setObjectName(QStringLiteral("rok"));
    auto *yearLabel = namedLabel(QString(), QStringLiteral("lbl_rok"), this);
    auto *choose = namedLabel(QString(), QStringLiteral("lbl_twybrana"), this);
    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("twybrana"));
    auto *confirm = namedButton(QStringLiteral("Z a t w i e r d ź"), QStringLiteral("Zatwierdz"), this);
    auto *defaultLabel = namedLabel(QString(), QStringLiteral("lbl_kod_portu"), this);
    auto *firstLabel = namedLabel(QString(), QStringLiteral("lbl_pierwszy"), this);
    auto *defaultPort = new QComboBox(this);
    defaultPort->setObjectName(QStringLiteral("kod_portu"));
    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("OK"), this);
    auto *cancel = namedButton(QStringLiteral("Anuluj"), QStringLiteral("Anuluj"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(year);
    yearRow->addStretch();
    layout->addLayout(yearRow);
    layout->addWidget(choose);
    layout->addWidget(grid);
    layout->addWidget(confirm, 0, Qt::AlignLeft);
    auto *defaultRow = new QGridLayout;
    defaultRow->addWidget(defaultLabel, 0, 0);
    defaultRow->addWidget(defaultPort, 0, 1);
    defaultRow->addWidget(firstLabel, 1, 0);
    defaultRow->setColumnStretch(2, 1);
    layout->addLayout(defaultRow);
    layout->addLayout(buttonRow({ok, cancel}));

    // The controller finds the controls by name, so it comes after the last of them; this window
    // owns it. The model opens afterwards, when its changes of value, visibility and focus already
    // reach the controls.
    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

bool do_konfig::runAgentData(Session &session)
{
    hide();
    // The agent window gets this window's parent, because this one is hidden by now.
    wpr_a agent(session, parentWidget());
    return agent.exec() == QDialog::Accepted;
}

void do_konfig::reject()
{
    // Esc that reaches the window itself cancels as "Anuluj" does.
    if (!m_model.form().isClosed())
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Anuluj")); });
}

void do_konfig::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by OK or "Anuluj" only.
    event->ignore();
}

} // namespace kalvestra::ui
