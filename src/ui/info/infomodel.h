#pragma once

#include "core/context.h"

#include <QList>
#include <QString>
#include <optional>

namespace kalvestra::ui {

// One line of the information window: the label of its text, the text and, for the agent's data
// and the program folder, the label of the value shown beside it and the value.
struct InfoLine
{
    QString label;
    QString valueLabel;
    QString text;
    std::optional<QString> value{};
};

// The information window's lines from top to bottom: the program and version, its authors, the
// agent with his NIP or NIS number, and the program folder in the system's own form.
QList<InfoLine> infoLines(const Context &context);

} // namespace kalvestra::ui
