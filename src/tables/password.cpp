// Argon2id password strings through libsodium's crypto_pwhash_str.
#include "tables/password.h"

#include <sodium.h>
#include <stdexcept>

namespace tables {

namespace {

void startSodium()
{
    // sodium_init returns 1 when the library is already running, so calling this before each
    // operation is harmless; only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

QByteArray trimmedRight(const QByteArray& s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return s.left(n);
}

} // namespace

// crypto_pwhash_STRBYTES counts the terminating zero, which is not stored in the field, hence the
// minus one.
static_assert(crypto_pwhash_STRBYTES - 1 <= passwordHashMaxLength, "nms.P too narrow for Argon2id");

QByteArray hashPassword(const QString& password)
{
    startSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    // Copies up to the terminating zero, leaving out the unused rest of the buffer.
    return QByteArray(out);
}

bool isPasswordHash(const QByteArray& stored)
{
    return trimmedRight(stored).startsWith(crypto_pwhash_argon2id_STRPREFIX);
}

bool verifyPassword(const QString& password, const QByteArray& stored)
{
    if (!isPasswordHash(stored))
        return false;
    startSodium();
    // The field's padding must go first: libsodium reads the hash as a zero-terminated string, and
    // trailing blanks would make it invalid.
    const QByteArray hash = trimmedRight(stored);
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace tables
