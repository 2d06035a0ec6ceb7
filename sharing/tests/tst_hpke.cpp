// SPDX-License-Identifier: MIT
// HPKE base mode, DHKEM(X25519, HKDF-SHA256) / HKDF-SHA256 / ChaCha20-Poly1305, against
// RFC 9180 Appendix A.2.1 (sequence number 0), step by step.
#include "sharing/crypto/hpke.h"

#include <QtTest>

using namespace qvn;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The two ikm values are the seeds for the sender's ephemeral key and the recipient's key; info,
// pt and aad are the other inputs, and the rest is what the steps must produce. The ciphertext is
// 45 bytes, the 29 of the plaintext and a 16-byte tag.
struct Vector
{
    QByteArray ikmE = hex("909a9b35d3dc4713a5e72a4da274b55d3d3821a37e5d099e74a647db583a904b");
    QByteArray ikmR = hex("1ac01f181fdf9f352797655161c58b75c656a6cc2716dcb66372da835542e1df");
    QByteArray info = hex("4f6465206f6e2061204772656369616e2055726e");
    QByteArray pt = hex("4265617574792069732074727574682c20747275746820626561757479");
    QByteArray aad = hex("436f756e742d30");
    QByteArray skRm = hex("8057991eef8f1f1af18f4a9491d16a1ce333f695d4db8e38da75975c4478e0fb");
    QByteArray enc = hex("1afa08d3dec047a643885163f1180476fa7ddb54c6a8029ea33f95796bf2ac4a");
    QByteArray sharedSecret = hex("0bb6202e9deea7bd6d04b1f90d84b28bfff86969887a6487502c23681ad6ccda");
    QByteArray key = hex("ad2744de8e17f4ebba575b3f5f5a8fa1f69c2a07f6e7500bc60ca6e3e3ec1c91");
    QByteArray baseNonce = hex("5c4d98150661b848853b547f");
    QByteArray ct
        = hex("1c5250d8034ec2b784ba2cfd69dbdb8af406cfe3ff938e131f0def8c8b60b4db21993c62ce81883d2dd1b51a28");
};

} // namespace

class TestHpke : public QObject
{
    Q_OBJECT
private slots:
    // Each result is compared before the next step uses it, so the first failing line names the
    // step that broke.
    void rfc9180A21Steps()
    {
        const Vector v;
        const auto skR = Hpke::deriveKeyPair(v.ikmR);
        QVERIFY(skR);
        QCOMPARE(skR->raw().view().toByteArray(), v.skRm);
        const auto skE = Hpke::deriveKeyPair(v.ikmE);
        QVERIFY(skE);

        // The ephemeral key is passed in here instead of drawn at random, which is what makes enc
        // and the shared secret reproducible. The sender needs only the recipient's public half.
        const auto encapsulation = Hpke::encap(skR->publicKey(), *skE);
        QVERIFY(encapsulation);
        QCOMPARE(encapsulation->enc.view().toByteArray(), v.enc);
        QCOMPARE(encapsulation->sharedSecret.view().toByteArray(), v.sharedSecret);

        // The recipient gets to the same secret from the other side, with enc and its own private
        // key.
        const auto decapsulated = Hpke::decap(encapsulation->enc, *skR);
        QVERIFY(decapsulated);
        QCOMPARE(decapsulated->view().toByteArray(), v.sharedSecret);

        // The info string is mixed in here, so it changes both the key and the nonce. At sequence
        // number 0 the message nonce equals the base nonce.
        const auto context = Hpke::keySchedule(encapsulation->sharedSecret, v.info);
        QVERIFY(context);
        QCOMPARE(context->key.view().toByteArray(), v.key);
        QCOMPARE(context->baseNonce.view().toByteArray(), v.baseNonce);
    }

