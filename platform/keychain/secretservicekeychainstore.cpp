// SPDX-License-Identifier: MIT
#include "platform/keychain/secretservicekeychainstore.h"

#include "platform/keychain/keychainjobthread.h"
#include "platform/keychain/logging.h"

namespace qvn {

namespace {

// Logs a failed call; the text never holds the secret.
bool succeeded(const char *what, const QString &account, const KeychainJobThread::Answer &answer)
{
    if (answer.error != QKeychain::NoError && answer.error != QKeychain::EntryNotFound)
        qCWarning(lcKeychain) << "keychain" << what << "of" << account << "failed:" << answer.errorText;
    return answer.error == QKeychain::NoError;
}

} // namespace

SecretServiceKeychainStore::SecretServiceKeychainStore(QString service)
    : m_service(std::move(service))
{
}

std::optional<QByteArray> SecretServiceKeychainStore::read(const QString &account)
{
    const auto answer = KeychainJobThread::run([service = m_service, account](QObject *parent) {
        auto *job = new QKeychain::ReadPasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
    if (!succeeded("read", account, answer))
        return std::nullopt;
    return answer.data;
}

void SecretServiceKeychainStore::write(const QByteArray &data, const QString &account, KeychainAccessibility)
{
    remove(account);
    const auto answer = KeychainJobThread::run([service = m_service, account, data](QObject *parent) {
        auto *job = new QKeychain::WritePasswordJob(service, parent);
        job->setKey(account);
        job->setBinaryData(data);
        return job;
    });
    (void)succeeded("write", account, answer);
}

void SecretServiceKeychainStore::remove(const QString &account)
{
    const auto answer = KeychainJobThread::run([service = m_service, account](QObject *parent) {
        auto *job = new QKeychain::DeletePasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
    (void)succeeded("removal", account, answer);
}

} // namespace qvn
