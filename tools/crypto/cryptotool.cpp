// SPDX-License-Identifier: MIT
#include "tools/crypto/cryptotool.h"

#include "sharing/crypto/base64.h"
#include "sharing/crypto/keyblob.h"
#include "sharing/crypto/keyderivation.h"
#include "sharing/crypto/keywrap.h"
#include "sharing/crypto/signeddevicekey.h"
#include "sharing/crypto/vismocrypto.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <openssl/crypto.h>
#include <optional>

namespace qvn {

namespace {

using Outcome = CryptoTool::Outcome;

// Turns one command line plus its stdin bytes into an exit code and the bytes for stdout and
// stderr, without touching the process itself. The run method looks the command up in a table, has
// the options parsed against that command's accepted names, and passes the result to one handler.
// A handler checks that its options are present, decodes the keys, calls the crypto engine, and
// returns through one of three small builders: exit 2 with the usage text, exit 1 with the
// engine's error name, or exit 0 with JSON. Raw text and bytes are returned directly, without an
// added newline.
Outcome usageError(const QString &why)
{
    return Outcome { 2, {}, "usage error: " + why.toUtf8() + "\n\n" + CryptoTool::usage() };
}

// The error name comes first on the line so that scripts and tests can match on it, as in
// "tooShort: ...". The name is copied with an explicit size, so it need not end in a null byte.
Outcome failure(CryptoError error, const char *what)
{
    return Outcome { 1, {},
        QByteArray(cryptoErrorName(error).data(), cryptoErrorName(error).size()) + ": " + what + "\n" };
}

// Compact output keeps the object on one line, and the newline ends it. Stdout carries nothing
// else, so it can be parsed whole.
Outcome json(const QJsonObject &object)
{
    return Outcome { 0, QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n", {} };
}

// Wipes the bytes of a buffer that held a secret, whatever path leaves the scope.
class Wipe
{
public:
    // Holds a reference, not a copy, so the buffer must outlive this object. Declare the guard
    // after the buffer: locals are destroyed in reverse order, so the wipe then runs while the
    // bytes still exist.
    explicit Wipe(QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    // OPENSSL_cleanse is used because a plain memset on a buffer about to die may be optimised
    // away.
    ~Wipe() { OPENSSL_cleanse(m_bytes.data(), std::size_t(m_bytes.size())); }
    // Copying is off so that exactly one guard is tied to a buffer through each declaration.
    Wipe(const Wipe &) = delete;
    Wipe &operator=(const Wipe &) = delete;

private:
    QByteArray &m_bytes;
};

// "--name value" options and "--flag" switches after the command word.
class Options
{
public:
    // Parses `arguments`; `withValue` and `flags` name what the command accepts.
    static std::optional<Options> parse(const QStringList &arguments, const QSet<QString> &withValue,
        const QSet<QString> &flags, QString *error)
    {
        // Walks the list once and stops at the first problem, writing the reason to `error`, which
        // must not be null. On success `error` is left untouched.
        Options options;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString &name = arguments[i];
            if (flags.contains(name)) {
                // Switches go into a set, so repeating one changes nothing, unlike a repeated
                // value option.
                options.m_flags.insert(name);
            } else if (withValue.contains(name)) {
                // A value option in last place has nothing after it; this check also keeps the
                // read of the next element within the list.
                if (i + 1 >= arguments.size()) {
                    *error = name + QLatin1String(" needs a value");
                    return std::nullopt;
                }
                if (options.m_values.contains(name)) {
                    *error = name + QLatin1String(" given twice");
                    return std::nullopt;
                }
                // The increment consumes the value, so the loop does not see it as an option. With
                // "--username a --rounds 5", i goes from 0 to 1 here and the loop resumes at 2.
                // The value is taken as it stands, even if it begins with dashes.
                options.m_values.insert(name, arguments[++i]);
            } else {
                *error = QLatin1String("unknown option ") + name;
                return std::nullopt;
            }
        }
        return options;
    }
    // Tells a given option from an absent one even when its value is empty, which value() alone
    // can't do.
    bool has(const QString &name) const { return m_values.contains(name) || m_flags.contains(name); }
    // Returns an empty string for an absent name or a switch, so handlers ask has() first where
    // absence needs its own message.
    QString value(const QString &name) const { return m_values.value(name); }

private:
    QHash<QString, QString> m_values;
    QSet<QString> m_flags;
};

// A 32-byte value given as Base64, or none. The decoded copy is wiped here.
template <typename T, typename Make>
std::optional<T> keyOption(const Options &options, const QString &name, Make make)
{
    // Every failure here, bad Base64 or wrong length, ends as nullopt, so callers report both with
    // a single message.
    auto bytes = Base64::decode(options.value(name));
    if (!bytes)
        return std::nullopt;
    Wipe wipe(*bytes);
    // The length is checked before `make` runs, so the factory gets exactly 32 bytes. A 31-byte
    // key that is valid Base64 stops here.
    if (bytes->size() != 32)
        return std::nullopt;
    // The returned value is built before the guard's destructor runs, so `make` still reads the
    // real bytes.
    return make(QByteArrayView(*bytes));
}

// An absent option gives the engine's default. Text that is not a whole number, or does not fit an
// int, gives nullopt and so exit 2. Zero passes this check and is refused later by PBKDF2 with
// exit 1.
std::optional<int> roundsOption(const Options &options)
{
    if (!options.has(QStringLiteral("--rounds")))
        return KeyDerivation::kRounds;
    bool ok = false;
    const int rounds = options.value(QStringLiteral("--rounds")).toInt(&ok);
    return ok ? std::optional<int>(rounds) : std::nullopt;
}

Outcome seal(const Options &options, const QByteArray &input)
{
    if (!options.has(QStringLiteral("--to")))
        return usageError(QStringLiteral("seal needs --to PUB_B64"));
    const auto recipient
        = keyOption<X25519PublicKey>(options, QStringLiteral("--to"), X25519PublicKey::fromRaw);
    if (!recipient)
        return usageError(QStringLiteral("--to must be 32 bytes of Base64"));
    const auto envelope = VismoCrypto::seal(input, *recipient);
    if (!envelope)
        return failure(envelope.error(), "the message could not be sealed to this key");
    // No newline is added, because open takes its input as is and strict Base64 would reject one.
    return Outcome { 0, envelope.value().toLatin1(), {} };
}

Outcome open(const Options &options, const QByteArray &input)
{
    if (!options.has(QStringLiteral("--key")))
        return usageError(QStringLiteral("open needs --key PRIV_B64"));
    const auto key = keyOption<X25519PrivateKey>(options, QStringLiteral("--key"), X25519PrivateKey::fromRaw);
    if (!key)
        return usageError(QStringLiteral("--key must be 32 bytes of Base64"));
    const auto plaintext = VismoCrypto::open(QByteArrayView(input), *key);
    if (!plaintext) {
        // The first two cases describe a malformed envelope and get their own text. Anything else,
        // such as a wrong key, shares one message, while the error name still shows which case it
        // was.
        switch (plaintext.error()) {
        case CryptoError::badBase64:
            return failure(plaintext.error(), "the envelope is not strict Base64");
        case CryptoError::tooShort:
            return failure(plaintext.error(), "the envelope decodes to 32 bytes or fewer");
        default:
            return failure(plaintext.error(), "the envelope does not open with this key");
        }
    }
    return Outcome { 0, plaintext.value(), {} };
}

Outcome deviceBody(const Options &options)
{
    // Only presence is checked in this loop, so a missing option is reported as missing before any
    // key is decoded.
    for (const char *name : { "--agreement", "--signing", "--device-id" }) {
        if (!options.has(QLatin1String(name)))
            return usageError(QStringLiteral("device-body needs --agreement, --signing and --device-id"));
    }
    const auto agreement
        = keyOption<X25519PrivateKey>(options, QStringLiteral("--agreement"), X25519PrivateKey::fromRaw);
    const auto signing
        = keyOption<Ed25519PrivateKey>(options, QStringLiteral("--signing"), Ed25519PrivateKey::fromSeed);
    // Both keys are decoded before this test, so one message covers either being bad.
    if (!agreement || !signing)
        return usageError(QStringLiteral("--agreement and --signing must be 32 bytes of Base64"));
    const auto body
        = SignedDeviceKey::make(options.value(QStringLiteral("--device-id")), *agreement, *signing);
    if (!body)
        return failure(body.error(), "the device key could not be signed");
    return json(body.value().toJson());
}

// Takes `input` by non-const reference so that the wipe reaches the buffer owned by run().
Outcome derive(const Options &options, QByteArray &input)
{
    // Placed before the option checks so that a usage error also wipes the password on its way
    // out.
    Wipe wipe(input); // the password
    const bool sso = options.has(QStringLiteral("--sso"));
    // Accepts exactly two shapes. With sso false, --username must be present and --user-id absent;
    // with sso true, the reverse. For example, --sso alone gives true != false in the second half
    // and is refused, and --username with --sso gives true == true in the first.
    if (sso == options.has(QStringLiteral("--username")) || sso != options.has(QStringLiteral("--user-id")))
        return usageError(QStringLiteral("derive needs --username NAME, or --sso --user-id ID"));
    const auto rounds = roundsOption(options);
    if (!rounds)
        return usageError(QStringLiteral("--rounds must be a whole number"));
    // The two salt functions take different identities, so the same password yields results that
    // depend on the form chosen as well as on the name or id.
    const QByteArray salt = sso ? KeyDerivation::ssoSalt(options.value(QStringLiteral("--user-id")))
                                : KeyDerivation::passwordSalt(options.value(QStringLiteral("--username")));
    const auto master = KeyDerivation::pbkdf2(QByteArrayView(input), salt, *rounds);
    if (!master)
        return failure(master.error(), "PBKDF2 failed (the round count must be at least 1)");
    const auto keys = KeyDerivation::Keys::fromMaster(master.value());
    // This result brings no error of its own, so a failure is reported under the PBKDF2 name.
    if (!keys)
        return failure(CryptoError::pbkdf2Failed, "the keys could not be derived");
    return json(QJsonObject { { QStringLiteral("master_b64"), Base64::encode(master.value().view()) },
        { QStringLiteral("auth_key_b64"), keys->authKeyB64 },
        { QStringLiteral("enc_key_b64"), Base64::encode(keys->encKey.view()) } });
}

Outcome wrap(const Options &options)
{
    if (!options.has(QStringLiteral("--enc-key")) || !options.has(QStringLiteral("--user-id")))
        return usageError(QStringLiteral("wrap needs --enc-key KEY_B64 and --user-id ID"));
    const auto encKey = keyOption<KeyDerivation::SymmetricKey>(
        options, QStringLiteral("--enc-key"), KeyDerivation::SymmetricKey::fromBytes);
    if (!encKey)
        return usageError(QStringLiteral("--enc-key must be 32 bytes of Base64"));
    // Starts empty because the key has two sources; past the branches below it is always set,
    // which the later dereferences rely on.
    std::optional<X25519PrivateKey> key;
    if (options.has(QStringLiteral("--account-key"))) {
        key = keyOption<X25519PrivateKey>(
            options, QStringLiteral("--account-key"), X25519PrivateKey::fromRaw);
        if (!key)
            return usageError(QStringLiteral("--account-key must be 32 bytes of Base64"));
    } else {
        // Without --account-key a new key pair is made. The private half leaves the program only
        // inside the wrapped blob.
        auto fresh = X25519PrivateKey::generate();
        if (!fresh)
            return failure(fresh.error(), "no account key could be generated");
        key = std::move(fresh).value();
    }
    const QString userId = options.value(QStringLiteral("--user-id"));
    // The outer optional only allows assignment in either branch below; success or failure is in
    // the inner result.
    std::optional<CryptoResult<KeyBlob>> blob;
    if (options.has(QStringLiteral("--nonce"))) {
        const auto nonce = Base64::decode(options.value(QStringLiteral("--nonce")));
        // The size is checked here so that a bad nonce counts as a usage error, exit 2, and not as
        // a failed operation.
        if (!nonce || nonce->size() != qsizetype(KeyWrap::kNonceSize))
            return usageError(QStringLiteral("--nonce must be 12 bytes of Base64"));
        // A given nonce makes the output repeatable, which the test table needs for its exact
        // comparison. Under AES-GCM a nonce must not be repeated with the same encryption key.
        blob = KeyWrap::wrapWithNonce(*key, *encKey, userId, *nonce);
    } else {
        blob = KeyWrap::wrap(*key, *encKey, userId);
    }
    // The star reaches the inner result. Testing `blob` itself would always succeed, since both
    // branches assign it.
    if (!*blob)
        return failure(blob->error(), "the account key could not be wrapped");
    return json(QJsonObject { { QStringLiteral("pubkey_b64"), Base64::encode(key->publicKey().view()) },
        { QStringLiteral("key_blob"), blob->value().toJson() } });
}

Outcome unwrap(const Options &options, const QByteArray &input)
{
    if (!options.has(QStringLiteral("--enc-key")) || !options.has(QStringLiteral("--user-id")))
        return usageError(QStringLiteral("unwrap needs --enc-key KEY_B64 and --user-id ID"));
    const auto encKey = keyOption<KeyDerivation::SymmetricKey>(
        options, QStringLiteral("--enc-key"), KeyDerivation::SymmetricKey::fromBytes);
    if (!encKey)
        return usageError(QStringLiteral("--enc-key must be 32 bytes of Base64"));
    const auto blob = KeyBlob::fromJson(QByteArrayView(input));
    // Stdin is data and not an option, so a malformed blob is exit 1 with badFormat, while a
    // malformed --enc-key is exit 2.
    if (!blob)
        return failure(
            CryptoError::badFormat, "stdin is not a key blob object with nonce_b64 and ct_b64 texts");
    // The user id must equal the one given to wrap; another id fails even with the right key.
    const auto key = KeyWrap::unwrap(*blob, *encKey, options.value(QStringLiteral("--user-id")));
    if (!key) {
        switch (key.error()) {
        case CryptoError::badFormat:
            return failure(key.error(), "the blob's algorithm, Base64 or length is not acceptable");
        case CryptoError::badKey:
            return failure(key.error(), "the blob does not hold a 32-byte private key");
        default:
            return failure(key.error(), "the blob does not open with this key and user id");
        }
    }
    return Outcome { 0, Base64::encode(key.value().raw().view()).toLatin1(), {} };
}

// Builds the sets for the command table. The spelling must match the handlers' lookups exactly,
// dashes included.
QSet<QString> names(std::initializer_list<const char *> list)
{
    QSet<QString> out;
    for (const char *name : list)
        out.insert(QLatin1String(name));
    return out;
}

} // namespace

// Appended to each usage error, so it goes to stderr with exit 2. Changes to the options table
// need the same change here.
QByteArray CryptoTool::usage()
{
    return "usage: qvn-crypto COMMAND [OPTIONS]  (all Base64: standard alphabet, padded, one line)\n"
           "  seal --to PUB_B64                 plaintext on stdin -> envelope text on stdout\n"
           "  open --key PRIV_B64               envelope text on stdin (taken as is) -> plaintext\n"
           "  device-body --agreement PRIV_B64 --signing SEED_B64 --device-id ID\n"
           "                                    -> {\"device_id\", \"pubkey_b64\", \"signature_b64\"}\n"
           "  derive --username NAME [--rounds N]\n"
           "  derive --sso --user-id ID [--rounds N]\n"
           "                                    password bytes on stdin -> {\"master_b64\", "
           "\"auth_key_b64\", "
           "\"enc_key_b64\"}\n"
           "  wrap --enc-key KEY_B64 --user-id ID [--account-key PRIV_B64] [--nonce NONCE_B64]\n"
           "                                    -> {\"pubkey_b64\", \"key_blob\": {...}}\n"
           "  unwrap --enc-key KEY_B64 --user-id ID\n"
           "                                    key blob JSON on stdin -> Base64 of the private key\n"
           "Exit 1 when the operation fails (stderr starts with the case), 2 on usage errors.\n";
}

// Takes `input` by value, so this call has its own object to hand on to derive for wiping.
CryptoTool::Outcome CryptoTool::run(const QStringList &arguments, QByteArray input)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command"));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    QString error;

