/*
 * Judges the whole text at each edit: one refused character or too great a length rejects it,
 * otherwise it is capitalised where required and accepted.
 */
#include "ui/fieldflow/inputvalidator.h"

namespace kalvestra::ui {

InputValidator::InputValidator(const fieldflow::Input &input, QObject *parent)
    : QValidator(parent)
    , m_input(input)
{ }

QValidator::State InputValidator::validate(QString &text, int &position) const
{
    for (const QChar c : text) {
        if (!fieldflow::typable(c, m_input))
            return Invalid;
    }
    // A width of 0 sets no limit.
    if (m_input.width > 0 && text.size() > m_input.width)
        return Invalid;
    if (m_input.capitals)
        text = fieldflow::capitals(text); // in place: the cursor stays where it is
    Q_UNUSED(position);
    return Acceptable;
}

} // namespace kalvestra::ui
