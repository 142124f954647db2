/*
 * Lays out the processed ports window and ties its ending to the model. The constructor names the
 * widgets, binds them and opens the model, which may fail to open; exec() then refuses to run.
 * Closing goes through the model's form, so that the lock on the ports is given back.
 */
#include "ui/wyb_portu/wyb_portu.h"

#include "ui/controls/controls.h"
#include "ui/wyb_portu/wyb_portunames.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::wyb_portu;

wyb_portu::wyb_portu(Session &session, QWidget *parent)
    : ModelDialog(session, parent, {})
{
    auto *title = titleLabel(this);
    auto *subtitle = namedLabel(QString(), lbl_ustalenie, this);
    subtitle->setAlignment(Qt::AlignCenter);

    auto *grid = new QTableView(this);
    grid->setObjectName(port_meld);
    auto *name = new QLineEdit(this);
    name->setObjectName(nazwa_port);
    name->setReadOnly(true);
    name->setAccessibleName(QStringLiteral("Nazwa wybranego portu")); // it has no label
    auto *current = namedLabel(QString(), aktualny, this);

    auto *list = new QTableView(this);
    list->setObjectName(lista);
    // A list of ports to choose from, not a table: no header row.
    list->horizontalHeader()->hide();

    auto *add = namedButton(QStringLiteral("Dodaj port"), Dodaj, this);
    auto *accept = namedButton(QStringLiteral("Akceptacja"), Akceptacja, this);
    auto *remove = namedButton(QStringLiteral("Usuń port"), Usun, this);
    auto *change = namedButton(QStringLiteral("Zmień"), Zmien, this);
    auto *leave = namedButton(QStringLiteral("Wyjście"), Wyjscie, this);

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

    bind();
    openModel();
}

// The model was opened by the constructor, so its outcome is known here. A caller gets Rejected
// without the window being shown or an event loop started.
int wyb_portu::exec()
{
    return m_model.isOpen() ? mform::exec() : QDialog::Rejected;
}

// While the form is open, the request goes to the form, whose closeRequested signal makes the
// model release its shared lock. Once the form is closed, the dialog itself is rejected. Calling
// the base at once would skip the release.
void wyb_portu::reject()
{
    if (m_model.form().isClosed())
        mform::reject();
    else
        m_model.form().close();
}

} // namespace kalvestra::ui
