// SPDX-License-Identifier: MIT
#include "profile/profilescreen.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "core/types/jsoncodec.h"
#include "platform/feedback/feedback.h"
#include "profile/aboutinfo.h"
#include "profile/foodprefsmodel.h"
#include "profile/routesettingsmodel.h"
#include "sharing/service/vismoservice.h"
#include "venue/location/locationservice.h"
#include "venue/location/positionsource.h"

#include <QJsonObject>

namespace qvn {

namespace {

// Feeds the profile sheet from one process-wide set of services. `install` fills that slot before
// a screen is built, and the constructor copies it, creates the child models and wires their
// sources to the screen's signals. After that, profile and permission changes arrive as signals
// and the getters compute their answers from the services on demand. Actions go the other way:
// they change the app model, sharing service or location service, and those report back through
// the same signals. Without an app model the constructor stops early, so the remaining methods
// check their pointers before use.
std::optional<ProfileScreen::Services> &installed()
{
    static std::optional<ProfileScreen::Services> services;
    return services;
}

} // namespace

// Replaces the whole set at once. Screens that already exist keep the copy they took when they
// were built; only later ones see the change.
void ProfileScreen::install(const Services *services)
{
    installed() = services ? std::optional(*services) : std::nullopt;
}

ProfileScreen::ProfileScreen(QObject *parent)
    : QObject(parent)
{
    // Returning here leaves `m_s` at its defaults and each child model null, which is what makes
    // `ready()` false.
    if (!installed() || !installed()->app)
        return;
    m_s = *installed();
    // The four models are children of this screen and are destroyed with it, unlike the services,
    // which are only borrowed.
    m_routes = new RouteSettingsModel(*m_s.app, m_s.requestNotificationPermission, m_s.theme, this);
    m_editor = new EditProfileModel(m_s.app, m_s.feedback, this, m_s.photos);
    m_editor->editor()->setFilePicker(m_s.filePicker);
    m_stats = new ProfileStatsModel(*m_s.app, m_s.presence, QLocale(), this);
    m_contributions = new ContributionsModel(*m_s.app, this);
    connect(m_s.app, &AppModel::meChanged, this, &ProfileScreen::updateHeader);
    // Fills the header from the profile already held, since `meChanged` reports only later
    // changes.
    updateHeader();
    if (m_s.vismo) {
        connect(m_s.vismo, &VismoService::sharingEnabledChanged, this, &ProfileScreen::sharingChanged);
        // Both background properties depend on the sharing switch as well as on the permission, so
        // a flip of the switch has to notify them too.
        connect(m_s.vismo, &VismoService::sharingEnabledChanged, this, &ProfileScreen::privacyChanged);
        connect(m_s.vismo, &VismoService::lastErrorChanged, this, &ProfileScreen::sharingErrorChanged);
    }
    if (m_s.location) {
        connect(m_s.location, &LocationService::authorizationChanged, this, &ProfileScreen::privacyChanged);
        connect(
            m_s.location, &LocationService::backgroundOnCampusChanged, this, &ProfileScreen::privacyChanged);
    }
}

ProfileScreen::~ProfileScreen() = default;

void ProfileScreen::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    // Stored before the signal, so a handler that reads `showing` gets the new value.
    m_showing = showing;
    Q_EMIT showingChanged();
    if (!showing || !m_s.app)
        return;
    if (m_s.food)
        m_s.food->load();
    // Not waited for: a changed profile comes back through `meChanged` and `updateHeader`.
    detach(m_s.app->refreshMe(), "profile refresh");
}

// Builds the new header, avatar and photo address first and compares them with the shown ones, so
// a refresh that brings the same profile emits nothing. Reads the app model unchecked, which holds
// because it is called only from the constructor after its early return and from that model's
// signal.
void ProfileScreen::updateHeader()
{
    const auto &me = m_s.app->me();
    ProfileHeaderText header = ProfileHeaderText::of(me);
    QVariant avatar = me && me->avatar ? encodeJson(*me->avatar).toObject().toVariantMap() : QVariant();
    QString photoUrl = me ? me->photoUrl.value_or(QString()) : QString();
    if (header == m_header && avatar == m_avatar && photoUrl == m_photoUrl)
        return;
    m_header = std::move(header);
    m_avatar = std::move(avatar);
    m_photoUrl = std::move(photoUrl);
    Q_EMIT headerChanged();
}

// The service's own state wins when there is one; otherwise the stored switch is read, and it
// counts as off when it was never set.
bool ProfileScreen::sharingEnabled() const
{
    if (m_s.vismo)
        return m_s.vismo->sharingEnabled();
    return m_s.app && m_s.app->settings().boolValue(QString::fromLatin1(VismoService::kEnabledKey), false);
}

