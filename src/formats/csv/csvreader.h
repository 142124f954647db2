#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <stdexcept>

namespace kalvestra::csv {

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

// Parses UTF-8 comma-separated text with RFC 4180 quoting into rows of cells. A line break
// inside quotes belongs to the cell; an unterminated quote is an error.
QList<QStringList> parse(const QByteArray &utf8);

} // namespace kalvestra::csv
