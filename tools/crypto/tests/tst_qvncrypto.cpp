// SPDX-License-Identifier: MIT
// Runs the qvn-crypto program over a table of commands and checks exit code, stdout and the
// first line of stderr. Keys come from RFC 7748 6.1 and RFC 8032 7.1; expected JSON values were
// computed with an independent implementation.
#include "sharing/crypto/base64.h"
#include "sharing/crypto/x25519privatekey.h"

#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {

// Drives the real program as a child process and checks what a script would see: exit code, stdout
// and the start of stderr. The commands table runs one process per row with fixed inputs, while
// the two round-trip tests feed one command's output into another, covering results that have no
// fixed expected bytes. The path of the program comes from the environment variable
// QVN_CRYPTO_TOOL. The constants are shared between rows, so changing a key means changing the
// expected values computed from it.
const QString kAlicePriv = QStringLiteral("dwdtCnMYpX08FsFyUbJmRd9ML4frwJkqsXf7pR25LCo=");
const QString kAlicePub = QStringLiteral("hSDwCYkwp1R0i33ctD73Wg2/Og0mOBr066SpjqqbTmo=");
const QString kBobPriv = QStringLiteral("XasIfmJKikt54X+Lg4AO5m87sSkmGLb9HC+LJ/+I4Os=");
const QString kBobPub = QStringLiteral("3p7bfXt9wbTTW2HC7OQ1Nz+DQ8hbeGdNrfx+FG+IK08=");
const QString kSeed = QStringLiteral("nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=");
const QString kEncKey = QStringLiteral("AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE=");
const QString kAccountKey = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
// Serves in both directions: the expected result of wrap with a fixed nonce, and the input of
// unwrap. The raw string avoids escaping the JSON quotes.
const QByteArray kGoldenBlob
    = R"({"v":1,"alg":"AES-256-GCM","nonce_b64":"AgICAgICAgICAgIC","ct_b64":"B9fLSk5Sx/rbxbbDUKrMvbKkw/z/pJtmxZ764GTmamC6c8XfY+MQCQZR9q+sNgdR"})";

// The default of -1 is outside the tool's 0, 1 and 2, so a run that never started, crashed or
// timed out can't pass as an expected failure.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(qEnvironmentVariable("QVN_CRYPTO_TOOL"), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Sends end of file. The tool reads stdin to its end, so without this seal, open, derive and
    // unwrap would wait until the timeout below.
    process.closeWriteChannel();
    // The wait is in milliseconds, two minutes in all. A crash also finishes the process, so the
    // exit status is checked separately.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return Run { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

