#pragma once

#include "core/fieldflow/formmodel.h"
#include "ui/nowy_forma/editorstate.h"
#include "ui/nowy_forma/portlists.h"

namespace kalvestra::ui::editor {

// Page 3 of the report editor, "ŁADUNKI": cargo by port, goods and cargo group, with the rules
// that tie the group to the goods, the units, the weight per unit, the ship type and the
// deadweight. Its controls are fields of the editor's form on the page `strona3`; its rows are
// the state's `pom_przewozy`, its totals `sumawag`, `sumaog`, `sumapus`, `sumawyp`.
class Page3Model
{
public:
    Page3Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, PortLists &ports);

    void declare();

    // The page came to the front by the user's choice, after page 1 passed its check where it
    // had to: refused (page 2 in front) while option 3 of page 2 is not chosen.
    fieldflow::Exit::Result activated();
    // Option 3 of page 2 gives the page the focus: the entry fields cleared.
    void entered();
    // The heading and the port label by direction.
    void showDirection(report::Direction direction);
    // "Razem - " and the four totals.
    void showTotals();
    // Entered anew (the next report, the departure follow-up): the entry fields and lists empty.
    void reset();

    // The row actions: "Dopisz" (the entry checked once more and added), the Delete button
    // (delete, or in the update modes delete and restore), "Edycja wiersza" (update modes).
    void dopisz();
    void usun();
    void edycja();

private:
    fieldflow::FormModel &m_form;
    EditorState &m_state;
    const EditorEnv &m_env;
    PortLists &m_ports;
};

} // namespace kalvestra::ui::editor
