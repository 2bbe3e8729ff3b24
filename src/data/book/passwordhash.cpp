/*
 * Wraps libsodium's password hashing. The library is initialised once per process before either
 * call; make produces hash text that carries its own salt and parameters, and verify checks a
 * password against that text.
 */
#include "book/passwordhash.h"

#include "book/errors.h"

#include <sodium.h>

namespace {

void initialise()
{
    // The static is set by the first call only, so sodium_init runs once, and a failure makes
    // every later call throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw ZavoraError(QStringLiteral("无法初始化密码库"));
}

} // namespace

namespace PasswordHash {

QString make(const QString &password)
{
    // The limit counts UTF-16 code units of the QString and is checked before anything is hashed.
    if (password.size() > MaxPasswordLength)
        throw ZavoraError(QStringLiteral("密码不能超过 %1 个字符").arg(MaxPasswordLength));
    initialise();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw ZavoraError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(hash);
}

bool verify(const QString &storedHash, const QString &password)
{
    initialise();
    const QByteArray hash = storedHash.toLatin1();
    if (hash.isEmpty() || hash.size() > MaxHashLength)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
           == 0;
}

} // namespace PasswordHash
