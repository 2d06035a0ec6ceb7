// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/sharefix.h"

#include <limits>
#include <optional>

namespace qvn {

/// Decides, for each new own fix, whether location sharing sends it now. Foreground: a move of
/// more than 3 m, a change of level or building, or 5 s (moving) / 30 s (still) since the last
/// send, never sooner than 0.4 s after it. Background: more than 10 m, a change, or 300 s,
/// never sooner than 20 s. The gap test comes first, so a change inside the gap goes out at
/// the first call after it.
///
/// Calling order: ask `shouldSend` for every new fix; when the caller goes ahead with a send
/// it calls `didSend` with the same fix and the time of the decision. After `reset` the next
/// `shouldSend` answers true. Times are seconds since 1970 from the caller's clock; distances
/// metres. A plain value without a clock of its own; an owner shared by several tasks guards it.
class ShareSendPolicy
{
public:
    enum class Mode { Foreground, Background };

    struct Sent
    {
        ShareFix fix;
        double at = 0;

        friend bool operator==(const Sent &, const Sent &) = default;
    };

    static constexpr double minMoveM = 3;
    static constexpr double movingEvery = 5;
    static constexpr double stillEvery = 30;
    static constexpr double minGap = 0.4;
    static constexpr double movingWindow = 10;
    static constexpr double jitterM = 0.5;
    static constexpr double backgroundMinMoveM = 10;
    static constexpr double backgroundHeartbeat = 300;
    static constexpr double backgroundMinGap = 20;

    /// Whether `fix`, seen at `now`, is to be sent. Remembers the fix as the latest sample and
    /// notes movement (a step over `jitterM` from the previous sample); never changes `lastSent`.
    [[nodiscard]] bool shouldSend(const ShareFix &fix, double now, Mode mode);
    /// Records a send of `fix` at `at`.
    void didSend(const ShareFix &fix, double at);
    /// Forgets the last send only; the movement state stays.
    void reset();

    [[nodiscard]] const std::optional<Sent> &lastSent() const { return m_lastSent; }

private:
    [[nodiscard]] bool foregroundDue(const ShareFix &fix, double now, double since) const;
    [[nodiscard]] bool backgroundDue(const ShareFix &fix, double since) const;

    std::optional<Sent> m_lastSent;
    std::optional<ShareFix> m_lastSample;
    /// The distant past: a device never seen moving counts as still.
    double m_lastMovedAt = -std::numeric_limits<double>::infinity();
};

} // namespace qvn
