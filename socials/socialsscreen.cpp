// SPDX-License-Identifier: MIT
#include "socials/socialsscreen.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"
#include "platform/share/linksharing.h"
#include "socials/addfriendmodel.h"
#include "socials/frienddetailmodel.h"
#include "socials/qrscancontroller.h"
#include "socials/rules/friendidentityline.h"
#include "socials/socialsharing.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>
#include <QVariantMap>

namespace qvn {

namespace {

std::optional<SocialsScreen::Services> &installedServices()
{
    static std::optional<SocialsScreen::Services> services;
    return services;
}

QCoro::Task<void> refreshThen(AppModel *app, std::function<void()> done)
{
    co_await app->refreshSocial();
    done();
}

} // namespace

void SocialsScreen::install(const Services *services)
{
    installedServices() = services ? std::optional(*services) : std::nullopt;
}

const SocialsScreen::Services *SocialsScreen::installed()
{
    return installedServices() ? &*installedServices() : nullptr;
}

SocialsScreen::SocialsScreen(QObject *parent)
    : QObject(parent)
{
    if (!installedServices() || !installedServices()->app || !installedServices()->clock)
        return;
    m_s = *installedServices();

    AddFriendModel::Services page;
    page.app = m_s.app;
    page.clock = m_s.clock;
    page.feedback = m_s.feedback;
    page.urls = m_s.urls;
    page.sharing = m_s.sharing;
    page.campusEmailDomain = m_s.campusEmailDomain;
    m_addFriend = new AddFriendModel(page, this);

    QrScanController::Services scan;
    scan.access = m_s.cameraAccess;
    scan.frames = m_s.cameraFrames;
    scan.feedback = m_s.feedback;
    scan.urls = m_s.urls;
    m_scanner = new QrScanController(scan, this);

    // The page decides when the scanner covers it; the scanner hands the page its codes.
    connect(m_addFriend, &AddFriendModel::showScannerChanged, this,
        [this] { m_scanner->setShowing(m_addFriend->showScanner()); });
    connect(m_scanner, &QrScanController::codeScanned, m_addFriend, &AddFriendModel::handleScannedCode);

    m_sharing = new SocialSharing(m_s.vismo, m_s.settings, this);
    connect(m_s.app, &AppModel::friendsChanged, this, &SocialsScreen::updateFriends);
    connect(m_sharing, &SocialSharing::sharedUserIdsChanged, this, &SocialsScreen::updateFriends);
    connect(m_sharing, &SocialSharing::sharingEnabledChanged, this, &SocialsScreen::updateFriends);
    if (m_s.positions)
        connect(m_s.positions, &FriendLocationSource::changed, this, &SocialsScreen::updateFriends);
    updateFriends();
}

SocialsScreen::~SocialsScreen() = default;

void SocialsScreen::setShowAddFriend(bool shown)
{
    if (m_showAddFriend == shown)
        return;
    m_showAddFriend = shown;
    if (m_addFriend)
        m_addFriend->setShowing(shown);
    emit showAddFriendChanged();
}

void SocialsScreen::presentAddFriend()
{
    if (!ready())
        return;
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Light);
    setShowAddFriend(true);
}

void SocialsScreen::refresh()
{
    if (!ready() || m_refreshing)
        return;
    setRefreshing(true);
    QPointer<SocialsScreen> self(this);
    detach(refreshThen(m_s.app,
               [self] {
                   if (self)
                       self->setRefreshing(false);
               }),
        "refreshing the socials list");
}

void SocialsScreen::shareLink(const QString &link)
{
    const QUrl url(link);
    if (m_s.sharing && url.isValid() && !link.isEmpty())
        m_s.sharing->shareLink(url, {}, {});
}

FriendDetailModel *SocialsScreen::friendDetail(const QString &friendId)
{
    if (!ready())
        return nullptr;
    FriendDetailModel::Services page;
    page.app = m_s.app;
    page.clock = m_s.clock;
    page.positions = m_s.positions;
    page.presence = m_s.presence;
    page.sharing = m_sharing;
    page.campusBox = m_s.campusBox;
    auto *model = new FriendDetailModel(page);
    model->setFriendId(friendId);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

void SocialsScreen::updateFriends()
{
    constexpr int kPreviewRows = 3;
    const QHash<QString, FriendLocation> positions
        = m_s.positions ? m_s.positions->friendLocations() : QHash<QString, FriendLocation> {};
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m_s.clock->now() * 1000), Qt::UTC);
    const bool sharingOn = m_sharing->sharingEnabled();
    QSet<QString> seen;
    QVariantList preview;
    for (const UserDTO &user : m_s.app->friends()) {
        // A list that names someone twice shows the first.
        if (user.id.isEmpty() || seen.contains(user.id))
            continue;
        seen.insert(user.id);
        if (preview.size() == kPreviewRows)
            continue;
        const auto at = positions.constFind(user.id);
        const FriendIdentityLine line = friendIdentityLine(
            user, at == positions.cend() ? std::nullopt : std::optional(*at), now, m_s.campusBox);
        preview.append(QVariantMap {
            { QStringLiteral("id"), user.id },
            { QStringLiteral("name"), line.name },
            { QStringLiteral("handle"), line.handle },
            { QStringLiteral("live"), line.live },
            { QStringLiteral("place"), line.place },
            { QStringLiteral("sharedMark"), sharingOn && m_sharing->isSharedWith(user.id) },
        });
    }
    if (preview == m_friendPreview && int(seen.size()) == m_friendCount)
        return;
    m_friendPreview = preview;
    m_friendCount = int(seen.size());
    emit friendsChanged();
}

void SocialsScreen::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}

} // namespace qvn
