#pragma once

#include <QString>

// Declares a name the program uses as it is spelt (a control's object name, a work table's name)
// as a symbol of that same spelling, so that the model, the widget and the tests cannot disagree
// on it and a misspelt name does not compile. Columns are named by "store/columns.h" instead.
#define KALVESTRA_NAME(name) inline const QString name = QStringLiteral(#name)
