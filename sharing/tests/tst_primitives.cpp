// SPDX-License-Identifier: MIT
// Known-answer tests of the primitives under the sharing keys: X25519 (RFC 7748), Ed25519
// (RFC 8032), HKDF-SHA256 (RFC 5869), PBKDF2-HMAC-SHA256 (RFC 7914 section 11), the AEADs and
// the strict Base64 of the key formats.
#include "sharing/crypto/aead.h"
#include "sharing/crypto/base64.h"
#include "sharing/crypto/ed25519privatekey.h"
#include "sharing/crypto/hkdf.h"
#include "sharing/crypto/keyderivation.h"
#include "sharing/crypto/x25519privatekey.h"

#include <QtTest>

using namespace qvn;

namespace {

// Split literals in the rows below are joined by the compiler before decoding. QByteArray::fromHex
// skips characters that are not hex digits instead of reporting them, so a mistyped vector shows
// up as a wrong length or a failed comparison, not as a parse error.
QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(text);
}

// Half-open: `to` itself is left out. range(0xf0, 0xfa) gives the ten bytes f0 to f9, and
// range(256, 256) gives an empty array. Values above 127 keep their bit pattern through the cast
// to char, so 0xff is stored as the byte ff.
QByteArray range(int from, int to)
{
    QByteArray out;
    for (int i = from; i < to; ++i)
        out.append(char(i));
    return out;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot named like another plus
// `_data` is not a test of its own: it fills the table, and its partner then runs once per row.
// Slots without such a partner run once. The slots share no members, so they can be reordered or
// run singly.
class TestPrimitives : public QObject
{
    Q_OBJECT
private slots:
    void x25519_data()
    {
        // QFETCH looks a column up by its name and type, while the `<<` operators fill columns by
        // position. The two must stay in step: swapping two QByteArray columns compiles and feeds
        // the wrong value.
        QTest::addColumn<QByteArray>("scalar");
        QTest::addColumn<QByteArray>("u");
        QTest::addColumn<QByteArray>("expected");
        // The scalar is given unclamped, so this row passes only if the agreement clamps it. Its
        // first byte a5 becomes a0 (low three bits cleared) and its last byte c4 becomes 44 (top
        // bit cleared, next bit set).
        QTest::newRow("rfc7748 5.2 #1")
            << hexBytes("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4")
            << hexBytes("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c")
            << hexBytes("c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
        // The last byte of u is 93, with the top bit set. X25519 ignores that bit and works with
        // 13; code that kept it, or refused the key because of it, would fail here.
        QTest::newRow("rfc7748 5.2 #2")
            << hexBytes("4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d")
            << hexBytes("e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493")
            << hexBytes("95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957");
        // This row and the next cross the two key pairs: one side's private key with the other
        // side's public key. Both expect the same secret, which is the property a key agreement
        // rests on.
        QTest::newRow("rfc7748 6.1 alice x bob")
            << hexBytes("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a")
            << hexBytes("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f")
            << hexBytes("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
        QTest::newRow("rfc7748 6.1 bob x alice")
            << hexBytes("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb")
            << hexBytes("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a")
            << hexBytes("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    }
    void x25519()
    {
        QFETCH(QByteArray, scalar);
        QFETCH(QByteArray, u);
        QFETCH(QByteArray, expected);
        const auto key = X25519PrivateKey::fromRaw(scalar);
        // QVERIFY returns from the slot on failure, so the dereference on the next line is reached
        // only with a key present. The public key is dereferenced unchecked because the u values
        // in the table are 32 bytes long, the length fromRaw accepts.
        QVERIFY(key);
        const auto secret = key->agree(*X25519PublicKey::fromRaw(u));
        QVERIFY(secret);
        QCOMPARE(secret->view().toByteArray(), expected);
    }

    void x25519PublicKeys_data()
    {
        // The same two key pairs as in the 6.1 agreement rows. Here the public half is derived
        // from the private one, so a mistake in the base-point multiplication is told apart from
        // one in the agreement.
        QTest::addColumn<QByteArray>("privateKey");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::newRow("alice") << hexBytes("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a")
                               << hexBytes(
                                      "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
        QTest::newRow("bob") << hexBytes("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb")
                             << hexBytes("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    }
    void x25519PublicKeys()
    {
        QFETCH(QByteArray, privateKey);
        QFETCH(QByteArray, publicKey);
        QCOMPARE(X25519PrivateKey::fromRaw(privateKey)->publicKey().view().toByteArray(), publicKey);
    }

    void x25519Iterated_data()
    {
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("1") << 1
                           << hexBytes("422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
        QTest::newRow("1000") << 1000
                              << hexBytes("684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");
    }
    // Feeds the function its own output: k is the scalar and u the point, both starting at 9, and
    // after a round u holds the old k and k the result. After one round k is 422c8e7a... and u is
    // still 9; the second round multiplies that point by the new k. A rare arithmetic slip in one
    // round spoils the rounds after it, so 1000 rounds cover far more values than the fixed
    // vectors.
    void x25519Iterated()
    {
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        QByteArray k(32, '\0');
        // Nine is the u-coordinate of the base point. Coordinates are little-endian, so it sits in
        // the first byte and the other 31 stay zero.
        k[0] = 9;
        QByteArray u = k;
        for (int i = 0; i < iterations; ++i) {
            const auto result = X25519PrivateKey::fromRaw(k)->agree(*X25519PublicKey::fromRaw(u));
            QVERIFY(result);
            // u must take the old k before k is overwritten. With the two lines swapped, u and k
            // would be equal in every later round and the result would differ from the vector from
            // the second round on.
            u = k;
            k = result->view().toByteArray();
        }
        QCOMPARE(k, expected);
    }

    // Points of small order give the all-zero secret, which must be refused (RFC 7748 6.1).
    void x25519SmallOrderRefused_data()
    {
        QTest::addColumn<QByteArray>("u");
        QTest::newRow("zero") << QByteArray(32, '\0');
        QTest::newRow("one") << hexBytes("0100000000000000000000000000000000000000000000000000000000000000");
        QTest::newRow("order 8") << hexBytes(
            "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800");
        // Little-endian for 2^255 - 20, one below the field prime 2^255 - 19, whose own encoding
        // would start with ed.
        QTest::newRow("p-1") << hexBytes("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    }
    void x25519SmallOrderRefused()
    {
        QFETCH(QByteArray, u);
        // A random key is enough, because the outcome does not depend on it: clamping makes the
        // scalar a multiple of 8, and the order of these points divides 8, so the product is the
        // neutral element, encoded as zeros.
        const auto key = X25519PrivateKey::generate();
        QVERIFY(key);
        // fromRaw takes these points, since their length is right; the refusal is expected from
        // agree. If fromRaw began to reject them, this dereference would act on an empty optional.
        QVERIFY(!key.value().agree(*X25519PublicKey::fromRaw(u)));
    }

    void x25519KeyLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("5 bytes") << 5 << false;
        QTest::newRow("31 bytes") << 31 << false;
        QTest::newRow("32 bytes") << 32 << true;
        QTest::newRow("33 bytes") << 33 << false;
    }
    void x25519KeyLengths()
    {
        QFETCH(int, length);
        QFETCH(bool, valid);
        // The filler byte is arbitrary: any 32 bytes make a valid X25519 key of either kind, so
        // length is the one thing that decides. Neither type may pad a short input or cut a long
        // one.
        QCOMPARE(X25519PrivateKey::fromRaw(QByteArray(length, '\x42')).has_value(), valid);
        QCOMPARE(X25519PublicKey::fromRaw(QByteArray(length, '\x42')).has_value(), valid);
    }

    void ed25519_data()
    {
        QTest::addColumn<QByteArray>("seed");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        // The message is empty, which must be signed and verified like any other. The next two
        // rows use one and two bytes.
        QTest::newRow("rfc8032 test 1")
            << hexBytes("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
            << hexBytes("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a") << QByteArray()
            << hexBytes(
                   "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
                   "1cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QTest::newRow("rfc8032 test 2")
            << hexBytes("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb")
            << hexBytes("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c") << hexBytes("72")
            << hexBytes(
                   "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613"
                   "d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        QTest::newRow("rfc8032 test 3")
            << hexBytes("c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7")
            << hexBytes("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025")
            << hexBytes("af82")
            << hexBytes(
                   "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760"
                   "984dc6594a7c15e9716ed28dc027beceea1ec40a");
    }
    void ed25519()
    {
        QFETCH(QByteArray, seed);
        QFETCH(QByteArray, publicKey);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);
        const auto key = Ed25519PrivateKey::fromSeed(seed);
        QVERIFY(key);
        QCOMPARE(key->publicKey().view().toByteArray(), publicKey);
        // Ed25519 derives its nonce from the seed and the message instead of drawing it at random,
        // so a signature is reproducible and can be compared byte for byte.
        QCOMPARE(key->sign(message), signature);
        QVERIFY(key->publicKey().verify(message, signature));

        // Appending also gives a different message in the row whose message is empty: there it
        // becomes "x".
        QByteArray otherMessage = message + "x";
        QVERIFY(!key->publicKey().verify(otherMessage, signature));
        QByteArray bent = signature;
        // Byte 10 lies in the first 32 bytes of the signature, the encoded point R; the scalar S
        // fills the other 32.
        bent[10] = char(bent[10] ^ 0x01);
        QVERIFY(!key->publicKey().verify(message, bent));
        // One byte short of the 64 a signature has. verify must check the length itself and answer
        // false, not read past the end.
        QVERIFY(!key->publicKey().verify(message, signature.first(63)));
    }

    void hkdf_data()
    {
        QTest::addColumn<QByteArray>("ikm");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("prk");
        QTest::addColumn<QByteArray>("okm");
        // The output is 42 bytes, one full SHA-256 block of 32 and 10 bytes of a second, so the
        // cut of the last block is covered.
        QTest::newRow("rfc5869 A.1")
            << QByteArray(22, '\x0b') << range(0x00, 0x0d) << range(0xf0, 0xfa)
            << hexBytes("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5")
            << hexBytes("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"
                        "34007208d5b887185865");
        // Longer inputs of 80 bytes each. The salt is the HMAC key and exceeds the 64-byte block
        // of SHA-256, so it is hashed first. The 82 output bytes take three blocks: 32 + 32 + 18.
        QTest::newRow("rfc5869 A.2")
            << range(0x00, 0x50) << range(0x60, 0xb0) << range(0xb0, 0x100)
            << hexBytes("06a6b88c5853361a06104c9ceb35b45cef760014904671014a193f40c15fc244")
            << hexBytes("b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c"
                        "59045a99cac7827271cb41c65e590e09da3275600c2f09b8367793a9aca3db71"
                        "cc30c58179ec3e87c14c01d5c1f3434f1d87");
        // An empty salt counts as 32 zero bytes in HKDF, and extract must accept it instead of
        // failing on an empty HMAC key.
        QTest::newRow("rfc5869 A.3 empty salt and info")
            << QByteArray(22, '\x0b') << QByteArray() << QByteArray()
            << hexBytes("19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04")
            << hexBytes(
                   "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    }
    void hkdf()
    {
        QFETCH(QByteArray, ikm);
        QFETCH(QByteArray, salt);
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, prk);
        QFETCH(QByteArray, okm);
        const auto extracted = Hkdf::extract(salt, { ikm });
        QVERIFY(extracted);
        // The intermediate key is checked before it is expanded, so a failing row shows which of
        // the two steps went wrong.
        QCOMPARE(extracted->view().toByteArray(), prk);
        QByteArray out(okm.size(), '\0');
        // expand writes into the caller's buffer and takes the wanted length from its last
        // argument, so `out` must already have its final size.
        QVERIFY(Hkdf::expand(
            *extracted, { info }, reinterpret_cast<std::uint8_t *>(out.data()), std::size_t(out.size())));
        QCOMPARE(out, okm);
        // Split inputs hash the same as their concatenation.
        const auto split = Hkdf::extract(salt, { ikm.first(ikm.size() / 2), ikm.sliced(ikm.size() / 2) });
        // The inputs are cut in the middle: 22 bytes into 11 + 11, 80 into 40 + 40. The test for
        // `split` comes first so that a failed extract is not dereferenced.
        QVERIFY(split && *split == *extracted);
    }
    // HKDF numbers its blocks with a single byte, which limits the output to 255 blocks, or 8160
    // bytes with SHA-256. One byte more than the limit must be refused, not filled with a wrapped
    // counter.
    void hkdfRefusesTooLongOutput()
    {
        const auto prk = Hkdf::extract({}, { QByteArrayView("k") });
        QVERIFY(prk);
        // Filled with 0x55 so that the last check can tell a cleared buffer from an untouched one.
        // A caller that overlooks the result then holds zeros, not leftovers that look like a key.
        QByteArray out(int(Hkdf::kMaxOutput + 1), '\x55');
        QVERIFY(
            !Hkdf::expand(*prk, {}, reinterpret_cast<std::uint8_t *>(out.data()), std::size_t(out.size())));
        QCOMPARE(out, QByteArray(out.size(), '\0'));
    }

    void pbkdf2_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<QByteArray>("expected");
        // The expected values are 64 bytes, two SHA-256 blocks, so the block index has to advance
        // from 1 to 2. A 32-byte output alone would not show that.
        QTest::newRow("rfc7914 11 #1")
            << QByteArray("passwd") << QByteArray("salt") << 1
            << hexBytes("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                        "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        QTest::newRow("rfc7914 11 #2")
            << QByteArray("Password") << QByteArray("NaCl") << 80000
            << hexBytes("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                        "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    }
    void pbkdf2()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, rounds);
        QFETCH(QByteArray, expected);
        QByteArray out(expected.size(), '\0');
        QVERIFY(KeyDerivation::pbkdf2Into(
            password, salt, rounds, reinterpret_cast<std::uint8_t *>(out.data()), std::size_t(out.size())));
        QCOMPARE(out, expected);
        // The 32-byte master is the first block of the same output.
        const auto master = KeyDerivation::pbkdf2(QByteArrayView(password), salt, rounds);
        QVERIFY(master);
        QCOMPARE(master.value().view().toByteArray(), expected.first(32));
    }

    void base64Decoding_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray("") << true << QByteArray();
        QTest::newRow("one byte") << QByteArray("QQ==") << true << QByteArray("A");
        QTest::newRow("two bytes") << QByteArray("QUI=") << true << QByteArray("AB");
        QTest::newRow("three bytes") << QByteArray("QUJD") << true << QByteArray("ABC");
        // The two symbols outside letters and digits: + is 62 (111110) and / is 63 (111111). Four
        // of them give 11111011 11111111 10111111, which is fb ff bf.
        QTest::newRow("all symbols") << QByteArray("+/+/") << true << hexBytes("fbffbf");
        // Q is 16 (010000) and R is 17 (010001). The first eight bits, 01000001, are "A"; the last
        // four, 0001, belong to no byte and are ignored. So "QQ==" and "QR==" both decode to "A",
        // and text must not be compared in place of decoded bytes.
        QTest::newRow("unused bits set, one byte") << QByteArray("QR==") << true << QByteArray("A");
        QTest::newRow("unused bits set, two bytes") << QByteArray("QUJ=") << true << QByteArray("AB");
        QTest::newRow("missing padding") << QByteArray("QQ") << false << QByteArray();
        QTest::newRow("half padding") << QByteArray("QQ=") << false << QByteArray();
        QTest::newRow("three pads") << QByteArray("Q===") << false << QByteArray();
        QTest::newRow("only pads") << QByteArray("====") << false << QByteArray();
        // Eight characters, so the length alone looks right; the row is refused because padding
        // may stand only at the end of the text.
        QTest::newRow("pad inside") << QByteArray("QQ==QUJD") << false << QByteArray();
        QTest::newRow("pad mid-group") << QByteArray("Q=JD") << false << QByteArray();
        QTest::newRow("line break") << QByteArray("QUJD\nQUJD") << false << QByteArray();
        QTest::newRow("trailing line break") << QByteArray("QUJD\n") << false << QByteArray();
        QTest::newRow("space") << QByteArray("QU JD") << false << QByteArray();
        QTest::newRow("url-safe alphabet") << QByteArray("-_-_") << false << QByteArray();
        QTest::newRow("non-ascii") << QByteArray("QUJ\xc3\xa9") << false << QByteArray();
        // The explicit length keeps the NUL in the array. Without it the text would end after
        // "QUJ" and be refused for its length, leaving the NUL untested.
        QTest::newRow("nul") << QByteArray("QUJ\0", 4) << false << QByteArray();
    }
    void base64Decoding()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        const auto decoded = Base64::decode(QByteArrayView(text));
        QCOMPARE(decoded.has_value(), valid);
        if (valid) {
            QCOMPARE(*decoded, bytes);
            // The QString overload must agree with the byte overload. Both sides are optionals, so
            // a refusal by one of them would also show as a difference.
            QCOMPARE(Base64::decode(QString::fromUtf8(text)), decoded);
        }
    }
    void base64RoundTrip()
    {
        // Lengths 0 to 69 pass through all three padding cases many times. The bytes end at ff, so
        // the longer inputs consist of high values: n = 69 runs from bb to ff.
        for (int n = 0; n < 70; ++n) {
            const QByteArray bytes = range(256 - n, 256);
            const QString text = Base64::encode(bytes);
            // Integer division rounds the number of groups up: 4 bytes give 4 * (6 / 3) = 8
            // characters, 0 bytes give 0. At n = 69 the text has 92 characters, so a line break
            // inserted at 64 or 76 would be noticed here.
            QCOMPARE(text.size(), 4 * ((n + 2) / 3));
            QCOMPARE(Base64::decode(text), std::optional<QByteArray>(bytes));
        }
    }

    void aeadRoundTripAndTamper_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::newRow("chacha20-poly1305") << int(Aead::Algorithm::chacha20Poly1305);
        QTest::newRow("aes-256-gcm") << int(Aead::Algorithm::aes256Gcm);
    }
    void aeadRoundTripAndTamper()
    {
        QFETCH(int, algorithm);
        const auto alg = Aead::Algorithm(algorithm);
        const QByteArray key(32, '\x11'), nonce(12, '\x22'), aad("header"), plain("some plaintext");
        // seal is given a bare pointer and no capacity, so the caller must provide room for the
        // ciphertext plus the 16-byte tag: 14 + 16 = 30 bytes here. open needs 16 bytes less than
        // its input.
        QByteArray sealed(plain.size() + 16, '\0');
        QVERIFY(Aead::seal(alg, key, nonce, aad, plain, reinterpret_cast<std::uint8_t *>(sealed.data())));
        QByteArray opened(plain.size(), '\0');
        QVERIFY(Aead::open(alg, key, nonce, aad, sealed, reinterpret_cast<std::uint8_t *>(opened.data())));
        QCOMPARE(opened, plain);

        // Flips the top bit of one byte at a time. Positions 0 to 13 are ciphertext and 14 to 29
        // the tag, and a change in either must fail the authentication.
        for (int i = 0; i < sealed.size(); ++i) {
            QByteArray bent = sealed;
            bent[i] = char(bent[i] ^ 0x80);
            // Prefilled with 0x55 so that the zeros expected below can come only from open itself.
            QByteArray out(plain.size(), '\x55');
            QVERIFY(!Aead::open(alg, key, nonce, aad, bent, reinterpret_cast<std::uint8_t *>(out.data())));
            QCOMPARE(out, QByteArray(plain.size(), '\0')); // zeroed, never a partial plaintext
        }
        QByteArray out(plain.size(), '\0');
        // The header is authenticated though it is not part of the sealed bytes: opening needs the
        // same value that was given to seal.
        QVERIFY(!Aead::open(alg, key, nonce, "other", sealed, reinterpret_cast<std::uint8_t *>(out.data())));
        QVERIFY(!Aead::open(
            alg, key, nonce.first(11), aad, sealed, reinterpret_cast<std::uint8_t *>(out.data())));
        QVERIFY(!Aead::open(
            alg, key.first(31), nonce, aad, sealed, reinterpret_cast<std::uint8_t *>(out.data())));
        // 15 bytes cannot hold even the tag, so there is no plaintext length to derive: 15 - 16 is
        // negative and would wrap to a huge value in an unsigned type.
        QVERIFY(!Aead::open(
            alg, key, nonce, aad, sealed.first(15), reinterpret_cast<std::uint8_t *>(out.data())));
        // Reuses `sealed` as the output buffer, so this check has to stay behind those that still
        // read the sealed message.
        QVERIFY(!Aead::seal(
            alg, key, nonce.first(11), aad, plain, reinterpret_cast<std::uint8_t *>(sealed.data())));
    }
};

QTEST_GUILESS_MAIN(TestPrimitives)
#include "tst_primitives.moc"
