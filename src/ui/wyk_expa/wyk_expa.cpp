#include "ui/wyk_expa/wyk_expa.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvestra::ui {

wyk_expa::wyk_expa(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_dialogs(this)
    , m_model(session, m_dialogs, m_mailer)
    , m_progress(new WorkProgress(this))
{
    setModal(true);
    setWindowTitle(wyk_expaModel::caption());

    auto *port = new QHBoxLayout;
    for (const char *name : {"lbl_port", "lbl_kod_portu", "lbl_nazwa_portu"})
        port->addWidget(namedLabel(QString(), QLatin1String(name), this));
    port->addStretch();

    auto *options = new QHBoxLayout;
    optionGroup(QStringLiteral("wybor"), QStringList(2), this, options); // captions from the model
    options->addStretch();

    auto *form = new QGridLayout;
    addFormRow(form, namedLabel(QString(), QStringLiteral("lbl_rok"), this), namedEdit(QStringLiteral("rok"), this));
    addFormRow(form, namedLabel(QString(), QStringLiteral("lbl_miesiac"), this),
               namedEdit(QStringLiteral("miesiac"), this));
    QLineEdit *date = namedEdit(QStringLiteral("data_wys"), this);
    QLineEdit *name = namedEdit(QStringLiteral("nazwa"), this);
    name->setMinimumWidth(name->fontMetrics().averageCharWidth() * 60);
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
    withButton(QStringLiteral("lbl_data_wys"), date, QStringLiteral("kalendarz"));
    withButton(QStringLiteral("lbl_nazwa"), name, QStringLiteral("zapisz"));
    form->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(this));
    layout->addLayout(port);
    layout->addLayout(options);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Wykonaj wysyłkę danych"), QStringLiteral("Wykonaj"), this),
                                 namedButton(QStringLiteral("Wyślij emailem"), QStringLiteral("Email"), this),
                                 namedButton(QStringLiteral("Wyjście"), QStringLiteral("Wyjscie"), this)}));

    connect(&m_model, &wyk_expaModel::progressChanged, m_progress, &WorkProgress::showPercent);
    new FieldFlowController(this, m_model.form(), &m_handler);
    // The field takes only a change of option; a click on the option already chosen proposes the
    // date again all the same. The controller has handled the click by then: the option is the
    // current field unless the field left refused the focus.
    auto *group = findChild<QButtonGroup *>(QStringLiteral("wybor"));
    for (QAbstractButton *option : group->buttons())
        connect(option, &QAbstractButton::pressed, this,
                [this] { m_optionBefore = m_model.form().value(QStringLiteral("wybor")).toInt(); });
    connect(group, &QButtonGroup::idClicked, this, guarded(m_handler, [this](int id) {
                fieldflow::FormModel &form = m_model.form();
                if (id == m_optionBefore && form.current() == u"wybor"
                    && form.value(QStringLiteral("wybor")).toInt() == id)
                    m_model.optionClickedAgain();
            }));
    // The date is typed between its dots.
    date->setInputMask(QStringLiteral("00.00.0000"));
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

void wyk_expa::reject()
{
    // Esc that reaches the window itself leaves as "Wyjście" does.
    if (!m_model.form().isClosed())
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Wyjscie")); });
}

void wyk_expa::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by "Wyjście".
    if (!m_model.form().isClosed())
        event->ignore();
}

} // namespace kalvestra::ui
