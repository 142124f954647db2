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
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalvestra::ui {

namespace {

const QColor CurrentColour(128, 0, 64);
const QColor OtherColour(0, 0, 0);

QTableWidget *readOnlyTable(int columns, const QString &name, QWidget *parent)
{
    auto *table = new QTableWidget(0, columns, parent);
    table->setObjectName(name);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    return table;
}

QTableWidgetItem *cell(const QString &text, const QColor &colour)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setForeground(colour);
    return item;
}

} // namespace

wyb_portu::wyb_portu(Session &session, QWidget *parent)
    : mform(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setModal(true);

    auto *title = new QLabel(QStringLiteral("PRZETWARZANE  PORTY"), this);
    title->setObjectName(QStringLiteral("lbl_tytul"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    auto *subtitle = new QLabel(QStringLiteral("Ustalenie przetwarzanego portu"), this);
    subtitle->setObjectName(QStringLiteral("lbl_ustalenie"));
    subtitle->setAlignment(Qt::AlignCenter);

    m_grid = readOnlyTable(2, QStringLiteral("port_meld"), this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Kod portu"), QStringLiteral("   Nazwa portu")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto *name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("nazwa_port"));
    name->setReadOnly(true);
    auto *current = new QLabel(this);
    current->setObjectName(QStringLiteral("aktualny"));

    m_list = readOnlyTable(2, QStringLiteral("lista"), this);
    m_list->horizontalHeader()->hide();
    m_list->setColumnWidth(0, 50);
    m_list->setColumnWidth(1, 110);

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
    ports->addWidget(m_grid);
    ports->addWidget(name);
    body->addLayout(ports);
    auto *adding = new QVBoxLayout;
    adding->addWidget(add);
    adding->addWidget(m_list);
    adding->addWidget(accept);
    adding->addWidget(remove);
    adding->addStretch();
    body->addLayout(adding);
    layout->addLayout(body);
    layout->addWidget(current);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(change);
    buttons->addWidget(leave);
    layout->addLayout(buttons);

    connect(&m_model, &wyb_portuModel::portsChanged, this, &mform::refreshform);
    connect(&m_model, &wyb_portuModel::additionsChanged, this, &wyb_portu::showAdditions);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { m_model.selectRow(row); });
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) { m_model.chooseAddition(row); });
    connect(add, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.add(); }));
    connect(accept, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.acceptAddition(); }));
    connect(remove, &QPushButton::clicked, this, guarded(m_handler, [this] {
                if (m_model.remove())
                    QDialog::accept();
            }));
    connect(change, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.change(); }));
    connect(leave, &QPushButton::clicked, this, &QDialog::accept);

    new FieldFlowController(this, m_model.form());
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

int wyb_portu::exec()
{
    return m_model.isOpen() ? mform::exec() : QDialog::Rejected;
}

void wyb_portu::done(int result)
{
    m_model.close();
    mform::done(result);
}

void wyb_portu::refreshControls()
{
    const QSignalBlocker blocker(m_grid);
    const QList<wyb_portuModel::Port> &ports = m_model.ports();
    m_grid->setRowCount(static_cast<int>(ports.size()));
    for (int row = 0; row < ports.size(); ++row) {
        const QColor &colour = ports[row].wybrany_port ? CurrentColour : OtherColour;
        m_grid->setItem(row, 0, cell(ports[row].kod_portu, colour));
        m_grid->setItem(row, 1, cell(ports[row].nazwa_port, colour));
    }
    if (m_model.selectedRow() >= 0)
        m_grid->setCurrentCell(m_model.selectedRow(), 0);
}

void wyb_portu::showAdditions()
{
    const QSignalBlocker blocker(m_list);
    const QList<wyb_portuModel::Port> &ports = m_model.additions();
    m_list->setRowCount(static_cast<int>(ports.size()));
    for (int row = 0; row < ports.size(); ++row) {
        m_list->setItem(row, 0, cell(ports[row].kod_portu, OtherColour));
        m_list->setItem(row, 1, cell(ports[row].nazwa_port, OtherColour));
    }
    if (!ports.isEmpty())
        m_list->setCurrentCell(0, 0);
}

} // namespace kalvestra::ui
