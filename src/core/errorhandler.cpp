/*
 * Decides what follows a failed step from the failure's code, asking the user where the code calls
 * for it. A caught exception is first turned into a Failure and then takes the same path as one
 * handed over directly. The in-use codes offer a repeat, the other known codes have fixed
 * outcomes, and what is left ends in the generic message. runStep calls in here after each failure
 * and acts on the outcome, so the attempt number it passes decides when a missing index stops
 * being repeated silently.
 */
#include "errorhandler.h"

namespace kalvestra {
namespace {

const QString ErrorTitle = QStringLiteral("Błąd programu");
const QString LaterTitle = QStringLiteral("Proszę spróbować później.");
const QString ExclusiveText = QStringLiteral("Operacja wymaga wyłącznego dostępu do zbioru");
constexpr int CancelButton = 1; // of Retry/Cancel

// Right-aligned in four places: 42 becomes two blanks and 42, while 12345 does not fit and becomes
// four asterisks.
QString fourWide(int number)
{
    const QString digits = QString::number(number);
    return digits.size() > 4 ? QStringLiteral("****") : digits.rightJustified(4, u' ');
}

QString withoutBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString genericMessage(const QString &text, const QString &unit, int line, int code)
{
    const QString program = line == 0 ? QString() : QStringLiteral("Program: ") + unit;
    const QString lineNumber = line == 0 ? QString() : QStringLiteral("Nr linii: ") + fourWide(line);
    return withoutBlanks(text) + u'\r' + program + u'\r' + lineNumber + QStringLiteral("  Nr błędu: ") + fourWide(code)
        + u'\r';
}

Blad_prog::Blad_prog(Prompter &prompter, Translator translate, std::function<void()> useMachineOrder)
    : m_prompter(prompter)
    , m_translate(std::move(translate))
    , m_useMachineOrder(std::move(useMachineOrder))
{ }

Outcome Blad_prog::handle(const Failure &failure, int attempt) const
{
    switch (failure.code()) {
    case failurecode::FileInUse:
    case failurecode::FileInUseByAnotherUser:
        return retryOrCancel(QStringLiteral("Zbiór w użyciu"), Outcome::Repeat);
    case failurecode::RecordInUse:
        return retryOrCancel(QStringLiteral("Blokada rekordu"), Outcome::Repeat);
    case failurecode::ExclusiveUseNeeded:
        m_prompter.ask(Message{ExclusiveText, ErrorTitle, Buttons::Ok, Icon::Stop, 0});
        return Outcome::Abandon;
    case failurecode::AccessDenied:
        m_prompter.ask(Message{ExclusiveText, LaterTitle, Buttons::Ok, Icon::Stop, 0});
        return Outcome::Continue;
    case failurecode::MissingIndex:
        // Attempt 1 is repeated without a word; attempt 2 leaves the switch for the generic
        // message.
        if (attempt <= SilentIndexRepeats)
            return Outcome::Repeat;
        break;
    case failurecode::CollationUnavailable:
        if (m_useMachineOrder)
            m_useMachineOrder();
        return Outcome::Continue;
    }
    // Retry gives Continue here, so unlike the in-use cases the step is not run again.
    return retryOrCancel(genericMessage(failure.message(), failure.unit(), failure.line(), failure.code()),
                         Outcome::Continue);
}

Outcome Blad_prog::handle(const std::exception_ptr &error, int attempt) const
{
    return handle(failureOf(error), attempt);
}

Failure Blad_prog::failureOf(const std::exception_ptr &error) const
{
    // Rethrowing is how the type behind the pointer is found. Failure comes first because it is
    // also an Error, and the later catch would replace its code with Unexpected.
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure;
    } catch (...) { }
    if (m_translate) {
        if (std::optional<Failure> failure = m_translate(error))
            return *failure;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        // Caught before std::exception, its base, to take the QString as it is instead of decoding
        // what().
        return Failure(e.message(), failurecode::Unexpected);
    } catch (const std::exception &e) {
        return Failure(QString::fromLocal8Bit(e.what()), failurecode::Unexpected);
    } catch (...) {
        return Failure(QStringLiteral("Nieznany błąd programu"), failurecode::Unexpected);
    }
}

Outcome Blad_prog::retryOrCancel(const QString &text, Outcome onRetry) const
{
    const Answer answer = m_prompter.ask(Message{text, ErrorTitle, Buttons::RetryCancel, Icon::Stop, CancelButton});
    // An answer other than Retry abandons the operation.
    return answer == Answer::Retry ? onRetry : Outcome::Abandon;
}

} // namespace kalvestra
