#pragma once

#include "core/fieldflow/formmodel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace kalvestra::ui {

// Binds a window's controls to the fields its FormModel has so far: each control whose
// objectName is a field's name (a QLineEdit, QComboBox, QCheckBox, QRadioButton, QPushButton or
// QLabel, or a QButtonGroup of option buttons), and for each mark the label named "lbl_<name>"
// or else the label whose buddy is the control <name>. Tab, Shift+Tab, Enter and clicks on the
// controls go through the model, so its checks decide where the focus goes; the controls show
// the model's values, enabled and visible states, marks (red label) and focus. Enter on a button
// clicks it. A closing check closes the window.
class FieldFlowController : public QObject
{
    Q_OBJECT

public:
    FieldFlowController(QWidget *window, fieldflow::FormModel &model);

    QObject *control(const QString &field) const; // nullptr: the field has no control

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind(const QString &field, QObject *control);
    void watch(const QString &field, QWidget *widget);
    void showValue(const QString &field, const QVariant &value);
    void showEnabled(const QString &field, bool enabled);
    void showVisible(const QString &field, bool visible);
    void showMark(const QString &name, bool marked);
    void showFocus(const QString &field);
    QList<QWidget *> widgets(const QString &field) const;
    QLabel *label(const QString &name) const;

    QPointer<QWidget> m_window;
    fieldflow::FormModel &m_model;
    QHash<QString, QObject *> m_controls;
    QHash<QObject *, QString> m_fieldOf; // every watched widget, children and group buttons too
};

} // namespace kalvestra::ui
