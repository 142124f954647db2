/*
 * Carries out the verdicts of a check on an editor page, one after another, until one of them
 * decides where the focus goes. Marks and values reach the form through the binding, questions go
 * through its prompter, and the flags blad1 and koniec are only ever raised here, not reset.
 */
#include "ui/nowy_forma/verdicts.h"

#include "ui/nowy_forma/editornames.h"

namespace kalvestra::ui::editor {

namespace Exit = fieldflow::Exit;
using report::Mark;
using report::Move;

namespace {

void applyMark(fieldflow::FormModel &form, const QString &marked, Mark mark)
{
    if (mark == Mark::Set)
        form.mark(marked);
    else if (mark == Mark::Clear)
        form.clearMark(marked);
}

} // namespace

std::optional<Exit::Result> run(const VerdictBinding &binding, const report::Verdicts &verdicts, const QString &marked)
{
    for (const report::Verdict &verdict : verdicts) {
        if (verdict.recheck)
            binding.state.blad1 = true;
        // The verdict's own mark is set before the question is asked; the mark of the answer's
        // move comes after and can undo it.
        applyMark(binding.form, marked, verdict.mark);
        const Move move = verdict.message ? verdict.after(binding.prompter.ask(*verdict.message)) : verdict.move;
        applyMark(binding.form, marked, move.mark);
        for (const auto &[column, value] : verdict.values + move.values)
            binding.form.setValue(binding.control(column), value);
        for (const QString &field : verdict.alsoMarked)
            binding.form.mark(binding.control(field));
        if (verdict.noCargo)
            binding.form.setPageEnabled(Strona3, false);
        if (move.finish)
            binding.state.koniec = true;
        // All effects above have happened by now, so a verdict that stays or closes still leaves
        // its values and marks. Only Next lets the following verdicts run.
        switch (move.to) {
        case Move::To::Next:
            break;
        case Move::To::Accept:
            return Exit::Accept{};
        case Move::To::Stay:
            return Exit::Stay{};
        case Move::To::Back:
            return Exit::Back{move.steps};
        case Move::To::GoTo:
            return Exit::GoTo{binding.control(move.field)};
        case Move::To::Close:
            return Exit::Close{};
        }
    }
    return std::nullopt;
}

Exit::Result decide(const VerdictBinding &binding, const report::Verdicts &verdicts, const QString &marked)
{
    return run(binding, verdicts, marked).value_or(Exit::Accept{});
}

} // namespace kalvestra::ui::editor
