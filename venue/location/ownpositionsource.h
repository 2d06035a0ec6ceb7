// SPDX-License-Identifier: MIT
#pragma once

#include "venue/location/mylocation.h"

#include <QObject>
#include <optional>

namespace qvn {

/// The own position as location sharing and presence read it: the current position, whether
/// background sampling runs, how many background bursts have ended, and the campus-sharing
/// switch. `changed` fires after any of the three readings changed. The program's source is a
/// `LocationServiceOwnPosition`; tests and headless tools script one. Main thread only.
class OwnPositionSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual std::optional<MyLocation> current() const = 0;
    [[nodiscard]] virtual bool backgroundSampling() const = 0;
    /// Rises by one after each background burst.
    [[nodiscard]] virtual int sampleSeq() const = 0;
    /// Campus region monitoring and background updates on campus, on or off.
    virtual void setCampusSharing(bool enabled) = 0;

Q_SIGNALS:
    void changed();
};

} // namespace qvn
