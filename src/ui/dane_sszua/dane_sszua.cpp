#include "ui/dane_sszua/dane_sszua.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/nowy_forma/nowy_forma.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kalvestra::ui {
dane_sszua::dane_sszua(Session &session, QWidget *parent)
    : mform(parent)
    , m_session(session)
    , m_handler(session.prompter, storeFailure)
    , m_model(session,
              {.openEditor =
                   [this] {
                       form_aktu editor(m_session, this);
                       editor.exec();
                       // The keyboard back here, also where no window manager hands it back.
                       activateWindow();
                   },
               .print =
                   [this](ReportJob job) {
                       wyb_rap::run(m_session, std::move(job), this);
                       activateWindow();
                   }})
{
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QString(), QStringLiteral("lbl_warunki"), this));
    layout->addWidget(namedLabel(QString(), QStringLiteral("lbl_podpowiedz"), this));

    auto *conditions = new QGridLayout;
    const auto row = [&](int at, const QString &field, QWidget *control) {
        conditions->addWidget(namedLabel(QString(), QStringLiteral("lbl_") + field, this), at, 0);
        conditions->addWidget(control, at, 1, Qt::AlignLeft);
    };
    row(0, QStringLiteral("nr_form"), namedEdit(QStringLiteral("nr_form"), this));
    row(1, QStringLiteral("nr_statku"), namedEdit(QStringLiteral("nr_statku"), this));
    row(2, QStringLiteral("nr_wywolaw"), namedEdit(QStringLiteral("nr_wywolaw"), this));
    auto *flags = new QComboBox(this);
    flags->setObjectName(QStringLiteral("bandera"));
    flags->setMinimumContentsLength(30);
    row(3, QStringLiteral("bandera"), flags);
    row(4, QStringLiteral("nazwa_stat"), namedEdit(QStringLiteral("nazwa_stat"), this));
    row(5, QStringLiteral("typ_statku"), namedEdit(QStringLiteral("typ_statku"), this));
    auto *date = new QHBoxLayout;
    for (const QString &part : {QStringLiteral("dz"), QStringLiteral("mc"), QStringLiteral("rok")}) {
        date->addWidget(namedLabel(QString(), QStringLiteral("lbl_") + part, this));
        date->addWidget(namedEdit(part, this));
    }
    date->addStretch();
    conditions->addWidget(namedLabel(QString(), QStringLiteral("lbl_data"), this), 6, 0);
    conditions->addLayout(date, 6, 1);

    auto *choices = new QVBoxLayout;
    const auto group = [&](const QString &field, const QStringList &captions) {
        auto *box = new QHBoxLayout;
        box->addWidget(namedLabel(QString(), QStringLiteral("lbl_") + field, this));
        optionGroup(field, captions, this, box);
        box->addStretch();
        choices->addLayout(box);
    };
    group(QStringLiteral("rejs"),
          {QStringLiteral("wszystkie"), QStringLiteral("cykliczny"), QStringLiteral("niecykliczny"),
           QStringLiteral("balast/ładunek"), QStringLiteral("ładunek/balast"), QStringLiteral("ładunek/ładunek"),
           QStringLiteral("balast/balast")});
    group(QStringLiteral("kierunek"),
          {QStringLiteral("wszystkie"), QStringLiteral("wejście"), QStringLiteral("wyjście")});
    group(QStringLiteral("status"),
          {QStringLiteral("wszystkie"), QStringLiteral("niewysłany"), QStringLiteral("wysłany"),
           QStringLiteral("usunięte")});

    auto *top = new QHBoxLayout;
    top->addLayout(conditions);
    top->addLayout(choices);
    layout->addLayout(top);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Szukaj"), QStringLiteral("Szukaj"), this),
                                 namedButton(QStringLiteral("Zamknij"), QStringLiteral("Zamknij"), this)}));

    auto *list = new QTableView(this);
    list->setObjectName(QStringLiteral("lista"));
    list->setMinimumHeight(12 * list->verticalHeader()->defaultSectionSize());
    layout->addWidget(list, 1);

    auto *commands = new QHBoxLayout;
    commands->addWidget(namedLabel(QString(), QStringLiteral("lbl_polecenie"), this));
    optionGroup(QStringLiteral("polecenie"),
                {QStringLiteral("Edycja"), QStringLiteral("Usuwanie"), QStringLiteral("Korekta"),
                 QStringLiteral("Przeglądanie"), QStringLiteral("Drukowanie")},
                this, commands);
    commands->addStretch();
    auto *action = namedButton(QString(), QStringLiteral("wykonaj"), this);
    action->setMinimumWidth(action->fontMetrics().horizontalAdvance(QStringLiteral("Przeglądaj:0000000")) * 3 / 2);
    commands->addWidget(action);
    layout->addLayout(commands);

    new FieldFlowController(this, m_model.form(), &m_handler);
    runAtBoundary(m_handler, [this] { m_model.open(); });
}

void dane_sszua::reject()
{
    // Esc is "Zamknij".
    if (m_model.form().isClosed())
        mform::reject();
    else
        runAtBoundary(m_handler, [this] { m_model.form().click(QStringLiteral("Zamknij")); });
}

} // namespace kalvestra::ui
