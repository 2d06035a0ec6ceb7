// SPDX-License-Identifier: MIT
#pragma once

#include "core/friendlocationsource.h"
#include "platform/clock/manualclock.h"

#include <QHash>
#include <QString>

namespace qvn::testing {

/// Friends' shared fixes as a screen test or a screenshot sets them, dated on the manual clock
/// the screen reads (QML of the screen tests: `friendFixes`). The fixes it holds are at once
/// the latest and the drawn ones. Main thread only; `clock` outlives it.
class ManualFriendFixes : public FriendLocationSource
{
    Q_OBJECT

public:
    explicit ManualFriendFixes(ManualClock &clock, QObject *parent = nullptr);

    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override { return m_fixes; }
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return m_fixes; }

    /// A fix taken `ageSeconds` ago near the campus centre, without building or floor.
    Q_INVOKABLE void share(const QString &userId, double ageSeconds);
    /// A fix taken `ageSeconds` ago at (`lon`, `lat`) in `building` on `levelId` (empty: none).
    Q_INVOKABLE void shareAt(const QString &userId, double ageSeconds, const QString &building,
        const QString &levelId, double lon, double lat, const QString &pose = {});
    Q_INVOKABLE void clear();

private:
    ManualClock &m_clock;
    QHash<QString, FriendLocation> m_fixes;
};

} // namespace qvn::testing
