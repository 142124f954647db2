/*
 * Hashes and verifies passwords with libsodium's Argon2id and judges whether a text can serve as
 * one. The checks, the hashing and the verification pass the text through strippedPassword first,
 * so a password typed with spaces matches the same one typed without. Hashing and verification
 * initialise the library themselves; callers need no set-up call.
 */
#include "password.h"

#include <QByteArray>
#include <new>
#include <sodium.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kalvestra {

// STRBYTES counts the terminating zero, which the stored text does not hold.
static_assert(kMaxPasswordHashLength == crypto_pwhash_STRBYTES - 1);
static_assert(kMaxPasswordLength == 20, "the refusal text names the limit");

namespace {

void initSodium()
{
    // The static local runs sodium_init once, even when two threads arrive together; a library
    // initialised elsewhere returns 1, which also passes.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString strippedPassword(const QString &password)
{
    QString stripped = password;
    // Only the space character goes: a tab stays and is reported by passwordFault as a control
    // character.
    stripped.remove(u' ');
    return stripped;
}

PasswordFault passwordFault(const QString &password)
{
    const QString stripped = strippedPassword(password);
    for (const QChar ch : stripped) {
        if (ch.category() == QChar::Other_Control)
            return PasswordFault::ControlCharacter;
    }
    if (stripped.size() > kMaxPasswordLength)
        return PasswordFault::TooLong;
    return PasswordFault::None;
}

QString passwordProblem(const QString &password)
{
    switch (passwordFault(password)) {
    case PasswordFault::ControlCharacter:
        return u"Hasło nie może zawierać znaków sterujących."_s;
    case PasswordFault::TooLong:
        return u"Hasło może mieć najwyżej 20 znaków."_s;
    case PasswordFault::None:
        break;
    }
    return {};
}

bool isLongEnough(const QString &password)
{
    return strippedPassword(password).size() >= kMinPasswordLength;
}

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray secret = strippedPassword(password).toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The interactive limits (64 MiB, 2 passes): a login waits a fraction of a second, which
    // ordinary office workstations afford, while guessing stays costly.
    if (crypto_pwhash_str_alg(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::bad_alloc();
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString &password, const QString &storedHash)
{
    initSodium();
    const QByteArray stored = storedHash.toLatin1();
    // A longer text cannot be a hash made here. An empty or malformed one gets past this line, but
    // the library then reports no match.
    if (stored.size() > kMaxPasswordHashLength)
        return false;
    const QByteArray secret = strippedPassword(password).toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size()))
        == 0;
}

} // namespace kalvestra
