/*
 * Builds the window titles, a fixed one and one from the context, where a month that is no number
 * reaches FMIES as 0.
 */
#include "caption.h"

#include "routines.h"

namespace kalvestra {

QString startupCaption()
{
    return QStringLiteral("AGENCI -  KALVESTRA v.1.10");
}

QString NaglG(const Context &context, Prompter &prompter)
{
    return QStringLiteral("KALVESTRA v.1.10 -  ") + context.pelport_naz.trimmed().toUpper() + QStringLiteral(" - ")
        + FMIES(context.pelmies.toInt(), 2, prompter) + QLatin1Char(' ') + context.pelrok + QLatin1Char(' ')
        + context.pel_agent;
}

} // namespace kalvestra
