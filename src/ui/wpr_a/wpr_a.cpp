#include "ui/wpr_a/wpr_a.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kalvestra::ui {

wpr_a::wpr_a(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setWindowTitle(QStringLiteral("KALVESTRA - AGENCI"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Dane Agenta :"), this);
    title->setObjectName(QStringLiteral("lbl_tytul"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto *form = new QFormLayout;
    const auto addEdit = [this, form](const QString &label, const QString &name, int width, bool digits) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(width);
        if (digits) {
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), edit));
        }
        auto *caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("lbl_") + name);
        caption->setBuddy(edit);
        form->addRow(caption, edit);
        return edit;
    };
    addEdit(QStringLiteral("REGON Sprawozdawcy"), QStringLiteral("id_a"), 14, true);
    addEdit(QStringLiteral("Imię  :"), QStringLiteral("imie_a"), 20, false);
    addEdit(QStringLiteral("Nazwisko :"), QStringLiteral("nazwisko_a"), 35, false);
    addEdit(QStringLiteral("Telefon"), QStringLiteral("telefon"), 15, true);
    addEdit(QStringLiteral("Fax :"), QStringLiteral("fax"), 15, true);
    addEdit(QStringLiteral("E-mail :"), QStringLiteral("email"), 40, false);
    auto *nis = new QLineEdit(this);
    nis->setObjectName(QStringLiteral("nip_a"));
    nis->setReadOnly(true);
    nis->hide();

    auto *save = namedButton(QStringLiteral("Zapisz"), QStringLiteral("Zapisz"), this);
    auto *back = namedButton(QStringLiteral("Cofnij"), QStringLiteral("Cofnij"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(nis);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(back);
    layout->addLayout(buttons);

    connect(&m_model, &wpr_aModel::selectAllRequested, this, [this](const QString &field) {
        if (auto *edit = findChild<QLineEdit *>(field))
            edit->selectAll();
    });
    connect(save, &QPushButton::clicked, this, guarded(m_handler, [this] {
                if (m_model.save())
                    accept();
            }));
    connect(back, &QPushButton::clicked, this, &wpr_a::reject);

    new FieldFlowController(this, m_model.form());
    m_model.open();
}

void wpr_a::reject()
{
    runAtBoundary(m_handler, [this] {
        if (m_model.leave())
            QDialog::reject();
    });
}

void wpr_a::closeEvent(QCloseEvent *event)
{
    // No close box: the window ends by "Zapisz" or "Cofnij" only.
    event->ignore();
}

} // namespace kalvestra::ui
