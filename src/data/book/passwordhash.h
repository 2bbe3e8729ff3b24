#pragma once

#include <QString>

// Passwords are stored as salted, slow hashes (libsodium's crypto_pwhash,
// Argon2id), never as typed. A stored hash is an ASCII text of at most
// `MaxHashLength` characters; `ScrUsers.Password` is that wide.
namespace PasswordHash {

// The longest password a user may type, as the book's users table always allowed.
constexpr int MaxPasswordLength = 50;
// The widest stored hash (crypto_pwhash_STRBYTES less its terminating zero).
constexpr int MaxHashLength = 127;

// Hashes a password with a fresh random salt. Throws ZavoraError when the
// password is longer than MaxPasswordLength or the hash cannot be made.
QString make(const QString &password);

// True when `password` is the one `storedHash` was made from. The comparison
// is constant-time; a stored text that is not a hash never matches.
bool verify(const QString &storedHash, const QString &password);

} // namespace PasswordHash
