// SPDX-License-Identifier: MIT
#pragma once

#include "platform/share/urlopener.h"

#include <QObject>

namespace qvn {

/// The desktop's `UrlOpener`: asks `xdg-mime` (xdg-utils) which app handles the URL's scheme;
/// none (or no `xdg-mime`) means not opened, else the URL goes to `QDesktopServices`, whose
/// answer is the outcome. The question runs as a child process, so the main thread never
/// waits. A desktop has no settings page for one app: `appSettingsURL` is none.
class DesktopUrlOpener : public QObject, public UrlOpener
{
    Q_OBJECT
public:
    explicit DesktopUrlOpener(QObject *parent = nullptr);

    void open(const QUrl &url, std::function<void(bool opened)> answer) override;
    [[nodiscard]] std::optional<QUrl> appSettingsURL() const override { return std::nullopt; }
};

} // namespace qvn
