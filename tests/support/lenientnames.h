#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kalvestra::test {

// Names as the program treats them in use, for the life of the object: a test of what a window
// meets on a name it misuses lifts the strict names every test runs with (KALVESTRA_STRICT_NAMES).
class LenientNames
{
public:
    LenientNames()
        : m_strict(qgetenv(Variable))
    {
        qunsetenv(Variable);
    }
    ~LenientNames()
    {
        if (!m_strict.isNull())
            qputenv(Variable, m_strict);
    }
    LenientNames(const LenientNames &) = delete;
    LenientNames &operator=(const LenientNames &) = delete;

private:
    static constexpr const char *Variable = "KALVESTRA_STRICT_NAMES";
    QByteArray m_strict;
};

} // namespace kalvestra::test
