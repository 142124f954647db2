/*
 * Builds the modal window around its model: the widgets carry the names of the model's fields and
 * labels, and a FieldFlowController is given both. The model calls back for the open-file dialog
 * and the report output dialog, and signals its progress to the indicator. Leaving the window
 * depends on whether the model's form is closed already.
 */
#include "ui/wyk_sta/wyk_sta.h"

#include "ui/base/mform.h"
#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

wyk_sta::wyk_sta(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_dialog(this)
    , m_model(session, m_dialog,
              [this, &session](ReportJob job) {
                  // The callback owns the job by value, so it is moved on rather than copied.
                  wyb_rap::run(session, std::move(job), this);
                  // The keyboard back here, also where no window manager hands it back.
                  activateWindow();
              })
    , m_progress(new WorkProgress(this))
{
    setModal(true);
    setWindowTitle(mform::DefaultCaption);

    QLineEdit *name = namedEdit(QStringLiteral("nazwa_pliku"), this);
    // Room for a whole path.
    name->setMinimumWidth(name->fontMetrics().averageCharWidth() * 60);
    auto *form = new QGridLayout;
    addFormRow(form, namedLabel(QString(), QStringLiteral("lbl_nazwa_pliku"), this), name);
    form->addWidget(namedButton(QStringLiteral("..."), QStringLiteral("wybierz"), this), 0, 2);
    form->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(this));
    layout->addWidget(namedLabel(QString(), QStringLiteral("lbl_port"), this));
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(
        buttonRow({namedButton(QStringLiteral("Otwórz plik i  utwórz listę statków "), QStringLiteral("Otworz"), this),
                   namedButton(QStringLiteral("Wyjście"), QStringLiteral("Wyjscie"), this)}));

    connect(&m_model, &wyk_staModel::progressChanged, m_progress, &WorkProgress::showPercent);
    // Created once the widgets exist and before open(), so that the form starts with its
    // controller in place.
    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

// QDialog::reject() is not called, so Esc takes the same path as the button, through the model's
// leave().
void wyk_sta::reject()
{
    // Esc that reaches the window itself leaves as "Wyjście" does.
    if (!m_model.form().isClosed())
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Wyjscie")); });
}

// A close event arrives accepted, so once leave() has closed the form nothing here holds it back.
void wyk_sta::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by "Wyjście".
    if (!m_model.form().isClosed())
        event->ignore();
}

} // namespace kalvestra::ui
