// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class AddFriendModel;
class AppModel;
class CameraAccess;
class CameraFrames;
class Clock;
class Feedback;
class LinkSharing;
class QrScanController;
class UrlOpener;

/// The socials tab's controller, made by `SocialsView` with no arguments: the list's pull to
/// refresh, the add-a-friend sheet (its page model lives as long as the screen and starts afresh
/// on every showing) and the scanner it covers itself with, whose codes go to the page.
///
/// What it works with comes from `install` (the program, qvn-shot or a screen test calls it
/// before any QML loads); without installed services the screen is not `ready` and does
/// nothing. Time: the installed clock only. Main thread only. Every property notifies only on
/// a real change.
class SocialsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(bool showAddFriend READ showAddFriend WRITE setShowAddFriend NOTIFY showAddFriendChanged)
    Q_PROPERTY(qvn::AddFriendModel *addFriend READ addFriend CONSTANT)
    Q_PROPERTY(qvn::QrScanController *scanner READ scanner CONSTANT)
    /// The app's own share sheet where the system has none (a `DesktopLinkSharing`), or null.
    Q_PROPERTY(QObject *shareSheet READ shareSheet CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    /// What the screen works with; none of it owned, all of it outliving every screen made
    /// while it is installed. `app` and `clock` are required.
    struct Services
    {
        AppModel *app = nullptr;
        Feedback *feedback = nullptr;
        Clock *clock = nullptr;
        std::optional<CampusBox> campusBox; ///< where "On campus" ends; none: no "Away from campus"
        CameraAccess *cameraAccess = nullptr; ///< none: the camera may always be used
        CameraFrames *cameraFrames = nullptr; ///< none: no camera
        UrlOpener *urls = nullptr; ///< the mail app and the settings page
        LinkSharing *sharing = nullptr; ///< the share sheet
        QObject *shareSheet = nullptr; ///< the app's own share sheet, when `sharing` is one
        QString campusEmailDomain; ///< lower case, without "@"
    };

    /// The services every later screen uses (copied); null removes them. A screen keeps what it
    /// found when it was made.
    static void install(const Services *services);
    /// What is installed now, or null.
    [[nodiscard]] static const Services *installed();

    explicit SocialsScreen(QObject *parent = nullptr);
    ~SocialsScreen() override;

    [[nodiscard]] bool ready() const { return m_addFriend != nullptr; }
    [[nodiscard]] bool showAddFriend() const { return m_showAddFriend; }
    void setShowAddFriend(bool shown);
    [[nodiscard]] AddFriendModel *addFriend() const { return m_addFriend; }
    [[nodiscard]] QrScanController *scanner() const { return m_scanner; }
    [[nodiscard]] QObject *shareSheet() const { return m_s.shareSheet; }
    [[nodiscard]] bool refreshing() const { return m_refreshing; }

    /// "Add friend": a light tap, then the sheet opens.
    Q_INVOKABLE void presentAddFriend();
    /// A pull on the list: reloads friends and groups; `refreshing` until that returns.
    Q_INVOKABLE void refresh();
    /// Offers `link` on its own (no subject or message) in the share sheet.
    Q_INVOKABLE void shareLink(const QString &link);

signals:
    void showAddFriendChanged();
    void refreshingChanged();

private:
    void setRefreshing(bool refreshing);

    Services m_s;
    AddFriendModel *m_addFriend = nullptr;
    QrScanController *m_scanner = nullptr;
    bool m_showAddFriend = false;
    bool m_refreshing = false;
};

} // namespace qvn
