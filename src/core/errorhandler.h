#pragma once

#include "core/failure.h"
#include "core/prompter.h"

#include <exception>
#include <functional>
#include <optional>

namespace kalvestra {

// What follows a failed step once the handler has dealt with it.
enum class Outcome {
    Repeat, // carry the failed step out again
    Continue, // go on with the step after the failed one
    Abandon, // give up the operation and everything that called it, back to the event loop
};

// Thrown by runStep when the user gives the operation up; it unwinds every caller up to the
// event-loop boundary, which swallows it. Deliberately no std::exception, so that no catch of
// ordinary errors on the way stops it.
struct Abandoned
{
};

// The three lines of the message for a failure the handler has no message of its own for,
// each ended by a carriage return.
QString genericMessage(const QString &text, const QString &unit, int line, int code);

// The program-wide error handler: shows the message the failure's code calls for (or none) and
// says what follows.
class Blad_prog
{
public:
    // Turns an exception of a layer that core does not know (the data store's) into a Failure;
    // nothing when the exception is not one of that layer's.
    using Translator = std::function<std::optional<Failure>(const std::exception_ptr &)>;

    // A missing index is repeated silently this many times; a step that still fails is reported.
    static constexpr int SilentIndexRepeats = 1;

    explicit Blad_prog(Prompter &prompter, Translator translate = {}, std::function<void()> useMachineOrder = {});

    // attempt counts the failures of this step in a row, 1 for the first.
    Outcome handle(const Failure &failure, int attempt = 1) const;
    // Any exception: a Failure, one the translator knows, or anything else as an unexpected error.
    Outcome handle(const std::exception_ptr &error, int attempt = 1) const;

private:
    Failure failureOf(const std::exception_ptr &error) const;
    Outcome retryOrCancel(const QString &text, Outcome onRetry) const;

    Prompter &m_prompter;
    Translator m_translate;
    std::function<void()> m_useMachineOrder;
};

// Runs step under the handler: again and again while the handler says Repeat, and throws
// Abandoned when it says Abandon. A failure the handler lets the program go on after ends the
// step where it failed.
template <typename Step> void runStep(Step &&step, const Blad_prog &handler)
{
    for (int attempt = 1;; ++attempt) {
        try {
            step();
            return;
        } catch (const Abandoned &) {
            throw;
        } catch (...) {
            switch (handler.handle(std::current_exception(), attempt)) {
            case Outcome::Repeat:
                break;
            case Outcome::Continue:
                return;
            case Outcome::Abandon:
                throw Abandoned{};
            }
        }
    }
}

} // namespace kalvestra
