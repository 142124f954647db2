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
        case Kind::Conflict:
        case Kind::Transient:
        case Kind::General:
            break;
        }
        return Failure(e.message(), storecode::General);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kalvestra::ui
