// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The invite code of a text a camera read, or none. A camera reads every code in view (Wi-Fi
/// codes, web pages, labels), so only invite links count: "quorvane://invite…", or an http(s)
/// link with a non-empty "code" query item or a path with an "invite" or "i" segment followed
/// by the code. The code is then taken as `parseInviteCode` takes it and must be 1 to 64
/// printable ASCII characters (no space). Links opened in the app keep their own rule
/// (`inviteCodeFromLink`). Pure, any thread.
[[nodiscard]] std::optional<QString> scannedInviteCode(const QString &text);

/// 1 to 64 characters, each printable ASCII other than the space.
[[nodiscard]] bool isScannedInviteCode(const QString &code);

} // namespace qvn
