/*
 * Builds the package listing window and ties its widgets to the model through the control names
 * both share. Clicks reach the model through the bound form. The model asks the dialog for a path
 * and hands a finished job to the callback, which runs the report output over this window.
 */
#include "ui/wyk_sta/wyk_sta.h"

#include "ui/base/mform.h"
#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/wyb_rap/wyb_rap.h"
#include "ui/wyk_sta/wyk_stanames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::wyk_sta;

// The model keeps a reference to m_dialog, so that member must stay declared before m_model.
wyk_sta::wyk_sta(Session &session, QWidget *parent)
    : FormWindow(session, parent, withoutCloseBox(Wyjscie))
    , m_dialog(this)
    , m_model(session, m_dialog, [this, &session](ReportJob job) { wyb_rap::run(session, std::move(job), this); })
    , m_progress(new WorkProgress(this))
{
    setWindowTitle(mform::DefaultCaption);

    QLineEdit *name = pathEdit(nazwa_pliku, this);
    auto *form = new QGridLayout;
    addFormRow(form, namedLabel(QString(), lbl_nazwa_pliku, this), name);
    form->addWidget(namedButton(QStringLiteral("..."), wybierz, this), 0, 2);
    form->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(this));
    layout->addWidget(namedLabel(QString(), lbl_port, this));
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Otwórz plik i  utwórz listę statków "), Otworz, this),
                                 namedButton(QStringLiteral("Wyjście"), Wyjscie, this)}));

    // With three decoded tables the model sends 30, 60, 90, 99 and 99, then -1.
    connect(&m_model, &wyk_staModel::progressChanged, m_progress, &WorkProgress::showPercent);
    bind(m_model.form());
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

} // namespace kalvestra::ui
