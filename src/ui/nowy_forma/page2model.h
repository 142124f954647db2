#pragma once

#include "core/fieldflow/formmodel.h"
#include "core/report/page2rules.h"
#include "ui/nowy_forma/editorstate.h"
#include "ui/nowy_forma/portlists.h"
#include "ui/nowy_forma/verdicts.h"

#include <functional>

namespace kalvestra::ui::editor {

// Page 2 of the report editor: the passengers who end or start their journey at the reporting
// port and the calls in ballast, port by port, and the returning passengers of a cruise ship;
// option 3 hands over to page 3. Its controls are fields of the editor's form on the page
// `strona2`; its rows are the state's `pom_pasazer`, its sums `sumapas` and `sumabal`.
//
// A control's label turns red by marking the control itself: `Port` (the port label), `ilosc`
// (the count label), `liczba_4a` (both tourists labels). The number fields hold their digits as
// text, "0" when empty. The sum label `lbl_suma` shows its caption followed by the sum.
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
    // The sum label and sum of the loaded rows (the update modes' activation).
    void showSum();
    // The update modes' opening: the option preset by the stored report, none of its actions run.
    void presetOption();
    // The count label of a passengers option chosen (the window's activation in the update modes
    // sets the direction's captions, view mode no page activation after it).
    void showChosenCount();
    // Entered anew (the next report, the departure follow-up): no option chosen and all three
    // enabled, the entry fields and lists empty, the marks cleared, the sum 0.
    void reset();

    // The row actions: "Dopisz", the Delete button (delete, or in the update modes delete and
    // restore) and "Edycja wiersza" (update modes).
    void dopisz();
    void usun();
    void edycja();

private:
    using Result = fieldflow::Exit::Result;

    void declareFields();
    void declareLabels();

    // The page-1 values as the controls hold them now.
    report::Direction direction() const;
    bool departure() const { return direction() == report::Direction::Departure; }
    bool cruiseDeparture() const; // a departure of a cruise ship, type '36'
    // Page 1 as it holds them now: the direction, the kinds, the counts and the ship type.
    report::Page1 voyage() const;
    bool ballastBothWays() const; // "balast / balast" ticked

    report::Page2Facts facts() const; // what the page's checks read now
    VerdictBinding binding() const;
    int option() const; // the chosen option of `wprowadza`, 0 for none
    bool update() const { return isUpdate(m_state.mode); }
    int edited() const; // the work row whose edit is pending on this page, -1 for none
    Answer ask(const Message &message) const;

    // Captions.
    void showOption(int option); // the port, count and sum labels, the sum and the header
    void showSumOf(int option); // the sum label and sum of option 1 or 2
    void setSum(const QString &caption, qint64 sum);
    void setHeader(int option, bool combined); // `combined`: passengers and calls when both are declared
    void showOptionCaptions(bool out); // the three options' own texts by direction

    // The option group.
    void optionChosen();
    // Country and port.
    Result enterPort();
    void portChanged();
    Result leavePort();
    QString portName() const;
    QString countryName() const;
    // A live row other than `except` with the port and flags; -1 for none.
    int sameRow(const QString &portId, bool bal, bool balast, int except) const;
    // Count and tourists.
    Result leaveCount();
    Result enterTourists();
    Result leaveTourists();
    // The rows.
    void takeOff(const store::Record &row, int sign); // the row's count off (-1) or onto (+1) its sum
    void clearEntry();

    fieldflow::FormModel &m_form;
    EditorState &m_state;
    const EditorEnv &m_env;
    PortLists &m_ports;
    PortChoice m_port;
    std::function<void()> m_cargoChosen;
};

} // namespace kalvestra::ui::editor