void ProfileScreen::setSharingEnabled(bool on)
{
    if (!m_s.app)
        return;
    // Taken before the write, because without the service the only way to notice a change is to
    // compare the switch before and after.
    const bool before = sharingEnabled();
    // Written where it is read: the installed service (the app's own in the program), else the
    // app model's sharing control over the stored switch.
    SharingControl &control = m_s.vismo ? static_cast<SharingControl &>(*m_s.vismo) : m_s.app->vismo();
    // Called even when the value stays the same; `vanish` relies on this to have the off state
    // handled again.
    control.setSharingEnabled(on);
    // With the service installed, its `sharingEnabledChanged` already triggers both signals, and
    // emitting here would double them.
    if (!m_s.vismo && before != sharingEnabled()) {
        Q_EMIT sharingChanged();
        Q_EMIT privacyChanged();
    }
}

QString ProfileScreen::sharingError() const
{
    return m_s.vismo ? m_s.vismo->lastError() : QString();
}

// Complements `asksForBackground`: with a location service and sharing on, exactly one of the two
// applies, depending on whether the permission is "always". With sharing off neither does.
QString ProfileScreen::backgroundInfo() const
{
    if (!m_s.location || !sharingEnabled()
        || m_s.location->authorization() != AuthorizationStatus::AuthorizedAlways)
        return {};
    return m_s.location->backgroundOnCampus() ? tr("Sharing in the background (on campus)")
                                              : tr("Background sharing on campus is on");
}

bool ProfileScreen::asksForBackground() const
{
    return m_s.location && sharingEnabled()
        && m_s.location->authorization() != AuthorizationStatus::AuthorizedAlways;
}

QString ProfileScreen::versionText() const
{
    return AboutInfo::appVersionText();
}

QString ProfileScreen::serverHost() const
{
    return m_s.app ? AboutInfo::serverHost(m_s.app->api().config().baseURL) : QString();
}

QVariantList ProfileScreen::licences() const
{
    QVariantList rows;
    for (const AboutInfo::Row &row : AboutInfo::builtInLicenceRows())
        rows.append(
            QVariantMap { { QStringLiteral("name"), row.name }, { QStringLiteral("text"), row.text } });
    return rows;
}

// Without an app model this falls through to the second text.
QString ProfileScreen::logOutMessage() const
{
    if (m_s.app && m_s.app->settings().ssoActive())
        return tr("You can sign in again with your QHV account at any time; your friends and groups stay.");
    return tr("Your username is tied to this phone. Logging out means you start with a new account.");
}

// The signal goes out even without an app model, so the view can still be closed.
void ProfileScreen::closeSheet()
{
    Q_EMIT dismissRequested();
    if (m_s.app)
        m_s.app->setShowProfile(false);
}

void ProfileScreen::logOut()
{
    if (!m_s.app)
        return;
    // The sheet goes first, so nothing of the signed-out state is drawn inside it.
    closeSheet();
    m_s.app->signOut(true);
}

void ProfileScreen::vanish()
{
    if (!m_s.app)
        return;
    setSharingEnabled(false);
    if (m_s.feedback)
        m_s.feedback->notify(NotificationType::Success);
}

void ProfileScreen::chooseWhoSeesMe()
{
    if (!m_s.app)
        return;
    // The tab is switched while the sheet still covers it, so Socials is already selected when the
    // sheet goes.
    m_s.app->setSelectedTab(AppTab::socials);
    closeSheet();
}

void ProfileScreen::requestBackgroundSharing()
{
    if (!m_s.location)
        return;
    // Once the user has decided on when-in-use, only the "always" request is made.
    if (m_s.location->authorization() == AuthorizationStatus::NotDetermined)
        m_s.location->requestWhenInUseAuthorization();
    m_s.location->requestAlwaysAuthorization();
}

// Three things can be missing: the location service, its provider, or an estimate. Each ends in an
// invalid variant, so callers need a single check.
QVariant ProfileScreen::positionSnapshot() const
{
    const PositionSource *provider = m_s.location ? m_s.location->provider() : nullptr;
    const std::optional<PositionEstimate> estimate = provider ? provider->estimate() : std::nullopt;
    if (!estimate)
        return {};
    return QVariantMap {
        { QStringLiteral("levelId"), estimate->levelId },
        { QStringLiteral("x"), estimate->x },
        { QStringLiteral("y"), estimate->y },
        { QStringLiteral("lon"), estimate->lon },
        { QStringLiteral("lat"), estimate->lat },
        { QStringLiteral("spreadM"), estimate->spreadM },
    };
}

} // namespace qvn

#include "moc_profilescreen.cpp"
