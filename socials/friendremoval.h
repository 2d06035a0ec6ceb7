// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

namespace qvn {

class AppModel;
class SocialSharing;

/// Ends a friendship from this phone: the server's DELETE of the friend, then sharing with them
/// goes off whatever the answer (a former friend must never keep seeing the user, even when the
/// server kept the friendship), then friends and groups reload.
///
/// Completes with the DELETE's failure as a sentence for the user (never a status number or the
/// server's raw body), or none when the server took it. Main thread; `app` outlives the task,
/// `sharing` may go (or be null) meanwhile.
[[nodiscard]] QCoro::Task<std::optional<QString>> removeFriendAndStopSharing(
    AppModel *app, QPointer<SocialSharing> sharing, QString friendId);

} // namespace qvn
