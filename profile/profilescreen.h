// SPDX-License-Identifier: MIT
#pragma once

#include "profile/contributionsmodel.h"
#include "profile/editprofilemodel.h"
#include "profile/foodprefsmodel.h"
#include "profile/profileheadertext.h"
#include "profile/profilestatsmodel.h"
#include "profile/routesettingsmodel.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace qvn {

class AppModel;
class PhotoStoreControl;
class FilePicker;
class Clock;
class Feedback;
class LocationService;
class PresenceLog;
class ThemeStore;
class VismoService;

/// The profile sheet's logic behind `ProfileView`: who the user is (header texts, refreshed
/// from the server each time the sheet shows), the sharing switchboard (the switch, background
/// permission, the way to Socials, vanish), the route and app settings, the about rows, and
/// log-out. QML binds and lays out; every decision is here. Made by `ProfileView` with no
/// arguments.
///
/// What it works with comes from `install` (the program or a screen test calls it before any
/// QML loads): without an installed app model the screen is not `ready` and does nothing.
/// Closing the sheet is asked through `dismissRequested` (the shell closes it) and done on the
/// app model (`showProfile` false), so it closes also where nobody listens. Every property
/// notifies only on a real change. Main thread only.
class ProfileScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY headerChanged)
    Q_PROPERTY(QString usernameLine READ usernameLine NOTIFY headerChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY headerChanged)
    /// The avatar record as JSON, or null.
    Q_PROPERTY(QVariant avatar READ avatar NOTIFY headerChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY headerChanged)
    Q_PROPERTY(bool sharingEnabled READ sharingEnabled WRITE setSharingEnabled NOTIFY sharingChanged)
    Q_PROPERTY(QString sharingError READ sharingError NOTIFY sharingErrorChanged)
    /// Background permission granted: the information line; empty otherwise.
    Q_PROPERTY(QString backgroundInfo READ backgroundInfo NOTIFY privacyChanged)
    /// Sharing is on and background use is not granted: the request row shows.
    Q_PROPERTY(bool asksForBackground READ asksForBackground NOTIFY privacyChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString serverHost READ serverHost CONSTANT)
    /// The licences screen's rows: objects with "name" and "text".
    Q_PROPERTY(QVariantList licences READ licences CONSTANT)
    Q_PROPERTY(qvn::RouteSettingsModel *routes READ routes CONSTANT)
    /// The food preferences of the services (null without them: the section stays hidden).
    Q_PROPERTY(qvn::FoodPrefsModel *food READ food CONSTANT)
    /// The edit sheet's state (null without an app model).
    Q_PROPERTY(qvn::EditProfileModel *editor READ editor CONSTANT)
    /// The week on campus (null without an app model).
    Q_PROPERTY(qvn::ProfileStatsModel *stats READ stats CONSTANT)
    /// What the user gave back (null without an app model).
    Q_PROPERTY(qvn::ContributionsModel *contributions READ contributions CONSTANT)

public:
    /// What the screen works with; none of it owned. Without `app` nothing works. `vismo`
    /// null: the switch reads the stored "qvn.vismo.enabled" and writes through the app
    /// model's sharing control; `location` null: no background row; `feedback` null: no
    /// haptic; `requestNotificationPermission` empty: switching notifications on asks nothing.
    struct Services
    {
        AppModel *app = nullptr;
        VismoService *vismo = nullptr;
        LocationService *location = nullptr;
        /// The week's statistics section's source; null: an empty week.
        PresenceLog *presence = nullptr;
        Feedback *feedback = nullptr;
        Clock *clock = nullptr;
        std::function<void()> requestNotificationPermission;
        /// Null: the app's shared store.
        ThemeStore *theme = nullptr;
        /// Made and kept by whoever installs the services, so a save started just before the
        /// sheet closes still goes out; null: no food section. Loaded again at each showing.
        FoodPrefsModel *food = nullptr;
        /// Reset after the own photo changes; null: none to reset.
        PhotoStoreControl *photos = nullptr;
        /// The avatar's "Add photo" chooser; null: the button does nothing.
        FilePicker *filePicker = nullptr;
    };

    /// The services every later screen uses (copied); null removes them.
    static void install(const Services *services);

    explicit ProfileScreen(QObject *parent = nullptr);
    ~ProfileScreen() override;

    [[nodiscard]] bool ready() const { return m_s.app != nullptr; }
    [[nodiscard]] bool showing() const { return m_showing; }
    /// Each time the sheet shows, the profile is loaded again (a failure keeps what is shown).
    void setShowing(bool showing);

    [[nodiscard]] QString title() const { return m_header.title; }
    [[nodiscard]] QString shownName() const { return m_header.shownName; }
    [[nodiscard]] QString usernameLine() const { return m_header.usernameLine; }
    [[nodiscard]] QString detail() const { return m_header.detail; }
    [[nodiscard]] QVariant avatar() const { return m_avatar; }
    [[nodiscard]] QString photoUrl() const { return m_photoUrl; }

    [[nodiscard]] bool sharingEnabled() const;
    /// Through the installed sharing service's setter (without one, the app model's sharing
    /// control's), which runs its change handling every time.
    void setSharingEnabled(bool on);
    [[nodiscard]] QString sharingError() const;
    [[nodiscard]] QString backgroundInfo() const;
    [[nodiscard]] bool asksForBackground() const;

    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QString serverHost() const;
    [[nodiscard]] QVariantList licences() const;
    [[nodiscard]] RouteSettingsModel *routes() const { return m_routes; }
    [[nodiscard]] FoodPrefsModel *food() const { return m_s.food; }
    [[nodiscard]] EditProfileModel *editor() const { return m_editor; }
    [[nodiscard]] ProfileStatsModel *stats() const { return m_stats; }
    [[nodiscard]] ContributionsModel *contributions() const { return m_contributions; }

    /// The log-out question's message, by how the user signed in ("qvn.sso.active").
    [[nodiscard]] Q_INVOKABLE QString logOutMessage() const;
    /// Closes the sheet, then signs out here and on the server (not waited for).
    Q_INVOKABLE void logOut();
    /// Sharing off for everyone (also when it is off already: the service sends its state
    /// again), with a success haptic; the sheet stays.
    Q_INVOKABLE void vanish();
    /// The Socials tab, where per-friend choices are made; closes the sheet.
    Q_INVOKABLE void chooseWhoSeesMe();
    /// Asks for background location: when-in-use first while undetermined, then always.
    Q_INVOKABLE void requestBackgroundSharing();
    /// The positioning's last beacon estimate as an object (levelId, x, y, lon, lat, spreadM),
    /// or null without one. The map-improvement screens read it synchronously.
    [[nodiscard]] Q_INVOKABLE QVariant positionSnapshot() const;

Q_SIGNALS:
    void showingChanged();
    void headerChanged();
    void sharingChanged();
    void sharingErrorChanged();
    void privacyChanged();
    void dismissRequested();

private:
    void updateHeader();
    void closeSheet();

    Services m_s;
    bool m_showing = false;
    ProfileHeaderText m_header { {}, tr("You"), {}, {} };
    QVariant m_avatar;
    QString m_photoUrl;
    RouteSettingsModel *m_routes = nullptr;
    EditProfileModel *m_editor = nullptr;
    ProfileStatsModel *m_stats = nullptr;
    ContributionsModel *m_contributions = nullptr;
};

} // namespace qvn
