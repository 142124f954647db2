#pragma once

#include <QString>

namespace kalvestra {

// Passwords are stored only as a one-way Argon2id hash of the password stripped of every blank,
// in libsodium's self-describing text form; a stored password is verified, never recovered.

// The longest password the password fields take, counted without blanks.
inline constexpr int kMaxPasswordLength = 20;

// The shortest password a user may choose, counted the same way.
inline constexpr int kMinPasswordLength = 8;

// The longest text hashPassword returns (ASCII); the column holding it must take this many characters.
inline constexpr int kMaxPasswordHashLength = 127;

// The password as it is hashed and compared: every blank removed.
QString strippedPassword(const QString &password);

// Why a password cannot be stored, as a kind for callers that tell it in another language.
enum class PasswordFault { None, ControlCharacter, TooLong };
PasswordFault passwordFault(const QString &password);

// Why a password cannot be stored (a Polish text for the user), or an empty text when it can.
QString passwordProblem(const QString &password);

// Whether a password is long enough to be chosen: kMinPasswordLength characters without blanks.
bool isLongEnough(const QString &password);

// A new hash with a fresh random salt, so two hashes of one password differ. Throws
// std::bad_alloc when the memory the hash needs cannot be had.
QString hashPassword(const QString &password);

bool verifyPassword(const QString &password, const QString &storedHash);

} // namespace kalvestra
