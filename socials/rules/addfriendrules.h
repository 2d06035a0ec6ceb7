// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace qvn {

/// The subject of an invite sent as a link, by e-mail or through a share sheet.
inline constexpr const char *kInviteSubject = "Join me on Quorvane";
/// The message that goes with a shared invite link.
inline constexpr const char *kInviteShareMessage
    = "Add me on Quorvane so we can find each other and food on campus.";

/// The campus e-mail address an invite goes to, or none. The text is trimmed and lower-cased;
/// a bare local part gets "@" + `campusDomain`. Then it must hold exactly one "@", a local part
/// that is not empty and holds no white space, and after it `campusDomain` itself or one of its
/// subdomains (every label non-empty). `campusDomain` is lower case, without "@" or leading
/// dot; an empty domain accepts nothing.
[[nodiscard]] std::optional<QString> normalizedEmail(const QString &text, const QString &campusDomain);

/// The "mailto:" link that drafts an invite to `address` carrying `inviteLink`: the invite
/// subject, and a body of the invitation line, a blank line, the link and a line break, both
/// percent-encoded as query values (spaces and line breaks as escapes).
[[nodiscard]] QUrl inviteMailtoURL(const QString &address, const QUrl &inviteLink);

/// The username search's text: the query without white space or line breaks at either end,
/// its letter case kept. Searches need at least `kMinSearchLength` characters.
[[nodiscard]] QString searchText(const QString &query);
inline constexpr qsizetype kMinSearchLength = 2;

} // namespace qvn
