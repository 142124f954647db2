#pragma once

#include "core/fieldflow/formmodel.h"
#include "core/report/reportlookups.h"
#include "ui/nowy_forma/editorstate.h"
#include "ui/nowy_forma/page1fields.h"
#include "ui/nowy_forma/verdicts.h"

#include <functional>
#include <optional>
#include <utility>

namespace kalvestra::ui::editor {

// What page 1 asks of the rest of the editor.
struct Page1Hooks
{
    // "Następna strona".
    std::function<void()> nextPage = [] {};
    // A direction was chosen (also by the program: the update modes' activation, the departure
    // follow-up): the captions and the returning-passengers field of pages 2 and 3 follow it.
    std::function<void(report::Direction)> directionChosen = [](report::Direction) {};
    // The dictionary option changed: the lists of every page and the work rows' countries follow.
    std::function<void(report::Language)> languageChosen = [](report::Language) {};
};

// Page 1 of the report editor, "INFORMACJE WSTĘPNE": the ship's particulars and the call, each
// control with its entry guard and exit check, the ship look-up of new mode, the tonnage limits
// of the reporting port, the voyage kinds and counts, the day list and the month, the direction
// captions and the dictionary option. Its controls are fields of the editor's form on the page
// `strona1`, in the order of the page's table of fields; the state's page-1 buffer is what they
// hold (`sync` copies them into it, `show` back). The fields, their labels and their checks come
// from the page's table (page1fields.h) and its rules (core/report/page1rules.h); the model binds
// them to the form and adds the page's own handlers.
class Page1Model
{
public:
    Page1Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, Page1Hooks hooks);

    // Adds the page's fields and labels to the form (the page itself is the form's already).
    void declare();

    // The buffer from the controls, and the controls from the buffer (lists show the chosen rows).
    void sync();
    void show();

    // The lists of the page in a dictionary language; the chosen codes stay.
    void setLists(report::Language language);
    // The day list for a month of a year.
    void setDays(int month, int year);
    // The header of new mode ("Port:  ..." and "miesiąc - ...") or of the update modes
    // ("Numer formularza" / "Formularz korygowany" and the number).
    void setHeader();
    // The direction captions of page 1 for the buffer's direction, and the hook.
    void showDirection();
    // The enabled states of the four kinds and the two counts from the buffer's ticks (the update
    // modes' opening, the next report). The user's ticks change them one by one as they come.
    void enableKinds();

    // After a saved arrival, Yes to the departure: direction "wyjście" alone enabled, the
    // departure captions, counts kept and enabled, the focus on the count with cargo.
    void startDeparture();
    // The next report of new mode: every field blank, lists showing nothing, both directions,
    // the kinds and counts enabled, marks cleared, `blokuj` and `wychodzi` cleared, the Polish
    // dictionary (`languageChosen` called when it was English) with the focus on "polski" (the
    // caller clears `koniec` first, and sets pages 2 and 3 itself: no direction is chosen, so
    // `directionChosen` is not called).
    void reset();

private:
    using Result = fieldflow::Exit::Result;

    fieldflow::Field field(const Page1Field &entry);
    void bind(fieldflow::Field &field); // the page's own handlers beside the table's
    std::function<bool()> guard(const Page1Field &entry);
    report::Page1Facts facts(const report::Page1 &page) const;
    VerdictBinding binding() const;
    Result decide(const Page1Field &entry, report::Verdicts (*rule)(const report::Page1Facts &));

    void showCaptions(); // page 1's own direction captions
    report::Page1 onPage() const; // the buffer as the controls hold it
    QString text(const QString &field) const;
    bool chosen(const QString &list) const; // a row of the list is chosen
    void choose(const QString &list, const QString &code, const QString &key); // the list and its code field
    void codeFollows(const QString &list); // the code beside a list shows its chosen row

    void lookUp(report::ShipKey key, const QString &value);
    Result leaveCode();
    Result leaveCallSign();
    Result leaveName();
    bool typeKey(int key);
    void directionChanged();
    void kindTicked(report::Kind kind);
    void enableCountOf(report::Kind kind);
    bool countTakes(const QString &count);
    void languageChanged();

    fieldflow::FormModel &m_form;
    EditorState &m_state;
    const EditorEnv &m_env;
    Page1Hooks m_hooks;
    // The key and value of the last ship look-up: leaving the field again unchanged (a return to
    // the page puts the focus there) must not undo what the user corrected since.
    std::optional<std::pair<report::ShipKey, QString>> m_lookedUp;
};

} // namespace kalvestra::ui::editor
