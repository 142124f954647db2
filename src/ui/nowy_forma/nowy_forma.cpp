#include "ui/nowy_forma/nowy_forma.h"

#include "ui/controls/controls.h"
#include "ui/errors/boundary.h"
#include "ui/errors/storefailure.h"
#include "ui/fieldflow/fieldflowcontroller.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/page1fields.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace kalvestra::ui {

using namespace editor;

namespace {

// With `display` set the field is read-only, not disabled: the user cannot type into it, but code
// can still set its text and the user can still select and copy it.
QLineEdit *edit(const QString &name, QWidget *parent, bool display = false)
{
    QLineEdit *field = namedEdit(name, parent);
    field->setReadOnly(display);
    return field;
}

// The dictionaries behind the editor's lists (flags, ports, ship types) run to hundreds of rows:
// its lists drop down as every window's do, 15 rows at most.
QComboBox *list(const QString &name, QWidget *parent)
{
    return namedList(name, parent);
}

QTableView *grid(const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->verticalHeader()->hide();
    // Where the window is too narrow for every column, the grid scrolls rather than cut them.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

// The text is left empty on purpose of the name: the model writes captions by name, as it does for
// `lbl_liczba` when a departure follows an arrival.
QLabel *label(const QString &name, QWidget *parent)
{
    return namedLabel(QString(), name, parent);
}

// The names of the rows of page 2 or page 3: the grid, its buttons and the sums below it.
struct RowNames
{
    const QString &grid;
    const QString &remove;
    const QString &edit;
    const QString &sums;
};

// The header as high as its longest caption wrapped in its column: the narrow columns' names
// ("Kod    towaru", the count's names of passengers and calls) take two lines, or three once a
// row is selected and they are drawn in bold.
void fitHeader(QHeaderView *header)
{
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The captions of a selected row's columns are drawn in bold: room for the bold ones.
    QFont font = header->font();
    font.setBold(header->highlightSections());
    const QFontMetrics metrics(font);
    int lines = metrics.height();
    for (int i = 0; i < header->count(); ++i) {
        const QString caption = header->model()->headerData(i, header->orientation()).toString();
        const QRect room(0, 0, std::max(1, header->sectionSize(i) - 2 * margin), QWIDGETSIZE_MAX);
        lines = std::max(lines, metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, caption).height());
    }
    header->setMinimumHeight(lines + 2 * margin + 2);
}

// The grid of a page's rows with its buttons and sums below; the sums are aligned in character
// columns.
void addRows(QVBoxLayout *layout, QWidget *page, const RowNames &names, const QString &removeCaption)
{
    auto *rows = grid(names.grid, page);
    QHeaderView *header = rows->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    // The columns take their widths, and the grid its captions, when the window is bound.
    QObject::connect(header, &QHeaderView::sectionResized, header, [header] { fitHeader(header); });
    QObject::connect(header, &QHeaderView::sectionCountChanged, header, [header] { fitHeader(header); });
    layout->addWidget(rows, 1);
    auto *below = new QHBoxLayout;
    below->addWidget(namedButton(removeCaption, names.remove, page));
    below->addWidget(namedButton(QStringLiteral("Edycja wiersza"), names.edit, page));
    below->addStretch();
    auto *sums = label(names.sums, page);
    QFont fixed = sums->font();
    fixed.setFamily(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::Monospace);
    sums->setFont(fixed);
    below->addWidget(sums);
    layout->addLayout(below);
}

// The space around a page and between its rows, in pixels.
constexpr int PageMargin = 4;
constexpr int RowSpacing = 2;

// A page in a scroll area of its own, which carries the page's name: where the screen is too
// small for the page at the user's text size, the page scrolls rather than cut its controls, and
// the buttons below the pages stay in view. The area itself never takes the keyboard.
QScrollArea *scrolled(const QString &name, QWidget *content)
{
    // The rows close together, so that at a text size of 125 % a screen of 1366 x 768 holds
    // every page whole.
    content->layout()->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    const QList<QLayout *> layouts = content->findChildren<QLayout *>();
    // A row's own spacing comes from the grid it sits in unless it has its own: kept as it was.
    for (QLayout *layout : layouts) {
        if (auto *box = qobject_cast<QBoxLayout *>(layout); box && box->direction() == QBoxLayout::LeftToRight)
            box->setSpacing(box->spacing());
    }
    for (QLayout *layout : layouts) {
        if (auto *grid = qobject_cast<QGridLayout *>(layout))
            grid->setVerticalSpacing(RowSpacing);
        auto *box = qobject_cast<QBoxLayout *>(layout);
        if (box && box->direction() == QBoxLayout::TopToBottom && (box->spacing() < 0 || box->spacing() > RowSpacing))
            box->setSpacing(RowSpacing);
    }
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

// The control of a page-1 field; none for an option group, which the page lays out in its row.
QWidget *page1Control(const Page1Field &field, QWidget *parent)
{
    switch (field.control) {
    case Control::Edit:
        return edit(field.name, parent);
    case Control::Display:
        return edit(field.name, parent, true);
    case Control::List:
        return list(field.name, parent);
    case Control::Tick: {
        auto *box = new QCheckBox(field.captions.value(0), parent);
        box->setObjectName(field.name);
        return box;
    }
    case Control::Button:
        return namedButton(field.captions.value(0), field.name, parent);
    case Control::Options:
        break;
    }
    return nullptr;
}

} // namespace

nowy_forma::nowy_forma(Session &session, QWidget *parent)
    : nowy_forma(session, Mode::New, parent)
{ }

nowy_forma::nowy_forma(Session &session, Mode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_handler(session.prompter, storeFailure)
    , m_lookups(session.db)
    , m_model(std::make_unique<nowy_formaModel>(session, mode, m_lookups))
{
    setModal(true);
    setWindowTitle(m_model->caption());

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(Strony);
    const QList<QScrollArea *> pages{scrolled(Strona1, page1()), scrolled(Strona2, page2()),
                                     scrolled(Strona3, page3())};
    for (QScrollArea *page : pages)
        tabs->addTab(page, QString());
    // The field the flow moves to is scrolled into view, whichever way the focus came to it: the
    // whole control with a little room around it (QScrollArea alone would show its text cursor).
    connect(qApp, &QApplication::focusChanged, this, [pages](QWidget *, QWidget *now) {
        for (QScrollArea *page : pages) {
            if (!now || !page->widget()->isAncestorOf(now))
                continue;
            const QRect shown(now->mapTo(page->widget(), QPoint(0, 0)), now->size());
            page->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + PageMargin,
                                shown.height() / 2 + PageMargin);
        }
    });

    auto *close = namedButton(QStringLiteral("Zakończ"), Zakoncz, this);
    auto *save = namedButton(QStringLiteral("Zapisz formularz"), Zapisz, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);

    new FieldFlowController(this, m_model->form(), &m_handler);
    connect(&m_model->form(), &fieldflow::FormModel::closeRequested, this,
            [this](bool accepted) { done(accepted ? QDialog::Accepted : QDialog::Rejected); });
    runAtBoundary(m_handler, [this] { m_open = m_model->open(); });
    setWindowTitle(m_model->caption());
    // The agents' day is spent here: the window takes most of the screen, so that the grids of
    // pages 2 and 3 show every column.
    if (const QScreen *shown = screen())
        resize(shown->availableGeometry().size() * 0.9);
}

QWidget *nowy_forma::page1()
{
    auto *page = new QWidget;
    auto *form = new QGridLayout(page);
    // The rows of the page that are not fields of its table.
    enum Row {
        HeaderRow = 0,
        ShipRow = 1,
        NoteRow = 8,
        CallRow = 10,
        DirectionRow,
        KindsHeadingRow,
        KindsRow,
        CountsRow,
        DateRow = 16,
        LanguageRow,
    };

    form->addWidget(label(lbl_naglowek, page), HeaderRow, 0, 1, 2);
    form->addWidget(label(lbl_miesiac, page), HeaderRow, 2, 1, 2);
    auto *ship = label(lbl_dzial1, page);
    QFont bold = ship->font();
    bold.setBold(true);
    ship->setFont(bold);
    form->addWidget(ship, ShipRow, 0, 1, 4);
    form->addWidget(label(lbl_uwaga, page), NoteRow, 0, 1, 4);
    auto *call = label(lbl_dzial2, page);
    call->setFont(bold);
    form->addWidget(call, CallRow, 0, 1, 4);

    QHash<QString, QWidget *> controls;
    for (const Page1Field &field : page1Fields()) {
        if (field.place) {
            auto *labels = new QVBoxLayout;
            labels->setSpacing(0);
            for (const FieldLabel &caption : field.labels)
                labels->addWidget(label(caption.name, page));
            form->addLayout(labels, field.place->row, field.place->column);
        }
        QWidget *control = page1Control(field, page);
        if (field.place)
            form->addWidget(control, field.place->row, field.place->column + 1);
        controls.insert(field.name, control);
    }

    auto *direction = new QHBoxLayout;
    direction->addWidget(label(lbl_kier, page));
    optionGroup(kier, page1Field(kier).captions, page, direction);
    direction->addStretch();
    form->addLayout(direction, DirectionRow, 0, 1, 4);

    form->addWidget(label(lbl_ruch, page), KindsHeadingRow, 0, 1, 4);
    auto *kinds = new QHBoxLayout;
    for (const Page1Field &field : page1Fields()) {
        if (field.control == Control::Tick)
            kinds->addWidget(controls.value(field.name));
    }
    kinds->addStretch();
    form->addLayout(kinds, KindsRow, 0, 1, 4);
    form->addWidget(label(lbl_liczba, page), CountsRow, 0, 1, 4);

    auto *date = new QHBoxLayout;
    for (const QString &name : {dzien, mc, rok})
        date->addWidget(controls.value(name));
    date->addStretch();
    form->addWidget(label(lbl_data, page), DateRow, 0);
    form->addLayout(date, DateRow, 1, 1, 3);

    auto *language = new QHBoxLayout;
    language->addWidget(label(lbl_slownik, page));
    optionGroup(slownik, page1Field(slownik).captions, page, language);
    language->addStretch();
    language->addWidget(controls.value(dalej));
    form->addLayout(language, LanguageRow, 0, 1, 4);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setRowStretch(LanguageRow + 1, 1);
    return page;
}

QWidget *nowy_forma::page2()
{
    const bool update = isUpdate(m_model->state().mode);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label(lbl_wprowadza, page));
    auto *choices = new QVBoxLayout;
    optionGroup(wprowadza, QStringList(3), page, choices); // captions from the model
    layout->addLayout(choices);

