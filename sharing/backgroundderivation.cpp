// SPDX-License-Identifier: MIT
#include "sharing/backgroundderivation.h"

#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <openssl/crypto.h>
#include <qcoro/qcorofuture.h>

namespace qvn {

namespace {

// UTF-8 bytes of a password, shared between the caller and the worker, wiped on release.
struct WipedBytes
{
    explicit WipedBytes(const QString &text)
        : bytes(text.toUtf8())
    {
    }
    ~WipedBytes() { OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size())); }
    WipedBytes(const WipedBytes &) = delete;
    WipedBytes &operator=(const WipedBytes &) = delete;
    QByteArray bytes;
};

/// Both keys from a secret and its salt, worked out on the pool; the secret is wiped once
/// the worker lets go of it.
QCoro::Task<CryptoResult<KeyDerivation::Keys>> deriveOnPool(
    std::shared_ptr<WipedBytes> secret, QByteArray salt, int rounds, QThreadPool *pool)
{
    // The future is a named local: GCC 12 mishandles temporaries inside a co_await expression.
    auto future = QtConcurrent::run(pool, [secret, salt, rounds]() -> CryptoResult<KeyDerivation::Keys> {
        // The pool's thread is not ours: OpenSSL's state for it (its error queue) goes when the
        // job ends rather than when the thread does, which may be after the process has
        // stopped looking after its memory.
        const auto releaseThreadState = qScopeGuard([] { OPENSSL_thread_stop(); });
        const auto master = KeyDerivation::pbkdf2(QByteArrayView(secret->bytes), salt, rounds);
        if (!master)
            return master.error();
        auto keys = KeyDerivation::Keys::fromMaster(master.value());
        if (!keys)
            return CryptoError::pbkdf2Failed;
        return std::move(*keys);
    });
    auto result = co_await future;
    co_return result;
}

} // namespace

QCoro::Task<CryptoResult<KeyDerivation::Keys>> BackgroundDerivation::passwordKeys(
    QString username, QString password, int rounds, QThreadPool *pool)
{
    auto secret = std::make_shared<WipedBytes>(password);
    password.clear();
    auto result
        = co_await deriveOnPool(std::move(secret), KeyDerivation::passwordSalt(username), rounds, pool);
    co_return result;
}

QCoro::Task<CryptoResult<KeyDerivation::SymmetricKey>> BackgroundDerivation::ssoKey(
    QString userId, QString passphrase, int rounds, QThreadPool *pool)
{
    auto secret = std::make_shared<WipedBytes>(passphrase);
    passphrase.clear();
    auto keys = co_await deriveOnPool(std::move(secret), KeyDerivation::ssoSalt(userId), rounds, pool);
    if (!keys)
        co_return keys.error();
    co_return std::move(keys.value().encKey);
}

} // namespace qvn
