// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace qvn {

class AppModel;
class AppSettings;
class ThemeStore;

/// The two settings of the profile that do more than store a value: the stairs-or-lifts
/// choice, which is also saved to the account (`AppModel::saveRouteVertical`, one save at a
/// time, retried at the next profile refresh when it fails), and notifications, whose
/// switching on asks for permission once per switch (refused or not, the setting stays on).
/// The other settings are plain bindings to `AppSettings` and `ThemeStore`.
/// Main thread; notifies only on real changes of the settings behind it.
class RouteSettingsModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// "any", "stairs" or "lift".
    Q_PROPERTY(QString routeVertical READ routeVertical WRITE setRouteVertical NOTIFY routeVerticalChanged)
    Q_PROPERTY(bool stepFree READ stepFree WRITE setStepFree NOTIFY stepFreeChanged)
    /// The "Routes" footer, which follows step-free.
    Q_PROPERTY(QString routesFooter READ routesFooter NOTIFY stepFreeChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
            notificationsEnabledChanged)
    /// The three plain pickers as their stored texts ("system"/"light"/"dark", "apple"/"olvex",
    /// "onDevice"/"server"); a text that names no option is ignored.
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString mapStyle READ mapStyle WRITE setMapStyle NOTIFY mapStyleChanged)
    Q_PROPERTY(QString routingMode READ routingMode WRITE setRoutingMode NOTIFY routingModeChanged)
    /// The map style options, { value, text } in option order, named as every map picker names them.
    Q_PROPERTY(QVariantList mapStyleOptions READ mapStyleOptions CONSTANT)

public:
    /// `requestNotificationPermission` may be empty (nothing to ask then); `theme` null: the
    /// app's shared store.
    RouteSettingsModel(AppModel &app, std::function<void()> requestNotificationPermission,
        ThemeStore *theme = nullptr, QObject *parent = nullptr);

    [[nodiscard]] QString routeVertical() const;
    /// Stores the choice and saves it to the account; a text that names no choice is ignored.
    void setRouteVertical(const QString &vertical);
    [[nodiscard]] bool stepFree() const;
    /// Only stores the setting: nothing goes to the server.
    void setStepFree(bool on);
    [[nodiscard]] QString routesFooter() const;
    [[nodiscard]] bool notificationsEnabled() const;
    /// Stores the setting; switching on also asks for permission.
    void setNotificationsEnabled(bool on);
    [[nodiscard]] QString appearance() const;
    void setAppearance(const QString &appearance);
    [[nodiscard]] QString mapStyle() const;
    void setMapStyle(const QString &style);
    [[nodiscard]] QString routingMode() const;
    void setRoutingMode(const QString &mode);
    [[nodiscard]] QVariantList mapStyleOptions() const;

Q_SIGNALS:
    void routeVerticalChanged();
    void stepFreeChanged();
    void notificationsEnabledChanged();
    void appearanceChanged();
    void mapStyleChanged();
    void routingModeChanged();

private:
    AppModel &m_app;
    AppSettings &m_settings;
    ThemeStore &m_theme;
    std::function<void()> m_requestNotificationPermission;
};

} // namespace qvn
