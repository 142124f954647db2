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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalvestra::ui {

bool runFirstConfiguration(Session &session, QWidget *parent)
{
    do_konfig window(session, parent);
    return window.exec() == QDialog::Accepted;
}

do_konfig::do_konfig(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_session(session)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setWindowTitle(QStringLiteral("KALVESTRA"));
    setModal(true);

    auto *title = namedLabel(QStringLiteral("K O N F  I  G U R A C J A   A P L I K A C J I"),
                             QStringLiteral("lbl_tytul"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);

    auto *year = new QLineEdit(this);
    year->setObjectName(QStringLiteral("rok"));
    year->setMaxLength(4);
    auto *yearLabel = namedLabel(QStringLiteral("Rok przetwarzania:"), QStringLiteral("lbl_rok"), this);
    yearLabel->setBuddy(year);

    auto *choose = namedLabel(QStringLiteral("Wybierz port (porty), do przetwarzania przez tę instalację aplikacji"),
                              QStringLiteral("lbl_twybrana"), this);
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("twybrana"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Wybór"), QStringLiteral("Kod portu"), QStringLiteral("Nazwa portu")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);

    auto *confirm = namedButton(QStringLiteral("Z a t w i e r d ź"), QStringLiteral("Zatwierdz"), this);
    auto *defaultLabel = namedLabel(QStringLiteral("Ustal port  domyślny :"), QStringLiteral("lbl_kod_portu"), this);
    auto *firstLabel = namedLabel(QStringLiteral("(przetwarzany jako pierwszy)"), QStringLiteral("lbl_pierwszy"), this);
    m_defaultPort = new QComboBox(this);
    m_defaultPort->setObjectName(QStringLiteral("kod_portu"));
    defaultLabel->setBuddy(m_defaultPort);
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
    layout->addWidget(m_grid);
    layout->addWidget(confirm, 0, Qt::AlignLeft);
    auto *defaultRow = new QGridLayout;
    defaultRow->addWidget(defaultLabel, 0, 0);
    defaultRow->addWidget(m_defaultPort, 0, 1);
    defaultRow->addWidget(firstLabel, 1, 0);
    layout->addLayout(defaultRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The labels go with the controls they name.
    fieldflow::FormModel &form = m_model.form();
    const auto follow = [choose, defaultLabel, firstLabel](const QString &field, bool visible) {
        if (field == QStringLiteral("twybrana"))
            choose->setVisible(visible);
        else if (field == QStringLiteral("kod_portu")) {
            defaultLabel->setVisible(visible);
            firstLabel->setVisible(visible);
        }
    };
    follow(QStringLiteral("twybrana"), form.isVisible(QStringLiteral("twybrana")));
    follow(QStringLiteral("kod_portu"), form.isVisible(QStringLiteral("kod_portu")));
    connect(&form, &fieldflow::FormModel::visibleChanged, this, follow);

    connect(&m_model, &do_konfigModel::portsListed, this, &do_konfig::showPorts);
    connect(&m_model, &do_konfigModel::defaultPortChoicesChanged, this, &do_konfig::showChoices);
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 0)
            m_model.setTicked(item->row(), item->checkState() == Qt::Checked);
    });
    // Space ticks the row wherever the cursor stands in it.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && column != 0)
            m_grid->setCurrentCell(row, 0);
    });
    connect(confirm, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.confirm(); }));
    connect(ok, &QPushButton::clicked, this, guarded(m_handler, [this] { pressOk(); }));
    connect(cancel, &QPushButton::clicked, this, &do_konfig::reject);

    new FieldFlowController(this, form);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

void do_konfig::reject()
{
    runAtBoundary(m_handler, [this] {
        m_model.cancel();
        QDialog::reject();
    });
}

void do_konfig::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by OK or "Anuluj" only.
    event->ignore();
}

void do_konfig::showPorts()
{
    const QSignalBlocker blocker(m_grid);
    const QList<do_konfigModel::Port> &ports = m_model.twybrana();
    m_grid->setRowCount(static_cast<int>(ports.size()));
    for (int row = 0; row < ports.size(); ++row) {
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(ports[row].twyb ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, 0, tick);
        for (const auto &[column, text] : {std::pair{1, ports[row].kod_portu}, std::pair{2, ports[row].nazwa}}) {
            auto *cell = new QTableWidgetItem(text);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_grid->setItem(row, column, cell);
        }
    }
    m_grid->resizeColumnsToContents();
    if (!ports.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

void do_konfig::showChoices(const QStringList &codes)
{
    m_defaultPort->clear();
    m_defaultPort->addItems(codes);
}

void do_konfig::pressOk()
{
    if (!m_model.accept())
        return;
    hide();
    wpr_a agent(m_session, parentWidget());
    done(agent.exec());
}

} // namespace kalvestra::ui
