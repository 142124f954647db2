#pragma once

#include "core/fieldflow/formmodel.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QObject;
class QTableView;
class QWidget;

namespace kalvestra::ui {

// How the controls bound to a window's FormModel look and how a screen reader names them, apart
// from what they hold: text fields as wide as their width of characters, grid columns as wide as
// their headers, lists of several columns dropping down as a table, controls keeping their place
// when hidden, labels red where marked and grey where greyed, the grid with the keyboard in full
// colour, and every control named for a screen reader after its label or caption, a grid without
// one after its columns. FieldFlowController binds the controls by name and tells this class when
// the model's state changed; it decides nothing.
class FieldLook
{
public:
    // The controls and labels by name, as the controller binds them.
    FieldLook(const fieldflow::FormModel &model, const QHash<QString, QObject *> &controls,
              const QHash<QString, QWidget *> &labels);

    static void keepPlaceWhenHidden(QWidget *widget);
    // As wide as the field's width of characters and one more to keep its text clear of the frame;
    // the widest fields scroll instead.
    static void fitTextField(QLineEdit *edit, const fieldflow::Input &input);
    // Columns wide enough for their headers and their width of capitals, room for a few rows.
    static void fitGrid(QTableView *table, const QList<fieldflow::GridColumn> &columns);
    // A list whose rows have several columns drops down as a table of them.
    static void showColumns(QComboBox *combo, const QList<int> &widths, int columns);
    // The text of a label: a QLabel's, or the caption of an option button.
    static void setText(QWidget *label, const QString &text);

    void showMark(const QString &name, bool marked);
    void showGrey(const QString &label, bool grey);
    void showGridFocus(const QString &field, bool focused);
    void nameControl(const QString &field); // the accessible name of a field's control
    void captionShown(const QString &name); // a label's or a button's: the names that follow it

private:
    QString accessibleName(const QString &field) const;
    QString labelCaption(const QString &field) const; // the first caption of the field's labels
    bool sharedByAnotherGroup(const QString &field, const QString &option) const;
    QWidget *groupHolder(const QString &field) const; // the widget that holds an option group alone

    const fieldflow::FormModel &m_model;
    const QHash<QString, QObject *> &m_controls;
    const QHash<QString, QWidget *> &m_labels;
    QHash<QString, QString> m_ownNames; // the names the window gave its controls, by field
};

} // namespace kalvestra::ui
