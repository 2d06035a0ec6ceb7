// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/clock.h"

#include <QHash>
#include <QObject>

class QTimer;

namespace qvn {

/// The real clock: QDateTime for the time, single-shot QTimers for the calls. Main thread.
class SystemClock : public QObject, public Clock
{
    Q_OBJECT
public:
    explicit SystemClock(QObject *parent = nullptr);
    ~SystemClock() override;

    [[nodiscard]] double now() const override;
    Token callAfter(double seconds, std::function<void()> fn) override;
    void cancel(Token token) override;

private:
    Token m_next = 1;
    QHash<Token, QTimer *> m_timers;
};

} // namespace qvn
