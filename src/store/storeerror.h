#pragma once

#include "core/error.h"

namespace kalvestra::store {

// A failure of the data store, with a message fit to be shown to the user.
class StoreError : public kalvestra::Error
{
public:
    enum class Kind {
        General,
        Busy, // another user holds what the operation needs; the user may retry
        Duplicate,
        NotFound,
        Invalid,
        // The row is no longer as the operation read it (another workstation changed, sent or
        // deleted it meanwhile); nothing was written, and the caller shows its own refusal.
        Conflict,
        // A deadlock or serialization failure that outlasted the store's own retries.
        Transient,
    };

    explicit StoreError(const QString &message, Kind kind = Kind::General)
        : kalvestra::Error(message)
        , m_kind(kind)
    { }

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace kalvestra::store