    auto *form = new QGridLayout;
    addFormRow(form, label(lbl_kraj, page), list(kraj, page));
    addFormRow(form, label(lbl_Port, page), list(Port, page));
    addFormRow(form, label(lbl_port_id, page), edit(port_id, page, true));
    // Never shown: it holds the chosen port's code beside its identifier.
    form->addWidget(edit(kod_portu, page, true), form->rowCount() - 1, 2);
    addFormRow(form, label(lbl_ilosc, page), edit(ilosc, page));
    auto *returning = new QVBoxLayout;
    returning->setSpacing(0);
    returning->addWidget(label(lbl_liczba_4a, page));
    returning->addWidget(label(lbl_liczba_4a2, page));
    const int at = form->rowCount();
    form->addLayout(returning, at, 0);
    form->addWidget(edit(liczba_4a, page), at, 1);
    form->addWidget(namedButton(QStringLiteral("Dopisz"), Dopisz, page), at, 2, Qt::AlignLeft);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);

    addRows(layout, page, {grid_pasazer, Usun, Edycja, lbl_suma},
            update ? QStringLiteral("Usuń/przywróć wiersz z tabeli") : QStringLiteral("Usuń wiersz z tabeli"));
    return page;
}

QWidget *nowy_forma::page3()
{
    const bool update = isUpdate(m_model->state().mode);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label(lbl_naglowek3, page));
    auto *form = new QGridLayout;
    addFormRow(form, label(lbl_kraj3, page), list(kraj3, page));
    addFormRow(form, label(lbl_Port3, page), list(Port3, page));
    addFormRow(form, label(lbl_port_id3, page), edit(port_id3, page, true));
    // Never shown: it holds the chosen port's code beside its identifier.
    form->addWidget(edit(kod_portu3, page, true), form->rowCount() - 1, 2);
    addFormRow(form, label(lbl_Towar, page), list(Towar, page));
    addFormRow(form, label(lbl_kod_tow, page), edit(kod_tow, page, true));
    auto *groupLabels = new QVBoxLayout;
    groupLabels->setSpacing(0);
    groupLabels->addWidget(label(lbl_kod_lad, page));
    groupLabels->addWidget(label(lbl_kod_lad2, page));
    int row = form->rowCount();
    form->addLayout(groupLabels, row, 0);
    form->addWidget(list(kod_lad, page), row, 1);
    row = form->rowCount();
    form->addWidget(label(lbl_waga_tow, page), row, 0);
    auto *weight = new QHBoxLayout;
    weight->addWidget(edit(waga_tow, page));
    weight->addWidget(label(lbl_waga_tow2, page));
    weight->addStretch();
    form->addLayout(weight, row, 1);
    form->addWidget(label(lbl_jednostki, page), form->rowCount(), 0, 1, 2);
    auto *units = new QHBoxLayout;
    for (const auto &[name, field] :
         {std::pair{lbl_liczba_o, liczba_o}, std::pair{lbl_liczba_p, liczba_p}, std::pair{lbl_liczba_w, liczba_w}}) {
        units->addWidget(label(name, page));
        units->addWidget(edit(field, page, field == liczba_w));
    }
    units->addStretch();
    units->addWidget(namedButton(QStringLiteral("Dopisz"), Dopisz3, page));
    form->addLayout(units, form->rowCount(), 0, 1, 2);
    form->setColumnStretch(2, 1);
    layout->addLayout(form);

    addRows(layout, page, {grid_przewozy, Usun3, Edycja3, lbl_razem},
            update ? QStringLiteral("Usuń /przywróć wiersz z tabeli") : QStringLiteral("Usuń wiersz z tabeli"));
    return page;
}

