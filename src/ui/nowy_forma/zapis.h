#pragma once

#include "store/reportrepository.h"
#include "ui/nowy_forma/kont1.h"

namespace kalvestra::ui::editor {

// "Zapisz formularz": the whole-report checks, then the write, in the fourteen steps of the
// save. Every stop comes before the first write, so a stopped save writes nothing. Returns:
// - Passed: the report is stored (new and correction mode under a new number, edit mode under
//   its own), its number in the outcome; what follows the write (messages, the departure
//   follow-up, the next report, closing) is the window's;
// - Failed: the save stopped; the outcome says which page and field the user is sent to, and
//   what is marked or filled there;
// - GivenUp: `koniec` set (the update modes' final gate answered No, or `kont1` given up);
// - Closed: the user chose to close the editor without saving.
// The work tables get the port and number of the report; rows marked deleted are never written.
// A failure of the store is thrown on (the error handler reports it), with nothing written.
Outcome zapisz(EditorState &state, const EditorEnv &env, store::ReportRepository &reports);

// The `statki` row of a save in the state's mode (step 12's table): the page-1 buffer, the date
// of the call, the working context; in edit mode over the stored row.
store::Record statkiRow(const EditorState &state, const EditorEnv &env, const QDate &callDate);

} // namespace kalvestra::ui::editor
