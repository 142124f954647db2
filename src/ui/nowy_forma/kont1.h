#pragma once

#include "ui/nowy_forma/editorstate.h"
#include "ui/nowy_forma/outcome.h"

#include <array>

namespace kalvestra::ui::editor {

// How a passed page-1 check prepares pages 2 and 3 for the counts and the ship type.
struct PagesSetup
{
    QString page2Caption; // "STATKI POD BALASTEM", "PASAŻEROWIE" or "STATKI POD BALASTEM/PASAŻEROWIE"
    std::array<bool, 3> options{}; // page 2's entry options 1 passengers, 2 ballast, 3 cargo enabled
    bool disablePage3 = false; // else page 3 stays as it was
    bool liczba4a = false; // the returning-passengers field enabled (departure of type '36')
};

// The set-up for the page's counts, direction and type.
PagesSetup pagesSetup(const report::Page1 &page);

// Marks deleted the work rows the set-up leaves no room for (passenger rows without calls with
// cargo, ballast rows without calls in ballast, returning-passenger rows where the field is
// disabled) and takes them off the sums.
void applyToWorkRows(const PagesSetup &setup, const report::Page1 &page, EditorState &state);

// `kont1`: the check of page 1 as a whole, in its thirteen steps. It reads the buffer (the
// window copies page 1 into `state.page1` first; the check may set counts to 0 there, which the
// window shows afterwards), asks its questions through the prompter, and returns:
// - Passed: `blad1` cleared, page 2 enabled and pages 2 and 3 set up (the outcome's `setup`,
//   already applied to the work rows);
// - Failed: `blad1` set, the focus on the field concerned;
// - GivenUp: `koniec` set, the focus on "Zakończ";
// - Closed: new mode, the user gave up an incomplete page 1 ("Zakończ" shown red and bold).
struct Kont1Result
{
    Outcome outcome;
    std::optional<PagesSetup> setup;
};
Kont1Result kont1(EditorState &state, const EditorEnv &env);

} // namespace kalvestra::ui::editor
