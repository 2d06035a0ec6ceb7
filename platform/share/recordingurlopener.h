// SPDX-License-Identifier: MIT
#pragma once

#include "platform/share/urlopener.h"

#include <QList>
#include <QObject>

namespace qvn {

/// A `UrlOpener` for tests and screenshots: records every URL and answers with `opens` (true:
/// an app took it) on the next turn of the event loop. No settings page unless one is set.
class RecordingUrlOpener : public QObject, public UrlOpener
{
    Q_OBJECT
public:
    explicit RecordingUrlOpener(QObject *parent = nullptr);

    void open(const QUrl &url, std::function<void(bool opened)> answer) override;
    [[nodiscard]] std::optional<QUrl> appSettingsURL() const override { return m_settings; }

    void setOpens(bool opens) { m_opens = opens; }
    void setAppSettingsURL(const std::optional<QUrl> &url) { m_settings = url; }
    [[nodiscard]] const QList<QUrl> &opened() const { return m_opened; }

private:
    bool m_opens = true;
    std::optional<QUrl> m_settings;
    QList<QUrl> m_opened;
};

} // namespace qvn
