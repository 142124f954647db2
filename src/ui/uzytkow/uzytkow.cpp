#include "ui/uzytkow/uzytkow.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalvestra::ui {

uzytkow::uzytkow(Session &session, QWidget *parent)
    : mform(parent)
    , m_handler(session.prompter, storeFailure)
    , m_model(session)
{
    setModal(true);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("uzyt"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Login"), QStringLiteral("Nazwisko"), QStringLiteral("Imię")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);

    auto *form = new QFormLayout;
    QHash<QString, QLabel *> labels;
    const auto addEdit
        = [this, form, &labels](const QString &label, const QString &name, int width, const QString &allowed) {
              auto *edit = new QLineEdit(this);
              edit->setObjectName(name);
              edit->setMaxLength(width);
              if (!allowed.isEmpty())
                  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
              auto *caption = new QLabel(label, this);
              caption->setObjectName(QStringLiteral("lbl_") + name);
              caption->setBuddy(edit);
              form->addRow(caption, edit);
              labels.insert(name, caption);
          };
    addEdit(QStringLiteral("Wprowadź numer NIP lub NIS (bez kresek):"), QStringLiteral("nip"), 10,
            QStringLiteral("[0-9]*"));
    addEdit(QStringLiteral("Login"), QStringLiteral("id"), 8, {});
    addEdit(QStringLiteral("Nazwisko"), QStringLiteral("nazwisko"), 24, {});
    addEdit(QStringLiteral("Imię"), QStringLiteral("imie"), 15, {});
    addEdit(QStringLiteral("Telefon"), QStringLiteral("telefon"), 15, QStringLiteral("[0-9 ]*"));
    addEdit(QStringLiteral("Fax :"), QStringLiteral("fax"), 15, QStringLiteral("[0-9 ]*"));
    addEdit(QStringLiteral("E-mail :"), QStringLiteral("email"), 40, {});

    auto *add = namedButton(QStringLiteral("Nowa pozycja"), QStringLiteral("NowaPozycja"), this);
    auto *remove = namedButton(QStringLiteral("Usuń"), QStringLiteral("Usun"), this);
    auto *accept = namedButton(QStringLiteral("Akceptacja"), QStringLiteral("Akceptacja"), this);
    auto *close = namedButton(QStringLiteral("Zakończ"), QStringLiteral("Zakoncz"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {add, remove, accept, close})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // The labels go with the fields they name.
    fieldflow::FormModel &model = m_model.form();
    const auto follow = [labels](const QString &field, bool visible) {
        if (QLabel *label = labels.value(field))
            label->setVisible(visible);
    };
    for (const QString &field : labels.keys())
        follow(field, model.isVisible(field));
    connect(&model, &fieldflow::FormModel::visibleChanged, this, follow);

    connect(&m_model, &uzytkowModel::usersListed, this, &uzytkow::showUsers);
    connect(&m_model, &uzytkowModel::rowChosen, this, &uzytkow::showRow);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row != m_model.currentRow())
            m_model.select(row);
    });
    connect(add, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.nowaPozycja(); }));
    connect(remove, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.usun(); }));
    connect(accept, &QPushButton::clicked, this, guarded(m_handler, [this] { m_model.akceptacja(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    new FieldFlowController(this, model);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

void uzytkow::showUsers()
{
    const QSignalBlocker blocker(m_grid);
    const QList<store::Record> &users = m_model.users();
    m_grid->setRowCount(static_cast<int>(users.size()));
    for (int row = 0; row < users.size(); ++row) {
        int column = 0;
        for (const QStringView field : {u"id", u"nazwisko", u"imie"}) {
            auto *cell = new QTableWidgetItem(users[row].text(field));
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_grid->setItem(row, column++, cell);
        }
    }
    m_grid->resizeColumnsToContents();
}

void uzytkow::showRow(int row)
{
    const QSignalBlocker blocker(m_grid);
    if (row >= 0)
        m_grid->setCurrentCell(row, 0);
}

} // namespace kalvestra::ui
