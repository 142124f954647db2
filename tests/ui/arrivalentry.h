/*
 * Makes the fake look-ups know one ship, then fills page 1 through the editor's form and puts a
 * cargo row straight into the editor's state; only the date varies with the caller.
 */
#pragma once

#include "fakereportlookups.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QDate>

// Page 1 of an arrival "ładunek / balast" of one call on the day, as the user leaves it, and a
// cargo row of page 3. The ship is the one an earlier report names.
inline void enterArrival(kalvestra::ui::nowy_formaModel &editor, FakeReportLookups &lookups, const QDate &day)
{
    using namespace kalvestra;
    using namespace kalvestra::ui::editor;
    // Stored under "Code:9074729" before the form is touched, so a look-up by code made during the
    // filling already finds the ship. The values set below repeat these particulars; change both
    // together.
    lookups.shipsFound.insert(FakeReportLookups::shipKey(report::ShipKey::Code, QStringLiteral("9074729")),
                              {QStringLiteral("9074729"), QString(), QStringLiteral("NORD"), QStringLiteral("PL"),
                               QStringLiteral("10"), 1500, 1000, 800, QStringLiteral("PL")});
    fieldflow::FormModel &form = editor.form();
    form.setValue(Nr_kodowy, QStringLiteral("9074729"));
    form.setValue(Nazwa_statku, QStringLiteral("NORD"));
    form.setValue(Kod_bandery, QStringLiteral("PL"));
    form.setValue(Typ_kod, QStringLiteral("10"));
    form.setValue(Nosnosc, QStringLiteral("1500"));
    form.setValue(Poj_brutto, QStringLiteral("1000"));
    form.setValue(Poj_netto, QStringLiteral("800"));
    form.setValue(Kod_kraju_p, QStringLiteral("PL"));
    form.setValue(kier, 1);
    form.setValue(ruch2, true);
    form.setValue(l_lad, QStringLiteral("1"));
    // Day and month are padded to two digits, the year is not: 5 March 2026 gives "05", "03" and
    // "2026".
    form.setValue(dzien, QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')));
    form.setValue(mc, QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')));
    form.setValue(rok, QString::number(day.year()));
    // This row bypasses the form, so no setValue call runs for it.
    kalvestra::store::Record cargo = editor.state().pom_przewozy.blank();
    cargo.set(u"port_id", QStringLiteral("DEHAM0001")).set(u"kod_tow", QStringLiteral("111")).set(u"waga_tow", 500);
    editor.state().pom_przewozy.append(cargo);
}
