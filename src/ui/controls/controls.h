#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace kalvestra::ui {

// A button of a window, named for the field flow and the tests. It never becomes the dialog's
// default button by itself, so that Enter in a field runs the field's exit check and not a button.
QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent);

// A label of a window, named "lbl_<field>" where it marks a field.
QLabel *namedLabel(const QString &text, const QString &name, QWidget *parent);

// A label and its field as the next row of a window's form. Forms are grids: a grid keeps the
// place of a hidden row, so that a window does not reflow when a mode hides a field.
void addFormRow(QGridLayout *form, QWidget *label, QWidget *field);

} // namespace kalvestra::ui
