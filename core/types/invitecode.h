// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace qvn {

/// The invite code in a scanned or pasted text. The text is trimmed; a URL with a scheme gives
/// its first non-empty "code" query value, else the path component after the first "invite" or
/// "i", else its last path component; any other non-empty text is the code itself.
[[nodiscard]] std::optional<QString> parseInviteCode(const QString &text);

/// Where invite links that open the app may come from: the app's own scheme
/// ("<scheme>://invite?code=CODE" or "<scheme>://invite/CODE") and the one web address invites
/// are shared under ("<webLink>?code=CODE" or "<webLink>/CODE"). Plain values, any thread.
struct InviteLinkSources
{
    QString appScheme; ///< lower case, without ":"
    QUrl webLink; ///< scheme, host, port and path that count; not valid: no web links
};

/// The invite code of a link that opens the app; none for every other link. Only the app's own
/// scheme with the host "invite", or exactly the web link's scheme, host and port with its path
/// (then nothing or one more path segment) count: a text that merely mentions "invite", another
/// host, another scheme or a link with user info is no invite. The "code" query item wins over
/// the path segment; the code must pass `isLinkInviteCode`.
[[nodiscard]] std::optional<QString> inviteCodeFromLink(const QUrl &link, const InviteLinkSources &sources);

/// What a link may carry as an invite code: 1 to 64 ASCII letters, digits, "-" or "_". A link
/// comes from anywhere, so nothing else goes on to the server or into the question shown.
[[nodiscard]] bool isLinkInviteCode(const QString &code);

} // namespace qvn
