// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace qvn {
Q_NAMESPACE

/// The main tabs, in display order.
enum class AppTab { socials, navigate, schedule };
Q_ENUM_NS(AppTab)

/// "socials", "navigate" or "schedule".
[[nodiscard]] QString appTabText(AppTab tab);
/// The tab of a raw text; nothing for any other text.
[[nodiscard]] std::optional<AppTab> appTabFromText(const QString &text);

} // namespace qvn
