#include "ui/nowy_forma/page2model.h"

#include "core/report/portlimits.h"
#include "ui/nowy_forma/editornames.h"

namespace kalvestra::ui::editor {

using report::Direction;
namespace Exit = fieldflow::Exit;

Page2Model::Page2Model(fieldflow::FormModel &form, EditorState &state, const EditorEnv &env, PortLists &ports,
                       std::function<void()> cargoChosen)
    : m_form(form)
    , m_state(state)
    , m_env(env)
    , m_ports(ports)
    , m_cargoChosen(std::move(cargoChosen))
{ }

void Page2Model::declare()
{
    m_state.pom_pasazer.setColumns({
        {{QStringLiteral("Nazwa portu"), 30}, QStringLiteral("nazwa_port")},
        {{QStringLiteral("Kraj"), 20}, QStringLiteral("kraj_p")},
        {{QStringLiteral("Kod portu"), 9}, QStringLiteral("id_kod_p")},
        {{QStringLiteral("Liczba pasażerów rozpoczynających podróż / Liczba wyjść statku"), 14, false, true},
         QStringLiteral("liczba")},
        {{QStringLiteral("Turyści"), 8, false, true}, QStringLiteral("liczba_4a")},
        {{QStringLiteral("Balast"), 6},
         {},
         [](const store::Record &row) { return row.flag(u"bal") ? QStringLiteral("TAK") : QStringLiteral("NIE"); }},
    });
    const auto guard = [this] { return !m_state.koniec; };
    const fieldflow::Input count{.width = 6, .digits = true, .selectAll = true, .thousands = true};
    m_form.addField({.name = wprowadza, .value = 0, .page = Strona2, .guard = guard});
    m_form.addField({.name = kraj, .value = QString(), .page = Strona2, .guard = guard});
    m_form.addField({.name = Port, .value = QString(), .page = Strona2, .guard = guard});
    m_form.addField({.name = port_id, .value = QString(), .page = Strona2, .guard = [] { return false; }});
    m_form.addField(
        {.name = kod_portu, .value = QString(), .visible = false, .page = Strona2, .guard = [] { return false; }});
    m_form.addField({.name = ilosc, .value = QStringLiteral("0"), .page = Strona2, .input = count, .guard = guard});
    m_form.addField({.name = liczba_4a, .value = QStringLiteral("0"), .page = Strona2, .input = count, .guard = guard});
    m_form.addField({.name = grid_pasazer, .page = Strona2, .grid = &m_state.pom_pasazer, .guard = guard});

    m_form.addLabel({.name = lbl_wprowadza,
                     .caption = isUpdate(m_state.mode) ? QStringLiteral("Edycja/ dopisanie informacji dotyczących:")
                                                       : QStringLiteral("Wprowadzanie informacji dotyczących:")});
    m_form.addLabel({.name = wprowadza1});
    m_form.addLabel({.name = wprowadza2});
    m_form.addLabel({.name = wprowadza3});
    m_form.addLabel({.name = lbl_kraj, .caption = QStringLiteral("Kraj"), .buddy = kraj});
    m_form.addLabel({.name = lbl_Port, .buddy = Port});
    m_form.addLabel({.name = lbl_port_id, .caption = QStringLiteral("Kod portu MCA"), .buddy = port_id});
    m_form.addLabel({.name = lbl_ilosc, .buddy = ilosc});
    m_form.addLabel({.name = lbl_liczba_4a,
                     .caption = QStringLiteral("Liczba pasażerów wycieczkowca (turystów) wracających "),
                     .buddy = liczba_4a});
    m_form.addLabel({.name = lbl_liczba_4a2,
                     .caption = QStringLiteral("na statek po zejściu na ląd w celach turystycznych"),
                     .buddy = liczba_4a});
    m_form.addLabel({.name = lbl_suma, .caption = QString()});
    showDirection(Direction::Arrival);
}

Exit::Result Page2Model::activated()
{
    return Exit::Accept{};
}

void Page2Model::showDirection(Direction direction)
{
    const bool out = direction == Direction::Departure;
    m_form.setCaption(wprowadza1,
                      out ? QStringLiteral("Pasażerów rozpoczynających podróż w porcie meldunkowym")
                          : QStringLiteral("Pasażerów kończących podróż w porcie meldunkowym "));
    m_form.setCaption(wprowadza2,
                      out ? QStringLiteral("Wyjścia statku pod balastem ")
                          : QStringLiteral("Wejścia statku pod balastem "));
    m_form.setCaption(wprowadza3,
                      out ? QStringLiteral("Załadunku ładunków - rejestracja na następnej stronie")
                              + (isUpdate(m_state.mode) ? QStringLiteral(" ") : QString())
                          : QStringLiteral("Wyładunku ładunków - rejestracja na następnej stronie"));
    m_form.setCaption(lbl_ilosc, out ? QStringLiteral("Liczba wyjść statku") : QStringLiteral("Liczba wejść statku"));
    m_form.setCaption(lbl_Port,
                      out ? QStringLiteral("Port przeznaczenia") : QStringLiteral("Port z którego statek przybył"));
    const bool returning = out && m_form.text(Typ_kod) == QStringLiteral("36");
    m_form.setEnabled(liczba_4a, returning);
    m_form.setGrey(lbl_liczba_4a, !returning);
    m_form.setGrey(lbl_liczba_4a2, !returning);
}

void Page2Model::showSum()
{
    const Sums &s = m_state.sums;
    if (s.sumabal > 0)
        m_form.setCaption(lbl_suma, QStringLiteral("Liczba wejść/wyjść razem - ") + report::rightAligned(s.sumabal, 6));
    else if (s.sumapas > 0)
        m_form.setCaption(lbl_suma, QStringLiteral("Liczba pasażerów razem - ") + report::rightAligned(s.sumapas, 6));
}

void Page2Model::presetOption() { }

void Page2Model::reset()
{
    m_form.setValue(wprowadza, 0);
    for (int option = 1; option <= 3; ++option)
        m_form.setOptionEnabled(wprowadza, option, true);
    m_form.setValue(kraj, QString());
    m_form.setValue(Port, QString());
    m_form.setValue(ilosc, QStringLiteral("0"));
    m_form.setValue(liczba_4a, QStringLiteral("0"));
    for (const QString &label : {lbl_Port, lbl_ilosc})
        m_form.clearMark(label);
    m_form.setCaption(lbl_suma, QStringLiteral("Liczba wejść/wyjść razem - ") + report::rightAligned(0, 6));
}

} // namespace kalvestra::ui::editor
