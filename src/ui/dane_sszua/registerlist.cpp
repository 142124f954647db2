#include "ui/dane_sszua/registerlist.h"

#include "store/columns.h"
#include "store/schema.h"

namespace kalvestra::ui {
namespace {

namespace col = store::col;

// A column as wide as the report's field it shows, so that no stored value is cut.
int widthOf(store::Column field)
{
    return store::schema::table(field.table()).field(field).width;
}

// The same for a field of digits. Columns are measured in capitals, and a digit takes about two
// thirds of a capital's room: the room left over goes to the ship's name.
int digitsWidthOf(store::Column field)
{
    return (2 * widthOf(field) + 2) / 3;
}

QString yesNo(bool set)
{
    return set ? QStringLiteral("TAK") : QStringLiteral("NIE");
}

} // namespace

RegisterList::RegisterList(store::Database &db, QObject *parent)
    : fieldflow::GridSource(parent)
    , m_register(db)
{ }

void RegisterList::setFilter(store::RegisterFilter filter)
{
    m_filter = std::move(filter);
    reload();
    setCurrent(0);
}

void RegisterList::reload()
{
    m_windows.clear();
    try {
        m_count = m_register.count(m_filter);
    } catch (...) {
        // The list goes empty: rows of the last count would be read again by every repaint while
        // the failure's message is on screen, each opening a message of its own.
        m_count = 0;
        rowsWereReset();
        throw;
    }
    rowsWereReset();
}

const store::RegisterRow *RegisterList::report(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const qint64 window = row / WindowRows;
    auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        if (m_windows.size() >= KeptWindows)
            m_windows.clear();
        // The window after one held goes on from its last row, not through all the rows before it.
        const auto before = m_windows.constFind(window - 1);
        found = m_windows.insert(window,
                                 before != m_windows.cend() && before->size() == WindowRows
                                     ? m_register.rows(m_filter, before->last(), WindowRows)
                                     : m_register.rows(m_filter, window * WindowRows, WindowRows));
    }
    const qsizetype at = row - window * WindowRows;
    // Rows deleted on another workstation since the count leave the window short.
    return at < found->size() ? &found->at(at) : nullptr;
}

int RegisterList::rowCount() const
{
    return int(m_count);
}

QList<fieldflow::GridColumn> RegisterList::columns() const
{
    return {{QStringLiteral("U"), 1},
            {QStringLiteral("W"), 1},
            {QStringLiteral("nrForm"), digitsWidthOf(col::statki::nr_form)},
            {QStringLiteral("Nr statku"), digitsWidthOf(col::statki::nr_statku)},
            {QStringLiteral("Sygnał"), widthOf(col::statki::nr_wywolaw)},
            {QStringLiteral("Bandera"), 14},
            {QStringLiteral("Nazwa statku"), widthOf(col::statki::nazwa_stat)},
            {QStringLiteral("Typ "), widthOf(col::statki::typ_statku)},
            {QStringLiteral("Kier."), widthOf(col::statki::kierunek)},
            {QStringLiteral("Bal/Ład"), 3},
            {QStringLiteral("Ład/Bal"), 3},
            {QStringLiteral("Ład/Ład"), 3},
            {QStringLiteral("Bal/Bal"), 3},
            {QStringLiteral("Data"), 7}, // dd.MM.yyyy: eight digits and two points
            {QStringLiteral("Korekta"), digitsWidthOf(col::statki::nr_forkor)}};
}

QVariant RegisterList::cell(int row, int column) const
{
    const store::RegisterRow *r = report(row);
    if (!r)
        return {};
    const QVariant shown = value(*r, column);
    return shown.typeId() == QMetaType::QDate ? shown.toDate().toString(QStringLiteral("dd.MM.yyyy")) : shown;
}

QVariant RegisterList::value(const store::RegisterRow &r, int column)
{
    switch (column) {
    case 0:
        return r.usuniety;
    case 1:
        return r.wyslany;
    case 2:
        return r.nr_form;
    case 3:
        return r.nr_statku;
    case 4:
        return r.nr_wywolaw;
    case 5:
        return r.kraj;
    case 6:
        return r.nazwa_stat;
    case 7:
        return r.typ_statku;
    case 8:
        return r.kierunek;
    case 9:
        return yesNo(r.bal_lad);
    case 10:
        return yesNo(r.lad_bal);
    case 11:
        return yesNo(r.lad_lad);
    case 12:
        return yesNo(r.bal_bal);
    case 13:
        return r.data_r;
    case 14:
        return r.nr_forkor;
    default:
        return {};
    }
}

QList<QVariantList> RegisterList::table() const
{
    const QList<fieldflow::GridColumn> shown = columns();
    QVariantList captions;
    for (const fieldflow::GridColumn &column : shown)
        captions.append(column.header);
    QList<QVariantList> out{captions};
    QList<store::RegisterRow> page = m_register.rows(m_filter, 0, WindowRows);
    while (!page.isEmpty()) {
        for (const store::RegisterRow &r : page) {
            QVariantList cells;
            for (int column = 0; column < shown.size(); ++column)
                cells.append(value(r, column));
            out.append(cells);
        }
        if (page.size() < WindowRows)
            break;
        page = m_register.rows(m_filter, page.last(), WindowRows);
    }
    return out;
}

} // namespace kalvestra::ui