    struct CommandOptions
    {
        QSet<QString> withValue;
        QSet<QString> flags;
    };
    // The single list of what each command accepts. An option valid for one command is unknown to
    // another: --key works with open and is refused by seal.
    const QHash<QString, CommandOptions> commands {
        { QStringLiteral("seal"), { names({ "--to" }), {} } },
        { QStringLiteral("open"), { names({ "--key" }), {} } },
        { QStringLiteral("device-body"), { names({ "--agreement", "--signing", "--device-id" }), {} } },
        { QStringLiteral("derive"),
            { names({ "--username", "--user-id", "--rounds" }), names({ "--sso" }) } },
        { QStringLiteral("wrap"), { names({ "--enc-key", "--user-id", "--account-key", "--nonce" }), {} } },
        { QStringLiteral("unwrap"), { names({ "--enc-key", "--user-id" }), {} } },
    };
    const auto known = commands.constFind(command);
    if (known == commands.constEnd()) {
        // The bytes may be a password meant for a mistyped command, so they are wiped although no
        // handler will see them.
        OPENSSL_cleanse(input.data(), std::size_t(input.size()));
        return usageError(QLatin1String("unknown command ") + command);
    }
    const auto options = Options::parse(rest, known->withValue, known->flags, &error);
    if (!options) {
        // Same wipe for rejected options: derive, which would do it, is not reached.
        OPENSSL_cleanse(input.data(), std::size_t(input.size()));
        return usageError(error);
    }
    if (command == QLatin1String("seal"))
        return seal(*options, input);
    if (command == QLatin1String("open"))
        return open(*options, input);
    if (command == QLatin1String("device-body"))
        return deviceBody(*options);
    if (command == QLatin1String("derive"))
        return derive(*options, input);
    if (command == QLatin1String("wrap"))
        return wrap(*options);
    // Reached by elimination, since the table lookup has already limited the names. A command
    // added to the table without a branch above would run unwrap.
    return unwrap(*options, input);
}

} // namespace qvn
