// SPDX-License-Identifier: MIT
#pragma once

#include "core/appconfig.h"
#include "core/types/profilerecords.h"

#include <QUrl>
#include <optional>

namespace qvn {

/// The link an invite is shown and shared as, the one rule of every screen that offers one:
/// none without an invite; the invite's link when it has a scheme; a server path resolved
/// against `config`'s server; else the app's own invite link for its code. Pure, any thread.
[[nodiscard]] std::optional<QUrl> inviteLinkURL(
    const std::optional<InviteDTO> &invite, const AppConfig &config);

/// "quorvane://invite?code=" and the code, percent-encoded as a query value, so a code can never
/// add parameters of its own.
[[nodiscard]] QUrl appInviteLink(const QString &code);

} // namespace qvn
