#include "ui/fieldflow/fieldflowcontroller.h"

#include "ui/errors/boundary.h"
#include "ui/fieldflow/gridlook.h"
#include "ui/fieldflow/inputvalidator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace kalvestra::ui {

using fieldflow::FormModel;

namespace {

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

// The text of a label: a QLabel's, or the caption of an option button.
void setText(QWidget *label, const QString &text)
{
    if (auto *shown = qobject_cast<QLabel *>(label))
        shown->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(label))
        button->setText(text);
}

QString textOf(const QWidget *label)
{
    if (const auto *shown = qobject_cast<const QLabel *>(label))
        return shown->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(label))
        return button->text();
    return {};
}

const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);
constexpr int KeyRole = Qt::UserRole;
// Text fields wider than this many characters scroll instead of widening their window.
constexpr int WidestField = 60;
// The room a line edit keeps on either side of its text, besides its frame and margins.
constexpr int LineEditPadding = 4;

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

void keepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// A popup of several columns: a table without headers or grid lines, whole rows chosen.
QTableView *columnsPopup(QComboBox *combo, const QList<int> &widths, int columns)
{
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
    return view;
}

} // namespace

FieldFlowController::FieldFlowController(QWidget *window, FormModel &model, const Blad_prog *handler)
    : QObject(window)
    , m_window(window)
    , m_model(model)
    , m_handler(handler)
{
    for (const QString &field : model.fieldNames()) {
        if (auto *group = window->findChild<QButtonGroup *>(field))
            bindField(field, group);
        else if (auto *widget = window->findChild<QWidget *>(field))
            bindField(field, widget);
        else
            m_unbound.append(field);
    }
    for (const QString &name : model.labelNames()) {
        if (auto *label = window->findChild<QLabel *>(name))
            bindLabel(name, label);
        else if (auto *option = window->findChild<QAbstractButton *>(name)) // an option's own caption
            bindLabel(name, option);
        else
            m_unbound.append(name);
    }
    bindPages();
    for (const QString &field : model.fieldNames())
        nameControl(field);
    for (const QString &name : std::as_const(m_unbound))
        qWarning("field flow: no control named %s", qPrintable(name));

    connect(&model, &FormModel::valueChanged, this, [this](const QString &field) { showValue(field); });
    connect(&model, &FormModel::choicesChanged, this, &FieldFlowController::fillChoices);
    connect(&model, &FormModel::enabledChanged, this, &FieldFlowController::showEnabled);
    connect(&model, &FormModel::optionEnabledChanged, this,
            [this](const QString &field, int, bool) { showEnabled(field, m_model.isEnabled(field)); });
    connect(&model, &FormModel::visibleChanged, this, &FieldFlowController::showVisible);
    connect(&model, &FormModel::captionChanged, this, &FieldFlowController::showCaption);
    connect(&model, &FormModel::greyChanged, this, [this](const QString &label, bool grey) {
        if (QWidget *shown = m_labels.value(label))
            shown->setEnabled(!grey);
    });
    connect(&model, &FormModel::markChanged, this, &FieldFlowController::showMark);
    connect(&model, &FormModel::pageChanged, this, &FieldFlowController::showPage);
    connect(&model, &FormModel::pageEnabledChanged, this, [this](const QString &page, bool enabled) {
        if (!m_tabs)
            return;
        if (QWidget *widget = m_tabs->findChild<QWidget *>(page))
            m_tabs->setTabEnabled(m_tabs->indexOf(widget), enabled);
    });
    connect(&model, &FormModel::focusChanged, this, &FieldFlowController::showFocus);
    connect(&model, &FormModel::focusKept, this, [this](const QString &field) {
        if (auto *edit = qobject_cast<QLineEdit *>(m_controls.value(field));
            edit && m_model.field(field).input.selectAll)
            edit->selectAll(); // the refused text is typed over
    });
    connect(&model, &FormModel::closeRequested, this, [this](bool accepted) {
        if (!m_window)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(m_window->window()))
            dialog->done(accepted ? QDialog::Accepted : QDialog::Rejected);
        else
            m_window->window()->close();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followQtFocus(now); });
    // A window's model may go before its controls do (a member of the window, destroyed before
    // the window hides them): the binding goes with it, so no control calls into it any more.
    connect(&model, &QObject::destroyed, this, [this] { delete this; });

    for (const QString &name : model.marks())
        showMark(name, true);
    if (!model.current().isEmpty())
        showFocus(model.current());
}

