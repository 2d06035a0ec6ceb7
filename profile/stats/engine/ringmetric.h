// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencestats.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace qvn {

/// One ring of the profile's activity chart with the texts around it: the legend (title, a
/// number with `decimals` digits, `suffix`), the accessibility value and the explanation line
/// shown while the ring is selected. A plain value.
struct RingMetric
{
    enum class Kind { hours, streak };

    Kind kind = Kind::hours;
    QString title;
    double value = 0; ///< the measured amount (hours or days), finite and ≥ 0
    double goal = 1; ///< the amount of one full lap
    int decimals = 0;
    QString suffix;
    QString a11yValue;
    QString detail;

    friend bool operator==(const RingMetric &, const RingMetric &) = default;

    /// The two presence rings of a week, hours first: hours against a 30-hour week and
    /// consecutive campus days against 5. The longest day's weekday is named in `locale`.
    /// Hours that are not finite or below 0 count as 0, huge ones are capped, so every integer
    /// in the texts is defined.
    [[nodiscard]] static QList<RingMetric> metrics(const PresenceStats &stats, const QLocale &locale);
};

} // namespace qvn
