// SPDX-License-Identifier: MIT
#include "socials/friendremoval.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/failuretext.h"
#include "socials/socialsharing.h"

namespace qvn {

// Holds the removal's failure back instead of letting it end the coroutine, so the sharing switch
// and the reload still run before that text is returned.
QCoro::Task<std::optional<QString>> removeFriendAndStopSharing(
    AppModel *app, QPointer<SocialSharing> sharing, QString friendId)
{
    std::optional<QString> failure;
    try {
        co_await app->api().removeFriend(friendId);
    } catch (const std::exception &error) {
        failure = failureText(error, QStringLiteral("The server could not do it right now."));
    }
    // Read after the wait, because the service can be destroyed while the request runs.
    if (sharing)
        sharing->setShareWithUser(friendId, false);
    co_await app->refreshSocial();
    co_return failure;
}

} // namespace qvn
