#pragma once

#include "core/report/page1.h"
#include "ui/nowy_forma/outcome.h"

#include <QStringList>

// Cases shared by the tests of the editor's whole-page checks.
namespace editorcases {

// An arrival with cargo of a ship whose particulars are all there, on 10 March of the processed
// year: page 1 passes as it is.
inline kalvestra::report::Page1 completePage()
{
    kalvestra::report::Page1 page;
    page.nr_statku = QStringLiteral("1234567");
    page.nr_wywolaw = QStringLiteral("SPAB");
    page.nazwa_stat = QStringLiteral("DAR MŁODZIEŻY");
    page.kod_ban4 = QStringLiteral("PL");
    page.typ_statku = QStringLiteral("10");
    page.nosnosc = 10000;
    page.poj_brutto = 1000;
    page.poj_netto = 900;
    page.kod_ban2 = QStringLiteral("PL");
    page.kierunek = kalvestra::report::Direction::Arrival;
    page.lad_lad = true;
    page.liczba_lad = 1;
    page.dzien = QStringLiteral("10");
    page.mc = QStringLiteral("03");
    page.rok = QStringLiteral("2024");
    return page;
}

// Ticks exactly the kinds named, e.g. "lad_lad,bal_lad".
inline void tick(kalvestra::report::Page1 &page, const QString &kinds)
{
    const QStringList names = kinds.split(u',', Qt::SkipEmptyParts);
    page.bal_lad = names.contains(QStringLiteral("bal_lad"));
    page.lad_bal = names.contains(QStringLiteral("lad_bal"));
    page.lad_lad = names.contains(QStringLiteral("lad_lad"));
    page.bal_bal = names.contains(QStringLiteral("bal_bal"));
}

// The names an outcome leaves marked, its marks and clearings applied in order.
inline QStringList marked(const kalvestra::ui::editor::Outcome &outcome)
{
    QStringList names;
    for (const auto &[name, on] : outcome.marks) {
        names.removeAll(name);
        if (on)
            names.append(name);
    }
    names.sort();
    return names;
}

} // namespace editorcases
