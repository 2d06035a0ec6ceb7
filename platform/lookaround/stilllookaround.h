// SPDX-License-Identifier: MIT
#pragma once

#include "platform/lookaround/lookaroundservice.h"

#include <QColor>

namespace qvn {

/// A stand-in with one still picture: a 390 × 260 sky over ground in `color`, for every finite
/// coordinate (nothing for others). While `held`, answers wait until `release` (or until `held`
/// is cleared), so a test can see the loading state; `failing` makes every request fail.
/// Main thread; QML can make one (tests register it).
class StillLookAround : public LookAroundService
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY changed)
    Q_PROPERTY(bool failing READ failing WRITE setFailing NOTIFY changed)
    Q_PROPERTY(int requests READ requests NOTIFY changed)

public:
    explicit StillLookAround(QObject *parent = nullptr);

    QCoro::Task<std::optional<LookAroundScene>> sceneAt(double latitude, double longitude) override;

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] bool held() const { return m_held; }
    void setHeld(bool held);
    [[nodiscard]] bool failing() const { return m_failing; }
    void setFailing(bool failing);
    [[nodiscard]] int requests() const { return m_requests; }
    /// Lets the waiting answers go.
    Q_INVOKABLE void release();
    [[nodiscard]] static QImage still(const QColor &color);

Q_SIGNALS:
    void changed();
    void released();

private:
    QColor m_color = QColor(0x5B8C3A);
    bool m_held = false;
    bool m_failing = false;
    int m_requests = 0;
};

} // namespace qvn
