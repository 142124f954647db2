/*
 * Builds the information window's lines as plain data, in the order they are shown: some are text
 * alone, others pair a caption with a value taken from the context.
 */
#include "ui/info/infomodel.h"

#include "ui/info/infonames.h"

#include <QDir>

namespace kalvestra::ui {

using namespace names::info;

QList<InfoLine> infoLines(const Context &context)
{
    // Leads the agent's two values on screen; the window strips it for screen readers, so "-  12"
    // is read as "12".
    const QString beside = QStringLiteral("-  ");
    return {
        {lbl_wersja, {}, QStringLiteral("KALVESTRA ver 1.10")},
        {lbl_autorzy,
         {},
         QStringLiteral("Autorzy systemu: zespół programistów KALVESTRA\n"
                        "Kontakt z autorami: przez administratora systemu w biurze Agenta")},
        {lbl_uzytkownik, {}, QStringLiteral("Użytkownik systemu:")},
        {lbl_agent, agent, QStringLiteral("Imię i nazwisko "), beside + context.pel_agent},
        {lbl_nip, nip, QStringLiteral("NIP / NIS (nr identyfikcji statystycznej)        "), beside + context.pel_nipag},
        {lbl_sciezka, sciezka, QStringLiteral("Ścieżka dostępu do aplikacji :"),
         QDir::toNativeSeparators(context.kat_glow)},
    };
}

} // namespace kalvestra::ui
