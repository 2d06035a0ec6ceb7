// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <functional>
#include <optional>

namespace qvn {

/// Asks the system to open a URL in another app (a "mailto:" link in the mail app, the app's
/// page in the system settings) and tells whether an app took it.
///
/// Threads: main thread; `answer` runs once on the main thread, never inside `open`.
/// Ownership: the program owns one and hands out references.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    /// Hands `url` to the app the system has for its scheme; `answer(true)` when one took it,
    /// `answer(false)` when none is there or it refused.
    virtual void open(const QUrl &url, std::function<void(bool opened)> answer) = 0;

    /// The link to the app's own page in the system settings; none where the system has no
    /// such page (a desktop: there "Open Settings" does nothing).
    [[nodiscard]] virtual std::optional<QUrl> appSettingsURL() const = 0;
};

} // namespace qvn
