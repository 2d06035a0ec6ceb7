// SPDX-License-Identifier: MIT
#include "sharing/crypto/vismocrypto.h"

#include "sharing/crypto/base64.h"
#include "sharing/crypto/hpke.h"

namespace qvn {

// Converts between plaintext and a Base64 envelope using single-shot HPKE. seal joins the
// ephemeral public key and the ciphertext before encoding; open decodes, splits at byte 32 and
// hands both parts back to HPKE. Both sides must use the same info string and empty associated
// data, or opening fails.
static_assert(VismoCrypto::kInfo.size() == 17);
static_assert(VismoCrypto::kEncSize == Hpke::kEncSize && VismoCrypto::kTagSize == Hpke::kTagSize);
// One byte of plaintext makes 49 bytes: 4 * ((1 + 48 + 2) / 3) = 4 * 17 = 68.
static_assert(VismoCrypto::envelopeLength(0) == 64 && VismoCrypto::envelopeLength(1) == 68);

CryptoResult<QString> VismoCrypto::seal(QByteArrayView plaintext, const X25519PublicKey &recipient)
{
    auto sealed = Hpke::seal(recipient, kInfo, {}, plaintext);
    if (!sealed)
        return sealed.error();
    QByteArray e;
    e.reserve(qsizetype(kEncSize) + sealed.value().ciphertext.size());
    e.append(sealed.value().enc.view());
    e.append(sealed.value().ciphertext);
    return Base64::encode(e);
}

CryptoResult<QByteArray> VismoCrypto::open(QByteArrayView envelope, const X25519PrivateKey &key)
{
    const auto e = Base64::decode(envelope);
    if (!e)
        return CryptoError::badBase64;
    // Guarantees that the split below stays in range and leaves at least one ciphertext byte; 33
    // to 47 bytes pass here and are left for HPKE to refuse.
    if (std::size_t(e->size()) <= kEncSize)
        return CryptoError::tooShort;
    const auto enc = X25519PublicKey::fromRaw(QByteArrayView(*e).first(qsizetype(kEncSize)));
    Q_ASSERT(enc);
    return Hpke::open(*enc, key, kInfo, {}, QByteArrayView(*e).sliced(qsizetype(kEncSize)));
}

CryptoResult<QByteArray> VismoCrypto::open(const QString &envelope, const X25519PrivateKey &key)
{
    // Characters outside Latin-1 become "?", which strict Base64 refuses.
    const QByteArray text = envelope.toLatin1();
    return open(QByteArrayView(text), key);
}

} // namespace qvn
