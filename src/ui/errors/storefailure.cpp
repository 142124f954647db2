/*
 * Turns a caught store exception into the failure to report. Both functions rethrow the pointer to
 * learn the error's type, so it must not be null. The translator handles a taken session itself
 * and passes every other error to storeFailure.
 */
#include "storefailure.h"

#include "store/storeerror.h"

namespace kalvestra::ui {

std::optional<Failure> storeFailure(const std::exception_ptr &error)
{
    using Kind = store::StoreError::Kind;
    try {
        std::rethrow_exception(error);
    } catch (const store::StoreError &e) {
        switch (e.kind()) {
        case Kind::Busy:
            return FileInUse(e.message(), FileInUse::Holder::AnotherUser);
        case Kind::Duplicate:
            return Failure(e.message(), storecode::Duplicate);
        case Kind::NotFound:
            return Failure(e.message(), storecode::NotFound);
        case Kind::Invalid:
            return Failure(e.message(), storecode::Invalid);
        case Kind::Exhausted:
            return Failure(e.message(), storecode::Exhausted);
        case Kind::ReadOnly:
            return Failure(e.message(), storecode::ReadOnly);
        case Kind::Damaged:
            return Failure(e.message(), storecode::Damaged);
        case Kind::MissingTable:
            return Failure(e.message(), storecode::MissingTable);
        case Kind::Unreachable:
            return Failure(e.message(), storecode::Unreachable);
        // These kinds have no code of their own: a Transient error, for example, leaves the switch
        // and is reported as 9001.
        case Kind::Conflict:
        case Kind::Transient:
        case Kind::SessionTaken:
        case Kind::General:
            break;
        }
        return Failure(e.message(), storecode::General);
    } catch (...) {
        // An empty result marks an error that is not the store's.
        return std::nullopt;
    }
}

Blad_prog::Translator endingTakenSession(Prompter &prompter, std::function<void()> endSession)
{
    // The prompter is held by reference and must outlive the translator, which owns its copy of
    // the callback.
    return [&prompter, endSession = std::move(endSession)](const std::exception_ptr &error) {
        try {
            std::rethrow_exception(error);
        } catch (const store::StoreError &e) {
            if (e.kind() == store::StoreError::Kind::SessionTaken) {
                prompter.ask(Message{e.message(), QStringLiteral("Błąd programu"), Buttons::Ok, Icon::Stop, 0});
                endSession();
                // The catch-all below belongs to the same try, so it cannot swallow what this
                // handler throws.
                throw Abandoned{};
            }
        } catch (...) { }
        return storeFailure(error);
    };
}

} // namespace kalvestra::ui
