// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The invite code in a scanned or pasted text. The text is trimmed; a URL with a scheme gives
/// its first non-empty "code" query value, else the path component after the first "invite" or
/// "i", else its last path component; any other non-empty text is the code itself.
[[nodiscard]] std::optional<QString> parseInviteCode(const QString &text);

} // namespace qvn
