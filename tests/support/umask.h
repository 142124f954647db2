#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace kalvestra::test {

// The process's umask for the life of the object: tests of the modes of created files.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    { }
    ~Umask() { ::umask(m_old); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_old;
};

} // namespace kalvestra::test
