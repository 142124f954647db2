#pragma once

#include <QString>
#include <stdexcept>

namespace kalvestra::dbf {

// A table file that cannot be read or written, or a value that does not fit its field; the
// message is Polish and fit to be shown to the user.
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

} // namespace kalvestra::dbf
