// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// When positioning bundles are checked for updates. Pure; times are seconds since 1970.
///
/// - A return to the foreground checks at most once per 600 s (the time of the last check is
///   stored under "qvn.bundles.lastCheck" and spans launches). A return after at least 300 s in
///   the background does not bypass that limit; it only makes a bundle found by the check
///   replace the running one at once.
/// - A message on the real-time channel "bundles" always checks, without force.
/// - The background task (identifier: the bundle identifier + ".bundles") asks to run no
///   earlier than 3 h after the app went to the background or after its previous run; it only
///   checks, never applies.
class BundleRefreshPolicy
{
public:
    static constexpr const char *lastCheckKey = "qvn.bundles.lastCheck";
    static constexpr const char *channel = "bundles";
    static constexpr double foregroundThrottleS = 600;
    static constexpr double longAbsenceS = 300;
    static constexpr double backgroundEarliestS = 10800;

    struct Check
    {
        bool force = false;
        friend bool operator==(const Check &, const Check &) = default;
    };

    /// The background task's identifier for the app's bundle identifier.
    [[nodiscard]] static QString backgroundTaskIdentifier(const QString &bundleIdentifier);
    /// Earliest start of the next background run requested at `now`.
    [[nodiscard]] static double backgroundEarliestBegin(double now) { return now + backgroundEarliestS; }

    /// The check a return to the foreground makes, or nothing when the throttle holds.
    /// `lastCheck` is the stored time (0 when absent; a value that is not finite or lies in the
    /// future counts as long ago, so a broken clock or setting cannot block checks for good).
    [[nodiscard]] static std::optional<Check> onForeground(
        double lastCheck, std::optional<double> backgroundedAt, double now);
    /// The check a "bundles" announcement makes: always, without force.
    [[nodiscard]] static Check onAnnouncement() { return Check { false }; }
    /// Success a background run reports: a pending bundle, or else not cancelled.
    [[nodiscard]] static bool backgroundRunSucceeded(bool pending, bool cancelled)
    {
        return pending || !cancelled;
    }
};

} // namespace qvn
