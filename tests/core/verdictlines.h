#pragma once

#include "core/report/page1.h"
#include "core/report/verdict.h"

#include <QStringList>

namespace kalvestra::report {

// A case's changes to its starting facts, "field=value" (or a bare "field") separated by blanks:
// `apply` is called with each field and value in turn.
template <typename Apply> void forEachChange(const QString &changes, Apply &&apply)
{
    for (const QString &change : changes.split(u' ', Qt::SkipEmptyParts))
        apply(change.section(u'=', 0, 0), change.section(u'=', 1));
}

// The ticked kinds of a case named by their numbers among bal_lad, lad_bal, lad_lad, bal_bal ("13").
inline void tickKinds(Page1 &page, const QString &kinds)
{
    for (int kind = 0; kind < 4; ++kind)
        page.setTicked(Kind(kind), kinds.contains(QString::number(kind + 1)));
}

// A check's steps as one line each: the mark set before the message, the message with its title,
// buttons and default button, the move for each answer named and for the others, the values put
// right and what the step tells the editor.
inline QString described(const Move &move)
{
    static const char *const names[] = {"next", "accept", "stay", "back", "goto", "close"};
    QString text = QString::fromLatin1(names[int(move.to)]);
    if (move.to == Move::To::Back)
        text += QString::number(move.steps);
    if (move.to == Move::To::GoTo)
        text += u' ' + move.field;
    if (move.mark != Mark::Keep)
        text += move.mark == Mark::Set ? QStringLiteral(" +mark") : QStringLiteral(" -mark");
    if (move.finish)
        text += QStringLiteral(" finish");
    for (const auto &[field, value] : move.values)
        text += u' ' + field + u'=' + value.toString();
    return text;
}

inline QStringList described(const Verdicts &verdicts)
{
    static const char *const buttons[] = {"Ok", "YesNo", "YesNoCancel", "OkCancel", "RetryCancel", "AbortRetryIgnore"};
    static const char *const answers[] = {"Ok", "Yes", "No", "Cancel", "Retry", "Abort", "Ignore"};
    QStringList lines;
    for (const Verdict &verdict : verdicts) {
        QStringList parts;
        if (verdict.mark != Mark::Keep)
            parts << (verdict.mark == Mark::Set ? QStringLiteral("+mark") : QStringLiteral("-mark"));
        if (verdict.message) {
            parts << QStringLiteral("ask[%1 %2 %3] %4")
                         .arg(verdict.message->title, QString::fromLatin1(buttons[int(verdict.message->buttons)]))
                         .arg(verdict.message->defaultButton)
                         .arg(verdict.message->text);
            for (const auto &[answer, move] : verdict.answers)
                parts << QString::fromLatin1(answers[int(answer)]) + u':' + described(move);
        }
        parts << QStringLiteral("=> ") + described(verdict.move);
        for (const auto &[column, value] : verdict.values)
            parts << column + u'=' + value.toString();
        for (const QString &field : verdict.alsoMarked)
            parts << u'+' + field;
        if (verdict.recheck)
            parts << QStringLiteral("recheck");
        if (verdict.noCargo)
            parts << QStringLiteral("nocargo");
        lines << parts.join(u" | ");
    }
    return lines;
}

} // namespace kalvestra::report
