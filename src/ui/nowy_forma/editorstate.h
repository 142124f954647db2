#pragma once

#include "core/context.h"
#include "core/prompter.h"
#include "core/report/page1.h"
#include "core/report/reportlookups.h"
#include "store/columns.h"
#include "store/record.h"
#include "store/worktable.h"

#include <QDate>
#include <optional>

namespace kalvestra::ui::editor {

// The four modes of the report editor: new reports one after another (`nowy_forma`), and edit,
// correction and view of one stored report (`form_aktu`, chosen by `pelwyb` 'E', 'K', 'P').
enum class Mode { New, Edit, Correction, View };

// The mode `pelwyb` selects; none for another letter.
std::optional<Mode> updateMode(const QString &pelwyb);
inline bool isUpdate(Mode mode)
{
    return mode != Mode::New;
}

// What the editor has entered so far: sums of the work rows as the pages last computed them.
struct Sums
{
    qint64 sumapas = 0; // passengers (work rows without `bal`)
    qint64 sumabal = 0; // calls in ballast (work rows with `bal`)
    qint64 sumawag = 0; // gross weight of cargo, tonnes
    qint64 sumaog = 0; // cargo units in total
    qint64 sumapus = 0; // empty cargo units
    qint64 sumawyp = 0; // loaded cargo units

    bool operator==(const Sums &) const = default;
};

// The sums of the live rows of the two work tables.
Sums sumsOf(const store::WorkTable &pom_pasazer, const store::WorkTable &pom_przewozy);

// The fields of a cargo row as the editor's work table and the stored `przewozy` name them: the
// editor loads a stored report's rows and saves its own by them.
struct CargoColumn
{
    store::Column work;
    store::Column stored;
};
// clang-format off
inline constexpr CargoColumn CargoColumns[] = {
    {store::col::pom_przewozy::port_id, store::col::przewozy::id_kod_por},
    {store::col::pom_przewozy::kod_tow, store::col::przewozy::kod_tow},
    {store::col::pom_przewozy::waga_tow, store::col::przewozy::waga_tow},
    {store::col::pom_przewozy::kod_lad, store::col::przewozy::kod_lad},
    {store::col::pom_przewozy::licz_o, store::col::przewozy::l_jed_o},
    {store::col::pom_przewozy::licz_p, store::col::przewozy::l_jed_pus},
    {store::col::pom_przewozy::licz_w, store::col::przewozy::l_jed_wyp},
};
// clang-format on

// The state of one report editor: its mode, the page-1 buffer, its properties and the two work
// tables of the report being entered. The editor's rules (the page checks, `kont1`, the save)
// read and change it; the window's model shows it.
struct EditorState
{
    explicit EditorState(Mode mode);

    Mode mode;
    report::Page1 page1;
    bool koniec = false; // entry finished: look only
    bool blokuj = false; // the ship's particulars locked (departure follow-up)
    bool wychodzi = false; // departure follow-up in progress (new mode only)
    bool blad1 = true; // page 1 to be checked again before pages 2 and 3 are used
    bool blad2 = false; // a whole-report check of the current save failed
    Sums sums;
    // The update modes: a work row whose edit is pending on page 2 (`rekpa`) or page 3 (`rekp`),
    // its index in the work table plus one, 0 for none; `edy` while either is pending.
    bool edy = false;
    int rekp = 0;
    int rekpa = 0;
    // The update modes: the stored report's `statki` row as it was read (its record number is
    // `nowynr`); the row is rewritten in place in edit mode.
    std::optional<store::Record> stored;
    store::WorkTable pom_pasazer;
    store::WorkTable pom_przewozy;

    // The stored report's number (update modes), or none (new mode).
    std::optional<QString> ownNumber() const;
};

// What the editor's rules work with besides the state.
struct EditorEnv
{
    const Context &context; // pelport, pelport_naz, pelrok, pelmies, pel_nipag, pel_nrform
    const report::ReportLookups &lookups;
    Prompter &prompter;
    QDate today;
};

// The page-1 buffer of a stored report, and the page-1 fields of a `statki` row written from a
// buffer (the stored fields of page 1's table, the direction and the language; the others are
// left as they are). The day is the day of
// `data_r`, or none when the report covers more than one call; the month and year are those of
// `data_r` (the processed ones where it is empty).
report::Page1 page1Of(const store::Record &statki, const Context &context);
void writePage1(const report::Page1 &page, store::Record &statki);

} // namespace kalvestra::ui::editor
