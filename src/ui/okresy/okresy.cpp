#include "ui/okresy/okresy.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace kalvestra::ui {

namespace {

QLineEdit *digitsEdit(const QString &name, int width, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(width);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

okresy::okresy(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setWindowTitle(QStringLiteral("KALVESTRA"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Zmiana  miesiąca"), this);
    title->setObjectName(QStringLiteral("lbl_tytul"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);

    auto *year = digitsEdit(QStringLiteral("rok"), 4, this);
    m_month = digitsEdit(QStringLiteral("mc"), 2, this);
    // The month is typed anew as a whole whenever the field gets the focus.
    m_month->installEventFilter(this);
    auto *form = new QFormLayout;
    for (const auto &[text, edit] :
         {std::pair{QStringLiteral("Rok :"), year}, std::pair{QStringLiteral("Miesiąc:"), m_month}}) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("lbl_") + edit->objectName());
        label->setBuddy(edit);
        form->addRow(label, edit);
    }

    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("OK"), this);
    auto *cancel = namedButton(QStringLiteral("Anuluj"), QStringLiteral("Anuluj"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, guarded(m_handler, [this] {
                if (m_model.accept())
                    accept();
            }));
    connect(cancel, &QPushButton::clicked, this, &okresy::reject);

    new FieldFlowController(this, m_model.form());
    m_model.open();
}

bool okresy::eventFilter(QObject *watched, QEvent *event)
{
    // After the field's own handling of the focus has placed the cursor.
    if (watched == m_month && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_month, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

} // namespace kalvestra::ui
