#pragma once

#include "core/fieldflow/formmodel.h"
#include "ui/nowy_forma/editorstate.h"
#include "ui/nowy_forma/portlists.h"

#include <functional>

namespace kalvestra::ui::editor {

// Page 2 of the report editor: the passengers who end or start their journey at the reporting
// port and the calls in ballast, port by port, and the returning passengers of a cruise ship;
// option 3 hands over to page 3. Its controls are fields of the editor's form on the page
// `strona2`; its rows are the state's `pom_pasazer`, its sums `sumapas` and `sumabal`.
class Page2Model
{
public:
    // `cargoChosen`: option 3 was accepted; the editor enables page 3 and gives it the focus.
    Page2Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, PortLists &ports,
               std::function<void()> cargoChosen);

    // Adds the page's fields, labels and the grid's columns to the form.
    void declare();

    // The page came to the front by the user's choice, after page 1 passed its check where it
    // had to: the page's own activation (the column-4 header, the sum, the focus).
    fieldflow::Exit::Result activated();
    // The captions that follow the direction (page 1's choice, the update modes' activation, the
    // departure follow-up) and the returning-passengers field.
    void showDirection(report::Direction direction);
    // The sum label and sum of the chosen option (the update modes' activation).
    void showSum();
    // The update modes' opening: the option preset by the stored report, none of its actions run.
    void presetOption();
    // Entered anew (the next report, the departure follow-up): no option chosen and all three
    // enabled, the entry fields and lists empty, the sum 0.
    void reset();

private:
    fieldflow::FormModel &m_form;
    EditorState &m_state;
    const EditorEnv &m_env;
    PortLists &m_ports;
    std::function<void()> m_cargoChosen;
};

} // namespace kalvestra::ui::editor
