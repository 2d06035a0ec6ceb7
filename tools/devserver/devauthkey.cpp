// SPDX-License-Identifier: MIT
#include "tools/devserver/devauthkey.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <openssl/crypto.h>

namespace qvn::dev {

namespace {

// Turns a decoded key into a salt and hash, and checks Base64 keys against such a pair. Making and
// checking share one hash helper, salt first and then key, so both sides give the same bytes.
// Pairs restored from hexadecimal are not checked until matches does it.
QByteArray saltedHash(QByteArrayView salt, QByteArrayView key)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(key);
    return hash.result();
}

} // namespace

DevAuthKey DevAuthKey::fromKey(QByteArrayView key)
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltSize / 4);
    return { salt, saltedHash(salt, key) };
}

DevAuthKey DevAuthKey::fromHex(const char *saltHex, const char *hashHex)
{
    return { QByteArray::fromHex(saltHex), QByteArray::fromHex(hashHex) };
}

QByteArray DevAuthKey::decodeKey(const QString &keyB64)
{
    const auto decoded
        = QByteArray::fromBase64Encoding(keyB64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kKeySize)
        return {};
    return decoded.decoded;
}

bool DevAuthKey::matches(const QString &keyB64) const
{
    const QByteArray key = decodeKey(keyB64);
    // The sizes are tested first because CRYPTO_memcmp reads hash.size() bytes from both buffers,
    // and the candidate has exactly 32.
    if (key.isEmpty() || salt.size() != kSaltSize || hash.size() != 32)
        return false;
    const QByteArray candidate = saltedHash(salt, key);
    return CRYPTO_memcmp(candidate.constData(), hash.constData(), size_t(hash.size())) == 0;
}

} // namespace qvn::dev
