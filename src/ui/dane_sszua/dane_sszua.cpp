#include "ui/dane_sszua/dane_sszua.h"

#include "ui/controls/controls.h"
#include "ui/dane_sszua/dane_sszuanames.h"
#include "ui/errors/boundary.h"
#include "ui/nowy_forma/nowy_forma.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace kalvestra::ui {

using namespace names::dane_sszua;

namespace {

// The narrowest screen the offices use, in the screen's own pixels, and the border a window
// manager draws on either side of a window.
constexpr int NarrowestScreen = 1366;
constexpr int WindowBorder = 8;

// The width the window may take on its screen, in the program's pixels (the text size scales
// them). A screen narrower than the offices' narrowest counts as that one: the window is made
// for it.
int roomOnScreen(const QWidget *window)
{
    const qreal scale = window->devicePixelRatioF();
    const int screen = window->screen() ? window->screen()->availableGeometry().width() : 0;
    return std::max(screen, int(NarrowestScreen / scale)) - 2 * WindowBorder;
}

} // namespace

dane_sszua::dane_sszua(Session &session, QWidget *parent)
    : ModelDialog(session, parent, {},
                  dane_sszuaModel::Hooks{.openEditor =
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
    , m_session(session)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QString(), lbl_warunki, this));
    layout->addWidget(namedLabel(QString(), lbl_podpowiedz, this));

    auto *conditions = new QGridLayout;
    const auto row = [&](int at, const QString &label, QWidget *control) {
        conditions->addWidget(namedLabel(QString(), label, this), at, 0);
        conditions->addWidget(control, at, 1, Qt::AlignLeft);
    };
    row(0, lbl_nr_form, namedEdit(nr_form, this));
    row(1, lbl_nr_statku, namedEdit(nr_statku, this));
    row(2, lbl_nr_wywolaw, namedEdit(nr_wywolaw, this));
    QComboBox *flags = namedList(bandera, this);
    flags->setMinimumContentsLength(30);
    row(3, lbl_bandera, flags);
    row(4, lbl_nazwa_stat, namedEdit(nazwa_stat, this));
    row(5, lbl_typ_statku, namedEdit(typ_statku, this));
    auto *date = new QHBoxLayout;
    for (const auto &[part, label] : {std::pair{dz, lbl_dz}, std::pair{mc, lbl_mc}, std::pair{rok, lbl_rok}}) {
        date->addWidget(namedLabel(QString(), label, this));
        date->addWidget(namedEdit(part, this));
    }
    date->addStretch();
    conditions->addWidget(namedLabel(QString(), lbl_data, this), 6, 0);
    conditions->addLayout(date, 6, 1);

    auto *choices = new QVBoxLayout;
    // Each group in a widget of its own, which a screen reader names after the group's caption;
    // four options a row, so that the seven kinds of voyage take two rows and not a screen's width.
    const auto group = [&](const QString &field, const QString &label, const QStringList &captions) {
        auto *holder = new QWidget(this);
        auto *box = new QGridLayout(holder);
        box->setContentsMargins(QMargins());
        box->addWidget(namedLabel(QString(), label, holder), 0, 0);
        optionGroup(field, captions, holder, box, 0, 1, 4);
        box->setColumnStretch(5, 1);
        holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // the rows of a group kept together
        choices->addWidget(holder);
    };
    group(rejs, lbl_rejs,
          {QStringLiteral("wszystkie"), QStringLiteral("cykliczny"), QStringLiteral("niecykliczny"),
           QStringLiteral("balast/ładunek"), QStringLiteral("ładunek/balast"), QStringLiteral("ładunek/ładunek"),
           QStringLiteral("balast/balast")});
    group(kierunek, lbl_kierunek, {QStringLiteral("wszystkie"), QStringLiteral("wejście"), QStringLiteral("wyjście")});
    group(status, lbl_status,
          {QStringLiteral("wszystkie"), QStringLiteral("niewysłany"), QStringLiteral("wysłany"),
           QStringLiteral("usunięte")});

    auto *top = new QHBoxLayout;
    top->addLayout(conditions);
    top->addLayout(choices);
    layout->addLayout(top);
    layout->addLayout(buttonRow({namedButton(QStringLiteral("Szukaj"), Szukaj, this),
                                 namedButton(QStringLiteral("Zamknij"), Zamknij, this),
                                 namedButton(QStringLiteral("Eksport do pliku"), Eksport, this)}));

    auto *list = new QTableView(this);
    list->setObjectName(lista);
    list->setAccessibleName(QStringLiteral("Lista formularzy")); // it has no label
    list->setMinimumHeight(12 * list->verticalHeader()->defaultSectionSize());
    layout->addWidget(list, 1);

    auto *commands = new QHBoxLayout;
    commands->addWidget(namedLabel(QString(), lbl_polecenie, this));
    optionGroup(polecenie,
                {QStringLiteral("Edycja"), QStringLiteral("Usuwanie"), QStringLiteral("Korekta"),
                 QStringLiteral("Przeglądanie"), QStringLiteral("Drukowanie")},
                this, commands);
    commands->addStretch();
    auto *action = namedButton(QString(), wykonaj, this);
    action->setMinimumWidth(action->fontMetrics().horizontalAdvance(QStringLiteral("Przeglądaj:0000000")) * 3 / 2);
    commands->addWidget(action);
    layout->addLayout(commands);

    m_model.setExportFileChooser([this](const QString &proposed) {
        // The model asks before a file is replaced, in the program's own words.
        const QString path
            = QFileDialog::getSaveFileName(this, QStringLiteral("Eksport do pliku"), proposed,
                                           QStringLiteral("Arkusze CSV (*.csv);;Wszystkie pliki (*)"), nullptr,
                                           QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
        activateWindow();
        return path;
    });
    bind();
    // Every column in view where the screen has room for them all; past that the list scrolls
    // sideways inside the window instead of widening it off the screen.
    const QMargins margins = layout->contentsMargins();
    const int columns
        = list->horizontalHeader()->length() + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(std::min(columns, roomOnScreen(this) - margins.left() - margins.right()));
    openModel();
}

void dane_sszua::reject()
{
    // Esc is "Zamknij".
    if (m_model.form().isClosed())
        mform::reject();
    else
        runAtBoundary(m_handler, [this] { m_model.form().click(Zamknij); });
}

} // namespace kalvestra::ui
