// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>

namespace qvn {

/// One motion-activity verdict of the platform.
struct MotionActivity
{
    enum class Confidence { Low, Medium, High };

    bool walking = false;
    bool running = false;
    bool cycling = false;
    bool stationary = false;
    Confidence confidence = Confidence::Low;

    /// Walking, running or cycling, with a confidence that is not low.
    [[nodiscard]] bool isMoving() const
    {
        return (walking || running || cycling) && confidence != Confidence::Low;
    }
    friend bool operator==(const MotionActivity &, const MotionActivity &) = default;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::MotionActivity)
