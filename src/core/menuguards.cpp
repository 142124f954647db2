/*
 * Decides whether dispatch or reorganisation may go ahead, asking or informing the user through
 * the prompter and leaving the action to the caller.
 */
#include "menuguards.h"

#include "prompter.h"

namespace kalvestra {

bool dispatchAllowed(const Context &context, Prompter &prompter)
{
    switch (context.pel_kontr) {
    case ControlVerdict::Clean:
        return true;
    case ControlVerdict::Errors:
        // Only an explicit Yes lets the dispatch through; any other answer counts as a refusal.
        return prompter.ask({QStringLiteral("W danych za ") + context.pelmies + QStringLiteral(" wystąpiły błędy !\r")
                                 + QStringLiteral("Czy mimo to chcesz wykonac wysyłkę ?"),
                             QStringLiteral("DORVENTA"), Buttons::YesNo, Icon::Question, 0})
            == Answer::Yes;
    case ControlVerdict::NotValid:
        // Leaves the switch for the notice below, which has just an Ok button and ends in a
        // refusal.
        break;
    }
    prompter.ask({QStringLiteral("Proszę wykonać kontrolę wejść/wyjść i poprawić ewentualne błędy !"), QString(),
                  Buttons::Ok, Icon::None, 0});
    return false;
}

bool reorganisationAllowed(const Context &context, Prompter &prompter)
{
    QString id = context.peluser;
    // Blanks go first, so " admin2" passes; the comparison minds letter case, so "Admin" does not.
    id.remove(QLatin1Char(' '));
    if (id.startsWith(QLatin1String("admin")))
        return true;
    prompter.ask({QStringLiteral("Opcja dostępna dla Administratora "), QStringLiteral("DORVENTA"), Buttons::Ok,
                  Icon::Exclamation, 0});
    return false;
}

} // namespace kalvestra
