#pragma once

#include <QString>
#include <stdexcept>

namespace kalvestra {

// A failure with a message fit to be shown to the user. Each layer derives its own kind, so a
// caller can catch exactly the failures it knows how to handle.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kalvestra
