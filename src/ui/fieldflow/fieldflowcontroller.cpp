#include "ui/fieldflow/fieldflowcontroller.h"

#include "core/fieldflow/strictnames.h"
#include "ui/errors/boundary.h"
#include "ui/fieldflow/gridlook.h"
#include "ui/fieldflow/inputvalidator.h"
#include "ui/fieldflow/pagetabs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace kalvestra::ui {

using fieldflow::FormModel;

namespace {

constexpr int KeyRole = Qt::UserRole;

// A window by its object name, else by its class, named after it.
QString windowName(const QWidget *window)
{
    if (!window->objectName().isEmpty())
        return window->objectName();
    const QString type = QString::fromLatin1(window->metaObject()->className());
    return type.mid(type.lastIndexOf(u':') + 1);
}

} // namespace

FieldFlowController::FieldFlowController(QWidget *window, FormModel &model, const Blad_prog *handler)
    : QObject(window)
    , m_window(window)
    , m_model(model)
    , m_handler(handler)
    , m_look(model, m_controls, m_labels)
{
    // The model's faults of names name the window.
    if (model.objectName().isEmpty())
        model.setObjectName(windowName(window));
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
    m_pages = new PageTabs(
        window, model, [this](const QString &page) { pageChosen(page); }, this);
    m_unbound.append(m_pages->unbound());
    showPage(model.currentPage());
    for (const QString &field : model.fieldNames())
        m_look.nameControl(field);
    if (!m_unbound.isEmpty()) {
        const QString fault = QStringLiteral("no control named ") + m_unbound.join(QStringLiteral(", "));
        fieldflow::endOnNameFault(model.objectName(), fault);
        qWarning("field flow of %s: %s", qPrintable(model.objectName()), qPrintable(fault));
    }

    connect(&model, &FormModel::valueChanged, this, [this](const QString &field) { showValue(field); });
    connect(&model, &FormModel::choicesChanged, this, &FieldFlowController::fillChoices);
    connect(&model, &FormModel::enabledChanged, this, &FieldFlowController::showEnabled);
    connect(&model, &FormModel::optionEnabledChanged, this,
            [this](const QString &field, int, bool) { showEnabled(field, m_model.isEnabled(field)); });
    connect(&model, &FormModel::visibleChanged, this, &FieldFlowController::showVisible);
    connect(&model, &FormModel::captionChanged, this, &FieldFlowController::showCaption);
    connect(&model, &FormModel::greyChanged, this,
            [this](const QString &label, bool grey) { m_look.showGrey(label, grey); });
    connect(&model, &FormModel::markChanged, this,
            [this](const QString &name, bool marked) { m_look.showMark(name, marked); });
    connect(&model, &FormModel::pageChanged, this, &FieldFlowController::showPage);
    connect(&model, &FormModel::pageEnabledChanged, m_pages, &PageTabs::showEnabled);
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
        m_look.showMark(name, true);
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
            FieldLook::keepPlaceWhenHidden(button);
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
        FieldLook::keepPlaceWhenHidden(widget);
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
            if (auto *table = qobject_cast<QTableView *>(view))
                FieldLook::fitGrid(table, source->columns());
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
            m_look.showGridFocus(field, false);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            edit->setValidator(new InputValidator(declared.input, edit));
            if (declared.input.width > 0) {
                // Room for the blanks between thousands too: a shorter control would cut the
                // shown number, and an edit of the cut text would store it.
                edit->setMaxLength(fieldflow::shownWidth(declared.input));
                FieldLook::fitTextField(edit, declared.input);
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
    FieldLook::keepPlaceWhenHidden(label);
    if (!m_model.caption(name).isEmpty())
        FieldLook::setText(label, m_model.caption(name));
    for (const QString &field : m_model.fieldNames()) {
        if (m_model.labelsOf(field).contains(name)) {
            auto *buddy = qobject_cast<QWidget *>(m_controls.value(field));
            if (auto *text = qobject_cast<QLabel *>(label); text && buddy)
                text->setBuddy(buddy);
        }
    }
    m_look.showGrey(name, m_model.isGrey(name));
    showVisible(name, m_model.isVisible(name));
}

void FieldFlowController::pageChosen(const QString &chosen)
{
    if (m_syncing > 0)
        return;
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
    FieldLook::showColumns(combo, declared.columnWidths, columns);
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
        FieldLook::setText(label, caption);
        m_look.captionShown(name);
    } else if (auto *button = qobject_cast<QAbstractButton *>(m_controls.value(name))) {
        button->setText(caption);
        m_look.captionShown(name);
    } else {
        m_pages->showCaption(name, caption);
    }
}

void FieldFlowController::showPage(const QString &page)
{
    if (m_pages && m_pages->contains(page)) // no tabs are bound while the fields are
        applying([&] { m_pages->show(page); });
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
    m_look.showGridFocus(before, false);
    m_look.showGridFocus(field, true);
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

} // namespace kalvestra::ui
