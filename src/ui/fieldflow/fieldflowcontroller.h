#pragma once

#include "core/errorhandler.h"
#include "core/fieldflow/formmodel.h"
#include "ui/fieldflow/fieldlook.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QButtonGroup;
class QWidget;

namespace kalvestra::ui {

class PageTabs;

// Binds a window's controls to its FormModel by name: each field to the control of its name (a
// QLineEdit, QComboBox, QAbstractItemView, QCheckBox, QRadioButton, QPushButton or QLabel, or a
// QButtonGroup of option buttons), each label to the QLabel of its name, each page to the page
// of a QTabWidget whose widget has its name. The model decides everything: Tab, Shift+Tab, Enter,
// Esc, clicks, button shortcuts and tab choices go through it, the controls show its values,
// rows, captions, states, marks (red labels) and focus, and any focus move Qt makes by itself is
// handed to the model, so the model's current field and Qt's focus never differ.
//
// How the controls look and read (widths, red marks, grey labels, accessible names) is FieldLook's,
// and the pages' tabs are PageTabs'; both follow what this class binds. The focused control shows
// its frame. Failures of the model's handlers go to the error handler given.
class FieldFlowController : public QObject
{
    Q_OBJECT

public:
    FieldFlowController(QWidget *window, fieldflow::FormModel &model, const Blad_prog *handler = nullptr);

    QObject *control(const QString &name) const; // nullptr: the name has no control
    // Fields, labels and pages of the model that found no control of their name.
    const QStringList &unbound() const { return m_unbound; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename Call> void run(Call &&call);
    template <typename Change> void applying(Change &&change);
    void bindField(const QString &field, QObject *control);
    void bindLabel(const QString &name, QWidget *label); // a QLabel, or an option button's caption
    void watch(const QString &field, QWidget *widget);
    void fillChoices(const QString &field);
    void showValue(const QString &field);
    void showEnabled(const QString &field, bool enabled);
    void showVisible(const QString &name, bool visible);
    void showCaption(const QString &name, const QString &caption);
    void showPage(const QString &page);
    void showFocus(const QString &field);
    void followQtFocus(QWidget *now);
    void pageChosen(const QString &page); // the user's choice of a tab
    QList<QWidget *> widgets(const QString &field) const;

    QPointer<QWidget> m_window;
    fieldflow::FormModel &m_model;
    const Blad_prog *m_handler;
    QHash<QString, QObject *> m_controls;
    QHash<QString, QWidget *> m_labels;
    QHash<QObject *, QString> m_fieldOf; // every watched widget, children and group buttons too
    FieldLook m_look; // over m_controls and m_labels, declared before it
    PageTabs *m_pages = nullptr;
    QPointer<QButtonGroup> m_optionClicked; // an option just clicked, until Qt has focused it
    QStringList m_unbound;
    QString m_shownFocus; // the field whose control the controller last focused
    int m_syncing = 0; // the controller is moving Qt's focus or pages itself
};

} // namespace kalvestra::ui
