/*
 * Builds the main menu from a table of pads and items, in which each item names its action as a
 * member of MenuActions. The table is walked once per call, and the actions given are looked up
 * and connected as the items are made. The last entry, Koniec, stands on the bar itself without a
 * menu.
 */
#include "mainmenu.h"

#include <QMenuBar>

namespace kalvestra::app {
namespace {

struct Item
{
    const char *text; // with '&' before the access key; nullptr: a separator
    // A pointer to member, so the table needs no MenuActions object; addItem resolves it against
    // the one passed in.
    std::function<void()> MenuActions::*action;
};

struct Pad
{
    const char *text;
    QList<Item> items;
};

void addItem(QMenu &menu, const Item &item, const MenuActions &actions)
{
    QAction *action = menu.addAction(QString::fromUtf8(item.text));
    // The name is the text without its access key mark: "&Nowy" becomes "Nowy".
    action->setObjectName(QString::fromUtf8(item.text).remove(QLatin1Char('&')));
    // A copy, because the caller's MenuActions may be gone when the item is clicked; in
    // Application::loggedIn it is a local.
    const std::function<void()> run = actions.*item.action;
    // Calling an empty std::function throws, so such an item is shown but left unconnected.
    if (run)
        QObject::connect(action, &QAction::triggered, action, [run] { run(); });
}

} // namespace

void installMainMenu(QMenuBar &bar, const MenuActions &actions)
{
    // clang-format off
    const QList<Pad> pads{
        {"  &Formularz", {{"&Nowy", &MenuActions::nowy},
                          {"&Aktualizacje", &MenuActions::aktualizacje},
                          {nullptr, nullptr},
                          {"&Zestawienie", &MenuActions::zestawienie}}},
        {"&Dane", {{"&Kontrola wejść\\wyjść", &MenuActions::kontrola},
                   {"&Wysyłka", &MenuActions::wysylka}}},
        {"   &Administracja", {{"&Przetwarzane porty", &MenuActions::przetwarzanePorty},
                               {"&Zmiana hasła", &MenuActions::zmianaHasla},
                               {"Przetwarzany &miesiąc", &MenuActions::przetwarzanyMiesiac},
                               {"&Nowi użytkownicy", &MenuActions::nowiUzytkownicy},
                               {"&Reorganizacja roku", &MenuActions::reorganizacja}}},
        {"   Po&moc", {{"&Opis programu", &MenuActions::withoutAction},
                       {nullptr, nullptr},
                       {"&Informacja o programie", &MenuActions::informacja},
                       {nullptr, nullptr},
                       {"&Listowanie statków z wybranego pliku do wysyłki", &MenuActions::listowanie},
                       {nullptr, nullptr},
                       {"In&deksowanie tabel", &MenuActions::indeksowanie}}},
    };
    // clang-format on
    bar.clear();
    for (const Pad &pad : pads) {
        QMenu *menu = bar.addMenu(QString::fromUtf8(pad.text));
        menu->setObjectName(QString::fromUtf8(pad.text).remove(QLatin1Char('&')).trimmed());
        for (const Item &item : pad.items) {
            // Must come before addItem: a separator's action pointer is null too and cannot be
            // resolved.
            if (!item.text) {
                menu->addSeparator();
                continue;
            }
            addItem(*menu, item, actions);
        }
    }
    QAction *koniec = bar.addAction(QStringLiteral("   K&oniec"));
    koniec->setObjectName(QStringLiteral("Koniec"));
    if (actions.koniec)
        QObject::connect(koniec, &QAction::triggered, koniec, [run = actions.koniec] { run(); });
}

} // namespace kalvestra::app
