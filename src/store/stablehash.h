#pragma once

#include <QString>

namespace kalvestra::store {

// A 64-bit FNV-1a hash of the text's UTF-8 bytes: the same in every process (qHash is seeded per
// process), for keys that several workstations must agree on.
inline quint64 stableHash(const QString &text)
{
    quint64 h = 14695981039346656037ULL;
    for (const char c : text.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace kalvestra::store
