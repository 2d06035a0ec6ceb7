// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/routevertical.h"

#include <QObject>
#include <QSettings>
#include <memory>

namespace qvn {

/// The user's persisted settings under "qvn." keys, in one QSettings file. Typed properties
/// notify only when the value really changes and write through at once. Values are read once
/// at construction; a stored value that is not one of the raw texts gives the default.
/// A file that does not open, does not read as INI or is over kMaxFileBytes is renamed to
/// "<file>.bad" (one kept copy) and the settings start empty, so no write goes over it.
/// Main thread only.
class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MapStyle mapStyle READ mapStyle WRITE setMapStyle NOTIFY mapStyleChanged)
    Q_PROPERTY(RoutingMode routingMode READ routingMode WRITE setRoutingMode NOTIFY routingModeChanged)
    Q_PROPERTY(bool stepFree READ stepFree WRITE setStepFree NOTIFY stepFreeChanged)
    /// The route vertical as its raw text for QML: "any", "stairs" or "lift" (others ignored).
    Q_PROPERTY(QString routeVerticalText READ routeVerticalText WRITE setRouteVerticalText NOTIFY
            routeVerticalChanged)
    Q_PROPERTY(GuideOrientation guideOrientation READ guideOrientation WRITE setGuideOrientation NOTIFY
            guideOrientationChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
            notificationsEnabledChanged)

public:
    /// Map back end: the system map ("apple") or the vector-tile map ("olvex", the default).
    enum class MapStyle { apple, olvex };
    Q_ENUM(MapStyle)
    /// Where routes are planned: on the phone (default) or by the server.
    enum class RoutingMode { onDevice, server };
    Q_ENUM(RoutingMode)
    /// Map orientation during guidance.
    enum class GuideOrientation { northUp, headingUp };
    Q_ENUM(GuideOrientation)

    static constexpr const char *kMapStyle = "qvn.mapStyle";
    static constexpr const char *kRoutingMode = "qvn.routingMode";
    static constexpr const char *kStepFree = "qvn.stepFree";
    static constexpr const char *kRouteVertical = "qvn.routeVertical";
    static constexpr const char *kGuideOrientation = "qvn.guideOrientation";
    static constexpr const char *kNotifications = "qvn.notifications";
    static constexpr const char *kOnboarded = "qvn.onboarded";
    static constexpr const char *kMeCache = "qvn.me.cache";
    static constexpr const char *kSsoActive = "qvn.sso.active";
    static constexpr const char *kSsoDirectBaseURL = "qvn.sso.directBaseURL";
    static constexpr const char *kApnsToken = "qvn.apnsToken";
    static constexpr const char *kApiBaseOverride = "qvn.apiBaseOverride";
    static constexpr const char *kDemoTimetable = "qvn.demoTimetable";
    static constexpr const char *kRouteVerticalUnsent = "qvn.routeVertical.unsent";

    /// A settings file is a few kilobytes; a larger one is not ours.
    static constexpr qint64 kMaxFileBytes = qint64(4) * 1024 * 1024;

    /// Settings in the given file (INI format).
    explicit AppSettings(const QString &filePath, QObject *parent = nullptr);
    /// Settings in the default file.
    explicit AppSettings(QObject *parent = nullptr);
    ~AppSettings() override;

    /// "<config dir>/quorvane/settings.ini" (the XDG config folder on Linux).
    [[nodiscard]] static QString defaultFilePath();

    [[nodiscard]] MapStyle mapStyle() const { return m_mapStyle; }
    void setMapStyle(MapStyle style);
    [[nodiscard]] RoutingMode routingMode() const { return m_routingMode; }
    void setRoutingMode(RoutingMode mode);
    [[nodiscard]] bool stepFree() const { return m_stepFree; }
    void setStepFree(bool stepFree);
    [[nodiscard]] RouteVertical routeVertical() const { return m_routeVertical; }
    void setRouteVertical(RouteVertical vertical);
    [[nodiscard]] QString routeVerticalText() const { return qvn::routeVerticalText(m_routeVertical); }
    void setRouteVerticalText(const QString &text);
    [[nodiscard]] GuideOrientation guideOrientation() const { return m_guideOrientation; }
    void setGuideOrientation(GuideOrientation orientation);
    [[nodiscard]] bool notificationsEnabled() const { return m_notificationsEnabled; }
    void setNotificationsEnabled(bool enabled);

    // Plain settings of the session, read and written directly.

    /// "qvn.routeVertical.unsent": the stairs-or-lift choice has not reached the account yet
    /// (a save failed or was cut short), so the server's copy must not replace it.
    [[nodiscard]] bool routeVerticalUnsent() const;
    void setRouteVerticalUnsent(bool unsent);

    /// "qvn.onboarded": the user finished onboarding.
    [[nodiscard]] bool onboarded() const;
    void setOnboarded(bool onboarded);
    /// "qvn.me.cache": the cached profile as JSON with the record's own field names.
    [[nodiscard]] QByteArray meCache() const;
    void setMeCache(const QByteArray &json);
    /// "qvn.sso.active": a university portal session is in use.
    [[nodiscard]] bool ssoActive() const;
    void setSsoActive(bool active);
    /// "qvn.sso.directBaseURL": the direct route past the portal, without surrounding "/".
    [[nodiscard]] QString ssoDirectBaseURL() const;
    void setSsoDirectBaseURL(const QString &url);
    /// "qvn.apnsToken": the push token sent with profile updates.
    [[nodiscard]] QString apnsToken() const;
    void setApnsToken(const QString &token);
    /// "qvn.apiBaseOverride": a server base URL that replaces the configured one.
    [[nodiscard]] QString apiBaseOverride() const;
    void setApiBaseOverride(const QString &url);

    /// "qvn.demoTimetable": the timetable shows the demo week (false when never stored).
    [[nodiscard]] bool demoTimetable() const;
    void setDemoTimetable(bool on);

    /// Any setting by key (for modules that own keys of their own).
    [[nodiscard]] QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    [[nodiscard]] bool contains(const QString &key) const;
    /// A boolean setting: a stored bool or the text "true"/"false" (INI files keep text);
    /// the fallback for anything else.
    [[nodiscard]] bool boolValue(const QString &key, bool fallback) const;
    /// Writes pending changes to the file.
    void sync();

signals:
    void mapStyleChanged();
    void routingModeChanged();
    void stepFreeChanged();
    void routeVerticalChanged();
    void guideOrientationChanged();
    void notificationsEnabledChanged();

private:
    void load();

    std::unique_ptr<QSettings> m_settings;
    MapStyle m_mapStyle = MapStyle::olvex;
    RoutingMode m_routingMode = RoutingMode::onDevice;
    bool m_stepFree = false;
    RouteVertical m_routeVertical = RouteVertical::any;
    GuideOrientation m_guideOrientation = GuideOrientation::northUp;
    bool m_notificationsEnabled = true;
};

} // namespace qvn
