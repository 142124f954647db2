/*
 * Lays out the configuration window and runs it, followed by the agent data window. The controls
 * carry the same name constants as the model's fields, and the steps behind them are in the model.
 * The constructor creates and arranges all controls before it binds and opens the model.
 */
#include "ui/do_konfig/do_konfig.h"

#include "ui/controls/controls.h"
#include "ui/do_konfig/do_konfignames.h"
#include "ui/wpr_a/wpr_a.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::do_konfig;

bool runFirstConfiguration(Session &session, QWidget *parent)
{
    do_konfig window(session, parent);
    return window.exec() == QDialog::Accepted;
}

// The lambda is only handed over here. The model calls it from the OK button's handler, once the
// configuration is stored.
do_konfig::do_konfig(Session &session, QWidget *parent)
    : ModelDialog(session, parent, withoutCloseBox(Anuluj), [this, &session] { return runAgentData(session); })
{
    setWindowTitle(QStringLiteral("KALVESTRA"));

    auto *title = titleLabel(this);

    auto *year = new QLineEdit(this);
    year->setObjectName(rok);
    // The labels start without text; their captions come from the model's label entries of the
    // same names.
    auto *yearLabel = namedLabel(QString(), lbl_rok, this);
    auto *choose = namedLabel(QString(), lbl_twybrana, this);
    auto *grid = new QTableView(this);
    grid->setObjectName(twybrana);
    auto *confirm = namedButton(QStringLiteral("Z a t w i e r d ź"), Zatwierdz, this);
    auto *defaultLabel = namedLabel(QString(), lbl_kod_portu, this);
    auto *firstLabel = namedLabel(QString(), lbl_pierwszy, this);
    QComboBox *defaultPort = namedList(kod_portu, this);
    auto *ok = namedButton(QStringLiteral("OK"), OK, this);
    auto *cancel = namedButton(QStringLiteral("Anuluj"), Anuluj, this);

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

    bind();
    openModel();
}

bool do_konfig::runAgentData(Session &session)
{
    hide();
    // The agent window gets this window's parent, not the hidden window itself. This window is not
    // shown again here: the result goes back to the model, which closes the form with it.
    wpr_a agent(session, parentWidget());
    return agent.exec() == QDialog::Accepted;
}

} // namespace kalvestra::ui
