/*
 * Composes the information window's texts from fixed wording and three context values; the list's
 * order is the order on screen.
 */
#include "ui/info/infomodel.h"

#include <QDir>

namespace kalvestra::ui {

QList<InfoLine> infoLines(const Context &context)
{
    const QString beside = QStringLiteral("-  ");
    // Entries with two members leave the value unset, which the window tells apart from an empty
    // one: an agent without a name still gets a value, "-  ".
    return {
        {QStringLiteral("wersja"), QStringLiteral("KALVESTRA ver 1.10")},
        {QStringLiteral("autorzy"),
         QStringLiteral("Autorzy systemu: zespół programistów KALVESTRA\n"
                        "Kontakt z autorami: przez administratora systemu w biurze Agenta")},
        {QStringLiteral("uzytkownik"), QStringLiteral("Użytkownik systemu:")},
        {QStringLiteral("agent"), QStringLiteral("Imię i nazwisko "), beside + context.pel_agent},
        {QStringLiteral("nip"), QStringLiteral("NIP / NIS (nr identyfikcji statystycznej)        "),
         beside + context.pel_nipag},
        {QStringLiteral("sciezka"), QStringLiteral("Ścieżka dostępu do aplikacji :"),
         QDir::toNativeSeparators(context.kat_glow)},
    };
}

} // namespace kalvestra::ui
