#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

namespace kalvestra::ui::editor {

// How one of the editor's whole-page checks ended, and what it asks the window to show. The
// window applies it in this order: values, marks, page, focus.
struct Outcome
{
    enum class Kind {
        Passed, // the check passed (the save: the report is stored)
        Failed, // the user chose to correct: the focus goes where `focus` says
        GivenUp, // the user gave up entering: the editor is finished, the focus on "Zakończ"
        Closed, // the editor closes without saving
    };

    Kind kind = Kind::Passed;
    QList<std::pair<QString, bool>> marks; // fields or labels marked (true) or cleared, in order
    QList<std::pair<QString, QVariant>> values; // fields set, in order
    QString page; // a page to bring to the front; empty: the one of `focus`, or the current one
    QString focus; // a field to put the focus on; empty: where it is
    // The save: the number the stored report got (or kept).
    QString number;

    bool passed() const { return kind == Kind::Passed; }

    void mark(const QString &name) { marks.append({name, true}); }
    void clear(const QString &name) { marks.append({name, false}); }
};

} // namespace kalvestra::ui::editor