QObject *FieldFlowController::control(const QString &name) const
{
    if (QObject *field = m_controls.value(name))
        return field;
    return m_labels.value(name);
}

template <typename Call> void FieldFlowController::run(Call &&call)
{
    if (m_handler)
        runAtBoundary(*m_handler, std::forward<Call>(call));
    else
        call();
}

bool FieldFlowController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_tabs && watched == m_tabs->tabBar())
        return tabBarEvent(event);
    const auto found = m_fieldOf.constFind(watched);
    if (found == m_fieldOf.cend())
        return false;
    const QString field = *found;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (auto *button = qobject_cast<QPushButton *>(watched);
            button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click(); // through the model, as every press of the button
            return true;
        }
        if (const fieldflow::Field &shown = m_model.field(field); shown.grid && key == Qt::Key_Space) {
            // Space ticks the current row wherever the cursor stands in it.
            const QList<fieldflow::GridColumn> columns = shown.grid->columns();
            for (int column = 0; column < columns.size(); ++column) {
                if (columns.at(column).tickable && shown.grid->current() >= 0) {
                    const int row = shown.grid->current();
                    run([&] { shown.grid->tick(row, column, !shown.grid->cell(row, column).toBool()); });
                    return true;
                }
            }
        }
        bool used = false;
        run([&] { used = m_model.press(key); });
        return used;
    }
    case QEvent::Shortcut:
        // A button's Alt shortcut presses it through the model, the current field's check first,
        // instead of Qt's moving the focus to it on its own.
        if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
            button->click();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A disabled widget takes no click and leaves the current field be.
        if (!widget->isEnabled())
            return false;
        if (m_model.field(field).cancels)
            return false; // it acts on its click, the current field unchecked
        bool entered = false;
        run([&] { entered = m_model.enter(field); });
        if (!entered)
            return true; // the click is swallowed: the focus stays where the checks left it
        if (widget->focusPolicy() != Qt::NoFocus) {
            ++m_syncing;
            widget->setFocus(Qt::MouseFocusReason); // the very button clicked within a group
            --m_syncing;
        }
        return false;
    }
    case QEvent::FocusIn:
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && m_model.field(field).input.selectAll) {
            // After the field's own handling of the focus and of a click has placed the cursor.
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus())
                    edit->selectAll();
            });
        }
        return false;
    default:
        return false;
    }
}

