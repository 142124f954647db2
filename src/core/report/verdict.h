#pragma once

#include "core/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

namespace kalvestra::report {

// What a check does to the mark (red label) of what it checked.
enum class Mark { Keep, Set, Clear };

// Where a check of the report editor sends the focus once it has decided. Fields are named by
// the column they fill ("nr_statku", "liczba_bal", "mc"), or by the page's own word where they
// fill none ("port", "option"); the page binds them to its controls.
struct Move
{
    enum class To {
        Next, // passed: the check's next step decides
        Accept,
        Stay,
        Back,
        GoTo,
        Close,
    };
    To to = To::Next;
    int steps = 1; // Back
    QString field{}; // GoTo
    Mark mark = Mark::Keep; // once answered
    bool finish = false; // the entry ends: look only (`koniec`)
    QList<std::pair<QString, QVariant>> values{}; // fields put right on this answer alone

    bool operator==(const Move &) const = default;
};

inline Move next(Mark mark = Mark::Keep)
{
    return {.to = Move::To::Next, .mark = mark};
}
inline Move accept()
{
    return {.to = Move::To::Accept};
}
inline Move stay(Mark mark = Mark::Keep)
{
    return {.to = Move::To::Stay, .mark = mark};
}
inline Move back(int steps)
{
    return {.to = Move::To::Back, .steps = steps};
}
inline Move goTo(const QString &field, Mark mark = Mark::Keep)
{
    return {.to = Move::To::GoTo, .field = field, .mark = mark};
}
inline Move close(bool finish = false)
{
    return {.to = Move::To::Close, .finish = finish};
}

// One step of a check: the mark set before any message, the message, the move for each answer
// (`move` for the others, and without a message), the fields it puts right and marks besides
// (once answered), and what it tells the editor.
struct Verdict
{
    Mark mark = Mark::Keep;
    std::optional<Message> message{};
    QList<std::pair<Answer, Move>> answers{};
    Move move{};
    QList<std::pair<QString, QVariant>> values{};
    QStringList alsoMarked{}; // fields marked besides what the check marks, once answered
    bool recheck = false; // page 1 to be checked again (`blad1`)
    bool noCargo = false; // the cargo page is shut: the report carries no cargo

    Move after(Answer answer) const
    {
        for (const auto &[given, then] : answers) {
            if (given == answer)
                return then;
        }
        return move;
    }
};

// A check: its steps in order, each run while the ones before it passed.
using Verdicts = QList<Verdict>;

} // namespace kalvestra::report
