#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace kalvestra::ui {

// A button of a window, named for the field flow and the tests. It never becomes the dialog's
// default button by itself, so that Enter in a field runs the field's exit check and not a button.
QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent);

// A label of a window, named "lbl_<field>" where it marks a field.
QLabel *namedLabel(const QString &text, const QString &name, QWidget *parent);

} // namespace kalvestra::ui
