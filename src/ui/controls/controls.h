#pragma once

#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kalvestra::ui {

// A button of a window, named for the field flow and the tests. It never becomes the dialog's
// default button by itself, so that Enter in a field runs the field's exit check and not a button.
QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent);

// A label of a window, named "lbl_<field>" where it marks a field.
QLabel *namedLabel(const QString &text, const QString &name, QWidget *parent);

// A text box of a window, named after its field.
QLineEdit *namedEdit(const QString &name, QWidget *parent);

// A text box for a file's path, named after its field: as wide as the path it holds (60
// characters at least, three quarters of the screen at most), so that a path is shown whole.
QLineEdit *pathEdit(const QString &name, QWidget *parent);

// A drop-down list of a window, named after its field. Its list shows at most 15 rows and
// scrolls for the others, however long the dictionary behind it.
QComboBox *namedList(const QString &name, QWidget *parent);

// The option buttons of a field, in a group named after it, numbered from 1 and named
// "<field><n>", added to the layout in order. An empty caption is left to the field's model (a
// label of the button's name).
QButtonGroup *optionGroup(const QString &field, const QStringList &captions, QWidget *parent, QBoxLayout *layout);
// The same laid out in rows of `columns` options from the grid's cell (row, column) on, for a
// group too wide for its window in one row.
QButtonGroup *optionGroup(const QString &field, const QStringList &captions, QWidget *parent, QGridLayout *grid,
                          int row, int column, int columns);

// A window's title line in bold, named "lbl_tytul"; its caption comes from the window's model.
QLabel *titleLabel(QWidget *parent, Qt::Alignment alignment = Qt::AlignCenter);

// The window's buttons in a row on its right-hand side.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);

// A label and its field as the next row of a window's form. Forms are grids: a grid keeps the
// place of a hidden row, so that a window does not reflow when a mode hides a field.
void addFormRow(QGridLayout *form, QWidget *label, QWidget *field);

// The progress of a window's long operation, named "postep": hidden until the operation runs,
// keeping its place in the window meanwhile. The operation runs in one go without letting
// events in, so the bar is painted as it moves.
class WorkProgress : public QProgressBar
{
    Q_OBJECT

public:
    explicit WorkProgress(QWidget *parent);

    // The per cent done; -1 hides the bar.
    void showPercent(int percent);
};

} // namespace kalvestra::ui
