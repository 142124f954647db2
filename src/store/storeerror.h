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
        // The disk of the database is full (on the server also: no memory or connection left);
        // the failed statement wrote nothing, and the work may go on once room is made.
        Exhausted,
        // The database takes no writes: a file or folder without the right to write, a server
        // that only reads.
        ReadOnly,
        // The database file or the server's data are damaged; repeating does not help.
        Damaged,
        // A table the program needs is not in the database.
        MissingTable,
        // The database is out of reach: its file moved away or cannot be opened, the server cannot
        // be reached or broke the connection. The next statement opens the connection again.
        Unreachable,
        // While the connection to the server was down, another workstation took a lock that this
        // session held (the same user logged in there): the session ends, writing nothing more.
        SessionTaken,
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
