/*
 * Builds the message for a refused report command: the reason picks the text, and for a deleted or
 * sent report the command refines it. The overload taking a ReportChanged unpacks it and calls the
 * other, so the wording is kept in one place. Each message has only an OK button, and its icon is
 * Information unless a case passes another.
 */
#include "reportrefusals.h"

namespace kalvestra::ui {

namespace {

using Reason = store::ReportChanged::Reason;

// A message of the register's kind: OK and the information icon, unless the command says other.
Message told(const QString &text, Icon icon = Icon::Information)
{
    return dorventa(text, Buttons::Ok, icon);
}

} // namespace

Message reportRefusal(ReportCommand command, Reason reason, const QString &number, const QString &detail)
{
    switch (reason) {
    case Reason::Deleted:
        // Delete and Correct have their own wording; New and Edit share the last return of this
        // case. Only the Delete message goes without an icon.
        if (command == ReportCommand::Delete)
            return told(QStringLiteral("Formularz: ") + number + QStringLiteral(" już wcześniej został SKASOWANY"),
                        Icon::None);
        if (command == ReportCommand::Correct)
            return told(QStringLiteral("Formularz został usunięty !!! Nie można go korygować"));
        return told(QStringLiteral("Formularz został usunięty !!! Nie podlega edycji"));
    case Reason::Sent:
        if (command == ReportCommand::Delete)
            return told(QStringLiteral("Nie można usunąć formularza: ") + number.trimmed()
                            + QStringLiteral(" został JUŻ WYSŁANY"),
                        Icon::None);
        // Commands other than Delete are pointed to the correction option.
        return told(QStringLiteral("Formularz został już wysłany.\rW celu wprowadzenia zmian należy wybrać opcję "
                                   "KOREKTA !!!"));
    // From here on the command makes no difference to the text.
    case Reason::Corrected:
        return told(QStringLiteral("Formularz posiada już korektę.\rNumer formularza korygującego - ") + detail
                    + QStringLiteral(" !!!"));
    case Reason::YearClosed:
        return told(QStringLiteral("Rok ") + detail
                        + QStringLiteral(" został zamknięty na innym stanowisku.\rFormularz nie może być zapisany; "
                                         "proszę zakończyć program i uruchomić go ponownie."),
                    Icon::Stop);
    // Leaves the switch for the return below, which also gives a result for a reason that has no
    // case.
    case Reason::Changed:
        break;
    }
    // The number is trimmed to sit inside the sentence: " 12 " reads "Formularz nr 12 został".
    return told(QStringLiteral("Formularz nr ") + number.trimmed()
                    + QStringLiteral(" został w międzyczasie zmieniony na innym stanowisku.\rZmiany nie zostały "
                                     "zapisane; proszę otworzyć formularz ponownie."),
                Icon::Exclamation);
}

Message reportRefusal(ReportCommand command, const store::ReportChanged &refused)
{
    // The detail is passed on whatever the reason, though only Corrected and YearClosed put it in
    // the text.
    return reportRefusal(command, refused.reason(), refused.number(), refused.detail());
}

} // namespace kalvestra::ui
