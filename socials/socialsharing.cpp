// SPDX-License-Identifier: MIT
#include "socials/socialsharing.h"

#include "core/appsettings.h"
#include "sharing/service/vismoservice.h"

namespace qvn {

SocialSharing::SocialSharing(VismoService *service, const AppSettings *settings, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    if (service) {
        connect(service, &VismoService::sharingEnabledChanged, this, &SocialSharing::sharingEnabledChanged);
        connect(service, &VismoService::sharedUserIdsChanged, this, &SocialSharing::sharedUserIdsChanged);
        return;
    }
    if (!settings)
        return;
    // A single id may be stored as a plain text; anything else that is no list of texts is none.
    for (const QString &id : settings->value(QString::fromLatin1(VismoService::kUsersKey)).toStringList())
        if (!id.isEmpty() && !m_stored.contains(id))
            m_stored.append(id);
    m_stored.sort();
}

SocialSharing::~SocialSharing() = default;

bool SocialSharing::sharingEnabled() const
{
    return m_service && m_service->sharingEnabled();
}

QStringList SocialSharing::sharedUserIds() const
{
    return m_service ? m_service->sharedUserIds() : m_stored;
}

bool SocialSharing::isSharedWith(const QString &userId) const
{
    return sharedUserIds().contains(userId);
}

void SocialSharing::setShareWithUser(const QString &userId, bool on)
{
    if (m_service && !userId.isEmpty())
        m_service->setShareWithUser(userId, on);
}

} // namespace qvn
