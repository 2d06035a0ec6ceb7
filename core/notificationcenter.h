// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace qvn {

/// The app's session notifications, posted by services and observed by the app model:
/// "qvn.sessionExpired" (a 401 while signed in: sign out) and "qvn.ssoReauth" (the portal
/// intercepted a call while signed in: ask for the re-authentication sheet). Posting from another
/// thread is safe; receivers run in their own thread (queued across threads).
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kSessionExpired = "qvn.sessionExpired";
    static constexpr const char *kSsoReauth = "qvn.ssoReauth";
    static constexpr const char *kCampusEntered = "qvn.campusEntered";

    /// The process-wide centre.
    [[nodiscard]] static NotificationCenter &instance();

    /// Emits `posted(name)`.
    void post(const QString &name);

signals:
    void posted(const QString &name);
};

} // namespace qvn
