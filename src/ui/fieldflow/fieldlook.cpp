#include "ui/fieldflow/fieldlook.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace kalvestra::ui {

namespace {

const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);
// Text fields wider than this many characters scroll instead of widening their window.
constexpr int WidestField = 60;
// The room a line edit keeps on either side of its text inside its frame, besides its text
// margins (QLineEdit's own, which no style changes).
constexpr int LineEditPadding = 2;

// The width a column's header needs: its text on one line, or, where the header wraps its text,
// on two lines broken at the blank that makes the longer line shortest.
int headerWidth(const QFontMetrics &metrics, const QString &text, bool wraps)
{
    int best = metrics.horizontalAdvance(text);
    if (!wraps)
        return best;
    for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1)) {
        best = std::min(best,
                        std::max(metrics.horizontalAdvance(text.left(at).trimmed()),
                                 metrics.horizontalAdvance(text.mid(at + 1).trimmed())));
    }
    return best;
}

QString textOf(const QWidget *label)
{
    if (const auto *shown = qobject_cast<const QLabel *>(label))
        return shown->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(label))
        return button->text();
    return {};
}

// The room a field's characters need: capitals (which most fields hold) as capitals, digits as
// digits.
int widthOf(const QFontMetrics &metrics, int characters, bool capitals)
{
    return metrics.horizontalAdvance(QString(characters, capitals ? u'N' : u'0'));
}

// A caption as a reader hears it: without the shortcut marks and the blanks around it.
QString spoken(QString caption)
{
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return caption.simplified();
}

// The parts of a date some windows show by their codes alone, or with no label at all: a reader
// says the word.
QString spokenCode(const QString &field)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("dz"), QStringLiteral("Dzień")},
        {QStringLiteral("dzien"), QStringLiteral("Dzień")},
        {QStringLiteral("mc"), QStringLiteral("Miesiąc")},
        {QStringLiteral("rok"), QStringLiteral("Rok")},
    };
    return words.value(field);
}

// An option group's caption as the name of the group, without the colon a label ends with.
QString groupName(const QString &caption)
{
    QString group = spoken(caption);
    while (group.endsWith(u':') || group.endsWith(u' '))
        group.chop(1);
    return group;
}

} // namespace

FieldLook::FieldLook(const fieldflow::FormModel &model, const QHash<QString, QObject *> &controls,
                     const QHash<QString, QWidget *> &labels)
    : m_model(model)
    , m_controls(controls)
    , m_labels(labels)
{ }

void FieldLook::keepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void FieldLook::fitTextField(QLineEdit *edit, const fieldflow::Input &input)
{
    const QFontMetrics metrics(edit->font());
    const int characters = std::min(fieldflow::shownWidth(input), WidestField);
    const QMargins margins = edit->textMargins();
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // A character more than the field holds: its widest text (the month's "12" among them) keeps
    // clear of the frame, with room for the cursor after it.
    const int width = widthOf(metrics, characters + 1, !input.digits) + margins.left() + margins.right() + frame
        + 2 * LineEditPadding;
    if (input.width <= WidestField)
        edit->setFixedWidth(width);
    else
        edit->setMinimumWidth(width);
}

void FieldLook::fitGrid(QTableView *table, const QList<fieldflow::GridColumn> &columns)
{
    table->verticalHeader()->hide();
    table->setWordWrap(false);

    const QFontMetrics metrics(table->font());
    const QFontMetrics headerMetrics(table->horizontalHeader()->font());
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1)
        + 2 * metrics.averageCharWidth();
    const bool wraps = (table->horizontalHeader()->defaultAlignment().toInt() & Qt::TextWordWrap) != 0;
    int total = 2 * table->frameWidth();
    for (int column = 0; column < columns.size(); ++column) {
        // Wide enough for the header and for the column's width of capitals.
        const int width = std::max(headerWidth(headerMetrics, columns.at(column).header, wraps),
                                   widthOf(metrics, columns.at(column).width, true))
            + margins;
        table->setColumnWidth(column, width);
        total += width;
    }
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumWidth(std::min(total, 80 * metrics.averageCharWidth()));
    // Room for a handful of rows, whatever else the window shows or hides.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height()
                            + 6 * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
}

void FieldLook::showColumns(QComboBox *combo, const QList<int> &widths, int columns)
{
    if (columns <= 1 || qobject_cast<QTableView *>(combo->view()))
        return;
    // A table without headers or grid lines, whole rows chosen.
    auto *view = new QTableView(combo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    combo->setView(view);
    int total = 2 * view->frameWidth();
    for (int column = 0; column < columns; ++column) {
        if (column < widths.size())
            view->setColumnWidth(column, widths.at(column));
        else
            view->resizeColumnToContents(column);
        total += view->columnWidth(column);
    }
    view->setMinimumWidth(total);
}

void FieldLook::setText(QWidget *label, const QString &text)
{
    if (auto *shown = qobject_cast<QLabel *>(label))
        shown->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(label))
        button->setText(text);
}

void FieldLook::showMark(const QString &name, bool marked)
{
    const QStringList labels = m_labels.contains(name) ? QStringList{name} : m_model.labelsOf(name);
    for (const QString &label : labels) {
        if (QWidget *shown = m_labels.value(label)) {
            QPalette palette = shown->palette();
            palette.setColor(QPalette::WindowText, marked ? Red : Black);
            palette.setColor(QPalette::ButtonText, marked ? Red : Black);
            shown->setPalette(palette);
        }
    }
}

