#pragma once

#include <QString>
#include <stdexcept>

namespace kalvestra::store {

// A failure of the data store, with a message fit to be shown to the user.
class StoreError : public std::runtime_error
{
public:
    enum class Kind { General, Busy, Duplicate, NotFound, Invalid };

    explicit StoreError(const QString &message, Kind kind = Kind::General)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_kind(kind)
    { }

    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};

} // namespace kalvestra::store
