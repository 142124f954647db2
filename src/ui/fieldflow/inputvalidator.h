#pragma once

#include "core/fieldflow/input.h"

#include <QValidator>

namespace kalvestra::ui {

// A text field's entry rules as its control applies them while the user types: refused
// characters never appear, letters turn to capitals in place, the width is not passed.
class InputValidator : public QValidator
{
    Q_OBJECT

public:
    InputValidator(const fieldflow::Input &input, QObject *parent);

    State validate(QString &text, int &position) const override;

private:
    fieldflow::Input m_input;
};

} // namespace kalvestra::ui
