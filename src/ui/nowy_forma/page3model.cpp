#include "ui/nowy_forma/page3model.h"

#include "core/report/portlimits.h"
#include "ui/nowy_forma/editornames.h"

namespace kalvestra::ui::editor {

using report::Direction;
namespace Exit = fieldflow::Exit;

Page3Model::Page3Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, PortLists &ports)
    : m_form(form)
    , m_state(state)
    , m_env(env)
    , m_ports(ports)
{ }

void Page3Model::declare()
{
    m_state.pom_przewozy.setColumns({
        {{QStringLiteral("Port"), 24}, QStringLiteral("port")},
        {{QStringLiteral("Kraj"), 16}, QStringLiteral("kraj")},
        {{QStringLiteral("Kod MCA"), 9}, QStringLiteral("port_id")},
        {{QStringLiteral("Nazwa towaru"), 24}, QStringLiteral("towar")},
        {{QStringLiteral("Kod    towaru"), 6}, QStringLiteral("kod_tow")},
        {{QStringLiteral("Waga   brutto"), 8, false, true}, QStringLiteral("waga_tow")},
        {{QStringLiteral("Kod    grupy"), 8}, QStringLiteral("kod_lad")},
        {{QStringLiteral("Jednostki ogółem"), 8, false, true}, QStringLiteral("licz_o")},
        {{QStringLiteral("Jednostki puste"), 8, false, true}, QStringLiteral("licz_p")},
        {{QStringLiteral("Jednostki z ładunkiem"), 8, false, true}, QStringLiteral("licz_w")},
    });
    const auto guard = [this] { return !m_state.koniec; };
    m_form.addField({.name = kraj3, .value = QString(), .page = Strona3, .guard = guard});
    m_form.addField({.name = Port3, .value = QString(), .page = Strona3, .guard = guard});
    m_form.addField({.name = grid_przewozy, .page = Strona3, .grid = &m_state.pom_przewozy, .guard = guard});
    m_form.addLabel({.name = lbl_naglowek3});
    m_form.addLabel({.name = lbl_kraj3, .caption = QStringLiteral("Kraj"), .buddy = kraj3});
    m_form.addLabel({.name = lbl_Port3, .buddy = Port3});
    m_form.addLabel({.name = lbl_Towar, .caption = QStringLiteral("Nazwa towaru")});
    m_form.addLabel({.name = lbl_waga_tow, .caption = QStringLiteral("Waga brutto")});
    m_form.addLabel({.name = lbl_razem, .caption = QString()});
    showDirection(Direction::Arrival);
}

Exit::Result Page3Model::activated()
{
    return Exit::Accept{};
}

void Page3Model::entered() { }

void Page3Model::showDirection(Direction direction)
{
    const bool out = direction == Direction::Departure;
    m_form.setCaption(lbl_naglowek3,
                      out ? QStringLiteral("Załadunek w porcie meldunkowym (wyjście statku)")
                          : QStringLiteral("Wyładunek w porcie meldunkowym (wejście statku)"));
    m_form.setCaption(lbl_Port3,
                      out ? QStringLiteral("Przewidywany port wyładunku") : QStringLiteral("Port załadunku towarów"));
}

void Page3Model::showTotals()
{
    const Sums &s = m_state.sums;
    m_form.setCaption(lbl_razem,
                      QStringLiteral("Razem -") + report::rightAligned(s.sumawag, 8) + report::rightAligned(s.sumaog, 8)
                          + report::rightAligned(s.sumapus, 6) + report::rightAligned(s.sumawyp, 6));
}

void Page3Model::reset()
{
    for (const QString &label : {lbl_Port3, lbl_Towar, lbl_waga_tow})
        m_form.clearMark(label);
    showTotals();
}

} // namespace kalvestra::ui::editor
