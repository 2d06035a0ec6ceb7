// SPDX-License-Identifier: MIT
#include "profile/routesettingsmodel.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "map/mapstylelabel.h"
#include "ui/themestore.h"

#include <array>

namespace qvn {

namespace {

// Translates between the plain words QML uses for settings and the typed values held by the
// settings and the theme store. Getters read those stores each time and setters write to them, so
// no copy is kept here that could go stale. Change signals are passed straight on from the stores,
// which means a change made elsewhere also reaches the bound controls. Only the stairs-or-lift
// choice is sent to the account as well.
constexpr std::array kAppearances { ThemeStore::Appearance::System, ThemeStore::Appearance::Light,
    ThemeStore::Appearance::Dark };

// The switch has no default, so a compiler can warn when an appearance is added. `System` leaves
// the switch and shares the final return, which also covers a value outside the enum.
QString appearanceText(ThemeStore::Appearance appearance)
{
    switch (appearance) {
    case ThemeStore::Appearance::Light:
        return QStringLiteral("light");
    case ThemeStore::Appearance::Dark:
        return QStringLiteral("dark");
    case ThemeStore::Appearance::System:
        break;
    }
    return QStringLiteral("system");
}

} // namespace

// Holds the app model, settings and theme store by reference, so all three must outlive this
// object. A null `theme` selects the shared store.
RouteSettingsModel::RouteSettingsModel(
    AppModel &app, std::function<void()> requestNotificationPermission, ThemeStore *theme, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_settings(app.settings())
    , m_theme(theme ? *theme : *ThemeStore::shared())
    , m_requestNotificationPermission(std::move(requestNotificationPermission))
{
    connect(&m_theme, &ThemeStore::appearanceChanged, this, &RouteSettingsModel::appearanceChanged);
    connect(&m_settings, &AppSettings::mapStyleChanged, this, &RouteSettingsModel::mapStyleChanged);
    connect(&m_settings, &AppSettings::routingModeChanged, this, &RouteSettingsModel::routingModeChanged);
    connect(&m_settings, &AppSettings::routeVerticalChanged, this, &RouteSettingsModel::routeVerticalChanged);
    connect(&m_settings, &AppSettings::stepFreeChanged, this, &RouteSettingsModel::stepFreeChanged);
    connect(&m_settings, &AppSettings::notificationsEnabledChanged, this,
        &RouteSettingsModel::notificationsEnabledChanged);
}

QString RouteSettingsModel::routeVertical() const
{
    return m_settings.routeVerticalText();
}

// An unknown word is dropped before anything is written. A known one is stored locally first, so
// the getter is right at once, and then sent to the account without waiting for the result.
void RouteSettingsModel::setRouteVertical(const QString &vertical)
{
    const std::optional<RouteVertical> value = routeVerticalFromText(vertical);
    if (!value)
        return;
    m_settings.setRouteVertical(*value);
    detach(m_app.saveRouteVertical(*value), "stairs-or-lift choice");
}

bool RouteSettingsModel::stepFree() const
{
    return m_settings.stepFree();
}

// Unlike the stairs-or-lift choice, this is only written to the settings; no account call is made
// here.
void RouteSettingsModel::setStepFree(bool on)
{
    m_settings.setStepFree(on);
}

// Step-free overrides the stairs-or-lift choice, so the text about leaning towards that choice
// would mislead while it is on.
QString RouteSettingsModel::routesFooter() const
{
    return m_settings.stepFree()
        ? tr("Step-free routes never use stairs.")
        : tr("Routes lean towards your choice unless the other way is much shorter. Saved to your account.");
}

bool RouteSettingsModel::notificationsEnabled() const
{
    return m_settings.notificationsEnabled();
}

// The setting is stored whether or not permission is granted later. Each call with `on` true asks
// again, even if it was on already; switching off asks nothing.
void RouteSettingsModel::setNotificationsEnabled(bool on)
{
    m_settings.setNotificationsEnabled(on);
    if (on && m_requestNotificationPermission)
        m_requestNotificationPermission();
}

QString RouteSettingsModel::appearance() const
{
    return appearanceText(m_theme.appearance());
}

void RouteSettingsModel::setAppearance(const QString &appearance)
{
    // Searches with the getter's own mapping, so the two directions can't drift apart: "dark"
    // matches only `Dark`. A word that matches none leaves the theme as it is.
    for (const ThemeStore::Appearance candidate : kAppearances) {
        if (appearanceText(candidate) == appearance)
            m_theme.setAppearance(candidate);
    }
}

QString RouteSettingsModel::mapStyle() const
{
    return mapStyleRaw(m_settings.mapStyle());
}

// Accepts exactly the words that `mapStyleOptions` offers as "value"; others change nothing. A new
// style has to be added to the lists in both methods.
void RouteSettingsModel::setMapStyle(const QString &style)
{
    for (const auto candidate : { AppSettings::MapStyle::apple, AppSettings::MapStyle::olvex }) {
        if (mapStyleRaw(candidate) == style)
            m_settings.setMapStyle(candidate);
    }
}

// Any mode other than `server` reads as "onDevice".
QString RouteSettingsModel::routingMode() const
{
    return m_settings.routingMode() == AppSettings::RoutingMode::server ? QStringLiteral("server")
                                                                        : QStringLiteral("onDevice");
}

// Stricter than the getter: the word must match exactly, including case, and an unknown one keeps
// the current mode instead of falling back to "onDevice".
void RouteSettingsModel::setRoutingMode(const QString &mode)
{
    if (mode == u"server")
        m_settings.setRoutingMode(AppSettings::RoutingMode::server);
    else if (mode == u"onDevice")
        m_settings.setRoutingMode(AppSettings::RoutingMode::onDevice);
}

QVariantList RouteSettingsModel::mapStyleOptions() const
{
    QVariantList options;
    for (const auto style : { AppSettings::MapStyle::apple, AppSettings::MapStyle::olvex }) {
        // "value" is what goes back into `setMapStyle`, "text" is only for display. The list order
        // is the order of the choices.
        options.append(QVariantMap { { QStringLiteral("value"), mapStyleRaw(style) },
            { QStringLiteral("text"), mapStyleLabel(style) } });
    }
    return options;
}

} // namespace qvn

#include "moc_routesettingsmodel.cpp"
