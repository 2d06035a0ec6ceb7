// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qvn {

/// One run of a background task handed to its handler. The handler must call `setCompleted`
/// once; the scheduler may call `expire` first, which runs the expiration handler the task set.
/// Owned by the scheduler (shared with the handler); main thread.
class BackgroundTask
{
public:
    explicit BackgroundTask(QString identifier)
        : m_identifier(std::move(identifier))
    {
    }

    [[nodiscard]] const QString &identifier() const { return m_identifier; }
    void setExpirationHandler(std::function<void()> handler) { m_expiration = std::move(handler); }
    /// The first call counts; later calls are ignored.
    void setCompleted(bool success)
    {
        if (!m_success)
            m_success = success;
    }
    [[nodiscard]] std::optional<bool> completed() const { return m_success; }
    /// The system takes the time back: the expiration handler runs (once).
    void expire()
    {
        if (auto handler = std::exchange(m_expiration, {}))
            handler();
    }

private:
    QString m_identifier;
    std::function<void()> m_expiration;
    std::optional<bool> m_success;
};

} // namespace qvn
