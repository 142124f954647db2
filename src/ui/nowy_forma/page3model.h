#pragma once

#include "core/fieldflow/formmodel.h"
#include "core/report/page3rules.h"
#include "ui/nowy_forma/editorstate.h"
#include "ui/nowy_forma/portlists.h"
#include "ui/nowy_forma/verdicts.h"

namespace kalvestra::ui::editor {

// Page 3 of the report editor, "ŁADUNKI": cargo by port, goods and cargo group, with the rules
// that tie the group to the goods, the units, the weight per unit, the ship type and the
// deadweight. Its controls are fields of the editor's form on the page `strona3`; its rows are
// the state's `pom_przewozy`, its totals `sumawag`, `sumaog`, `sumapus`, `sumawyp`.
//
// A control's label turns red by marking the control itself: `Port3` (the port label), `Towar`
// (the goods label), `kod_lad` (both group labels), `waga_tow` (the weight label), `liczba_o`
// (the units label). The number fields hold their digits as text, "0" when empty.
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
    using Result = fieldflow::Exit::Result;

    void declareFields();
    void declareLabels();

    Answer ask(const Message &message) const;
    QString text(const QString &field) const { return m_form.text(field); }
    void setNumber(const QString &field, qint64 value);
    bool update() const { return isUpdate(m_state.mode); }
    bool cargoOption() const; // option 3 of page 2 chosen
    report::Direction direction() const;
    QString group() const; // the chosen cargo group's code
    report::Page3Facts facts() const; // what the page's checks read now
    VerdictBinding binding() const;

    // Country and port.
    Result enterPort();
    void portChanged();
    Result leavePort();
    void takePort();
    // Goods.
    bool goodsKey(int key);
    Result leaveGoods();
    Result enterGoodsCode();
    // Cargo group.
    bool groupKey(int key);
    Result leaveGroup();
    bool duplicateKept(); // step a: false when the user refused to change the existing row
    Result goodsInGroup(const report::CargoGroupRules &rules);
    Result unitsCarryGoods();
    // Weight and units.
    bool unitsTake();
    bool emptyTake();

    fieldflow::FormModel &m_form;
    EditorState &m_state;
    const EditorEnv &m_env;
    PortLists &m_ports;
    PortChoice m_port;
};

} // namespace kalvestra::ui::editor
