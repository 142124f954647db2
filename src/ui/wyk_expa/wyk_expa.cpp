#include "ui/wyk_expa/wyk_expa.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/wyk_expa/wyk_expanames.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

using namespace names::wyk_expa;

wyk_expa::wyk_expa(Session &session, QWidget *parent)
    : FormWindow(session, parent, withoutCloseBox(Wyjscie))
    , m_dialogs(this)
    , m_model(session, m_dialogs, m_mailer)
    , m_progress(new WorkProgress(this))
{
    setWindowTitle(wyk_expaModel::caption());

    auto *port = new QHBoxLayout;
    for (const QString &name : {lbl_port, lbl_kod_portu, lbl_nazwa_portu})
        port->addWidget(namedLabel(QString(), name, this));
    port->addStretch();

    auto *options = new QHBoxLayout;
    optionGroup(wybor, QStringList(2), this, options); // captions from the model
    options->addStretch();

    auto *form = new QGridLayout;
    addFormRow(form, namedLabel(QString(), lbl_rok, this), namedEdit(rok, this));
    addFormRow(form, namedLabel(QString(), lbl_miesiac, this), namedEdit(miesiac, this));
    QLineEdit *date = namedEdit(data_wys, this);
    QLineEdit *name = pathEdit(nazwa, this);
    // The date and the name with their "..." buttons beside them.
    const auto withButton = [this, form](const QString &label, QLineEdit *edit, const QString &button) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        QPushButton *dots = namedButton(QStringLiteral("..."), button, this);
        dots->setFixedWidth(dots->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        row->addWidget(dots);
        row->addStretch();
        const int at = form->rowCount();
        form->addWidget(namedLabel(QString(), label, this), at, 0);
        form->addLayout(row, at, 1);
    };
    withButton(lbl_data_wys, date, kalendarz);
    withButton(lbl_nazwa, name, zapisz);
    form->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(this));
    layout->addLayout(port);
    layout->addLayout(options);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Wykonaj wysyłkę danych"), Wykonaj, this),
                                 namedButton(QStringLiteral("Wyślij emailem"), Email, this),
                                 namedButton(QStringLiteral("Wyjście"), Wyjscie, this)}));

    connect(&m_model, &wyk_expaModel::progressChanged, m_progress, &WorkProgress::showPercent);
    bind(m_model.form());
    // The field takes only a change of option; a click on the option already chosen proposes the
    // date again all the same. The controller has handled the click by then: the option is the
    // current field unless the field left refused the focus.
    auto *group = findChild<QButtonGroup *>(wybor);
    for (QAbstractButton *option : group->buttons())
        connect(option, &QAbstractButton::pressed, this,
                [this] { m_optionBefore = m_model.form().value(wybor).toInt(); });
    connect(group, &QButtonGroup::idClicked, this, guarded(m_handler, [this](int id) {
                fieldflow::FormModel &form = m_model.form();
                if (id == m_optionBefore && form.current() == wybor && form.value(wybor).toInt() == id)
                    m_model.optionClickedAgain();
            }));
    // The date is typed between its dots.
    date->setInputMask(QStringLiteral("00.00.0000"));
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

} // namespace kalvestra::ui
