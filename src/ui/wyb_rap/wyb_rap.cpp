#include "ui/wyb_rap/wyb_rap.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/wyb_rap/wyb_rapnames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::wyb_rap;

void wyb_rap::run(Session &session, ReportJob job, QWidget *parent)
{
    QtReportOutput output(parent);
    wyb_rap dialog(session, std::move(job), output, parent);
    dialog.exec();
    // The keyboard back to the window that asked, also where no window manager hands it back.
    if (parent)
        parent->window()->activateWindow();
}

wyb_rap::wyb_rap(Session &session, ReportJob job, ReportOutput &output, QWidget *parent)
    : ModelDialog(session, parent, {}, std::move(job), output)
{
    setWindowTitle(wyb_rapModel::Caption);

    auto *optionColumn = new QVBoxLayout;
    optionColumn->addWidget(namedLabel(QString(), lbl_wyjscie, this));
    optionGroup(wyjscie, QStringList(3), this, optionColumn); // captions from the model
    optionColumn->addStretch();

    QLineEdit *name = namedEdit(nazwa_pliku, this);
    auto *choose = namedButton(QStringLiteral("..."), wybierz, this);
    QComboBox *kind = namedList(rodzaj, this);
    auto *file = new QGridLayout;
    file->addWidget(namedLabel(QString(), lbl_nazwa_pliku, this), 0, 0);
    file->addWidget(namedLabel(QString(), lbl_rodzaj, this), 0, 2);
    file->addWidget(name, 1, 0);
    file->addWidget(choose, 1, 1);
    file->addWidget(kind, 1, 2);
    file->setColumnStretch(0, 1);
    file->setRowStretch(2, 1);

    auto *body = new QHBoxLayout;
    body->addLayout(optionColumn);
    body->addLayout(file, 1);

    auto *execute = namedButton(QStringLiteral("Wykonaj"), Wykonaj, this);
    // Shown as the default: Enter in any field presses it through the model.
    execute->setDefault(true);
    auto *cancel = namedButton(QStringLiteral("Anuluj"), Anuluj, this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttonRow({execute, cancel}));

    bind();
    runAtBoundary(m_handler, [this] { m_open = m_model.open(); });
}

// When the model did not open, Rejected is returned at once and no window appears.
int wyb_rap::exec()
{
    return m_open ? QDialog::exec() : QDialog::Rejected;
}

void wyb_rap::reject()
{
    // Esc that reaches the dialog itself cancels as "Anuluj" does.
    if (m_model.form().isClosed())
        QDialog::reject();
    else
        m_model.form().click(Anuluj);
}

} // namespace kalvestra::ui