// After a failed opening this returns Rejected at once, without showing the window or starting an
// event loop. The guard works for exec() alone: a caller that shows the window in another way has
// to ask isOpen() first.
int nowy_forma::exec()
{
    if (!m_open)
        return QDialog::Rejected;
    return QDialog::exec();
}

// The base version is not called. Pressing "Zakończ" in the model may ask a question first, and
// only when the form closes does its signal end the dialog through done(). Once the form is closed
// this does nothing.
void nowy_forma::reject()
{
    // Esc that reaches the window itself is "Zakończ".
    if (!m_model->form().isClosed())
        runAtBoundary(m_handler, [this] { m_model->form().click(Zakoncz); });
}

// QDialog's own handler is not called, because it would go on to reject(). A close request from
// the system, such as Alt+F4, is therefore dropped while the form is open; after that the event
// stays accepted, which is its default.
void nowy_forma::closeEvent(QCloseEvent *event)
{
    // No close box: the editor ends through "Zakończ" or a check's answer.
    if (!m_model->form().isClosed())
        event->ignore();
}

// A `pelwyb` that updateMode() does not recognise falls back to view mode, in which the save
// button is disabled and the month's control is left as it was.
form_aktu::form_aktu(Session &session, QWidget *parent)
    : nowy_forma(session, updateMode(session.context.pelwyb).value_or(Mode::View), parent)
{ }

} // namespace kalvestra::ui
