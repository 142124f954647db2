#include "ui/fieldflow/fieldflowcontroller.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kalvestra::ui {

using fieldflow::FormModel;

FieldFlowController::FieldFlowController(QWidget *window, FormModel &model)
    : QObject(window)
    , m_window(window)
    , m_model(model)
{
    for (const QString &field : model.fieldNames()) {
        if (auto *group = window->findChild<QButtonGroup *>(field))
            bind(field, group);
        else if (auto *widget = window->findChild<QWidget *>(field))
            bind(field, widget);
    }
    connect(&model, &FormModel::valueChanged, this, &FieldFlowController::showValue);
    connect(&model, &FormModel::enabledChanged, this, &FieldFlowController::showEnabled);
    connect(&model, &FormModel::visibleChanged, this, &FieldFlowController::showVisible);
    connect(&model, &FormModel::markChanged, this, &FieldFlowController::showMark);
    connect(&model, &FormModel::focusChanged, this, &FieldFlowController::showFocus);
    connect(&model, &FormModel::closeRequested, this, [this] {
        if (m_window)
            m_window->window()->close();
    });
    for (const QString &name : model.marks())
        showMark(name, true);
    if (!model.current().isEmpty())
        showFocus(model.current());
}

QObject *FieldFlowController::control(const QString &field) const
{
    return m_controls.value(field);
}

bool FieldFlowController::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = m_fieldOf.constFind(watched);
    if (found == m_fieldOf.cend())
        return false;
    const QString field = *found;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (auto *button = qobject_cast<QPushButton *>(watched);
            button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
        return m_model.press(key);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Only widgets are watched. A disabled one takes no click and leaves the current field be.
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isEnabled())
            return false;
        if (!m_model.enter(field))
            return true; // the click is swallowed: the focus stays where the checks left it
        if (widget->focusPolicy() != Qt::NoFocus)
            widget->setFocus(Qt::MouseFocusReason); // the very button clicked within a group
        return false;
    }
    default:
        return false;
    }
}

void FieldFlowController::bind(const QString &field, QObject *control)
{
    m_controls.insert(field, control);
    if (auto *group = qobject_cast<QButtonGroup *>(control)) {
        for (QAbstractButton *button : group->buttons())
            watch(field, button);
        connect(group, &QButtonGroup::idClicked, this, [this, field](int id) { m_model.input(field, id); });
    } else {
        auto *widget = static_cast<QWidget *>(control);
        watch(field, widget);
        for (QWidget *child : widget->findChildren<QWidget *>()) {
            if (child->window() == widget->window()) // not a drop-down list's popup
                watch(field, child);
        }
        const auto edited = [this, field](const QString &text) { m_model.input(field, text); };
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            connect(edit, &QLineEdit::textEdited, this, edited);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            connect(combo, &QComboBox::activated, this, [combo, edited] { edited(combo->currentText()); });
            if (combo->lineEdit())
                connect(combo->lineEdit(), &QLineEdit::textEdited, this, edited);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable()) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, field](bool checked) { m_model.input(field, checked); });
        }
    }
    // A field without a value yet leaves its control as the window made it.
    if (m_model.value(field).isValid())
        showValue(field, m_model.value(field));
    showEnabled(field, m_model.isEnabled(field));
    showVisible(field, m_model.isVisible(field));
}

void FieldFlowController::watch(const QString &field, QWidget *widget)
{
    m_fieldOf.insert(widget, field);
    widget->installEventFilter(this);
    // Qt must not move the focus on a click by itself: the model decides, then the filter moves it.
    if (widget->focusPolicy() & Qt::ClickFocus)
        widget->setFocusPolicy(Qt::TabFocus);
}

void FieldFlowController::showValue(const QString &field, const QVariant &value)
{
    QObject *control = m_controls.value(field);
    const QString text = value.toString();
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
        if (edit->text() != text) // the same text again would move the user's cursor
            edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (!combo->isEditable())
            combo->setCurrentIndex(combo->findText(text));
        else if (combo->currentText() != text)
            combo->setEditText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control); button && button->isCheckable()) {
        button->setChecked(value.toBool());
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
    }
}

void FieldFlowController::showEnabled(const QString &field, bool enabled)
{
    for (QWidget *widget : widgets(field))
        widget->setEnabled(enabled);
}

void FieldFlowController::showVisible(const QString &field, bool visible)
{
    for (QWidget *widget : widgets(field))
        widget->setVisible(visible);
}

void FieldFlowController::showMark(const QString &name, bool marked)
{
    if (QLabel *shown = label(name)) {
        QPalette palette = shown->palette();
        palette.setColor(QPalette::WindowText, marked ? QColor(255, 0, 0) : QColor(0, 0, 0));
        shown->setPalette(palette);
    }
}

void FieldFlowController::showFocus(const QString &field)
{
    QWidget *target = nullptr;
    if (auto *group = qobject_cast<QButtonGroup *>(m_controls.value(field)))
        target = group->checkedButton();
    if (!target && !widgets(field).isEmpty())
        target = widgets(field).first();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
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

QLabel *FieldFlowController::label(const QString &name) const
{
    if (!m_window)
        return nullptr;
    if (auto *named = m_window->findChild<QLabel *>(QStringLiteral("lbl_") + name))
        return named;
    for (QLabel *candidate : m_window->findChildren<QLabel *>()) {
        if (candidate->buddy() && candidate->buddy()->objectName() == name)
            return candidate;
    }
    return nullptr;
}

} // namespace kalvestra::ui
