// SPDX-License-Identifier: MIT
// RFC 9180 sections 4 and 5 for one suite, composed from the primitives; nothing else lives here.
#include "sharing/crypto/hpke.h"

#include "sharing/crypto/aead.h"
#include "sharing/crypto/hkdf.h"

#include <string>

namespace qvn {

namespace {

constexpr char kVersionLabel[] = "HPKE-v1";
// suite_id = "KEM" || I2OSP(kem_id, 2) for the KEM's own derivations (section 4.1) …
constexpr char kKemSuite[] = { 'K', 'E', 'M', 0x00, 0x20 };
// … and "HPKE" || I2OSP(kem_id, 2) || I2OSP(kdf_id, 2) || I2OSP(aead_id, 2) for the key schedule (5.1).
constexpr char kHpkeSuite[] = { 'H', 'P', 'K', 'E', 0x00, 0x20, 0x00, 0x01, 0x00, 0x03 };
constexpr char kModeBase = 0x00;

static_assert(Hpke::kKemId == 0x0020 && Hpke::kKdfId == 0x0001 && Hpke::kAeadId == 0x0003,
    "the suite ids above are spelled out byte by byte");

// The bytes of a text label, without its terminating zero.
QByteArrayView text(const char *text)
{
    return QByteArrayView(text, qsizetype(std::char_traits<char>::length(text)));
}

// The bytes of a byte-array constant, all of them.
template <std::size_t N> QByteArrayView bytesOf(const char (&bytes)[N])
{
    return QByteArrayView(bytes, qsizetype(N));
}

// LabeledExtract(salt, label, ikm) = Extract(salt, "HPKE-v1" || suite_id || label || ikm)
std::optional<Hkdf::Prk> labeledExtract(
    QByteArrayView suite, QByteArrayView salt, QByteArrayView label, QByteArrayView ikm)
{
    return Hkdf::extract(salt, { text(kVersionLabel), suite, label, ikm });
}

// LabeledExpand(prk, label, info, L) =
//     Expand(prk, I2OSP(L, 2) || "HPKE-v1" || suite_id || label || info, L)
template <std::size_t L>
std::optional<SecretArray<L>> labeledExpand(
    QByteArrayView suite, const Hkdf::Prk &prk, QByteArrayView label, QByteArrayView info)
{
    static_assert(L <= 0xffff);
    const char length[2] = { static_cast<char>((L >> 8) & 0xff), static_cast<char>(L & 0xff) };
    return Hkdf::expand<L>(prk, { QByteArrayView(length, 2), text(kVersionLabel), suite, label, info });
}

// ExtractAndExpand(dh, kem_context) of DHKEM (section 4.1).
std::optional<Hpke::SharedSecret> extractAndExpand(
    const X25519PrivateKey::SharedSecret &dh, const X25519PublicKey &enc, const X25519PublicKey &recipient)
{
    const auto eaePrk = labeledExtract(bytesOf(kKemSuite), {}, text("eae_prk"), dh.view());
    if (!eaePrk)
        return std::nullopt;
    // kem_context = enc || pkRm, fed as two parts of the info.
    static_assert(Hpke::kEncSize == X25519PublicKey::kSize);
    const char length[2] = { 0x00, static_cast<char>(Hpke::kSecretSize) };
    return Hkdf::expand<Hpke::kSecretSize>(*eaePrk,
        { QByteArrayView(length, 2), text(kVersionLabel), bytesOf(kKemSuite), text("shared_secret"),
            enc.view(), recipient.view() });
}

} // namespace

std::optional<X25519PrivateKey> Hpke::deriveKeyPair(QByteArrayView ikm)
{
    // dkp_prk = LabeledExtract("", "dkp_prk", ikm); sk = LabeledExpand(dkp_prk, "sk", "", Nsk)
    const auto dkpPrk = labeledExtract(bytesOf(kKemSuite), {}, text("dkp_prk"), ikm);
    if (!dkpPrk)
        return std::nullopt;
    const auto sk = labeledExpand<X25519PrivateKey::kSize>(bytesOf(kKemSuite), *dkpPrk, text("sk"), {});
    if (!sk)
        return std::nullopt;
    return X25519PrivateKey::fromRaw(sk->view());
}

std::optional<Hpke::Encapsulation> Hpke::encap(
    const X25519PublicKey &recipient, const X25519PrivateKey &ephemeral)
{
    const auto dh = ephemeral.agree(recipient);
    if (!dh)
        return std::nullopt;
    const X25519PublicKey &enc = ephemeral.publicKey();
    auto secret = extractAndExpand(*dh, enc, recipient);
    if (!secret)
        return std::nullopt;
    return Encapsulation { enc, std::move(*secret) };
}

std::optional<Hpke::SharedSecret> Hpke::decap(const X25519PublicKey &enc, const X25519PrivateKey &recipient)
{
    const auto dh = recipient.agree(enc);
    if (!dh)
        return std::nullopt;
    return extractAndExpand(*dh, enc, recipient.publicKey());
}

std::optional<Hpke::Context> Hpke::keySchedule(const SharedSecret &sharedSecret, QByteArrayView info)
{
    // Base mode: psk = psk_id = "" (section 5.1).
    const auto pskIdHash = labeledExtract(bytesOf(kHpkeSuite), {}, text("psk_id_hash"), {});
    const auto infoHash = labeledExtract(bytesOf(kHpkeSuite), {}, text("info_hash"), info);
    if (!pskIdHash || !infoHash)
        return std::nullopt;
    // key_schedule_context = mode || psk_id_hash || info_hash (65 bytes; hashes of public values).
    QByteArray context;
    context.reserve(1 + 2 * Hkdf::kHashSize);
    context.append(kModeBase);
    context.append(pskIdHash->view());
    context.append(infoHash->view());
    // secret = LabeledExtract(shared_secret, "secret", psk)
    const auto secret = labeledExtract(bytesOf(kHpkeSuite), sharedSecret.view(), text("secret"), {});
    if (!secret)
        return std::nullopt;
    auto key = labeledExpand<kKeySize>(bytesOf(kHpkeSuite), *secret, text("key"), context);
    auto baseNonce = labeledExpand<kNonceSize>(bytesOf(kHpkeSuite), *secret, text("base_nonce"), context);
    if (!key || !baseNonce)
        return std::nullopt;
    // The exporter secret is left out: this context offers no Export, so it would never be read.
    return Context { std::move(*key), std::move(*baseNonce) };
}

CryptoResult<Hpke::Sealed> Hpke::seal(
    const X25519PublicKey &recipient, QByteArrayView info, QByteArrayView aad, QByteArrayView plaintext)
{
    auto ephemeral = X25519PrivateKey::generate();
    if (!ephemeral)
        return CryptoError::hpke;
    return sealWithEphemeral(recipient, ephemeral.value(), info, aad, plaintext);
}

CryptoResult<Hpke::Sealed> Hpke::sealWithEphemeral(const X25519PublicKey &recipient,
    const X25519PrivateKey &ephemeral, QByteArrayView info, QByteArrayView aad, QByteArrayView plaintext)
{
    const auto encapsulation = encap(recipient, ephemeral);
    if (!encapsulation)
        return CryptoError::hpke;
    const auto context = keySchedule(encapsulation->sharedSecret, info);
    if (!context)
        return CryptoError::hpke;
    // Sequence number 0: the nonce is base_nonce XOR I2OSP(0, Nn) = base_nonce.
    QByteArray ciphertext(plaintext.size() + qsizetype(kTagSize), Qt::Uninitialized);
    if (!Aead::seal(Aead::Algorithm::chacha20Poly1305, context->key.view(), context->baseNonce.view(), aad,
            plaintext, reinterpret_cast<std::uint8_t *>(ciphertext.data())))
        return CryptoError::hpke;
    return Sealed { encapsulation->enc, std::move(ciphertext) };
}

CryptoResult<QByteArray> Hpke::open(const X25519PublicKey &enc, const X25519PrivateKey &recipient,
    QByteArrayView info, QByteArrayView aad, QByteArrayView ciphertext)
{
    if (std::size_t(ciphertext.size()) < kTagSize)
        return CryptoError::hpke;
    const auto sharedSecret = decap(enc, recipient);
    if (!sharedSecret)
        return CryptoError::hpke;
    const auto context = keySchedule(*sharedSecret, info);
    if (!context)
        return CryptoError::hpke;
    QByteArray plaintext(ciphertext.size() - qsizetype(kTagSize), Qt::Uninitialized);
    if (!Aead::open(Aead::Algorithm::chacha20Poly1305, context->key.view(), context->baseNonce.view(), aad,
            ciphertext, reinterpret_cast<std::uint8_t *>(plaintext.data())))
        return CryptoError::hpke; // Aead::open zeroed the buffer; it is dropped here
    return plaintext;
}

} // namespace qvn
