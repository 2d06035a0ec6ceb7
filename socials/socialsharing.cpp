// SPDX-License-Identifier: MIT
#include "socials/socialsharing.h"

#include "core/appsettings.h"
#include "sharing/service/vismoservice.h"

namespace qvn {

namespace {

// Answers who sees the user's position, and passes on changes to that. The constructor picks the
// source: a live service, whose change signals are relayed, or two lists read once from the
// settings. Reads go through the list getters, so a membership test always agrees with the list
// shown. Setters forward to the service and keep nothing here; the new value comes back through
// the getters.
QStringList storedIds(const AppSettings &settings, const char *key)
{
    // A single id may be stored as a plain text; anything else that is no list of texts is none.
    QStringList ids;
    for (const QString &id : settings.value(QString::fromLatin1(key)).toStringList())
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    // Sorting keeps the order the properties promise: stored "b", "a", "", "b" comes out as "a",
    // "b".
    ids.sort();
    return ids;
}

} // namespace

SocialSharing::SocialSharing(VismoService *service, const AppSettings *settings, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    if (service) {
        connect(service, &VismoService::sharingEnabledChanged, this, &SocialSharing::sharingEnabledChanged);
        connect(service, &VismoService::sharedUserIdsChanged, this, &SocialSharing::sharedUserIdsChanged);
        connect(service, &VismoService::sharedGroupIdsChanged, this, &SocialSharing::sharedGroupIdsChanged);
        // With a service the settings stay unread and both stored lists empty, so the two sources
        // never mix.
        return;
    }
    if (!settings)
        return;
    m_stored = storedIds(*settings, VismoService::kUsersKey);
    m_storedGroups = storedIds(*settings, VismoService::kGroupsKey);
}

SocialSharing::~SocialSharing() = default;

bool SocialSharing::sharingEnabled() const
{
    // Stored choices do not count here: without a service this is false even when ids are stored.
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

QStringList SocialSharing::sharedGroupIds() const
{
    return m_service ? m_service->sharedGroupIds() : m_storedGroups;
}

bool SocialSharing::isSharedWithGroup(const QString &groupId) const
{
    return sharedGroupIds().contains(groupId);
}

void SocialSharing::setShareWithGroup(const QString &groupId, bool on)
{
    if (m_service && !groupId.isEmpty())
        m_service->setShareWithGroup(groupId, on);
}

} // namespace qvn

#include "moc_socialsharing.cpp"