void FieldLook::showGrey(const QString &label, bool grey)
{
    if (QWidget *shown = m_labels.value(label))
        shown->setEnabled(!grey);
}

void FieldLook::showGridFocus(const QString &field, bool focused)
{
    // The grid with the keyboard shows its current row in full colour, the others in a pale one,
    // whether the window is the active one or not.
    auto *view = qobject_cast<QAbstractItemView *>(m_controls.value(field));
    if (!view || field.isEmpty())
        return;
    QPalette palette = view->palette();
    const QColor row = focused ? QColor(0x30, 0x8c, 0xc6) : palette.color(QPalette::Active, QPalette::Midlight);
    const QColor text = focused ? QColor(255, 255, 255) : palette.color(QPalette::Active, QPalette::Text);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, row);
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    view->setPalette(palette);
}

void FieldLook::nameControl(const QString &field)
{
    QObject *bound = m_controls.value(field);
    if (auto *group = qobject_cast<QButtonGroup *>(bound)) {
        // An option whose caption another group of the window has too ("wszystkie") is told
        // apart by its group's caption; a widget holding the group alone is named after it.
        const QString name = groupName(labelCaption(field));
        for (QAbstractButton *button : group->buttons()) {
            const QString option = spoken(button->text());
            const bool shared = !name.isEmpty() && sharedByAnotherGroup(field, option);
            button->setAccessibleName(shared ? name + QStringLiteral(": ") + option : option);
        }
        if (QWidget *holder = groupHolder(field); holder && !name.isEmpty())
            holder->setAccessibleName(name);
    } else if (auto *widget = qobject_cast<QWidget *>(bound)) {
        if (!m_ownNames.contains(field))
            m_ownNames.insert(field, widget->accessibleName()); // as the window made it, before any of ours
        widget->setAccessibleName(accessibleName(field));
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(widget->accessibleName()); // where the text is typed
    }
}

void FieldLook::captionShown(const QString &name)
{
    QWidget *label = m_labels.value(name);
    if (!label) {
        nameControl(name); // a button's caption is its name
        return;
    }
    // An option button is its own label: a screen reader names it by its caption now.
    auto *option = qobject_cast<QAbstractButton *>(label);
    for (const QString &field : m_model.fieldNames()) {
        const auto *group = qobject_cast<const QButtonGroup *>(m_controls.value(field));
        if (m_model.labelsOf(field).contains(name) || (option && group && group->buttons().contains(option)))
            nameControl(field);
    }
}

QString FieldLook::labelCaption(const QString &field) const
{
    for (const QString &label : m_model.labelsOf(field)) {
        const QString caption = m_labels.contains(label) ? textOf(m_labels.value(label)) : m_model.caption(label);
        if (!spoken(caption).isEmpty())
            return spoken(caption);
    }
    return {};
}

bool FieldLook::sharedByAnotherGroup(const QString &field, const QString &option) const
{
    for (auto other = m_controls.cbegin(); other != m_controls.cend(); ++other) {
        const auto *group = qobject_cast<const QButtonGroup *>(other.value());
        if (!group || other.key() == field)
            continue;
        for (const QAbstractButton *button : group->buttons()) {
            if (spoken(button->text()) == option)
                return true;
        }
    }
    return false;
}

QWidget *FieldLook::groupHolder(const QString &field) const
{
    const auto *group = qobject_cast<const QButtonGroup *>(m_controls.value(field));
    QWidget *holder = group && !group->buttons().isEmpty() ? group->buttons().first()->parentWidget() : nullptr;
    if (!holder || holder->isWindow())
        return nullptr;
    for (const QAbstractButton *button : group->buttons()) {
        if (button->parentWidget() != holder)
            return nullptr;
    }
    // A page or a frame that holds other fields' controls too is no group's own widget.
    for (auto other = m_controls.cbegin(); other != m_controls.cend(); ++other) {
        const auto *widget = qobject_cast<const QWidget *>(other.value());
        if (other.key() != field && widget && holder->isAncestorOf(widget))
            return nullptr;
    }
    return holder;
}

QString FieldLook::accessibleName(const QString &field) const
{
    // A label that shows only the field's code ("dz") names it no better than the code does.
    if (const QString caption = labelCaption(field);
        !caption.isEmpty() && (spokenCode(field).isEmpty() || caption.compare(field, Qt::CaseInsensitive) != 0))
        return caption;
    if (auto *button = qobject_cast<QAbstractButton *>(m_controls.value(field)); button && !button->text().isEmpty())
        return spoken(button->text());
    // A name the window gave the control itself, where it has no label.
    if (const QString own = m_ownNames.value(field); !own.isEmpty())
        return own;
    if (const fieldflow::Field &declared = m_model.field(field); declared.grid) {
        // A grid without a label is named by what its columns hold.
        QStringList headers;
        for (const fieldflow::GridColumn &column : declared.grid->columns())
            headers.append(spoken(column.header));
        headers.removeAll(QString());
        if (!headers.isEmpty())
            return QStringLiteral("Tabela: ") + headers.join(QStringLiteral(", "));
    }
    if (const QString word = spokenCode(field); !word.isEmpty())
        return word;
    return field;
}

} // namespace kalvestra::ui