void FieldFlowController::bindField(const QString &field, QObject *control)
{
    m_controls.insert(field, control);
    const fieldflow::Field &declared = m_model.field(field);
    if (auto *group = qobject_cast<QButtonGroup *>(control)) {
        for (QAbstractButton *button : group->buttons()) {
            watch(field, button);
            keepPlaceWhenHidden(button);
        }
        connect(group, &QButtonGroup::idClicked, this, [this, field, group](int id) {
            // An arrow key clicks the next option first and focuses it after: that focus is Qt's
            // own, and the model may have sent the focus elsewhere on the click.
            m_optionClicked = group;
            QTimer::singleShot(0, this, [this] { m_optionClicked = nullptr; });
            run([&] { m_model.input(field, id); });
        });
    } else {
        auto *widget = static_cast<QWidget *>(control);
        keepPlaceWhenHidden(widget);
        watch(field, widget);
        for (QWidget *child : widget->findChildren<QWidget *>()) {
            if (child->window() == widget->window()) // not a drop-down list's popup
                watch(field, child);
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && declared.grid) {
            fieldflow::GridSource *source = declared.grid;
            view->setModel(new GridLook(*source, view));
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->setTabKeyNavigation(false);
            if (auto *table = qobject_cast<QTableView *>(view)) {
                table->verticalHeader()->hide();
                table->setWordWrap(false);

                const QFontMetrics metrics(table->font());
                const QFontMetrics headerMetrics(table->horizontalHeader()->font());
                const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1)
                    + 2 * metrics.averageCharWidth();
                const QList<fieldflow::GridColumn> columns = source->columns();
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
            const auto follow = [this, view, source] {
                ++m_syncing;
                view->setCurrentIndex(source->current() < 0 ? QModelIndex()
                                                            : view->model()->index(source->current(), 0));
                --m_syncing;
            };
            connect(source, &fieldflow::GridSource::currentChanged, this, follow);
            connect(source, &fieldflow::GridSource::rowsReset, this, follow);
            connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, source](const QModelIndex &now) {
                        if (m_syncing == 0)
                            run([&] { source->setCurrent(now.row()); });
                    });
            follow();
            showGridFocus(field, false);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            edit->setValidator(new InputValidator(declared.input, edit));
            if (declared.input.width > 0) {
                // Room for the blanks between thousands too: a shorter control would cut the
                // shown number, and an edit of the cut text would store it.
                const int shown = fieldflow::shownWidth(declared.input);
                edit->setMaxLength(shown);
                // As wide as its width of characters: the widest fields scroll instead.
                const QFontMetrics metrics(edit->font());
                const int characters = std::min(shown, WidestField);
                const QMargins margins = edit->textMargins();
                const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
                const int width = widthOf(metrics, characters, !declared.input.digits) + margins.left()
                    + margins.right() + frame + 2 * LineEditPadding;
                if (declared.input.width <= WidestField)
                    edit->setFixedWidth(width);
                else
                    edit->setMinimumWidth(width);
            }
            connect(edit, &QLineEdit::textEdited, this,
                    [this, field](const QString &text) { run([&] { m_model.input(field, text); }); });
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            combo->setEditable(declared.freeText);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setModel(new QStandardItemModel(combo));
            fillChoices(field);
            connect(combo, &QComboBox::activated, this, [this, field, combo](int index) {
                const QVariant key = combo->itemData(index, KeyRole);
                run([&] { m_model.input(field, key); });
            });
            if (QCompleter *completer = combo->completer())
                completer->setCaseSensitivity(Qt::CaseSensitive); // texts are compared as typed
            if (QLineEdit *typed = combo->lineEdit()) {
                typed->setValidator(new InputValidator(declared.input, typed));
                connect(typed, &QLineEdit::textEdited, this,
                        [this, field](const QString &text) { run([&] { m_model.input(field, text); }); });
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable()) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, field](bool checked) { run([&] { m_model.input(field, checked); }); });
        } else if (auto *push = qobject_cast<QPushButton *>(widget)) {
            push->setAutoDefault(false);
            push->setDefault(false);
            if (!declared.caption.isEmpty())
                push->setText(declared.caption);
            connect(push, &QPushButton::clicked, this, [this, field] { run([&] { m_model.click(field); }); });
        }
    }
    // A field without a value yet leaves its control as the window made it.
    if (m_model.value(field).isValid())
        showValue(field);
    showEnabled(field, m_model.isEnabled(field));
    showVisible(field, m_model.isVisible(field));
}

void FieldFlowController::bindLabel(const QString &name, QWidget *label)
{
    m_labels.insert(name, label);
    keepPlaceWhenHidden(label);
    if (!m_model.caption(name).isEmpty())
        setText(label, m_model.caption(name));
    for (const QString &field : m_model.fieldNames()) {
        if (m_model.labelsOf(field).contains(name)) {
            auto *buddy = qobject_cast<QWidget *>(m_controls.value(field));
            if (auto *text = qobject_cast<QLabel *>(label); text && buddy)
                text->setBuddy(buddy);
        }
    }
    label->setEnabled(!m_model.isGrey(name));
    showVisible(name, m_model.isVisible(name));
}

void FieldFlowController::bindPages()
{
    for (const QString &page : m_model.pageNames()) {
        QWidget *widget = m_window ? m_window->findChild<QWidget *>(page) : nullptr;
        auto *tabs = widget
            ? qobject_cast<QTabWidget *>(widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)
            : nullptr;
        if (!tabs || tabs->indexOf(widget) < 0) {
            m_unbound.append(page);
            continue;
        }
        m_tabs = tabs;
        const int index = tabs->indexOf(widget);
        tabs->setTabText(index, m_model.caption(page));
        tabs->setTabEnabled(index, m_model.isPageEnabled(page));
    }
    if (!m_tabs)
        return;
    // The tab bar never takes the keyboard: the focus stays on the fields.
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->installEventFilter(this);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    showPage(m_model.currentPage());
    connect(m_tabs, &QTabWidget::currentChanged, this, &FieldFlowController::tabChosen);
}

