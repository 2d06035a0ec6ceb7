// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/compassfilter.h"
#include "platform/location/locationmanager.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

/// The hunt's compass: a location manager of its own (heading filter 5°, so callbacks come
/// after a change of at least 5°) whose headings pass a CompassFilter (readings worse than
/// 45° rejected, 0.25 s smoothing, the last good heading kept for 4 s) to `onHeading`.
/// Without `onHeading` the filter is not updated. The owner starts and stops the updates on
/// `manager()`. Main thread.
class HuntHeadingSource : public QObject
{
    Q_OBJECT
public:
    explicit HuntHeadingSource(const LocationManagerFactory &managers, QObject *parent = nullptr);

    [[nodiscard]] LocationManager &manager() const { return *m_manager; }
    /// Receives each filtered heading (degrees clockwise from north) or none when stale.
    std::function<void(std::optional<double>)> onHeading;

private:
    void received(const HeadingReading &reading);

    std::unique_ptr<LocationManager> m_manager;
    CompassFilter m_filter { 45, 0.25, 4 };
};

} // namespace qvn
