#pragma once

#include <QString>

// Declares a control's object name as a symbol spelt as the name itself, so that the model's
// field table, the widget and the tests cannot disagree on it and a misspelt name does not compile.
#define KALVESTRA_NAME(name) inline const QString name = QStringLiteral(#name)