    void rfc9180A21SealAndOpen()
    {
        const Vector v;
        const auto skR = Hpke::deriveKeyPair(v.ikmR);
        const auto skE = Hpke::deriveKeyPair(v.ikmE);
        QVERIFY(skR && skE);
        const auto sealed = Hpke::sealWithEphemeral(skR->publicKey(), *skE, v.info, v.aad, v.pt);
        QVERIFY(sealed);
        QCOMPARE(sealed.value().enc.view().toByteArray(), v.enc);
        QCOMPARE(sealed.value().ciphertext, v.ct);

        // Opens the published enc and ciphertext, not the ones sealed above, so an error shared by
        // seal and open cannot cancel itself out.
        const auto opened = Hpke::open(*X25519PublicKey::fromRaw(v.enc), *skR, v.info, v.aad, v.ct);
        QVERIFY(opened);
        QCOMPARE(opened.value(), v.pt);
    }

    void openRefusesOtherContext_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("aad");
        // How many leading bytes of the published ciphertext are handed to open().
        QTest::addColumn<int>("ctLength");
        const Vector v;
        // Another info leads to another key and nonce, so the tag no longer fits.
        QTest::newRow("other info") << v.info + "!" << v.aad << int(v.ct.size());
        QTest::newRow("empty info") << QByteArray() << v.aad << int(v.ct.size());
        // Here the key is right and only the associated data differs, which the tag covers as
        // well.
        QTest::newRow("other aad") << v.info << QByteArray("Count-1") << int(v.ct.size());
        // With 44 of 45 bytes the last 16 are no longer the real tag but a window shifted by one.
        QTest::newRow("truncated ciphertext") << v.info << v.aad << int(v.ct.size() - 1);
        // One byte less than a tag, so there is nothing to split off; the length must be checked
        // before 16 is subtracted from it.
        QTest::newRow("tag only, shortened") << v.info << v.aad << 15;
        QTest::newRow("empty ciphertext") << v.info << v.aad << 0;
    }
    void openRefusesOtherContext()
    {
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, aad);
        QFETCH(int, ctLength);
        const Vector v;
        const auto skR = Hpke::deriveKeyPair(v.ikmR);
        const auto opened
            = Hpke::open(*X25519PublicKey::fromRaw(v.enc), *skR, info, aad, v.ct.first(ctLength));
        QVERIFY(!opened);
        // Each row reports the same error, so callers cannot tell a wrong context from a damaged
        // message.
        QCOMPARE(opened.error(), CryptoError::hpke);
    }

    void openRefusesOtherRecipient()
    {
        const Vector v;
        // This pair is also the one whose public half is enc, and even so it does not open the
        // message through open().
        const auto other = Hpke::deriveKeyPair(v.ikmE); // a valid key, just not the recipient's
        const auto opened = Hpke::open(*X25519PublicKey::fromRaw(v.enc), *other, v.info, v.aad, v.ct);
        QVERIFY(!opened);
        QCOMPARE(opened.error(), CryptoError::hpke);
    }

    void sealRefusesSmallOrderRecipient()
    {
        // A recipient key that cannot be used must come back as an error value, with no enc or
        // ciphertext.
        const auto sealed = Hpke::seal(X25519PublicKey {}, "info", {}, "plaintext");
        QVERIFY(!sealed);
        QCOMPARE(sealed.error(), CryptoError::hpke);
    }

    void freshEphemeralPerSeal()
    {
        const Vector v;
        const auto skR = Hpke::deriveKeyPair(v.ikmR);
        const auto a = Hpke::seal(skR->publicKey(), v.info, v.aad, v.pt);
        const auto b = Hpke::seal(skR->publicKey(), v.info, v.aad, v.pt);
        QVERIFY(a && b);
        // A repeated ephemeral with the same recipient and info would repeat the key and the
        // nonce, so each call to seal() has to draw a new one.
        QVERIFY(a.value().enc != b.value().enc);
        QVERIFY(a.value().ciphertext != b.value().ciphertext);
        // Both messages open with only the recipient's key and their own enc; nothing else has to
        // be passed along from the sealing call.
        QCOMPARE(Hpke::open(a.value().enc, *skR, v.info, v.aad, a.value().ciphertext).value(), v.pt);
        QCOMPARE(Hpke::open(b.value().enc, *skR, v.info, v.aad, b.value().ciphertext).value(), v.pt);
    }
};

QTEST_GUILESS_MAIN(TestHpke)
#include "tst_hpke.moc"
