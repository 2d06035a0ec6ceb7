// SPDX-License-Identifier: MIT
#include "platform/keychain/secretservicekeychainstore.h"

#include "platform/keychain/logging.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace qvn {

namespace {

/// Runs a QtKeychain job to its end. Returns false on any error; the error text goes to the
/// log, never the secret.
bool runJob(QKeychain::Job &job, const QString &account)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        qCWarning(lcKeychain) << "keychain" << account << "failed:" << job.errorString();
    return job.error() == QKeychain::NoError;
}

} // namespace

SecretServiceKeychainStore::SecretServiceKeychainStore(QString service)
    : m_service(std::move(service))
{
}

std::optional<QByteArray> SecretServiceKeychainStore::read(const QString &account)
{
    QKeychain::ReadPasswordJob job(m_service);
    if (!runJob(job, account))
        return std::nullopt;
    return job.binaryData();
}

void SecretServiceKeychainStore::write(const QByteArray &data, const QString &account, KeychainAccessibility)
{
    remove(account);
    QKeychain::WritePasswordJob job(m_service);
    job.setBinaryData(data);
    runJob(job, account);
}

void SecretServiceKeychainStore::remove(const QString &account)
{
    QKeychain::DeletePasswordJob job(m_service);
    runJob(job, account);
}

} // namespace qvn
