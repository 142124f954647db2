#pragma once

#include "core/fieldflow/formmodel.h"
#include "core/report/verdict.h"
#include "ui/nowy_forma/editorstate.h"

#include <functional>
#include <optional>

namespace kalvestra::ui::editor {

// Where an editor page binds a check's steps: the form, the state the steps tell, the prompter
// that asks their messages, and the control of a column.
struct VerdictBinding
{
    fieldflow::FormModel &form;
    EditorState &state;
    Prompter &prompter;
    std::function<QString(const QString &column)> control;
};

// Runs a check's steps: marks `marked`, asks the messages, puts the values in the controls of
// their columns and turns the first move that decides into the form's exit; none when every step
// passed.
std::optional<fieldflow::Exit::Result> run(const VerdictBinding &binding, const report::Verdicts &verdicts,
                                           const QString &marked);

// The same, accepting when every step passed.
fieldflow::Exit::Result decide(const VerdictBinding &binding, const report::Verdicts &verdicts, const QString &marked);

} // namespace kalvestra::ui::editor
