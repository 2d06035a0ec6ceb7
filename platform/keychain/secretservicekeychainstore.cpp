// SPDX-License-Identifier: MIT
#include "platform/keychain/secretservicekeychainstore.h"

#include "platform/keychain/keychainjobthread.h"
#include "platform/keychain/logging.h"

namespace qvn {

namespace {

// The failure of one call, logged and returned; the text never holds the secret.
KeychainError failure(const char *what, const QString &account, const KeychainJobThread::Answer &answer)
{
    qCWarning(lcKeychain) << "keychain" << what << "of" << account << "failed:" << answer.errorText
                          << "(QtKeychain error" << int(answer.error) << ")";
    return KeychainError {
        QStringLiteral("the keychain %1 of %2 failed: %3").arg(QLatin1String(what), account, answer.errorText)
    };
}

} // namespace

SecretServiceKeychainStore::SecretServiceKeychainStore(QString service)
    : m_service(std::move(service))
{
}

KeychainResult<std::optional<QByteArray>> SecretServiceKeychainStore::read(const QString &account)
{
    const auto answer = KeychainJobThread::run([service = m_service, account](QObject *parent) {
        auto *job = new QKeychain::ReadPasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
    if (answer.error == QKeychain::EntryNotFound)
        return std::optional<QByteArray>();
    if (answer.error != QKeychain::NoError)
        return failure("read", account, answer);
    return std::optional<QByteArray>(answer.data);
}

// The Secret Service replaces an item with the same attributes in one step, so nothing is
// deleted first: a write that fails leaves the earlier item as it was.
KeychainResult<void> SecretServiceKeychainStore::write(
    const QByteArray &data, const QString &account, KeychainAccessibility)
{
    const auto answer = KeychainJobThread::run([service = m_service, account, data](QObject *parent) {
        auto *job = new QKeychain::WritePasswordJob(service, parent);
        job->setKey(account);
        job->setBinaryData(data);
        return job;
    });
    if (answer.error != QKeychain::NoError)
        return failure("write", account, answer);
    return {};
}

KeychainResult<void> SecretServiceKeychainStore::remove(const QString &account)
{
    const auto answer = KeychainJobThread::run([service = m_service, account](QObject *parent) {
        auto *job = new QKeychain::DeletePasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
    if (answer.error != QKeychain::NoError && answer.error != QKeychain::EntryNotFound)
        return failure("removal", account, answer);
    return {};
}

} // namespace qvn
