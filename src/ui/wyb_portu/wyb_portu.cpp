/*
 * Builds the modal window for the processed ports and ties its life to the model's. The
 * constructor creates the widgets, lays them out, hands the model's form to a field-flow
 * controller and only then opens the model. Whether the window is shown depends on the shared lock
 * that opening takes: exec() asks the model for it. Closing runs through the form first, so the
 * model can give the lock back before the dialog itself ends.
 */
#include "ui/wyb_portu/wyb_portu.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

wyb_portu::wyb_portu(Session &session, QWidget *parent)
    : mform(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setModal(true);

    auto *title = titleLabel(this);
    auto *subtitle = namedLabel(QString(), QStringLiteral("lbl_ustalenie"), this);
    subtitle->setAlignment(Qt::AlignCenter);

    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("port_meld"));
    auto *name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("nazwa_port"));
    name->setReadOnly(true);
    auto *current = namedLabel(QString(), QStringLiteral("aktualny"), this);

    auto *list = new QTableView(this);
    list->setObjectName(QStringLiteral("lista"));
    // A list of ports to choose from, not a table: no header row.
    list->horizontalHeader()->hide();

    auto *add = namedButton(QStringLiteral("Dodaj port"), QStringLiteral("Dodaj"), this);
    auto *accept = namedButton(QStringLiteral("Akceptacja"), QStringLiteral("Akceptacja"), this);
    auto *remove = namedButton(QStringLiteral("Usuń port"), QStringLiteral("Usun"), this);
    auto *change = namedButton(QStringLiteral("Zmień"), QStringLiteral("Zmien"), this);
    auto *leave = namedButton(QStringLiteral("Wyjście"), QStringLiteral("Wyjscie"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    auto *body = new QHBoxLayout;
    auto *ports = new QVBoxLayout;
    ports->addWidget(grid);
    ports->addWidget(name);
    body->addLayout(ports);
    auto *adding = new QVBoxLayout;
    adding->addWidget(add);
    adding->addWidget(list);
    adding->addWidget(accept);
    adding->addWidget(remove);
    adding->addStretch();
    body->addLayout(adding);
    layout->addLayout(body);
    layout->addWidget(current);
    layout->addLayout(buttonRow({change, leave}));

    // The object names set above are the same strings the model uses for its fields and labels,
    // such as "port_meld" or "lbl_ustalenie". Renaming one means changing both sides.
    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

// Opening has already been tried in the constructor. If the shared lock was not obtained then,
// isOpen() is false and the caller gets Rejected with no window shown.
int wyb_portu::exec()
{
    return m_model.isOpen() ? mform::exec() : QDialog::Rejected;
}

// Works in two stages: while the form is open the call only closes the form, which releases the
// lock through closeRequested. Once the form is closed the call goes on to the base class.
void wyb_portu::reject()
{
    if (m_model.form().isClosed())
        mform::reject();
    else
        m_model.form().close();
}

} // namespace kalvestra::ui
