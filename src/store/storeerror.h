#pragma once

#include "core/error.h"

namespace kalvestra::store {

// A failure of the data store, with a message fit to be shown to the user.
class StoreError : public kalvestra::Error
{
public:
    enum class Kind { General, Busy, Duplicate, NotFound, Invalid };

    explicit StoreError(const QString &message, Kind kind = Kind::General)
        : kalvestra::Error(message)
        , m_kind(kind)
    { }

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace kalvestra::store