// Text without a newline is returned whole, so an empty stderr gives an empty line and not an
// invalid slice.
QByteArray firstLine(const QByteArray &text)
{
    const auto end = text.indexOf('\n');
    return end < 0 ? text : text.first(end);
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, which supplies its rows.
class TestQvnCrypto : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the other tests, and a failure here stops them all, so a wrong path gives one
    // clear error instead of one for each row.
    void initTestCase() { QVERIFY(QFileInfo(qEnvironmentVariable("QVN_CRYPTO_TOOL")).isExecutable()); }

    void commands_data()
    {
        // The values streamed into each row must follow this order and these types; QFETCH later
        // finds them by column name.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out"); // exact bytes; JSON compared as JSON
        QTest::addColumn<QByteArray>("errStart");

        // 32 bytes is the longest decoded envelope still reported as tooShort.
        const QByteArray tooShort = QByteArray(32, 'x').toBase64();
        // One byte below the 48 that sealing adds to a message: long enough to pass the length
        // check, so the failure comes from opening it and is named hpke.
        const QByteArray noTag = QByteArray(47, 'x').toBase64();

        // open
        QTest::newRow("open: 32 bytes") << QStringList { "open", "--key", kBobPriv } << tooShort << 1
                                        << QByteArray() << QByteArray("tooShort");
        // Empty input counts as valid Base64 of nothing, so the expected case is tooShort and not
        // badBase64.
        QTest::newRow("open: empty input") << QStringList { "open", "--key", kBobPriv } << QByteArray() << 1
                                           << QByteArray() << QByteArray("tooShort");
        QTest::newRow("open: 47 bytes")
            << QStringList { "open", "--key", kBobPriv } << noTag << 1 << QByteArray() << QByteArray("hpke");
        // The same envelope without the newline gets as far as hpke, so badBase64 here shows that
        // input is not trimmed.
        QTest::newRow("open: trailing newline kept")
            << QStringList { "open", "--key", kBobPriv } << noTag + "\n"
            << 1 << QByteArray() << QByteArray("badBase64");
        // Six characters are not a multiple of four, and strict decoding does not supply the
        // missing padding.
        QTest::newRow("open: unpadded") << QStringList { "open", "--key", kBobPriv } << QByteArray("QUJDRA")
                                        << 1 << QByteArray() << QByteArray("badBase64");
        QTest::newRow("open: no --key")
            << QStringList { "open" } << noTag << 2 << QByteArray() << QByteArray("usage");
        // Valid Base64 of the wrong length, so this fails the size check; the next row fails in
        // decoding. Both must end as usage errors.
        QTest::newRow("open: 31-byte key")
            << QStringList { "open", "--key", QString::fromLatin1(QByteArray(31, 'k').toBase64()) } << noTag
            << 2 << QByteArray() << QByteArray("usage");
        QTest::newRow("open: key not base64") << QStringList { "open", "--key", "not base64" } << noTag << 2
                                              << QByteArray() << QByteArray("usage");

        // seal
        QTest::newRow("seal: small-order key")
            << QStringList { "seal", "--to", QString::fromLatin1(QByteArray(32, '\0').toBase64()) }
            << QByteArray("x") << 1 << QByteArray() << QByteArray("hpke");
        QTest::newRow("seal: no --to")
            << QStringList { "seal" } << QByteArray("x") << 2 << QByteArray() << QByteArray("usage");
        // Fails while parsing, before seal runs, whereas the row above fails in seal's own check.
        QTest::newRow("seal: --to without value")
            << QStringList { "seal", "--to" } << QByteArray("x") << 2 << QByteArray() << QByteArray("usage");
        // Uses an option that exists for open, which shows that each command has its own accepted
        // set.
        QTest::newRow("seal: unknown option") << QStringList { "seal", "--to", kBobPub, "--key", kBobPriv }
                                              << QByteArray("x") << 2 << QByteArray() << QByteArray("usage");

        // device-body
        QTest::newRow("device-body")
            << QStringList { "device-body", "--agreement", kAlicePriv, "--signing", kSeed, "--device-id",
                   "dev-1" }
            << QByteArray() << 0
            << QByteArray(
                   R"({"device_id":"dev-1","pubkey_b64":"hSDwCYkwp1R0i33ctD73Wg2/Og0mOBr066SpjqqbTmo=",)"
                   R"("signature_b64":"n9ApKho5Gpm2d2RMNChAcVbFF4P4Vs+sv9SOV9Z93XLcIS+BU21uZk8IGPsRL2xFPWrH5/EsuFoiP+3GjRhkCA=="})")
            << QByteArray();
        // The three options are required together, even though both keys here are good.
        QTest::newRow("device-body: no id")
            << QStringList { "device-body", "--agreement", kAlicePriv, "--signing", kSeed } << QByteArray()
            << 2 << QByteArray() << QByteArray("usage");

        // derive
        QTest::newRow("derive: password")
            << QStringList { "derive", "--username", "  Alice\n", "--rounds", "1000" }
            << QByteArray("correct horse") << 0
            << QByteArray(R"({"master_b64":"O1eLkHqX3J2wBoscynE0Vh5v335OO5Yfi88zT1gRTwo=",)"
                          R"("auth_key_b64":"wT8Kw9Z9+Ij565ByJ3pSPg3SSs8KZrr+u3z8a5XQcjQ=",)"
                          R"("enc_key_b64":"4vdBkDRoWzJ3GdT49v/Q/0R5vNxcmMRSXI6lipf8oeY="})")
            << QByteArray();
        // The sso form takes its salt from --user-id. A count of 1000 is given explicitly, so the
        // expected values do not depend on the default.
        QTest::newRow("derive: sso")
            << QStringList { "derive", "--sso", "--user-id", "User-42", "--rounds", "1000" }
            << QByteArray("pass phrase") << 0
            << QByteArray(R"({"master_b64":"0Fx0xhoAVVA/QhgqC/GbaeVGEZukO60kqkKmaKDfcG8=",)"
                          R"("auth_key_b64":"XC/yOO0dR12mCfZFIs/IFb7OcSf9E0dnxMiHzKS5g1g=",)"
                          R"("enc_key_b64":"dZfZInANuOquv+snTYS+Cz/YQwpAnmAa2LJ69T1szmA="})")
            << QByteArray();
        // Zero is a whole number, so it gets past option parsing and the key derivation refuses
        // it: exit 1, where "many" in the next row gives 2.
        QTest::newRow("derive: zero rounds")
            << QStringList { "derive", "--username", "a", "--rounds", "0" } << QByteArray("pw") << 1
            << QByteArray() << QByteArray("pbkdf2Failed");
        QTest::newRow("derive: rounds not a number")
            << QStringList { "derive", "--username", "a", "--rounds", "many" } << QByteArray("pw") << 2
            << QByteArray() << QByteArray("usage");
        // Here --sso and --user-id are a valid pair, and --username alone makes the command
        // ambiguous.
        QTest::newRow("derive: both forms")
            << QStringList { "derive", "--username", "a", "--sso", "--user-id", "b" } << QByteArray("pw") << 2
            << QByteArray() << QByteArray("usage");
        QTest::newRow("derive: sso without id") << QStringList { "derive", "--sso" } << QByteArray("pw") << 2
                                                << QByteArray() << QByteArray("usage");

        // wrap
        QTest::newRow("wrap: given key and nonce")
            << QStringList { "wrap", "--enc-key", kEncKey, "--user-id", "u-1", "--account-key", kAccountKey,
                   "--nonce", "AgICAgICAgICAgIC" }
            << QByteArray() << 0
            << QByteArray(R"({"pubkey_b64":"j0DFrbaPJWJK5bIU6nZ6bslNgp09e14a0bpvPiE4KF8=","key_blob":)")
                + kGoldenBlob + "}"
            << QByteArray();
        // No account key is given, so the tool generates one before it reaches the nonce check;
        // stdout must still stay empty.
        QTest::newRow("wrap: 11-byte nonce")
            << QStringList { "wrap", "--enc-key", kEncKey, "--user-id", "u-1", "--nonce", "AgICAgICAgICAgI=" }
            << QByteArray() << 2 << QByteArray() << QByteArray("usage");
        QTest::newRow("wrap: no user id") << QStringList { "wrap", "--enc-key", kEncKey } << QByteArray() << 2
                                          << QByteArray() << QByteArray("usage");

        // unwrap
        QTest::newRow("unwrap") << QStringList { "unwrap", "--enc-key", kEncKey, "--user-id", "u-1" }
                                << kGoldenBlob << 0 << kAccountKey.toLatin1() << QByteArray();
        // Only the user id differs from the row above, so the aead failure shows that the id takes
        // part in authentication.
        QTest::newRow("unwrap: other user")
            << QStringList { "unwrap", "--enc-key", kEncKey, "--user-id", "u-2" } << kGoldenBlob << 1
            << QByteArray() << QByteArray("aead");
        // Works on a copy, so the shared constant stays intact for the other rows. An altered
        // algorithm name is refused as badFormat, before any decryption error.
        QTest::newRow("unwrap: other alg")
            << QStringList { "unwrap", "--enc-key", kEncKey, "--user-id", "u-1" }
            << QByteArray(kGoldenBlob).replace("AES-256-GCM", "AES-128-GCM") << 1 << QByteArray()
            << QByteArray("badFormat");
        QTest::newRow("unwrap: not json")
            << QStringList { "unwrap", "--enc-key", kEncKey, "--user-id", "u-1" } << QByteArray("nonce") << 1
            << QByteArray() << QByteArray("badFormat");
        // The blob has no v or alg field, but that is not the cause: the next row lacks them too
        // and gets as far as badKey. The ciphertext length is what fails.
        QTest::newRow("unwrap: 16-byte ct")
            << QStringList { "unwrap", "--enc-key", kEncKey, "--user-id", "u-1" }
            << QByteArray(R"({"nonce_b64":"AgICAgICAgICAgIC","ct_b64":"eHh4eHh4eHh4eHh4eHh4eA=="})") << 1
            << QByteArray() << QByteArray("badFormat");
        // Decryption succeeds here and the content has the wrong size, which gives badKey and not
        // aead.
        QTest::newRow("unwrap: 20-byte key inside")
            << QStringList { "unwrap", "--enc-key", kEncKey, "--user-id", "u-1" }
            << QByteArray(
                   R"({"nonce_b64":"CQkJCQkJCQkJCQkJ","ct_b64":"9zwU/f0DNfJMZ3l8ne62JKr0Tclgw/YjG3aLo3NKXBABllHk"})")
            << 1 << QByteArray() << QByteArray("badKey");

        // general
        QTest::newRow("no command") << QStringList {} << QByteArray() << 2 << QByteArray()
                                    << QByteArray("usage");
        // The program does not read stdin for a name it does not know, so this row supplies none.
        QTest::newRow("unknown command")
            << QStringList { "encrypt" } << QByteArray() << 2 << QByteArray() << QByteArray("usage");
    }
    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, errStart);
        const Run run = runTool(arguments, input);
        // Checked first, and a mismatch leaves the function, so the branches below can rely on the
        // expected code matching the real one.
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode != 0) {
            QCOMPARE(run.out, QByteArray()); // nothing on stdout on failure
            // Only the start of the line is compared, which leaves the wording free to change. The
            // whole stderr is printed if the check fails.
            QVERIFY2(firstLine(run.err).startsWith(errStart), run.err.constData());
        } else if (out.startsWith('{')) {
            // Compared as parsed documents, so the order of members and the spacing do not matter.
            // The expected text decides the branch, so output that is not JSON fails here.
            QCOMPARE(QJsonDocument::fromJson(run.out), QJsonDocument::fromJson(out));
            // Parsing ignores trailing whitespace, so the newline needs its own check.
            QVERIFY(run.out.endsWith('\n'));
        } else {
            // Exact bytes, so a newline added after the unwrapped key would fail.
            QCOMPARE(run.out, out);
        }
    }

    // seal's output, fed unchanged to open, gives back the exact input bytes.
    void sealThenOpen_data()
    {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("json") << QByteArray(R"({"building":"HG","event":"arrived","ts":1765500000.25})");
        // The explicit length of 5 is needed because the first byte is zero and would otherwise
        // end the string at once. The newlines and the 0xff byte would expose any text conversion.
        QTest::newRow("binary with newlines") << QByteArray("\0\n\r\xff\n", 5);
    }
    void sealThenOpen()
    {
        QFETCH(QByteArray, plaintext);
        const Run sealed = runTool({ "seal", "--to", kBobPub }, plaintext);
        QCOMPARE(sealed.exitCode, 0);
        // The envelope is 48 bytes longer than the message, in padded Base64. Adding 2 before
        // dividing rounds up to whole groups of three: an empty message gives 50 / 3 = 16 groups,
        // so 64 characters, and 5 bytes give 55 / 3 = 18 groups, so 72.
        QCOMPARE(sealed.out.size(), 4 * ((plaintext.size() + 48 + 2) / 3));
        const Run opened = runTool({ "open", "--key", kBobPriv }, sealed.out);
        QCOMPARE(opened.exitCode, 0);
        QCOMPARE(opened.out, plaintext);
        // Alice's key does not open Bob's envelope.
        const Run wrong = runTool({ "open", "--key", kAlicePriv }, sealed.out);
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY(wrong.out.isEmpty());
        // The envelope is well formed, so the failure has to come from the key and not from Base64
        // or length.
        QVERIFY(wrong.err.startsWith("hpke"));
    }

    // A fresh wrap (no key, no nonce given) opens again with unwrap, to the key behind pubkey_b64.
    void freshWrapUnwraps()
    {
        const Run wrapped = runTool({ "wrap", "--enc-key", kEncKey, "--user-id", "u-7" }, {});
        QCOMPARE(wrapped.exitCode, 0);
        const QJsonObject object = QJsonDocument::fromJson(wrapped.out).object();
        // The blob is written again in indented form, so unwrap also has to accept spacing that
        // differs from what wrap printed.
        const QByteArray blob = QJsonDocument(object.value("key_blob").toObject()).toJson();
        const Run unwrapped = runTool({ "unwrap", "--enc-key", kEncKey, "--user-id", "u-7" }, blob);
        QCOMPARE(unwrapped.exitCode, 0);
        const auto key = qvn::X25519PrivateKey::fromRaw(*qvn::Base64::decode(QByteArrayView(unwrapped.out)));
        QVERIFY(key);
        // The generated key can't be known in advance, so the test derives the public key from the
        // unwrapped private one and compares it with what wrap announced.
        QCOMPARE(qvn::Base64::encode(key->publicKey().view()), object.value("pubkey_b64").toString());
    }
};

// Provides a main() with a core application and no GUI, which is enough for QProcess and needs no
// display.
QTEST_GUILESS_MAIN(TestQvnCrypto)
#include "tst_qvncrypto.moc"
