#pragma once

#include "core/prompter.h"

#include <QString>

namespace kalvestra::report {

// The message texts pages 2 and 3 of the editor share, each written once.
inline const QString IncompleteEntry = QStringLiteral("Proszę uzupełnić informacje  ");
inline const QString RestoreQuestion
    = QStringLiteral("Ta pozycja jest już zaznaczona do usunięcia\rCzy chcesz ją przywrócić ?");
// Followed by the number of the live row of the same port and kind.
inline const QString RestoreRefused
    = QStringLiteral("Przed przywróceniem tej pozycji należy zaznaczyć do usunięcia \rwiersz nr ");
inline const QString CargoSetExists
    = QStringLiteral("Dane dla tego zestawu (port+towar+grupa ładunkowa) już istnieją. \r"
                     "Czy chcesz je zmienić ?");

// The notices of pages 2 and 3: "DORVENTA" with OK alone.
inline Message exclamation(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Exclamation);
}
inline Message information(const QString &text)
{
    return dorventa(text, Buttons::Ok, Icon::Information);
}

} // namespace kalvestra::report