bool FieldFlowController::tabBarEvent(QEvent *event)
{
    // A click on a tab asks the model for the page; the tab bar must not change it by itself,
    // neither on the press nor on the release.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = m_tabs->tabBar()->tabAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index >= 0 && m_tabs->isTabEnabled(index))
            tabChosen(index);
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

void FieldFlowController::tabChosen(int index)
{
    if (m_syncing > 0 || !m_tabs)
        return;
    const QString chosen = m_tabs->widget(index) ? m_tabs->widget(index)->objectName() : QString();
    // Qt has changed the page already: back to the model's page until the model agrees.
    showPage(m_model.currentPage());
    if (chosen.isEmpty() || chosen == m_model.currentPage())
        return;
    run([&] { m_model.showPage(chosen); });
    showPage(m_model.currentPage());
    if (!m_model.current().isEmpty())
        showFocus(m_model.current());
}

void FieldFlowController::watch(const QString &field, QWidget *widget)
{
    m_fieldOf.insert(widget, field);
    widget->installEventFilter(this);
    // Qt must not move the focus on a click by itself: the model decides, then the filter moves it.
    if (widget->focusPolicy() & Qt::ClickFocus)
        widget->setFocusPolicy(Qt::TabFocus);
}

void FieldFlowController::fillChoices(const QString &field)
{
    auto *combo = qobject_cast<QComboBox *>(m_controls.value(field));
    if (!combo)
        return;
    const fieldflow::Field &declared = m_model.field(field);
    auto *items = static_cast<QStandardItemModel *>(combo->model());
    const QSignalBlocker blocker(combo);
    items->clear();
    int columns = 1;
    for (const fieldflow::Choice &choice : declared.choices) {
        QList<QStandardItem *> row;
        for (const QString &text : choice.columns)
            row.append(new QStandardItem(text));
        if (row.isEmpty())
            row.append(new QStandardItem);
        row.first()->setData(choice.key, KeyRole);
        columns = std::max(columns, static_cast<int>(row.size()));
        items->appendRow(row);
    }
    if (columns > 1 && !qobject_cast<QTableView *>(combo->view()))
        columnsPopup(combo, declared.columnWidths, columns);
    showValue(field);
}

void FieldFlowController::showValue(const QString &field)
{
    QObject *control = m_controls.value(field);
    const QVariant value = m_model.value(field);
    const QString text = m_model.shownText(field);
    if (auto *group = qobject_cast<QButtonGroup *>(control)) {
        if (QAbstractButton *button = group->button(value.toInt())) {
            button->setChecked(true);
        } else if (QAbstractButton *checked = group->checkedButton()) {
            // An exclusive group keeps one option checked; none chosen needs the rule lifted.
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        if (edit->text() != text) { // the same text again would move the user's cursor
            edit->setText(text);
            if (!edit->hasFocus())
                edit->setCursorPosition(0); // a long text shown from its beginning
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        const QSignalBlocker blocker(combo);
        const int index = combo->findData(value, KeyRole);
        if (index >= 0 || !combo->isEditable())
            combo->setCurrentIndex(index); // none chosen: an empty box
        if (combo->isEditable() && combo->currentText() != text)
            combo->setEditText(index >= 0 ? combo->itemText(index) : text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control); button && button->isCheckable()) {
        button->setChecked(value.toBool());
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
    }
}

void FieldFlowController::showEnabled(const QString &field, bool enabled)
{
    applying([&] {
        auto *group = qobject_cast<QButtonGroup *>(m_controls.value(field));
        for (QWidget *widget : widgets(field)) {
            auto *option = qobject_cast<QAbstractButton *>(widget);
            widget->setEnabled(enabled && (!group || m_model.isOptionEnabled(field, group->id(option))));
        }
    });
}

void FieldFlowController::showVisible(const QString &name, bool visible)
{
    applying([&] {
        if (QWidget *label = m_labels.value(name)) {
            label->setVisible(visible);
            return;
        }
        for (QWidget *widget : widgets(name))
            widget->setVisible(visible);
    });
}

template <typename Change> void FieldFlowController::applying(Change &&change)
{
    // Qt moves the focus off a control that is disabled or hidden: that is no move of the user's,
    // and the focus goes back where the model has it.
    ++m_syncing;
    change();
    --m_syncing;
    if (m_syncing > 0 || m_model.current().isEmpty())
        return;
    QString focused;
    for (QWidget *widget = QApplication::focusWidget(); widget && focused.isEmpty(); widget = widget->parentWidget())
        focused = m_fieldOf.value(widget);
    if (focused != m_model.current())
        showFocus(m_model.current());
}

void FieldFlowController::showCaption(const QString &name, const QString &caption)
{
    if (QWidget *label = m_labels.value(name)) {
        setText(label, caption);
        // An option button is its own label: a screen reader names it by its caption now.
        if (auto *option = qobject_cast<QAbstractButton *>(label))
            option->setAccessibleName(spoken(textOf(option)));
        for (const QString &field : m_model.fieldNames()) {
            if (m_model.labelsOf(field).contains(name))
                nameControl(field);
        }
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(m_controls.value(name))) {
        button->setText(caption);
        nameControl(name);
        return;
    }
    if (m_tabs) {
        if (QWidget *page = m_tabs->findChild<QWidget *>(name))
            m_tabs->setTabText(m_tabs->indexOf(page), caption);
    }
}

void FieldFlowController::showMark(const QString &name, bool marked)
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

void FieldFlowController::showPage(const QString &page)
{
    if (!m_tabs || page.isEmpty())
        return;
    if (QWidget *widget = m_tabs->findChild<QWidget *>(page))
        applying([&] { m_tabs->setCurrentWidget(widget); });
}

void FieldFlowController::showFocus(const QString &field)
{
    // A field grouped by thousands shows its plain digits while it is edited.
    const QString before = m_shownFocus;
    m_shownFocus = field;
    for (const QString &changed : {before, field}) {
        if (!changed.isEmpty() && m_model.hasField(changed) && m_model.field(changed).input.thousands)
            showValue(changed);
    }
    showGridFocus(before, false);
    showGridFocus(field, true);
    QWidget *target = nullptr;
    if (auto *group = qobject_cast<QButtonGroup *>(m_controls.value(field)))
        target = group->checkedButton();
    if (!target && !widgets(field).isEmpty())
        target = widgets(field).first();
    if (!target)
        return;
    ++m_syncing;
    if (const QString &page = m_model.field(field).page; !page.isEmpty())
        showPage(page);
    target->setFocus(Qt::OtherFocusReason);
    // The focused control shows its frame, as after a move by the keyboard.
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
    --m_syncing;
}

void FieldFlowController::showGridFocus(const QString &field, bool focused)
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

void FieldFlowController::followQtFocus(QWidget *now)
{
    if (m_syncing > 0 || !now || !m_window || now->window() != m_window->window() || m_model.isClosed())
        return;
    QString field;
    for (QWidget *widget = now; widget && field.isEmpty(); widget = widget->parentWidget())
        field = m_fieldOf.value(widget);
    const QString current = m_model.current();
    if (field == current && !field.isEmpty())
        return;
    if (auto *option = qobject_cast<QAbstractButton *>(now);
        m_optionClicked && option && option->group() == m_optionClicked) {
        m_optionClicked = nullptr;
        if (!current.isEmpty())
            showFocus(current);
        return;
    }
    // A shortcut or a page change moved the focus: the model decides where it stays.
    if (!field.isEmpty() && !m_model.field(field).cancels)
        run([&] { m_model.enter(field); });
    if (!m_model.current().isEmpty())
        showFocus(m_model.current());
}

QList<QWidget *> FieldFlowController::widgets(const QString &field) const
{
    QObject *control = m_controls.value(field);
    if (auto *group = qobject_cast<QButtonGroup *>(control)) {
        const QList<QAbstractButton *> buttons = group->buttons();
        return QList<QWidget *>(buttons.begin(), buttons.end());
    }
    if (auto *widget = qobject_cast<QWidget *>(control))
        return {widget};
    return {};
}

void FieldFlowController::nameControl(const QString &field)
{
    QObject *bound = m_controls.value(field);
    if (auto *group = qobject_cast<QButtonGroup *>(bound)) {
        for (QAbstractButton *button : group->buttons())
            button->setAccessibleName(spoken(button->text()));
    } else if (auto *widget = qobject_cast<QWidget *>(bound)) {
        widget->setAccessibleName(accessibleName(field));
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(widget->accessibleName()); // where the text is typed
    }
}

QString FieldFlowController::accessibleName(const QString &field) const
{
    for (const QString &label : m_model.labelsOf(field)) {
        const QString caption = m_labels.contains(label) ? textOf(m_labels.value(label)) : m_model.caption(label);
        if (!spoken(caption).isEmpty())
            return spoken(caption);
    }
    if (auto *button = qobject_cast<QAbstractButton *>(m_controls.value(field)); button && !button->text().isEmpty())
        return spoken(button->text());
    if (auto *widget = qobject_cast<QWidget *>(m_controls.value(field)); widget && !widget->accessibleName().isEmpty())
        return widget->accessibleName();
    return field;
}

} // namespace kalvestra::ui
