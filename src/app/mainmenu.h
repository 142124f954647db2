#pragma once

#include <QString>
#include <functional>

class QMenuBar;

namespace kalvestra::app {

// What the items of the main menu do. An empty action opens nothing: its window is not part of
// the program yet.
struct MenuActions
{
    std::function<void()> nowy, aktualizacje, zestawienie;
    std::function<void()> kontrola, wysylka;
    std::function<void()> przetwarzanePorty, zmianaHasla, przetwarzanyMiesiac, nowiUzytkownicy, reorganizacja;
    std::function<void()> informacja, listowanie, indeksowanie;
    std::function<void()> koniec;
    // Items without an action of their own ("Opis programu").
    std::function<void()> withoutAction;
};

// Replaces the menu bar's pads by the main menu: "  Formularz", "Dane", "   Administracja",
// "   Pomoc" and "   Koniec", each with its access key (Alt+F, Alt+D, Alt+A, Alt+M, Alt+O).
void installMainMenu(QMenuBar &bar, const MenuActions &actions);

} // namespace kalvestra::app
