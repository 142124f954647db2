#pragma once

#include "core/fieldflow/input.h"
#include "core/report/page1rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kalvestra::ui::editor {

// The control a page-1 field is shown in.
enum class Control {
    Edit,
    Display, // a code the list beside it fills: read-only
    List,
    Options, // an option group, the options numbered from 1
    Tick,
    Button,
};

// When a page-1 field refuses the focus.
enum class Guard {
    None,
    Unlocked, // while the ship's particulars are locked (the departure follow-up)
    NotDeparting, // during the departure follow-up of new mode: the value stays as saved
    WhileEmpty, // a code field once filled: it shows what its list chose
    Page, // the page's own rule, bound by the page
};

// A label of a field (the field is its buddy) with its caption.
struct FieldLabel
{
    const QString &name;
    QString caption;
};

// Where the page's grid shows a field: its row, its labels in `column` (0 or 2) one above the
// other and the field in the next column.
struct GridPlace
{
    int row;
    int column;
};

// One field of page 1, in tab order: its control, labels and place on the page, the `statki`
// column it edits (a constant of store::col::statki; `dzien`, the day of `data_r`, is the page's
// own name) and the buffer member that holds it (a stored column without one goes in the buffer's
// `more`), its input rules beside the column's width, its guard, entry rule and exit check.
struct Page1Field
{
    const QString &name;
    Control control = Control::Edit;
    QList<FieldLabel> labels{};
    std::optional<GridPlace> place{}; // none: the page lays the control out itself
    QStringList captions{}; // the options', the tick's or the button's texts
    QStringView column{};
    bool stored = true; // the column is stored as the field holds it (the date is the page's own)
    QString report::Page1::*text = nullptr;
    qint64 report::Page1::*number = nullptr;
    bool report::Page1::*tick = nullptr;
    fieldflow::Input input{};
    const QString *list = nullptr; // a code field: the list whose chosen row it shows
    Guard guard = Guard::Unlocked;
    const QString *marks = nullptr; // what its rules mark; none: the field
};

// The fields of page 1 in tab order.
const QList<Page1Field> &page1Fields();

// The page-1 field of a name; the name must be one of the table's.
const Page1Field &page1Field(const QString &name);

// The page-1 field that holds a `statki` column; none for a column the page does not enter.
const Page1Field *page1FieldOf(QStringView column);

// The page's headings and notes: labels of no field, with their captions (empty: set by the page).
const QList<FieldLabel> &page1Headings();

} // namespace kalvestra::ui::editor
