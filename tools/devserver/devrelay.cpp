// SPDX-License-Identifier: MIT
#include "tools/devserver/devrelay.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace qvn::dev {

namespace {
// Hands out random tokens and turns each back into its user at most once. issueToken files user
// and expiry under the token; redeem, given to the hub as its callback, takes the entry out again.
// A mutex guards the map both share.
constexpr qint64 kTokenLifetimeMs = 60'000;
}

DevRelay::DevRelay(QObject *owner)
    : m_hub(new RelayHub([this](const QString &token) { return redeem(token); }, owner))
{
}

QString DevRelay::issueToken(const QString &userId)
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString token
        = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QMutexLocker lock(&m_mutex);
    m_tokens.insert(token, Issued { userId, QDateTime::currentMSecsSinceEpoch() + kTokenLifetimeMs });
    return token;
}

void DevRelay::setDown(bool down)
{
    // Set before closing, so a client that reconnects at once already meets the refusal in redeem.
    m_down = down;
    if (down)
        m_hub->closeAll();
}

std::optional<QString> DevRelay::redeem(const QString &token)
{
    if (m_down)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const auto it = m_tokens.find(token);
    if (it == m_tokens.end())
        return std::nullopt;
    const Issued issued = *it;
    // Erased before the expiry test, so a late token is used up too.
    m_tokens.erase(it);
    if (issued.expiresAtMs < QDateTime::currentMSecsSinceEpoch())
        return std::nullopt;
    return issued.userId;
}

} // namespace qvn::dev
