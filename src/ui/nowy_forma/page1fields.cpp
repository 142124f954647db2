/*
 * Page 1 is described here as constant data: a table of its fields in tab order, two searches over
 * that table, and a list of the labels that belong to no field. The page's model walks the table
 * to declare the form's fields, to read the controls into the report buffer and to write the
 * buffer back, so one row carries a field through these steps. The lists are function-local
 * statics that do not change once built, which lets other code keep pointers and references to
 * their rows.
 */
#include "ui/nowy_forma/page1fields.h"

#include "store/columns.h"
#include "ui/nowy_forma/editornames.h"

#include <algorithm>

namespace kalvestra::ui::editor {

using report::Page1;
namespace col = store::col;

// A row's text, number or tick member decides how its value is copied. A code and its list are two
// rows: Bandera has no column, while Kod_bandery names it in `list` and holds kod_ban4, so the
// stored value is the code. Rows with stored = false (kier, dzien, mc, rok) are passed over by the
// generic copying and handled by name in onPage and show. A row that names no guard gets
// Guard::Unlocked, so a field that must stay reachable while blokuj is set needs its guard written
// out, as dzien and mc do.
const QList<Page1Field> &page1Fields()
{
    // clang-format off
    static const QList<Page1Field> fields{
        {.name = Nr_kodowy,
         .labels = {{lbl_Nr_kodowy, QStringLiteral("Nr kodowy statku ")}, {lbl_Nr_kodowy2, QStringLiteral("LRN / IMO")}},
         .place = GridPlace{2, 0},
         .column = col::statki::nr_statku, .text = &Page1::nr_statku,
         .input = {.digits = true, .selectAll = true},
         .marks = &Sygnal},
        {.name = Sygnal,
         .labels = {{lbl_Sygnal, QStringLiteral("Sygnał rozpoznawczy")},
                    {lbl_Sygnal2, QStringLiteral("(gdy LRN/IMO nie jest znany )")}},
         .place = GridPlace{2, 2},
         .column = col::statki::nr_wywolaw, .text = &Page1::nr_wywolaw,
         .input = {.capitals = true, .selectAll = true}},
        {.name = Nazwa_statku,
         .labels = {{lbl_Nazwa_statku, QStringLiteral("Nazwa statku")}},
         .place = GridPlace{3, 0},
         .column = col::statki::nazwa_stat, .text = &Page1::nazwa_stat,
         .input = {.capitals = true}},
        {.name = Bandera, .control = Control::List,
         .labels = {{lbl_Bandera, QStringLiteral("Bandera")}},
         .place = GridPlace{4, 0},
         .marks = &Kod_bandery},
        {.name = Kod_bandery, .control = Control::Display,
         .labels = {{lbl_Kod_bandery, QStringLiteral("Kod bandery")}},
         .place = GridPlace{4, 2},
         .column = col::statki::kod_ban4, .text = &Page1::kod_ban4,
         .list = &Bandera, .guard = Guard::WhileEmpty},
        {.name = statek_typ, .control = Control::List,
         .labels = {{lbl_statek_typ, QStringLiteral("Typ statku")},
                    {lbl_statek_typ2, QStringLiteral("(zgodnie z klasyfikacją statku)")}},
         .place = GridPlace{5, 0},
         .guard = Guard::NotDeparting, .marks = &Typ_kod},
        {.name = Typ_kod, .control = Control::Display,
         .labels = {{lbl_Typ_kod, QStringLiteral("Kod statku")}},
         .place = GridPlace{5, 2},
         .column = col::statki::typ_statku, .text = &Page1::typ_statku,
         .list = &statek_typ, .guard = Guard::WhileEmpty},
        {.name = Nosnosc,
         .labels = {{lbl_Nosnosc, QStringLiteral("Nośność (DWT) w tonach")}},
         .place = GridPlace{6, 0},
         .column = col::statki::nosnosc, .number = &Page1::nosnosc,
         .input = {.selectAll = true, .thousands = true},
         .guard = Guard::NotDeparting},
        {.name = Poj_brutto,
         .labels = {{lbl_Poj_brutto, QStringLiteral("Pojemność brutto (GT)")}},
         .place = GridPlace{7, 0},
         .column = col::statki::poj_brutto, .number = &Page1::poj_brutto,
         .input = {.selectAll = true, .thousands = true}},
        {.name = Poj_netto,
         .labels = {{lbl_Poj_netto, QStringLiteral("Pojemność netto (NT)")}},
         .place = GridPlace{7, 2},
         .column = col::statki::poj_netto, .number = &Page1::poj_netto,
         .input = {.selectAll = true, .thousands = true}},
        {.name = Kraj_przew, .control = Control::List,
         .labels = {{lbl_Kraj_przew, QStringLiteral("Przynależność państwowa ")},
                    {lbl_Kraj_przew2, QStringLiteral("przewoźnika/ operatora trans. mors.")}},
         .place = GridPlace{9, 0}},
        {.name = Kod_kraju_p, .control = Control::Display,
         .labels = {{lbl_Kod_kraju_p, QStringLiteral("Kod kraju")}},
         .place = GridPlace{9, 2},
         .column = col::statki::kod_ban2, .text = &Page1::kod_ban2,
         .list = &Kraj_przew, .guard = Guard::WhileEmpty},
        {.name = kier, .control = Control::Options,
         .captions = {QStringLiteral("wejście"), QStringLiteral("wyjście")},
         .column = col::statki::kierunek, .stored = false, .marks = &lbl_kier},
        {.name = ruch1, .control = Control::Tick, .captions = {QStringLiteral("balast / ładunek")},
         .column = col::statki::bal_lad, .tick = &Page1::bal_lad},
        {.name = ruch2, .control = Control::Tick, .captions = {QStringLiteral("ładunek / balast")},
         .column = col::statki::lad_bal, .tick = &Page1::lad_bal},
        {.name = ruch3, .control = Control::Tick, .captions = {QStringLiteral("ładunek / ładunek")},
         .column = col::statki::lad_lad, .tick = &Page1::lad_lad},
        {.name = ruch4, .control = Control::Tick, .captions = {QStringLiteral("balast / balast")},
         .column = col::statki::bal_bal, .tick = &Page1::bal_bal},
        {.name = l_lad,
         .labels = {{lbl_l_lad, QStringLiteral("z ładunkiem/")}, {lbl_l_lad2, QStringLiteral("pasażerami")}},
         .place = GridPlace{15, 0},
         .column = col::statki::liczba_lad, .number = &Page1::liczba_lad,
         .input = {.selectAll = true},
         .guard = Guard::Page, .marks = &lbl_l_lad},
        {.name = l_bal,
         .labels = {{lbl_l_bal, QStringLiteral("pod balastem")}},
         .place = GridPlace{15, 2},
         .column = col::statki::liczba_bal, .number = &Page1::liczba_bal,
         .input = {.selectAll = true},
         .guard = Guard::Page, .marks = &lbl_l_bal},
        {.name = dzien, .control = Control::List, .column = u"dzien", .stored = false,
         .guard = Guard::None, .marks = &lbl_liczba},
        {.name = mc, .column = col::statki::mc, .stored = false, .input = {.digits = true},
         .guard = Guard::None},
        {.name = rok, .control = Control::Display, .column = col::statki::rok, .stored = false, .input = {.digits = true},
         .guard = Guard::Page},
        {.name = slownik, .control = Control::Options,
         .labels = {{lbl_slownik, QStringLiteral("Słownik:")}},
         .captions = {QStringLiteral("polski"), QStringLiteral("angielski")},
         .guard = Guard::Page},
        {.name = dalej, .control = Control::Button, .captions = {QStringLiteral("Następna strona")},
         .guard = Guard::None},
    };
    // clang-format on
    return fields;
}

// Compares the texts of the names, so a copy of a name constant finds the row as well as the
// constant itself.
const Page1Field &page1Field(const QString &name)
{
    const auto &fields = page1Fields();
    const auto found
        = std::find_if(fields.cbegin(), fields.cend(), [&name](const Page1Field &field) { return field.name == name; });
    // Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so the caller has to be sure that the
    // name is in the table; the iterator is dereferenced below without another test.
    Q_ASSERT(found != fields.cend());
    return *found;
}

// Leads from a column that a rule reports back to the control that shows it: nr_statku gives
// Nr_kodowy, and kod_ban4 gives the code field Kod_bandery rather than the list Bandera. A null
// result is a normal answer; Page1Model::binding then uses the column's own text as the control
// name.
const Page1Field *page1FieldOf(QStringView column)
{
    for (const Page1Field &field : page1Fields()) {
        // Qt treats a null view and an empty one as equal. Without the isNull test an empty
        // `column` would match the first row that has no column, Bandera, instead of ending in the
        // null result.
        if (!field.column.isNull() && column == field.column)
            return &field;
    }
    return nullptr;
}

// Page1Model also searches this list to tell page 1's marked labels from those of other pages, so
// a new label without a field belongs here.
const QList<FieldLabel> &page1Headings()
{
    // The first two captions depend on the mode and the report, and setHeader fills them. Those of
    // lbl_liczba and lbl_data are starting texts that showCaptions replaces.
    static const QList<FieldLabel> headings{
        {lbl_naglowek, {}},
        {lbl_miesiac, {}},
        {lbl_dzial1, QStringLiteral("Dział 1.  Informacje o statku")},
        {lbl_dzial2, QStringLiteral("Dział 2. Informacje o ruchu statku  i przewozach ")},
        {lbl_uwaga,
         QStringLiteral(
             "GT i  NT podać zgodnie z Międzynarodową Konwencją o Pomierzaniu Pojemności Statków z 1969 r.")},
        {lbl_kier, QStringLiteral("Kierunek")},
        {lbl_ruch, QStringLiteral("Dotyczy ruchu statku:")},
        // Before a direction is chosen the page reads as for an arrival.
        {lbl_liczba, report::callsCountCaption(report::Direction::None)},
        {lbl_data, report::callDateCaption(report::Direction::None)},
    };
    return headings;
}

} // namespace kalvestra::ui::editor
