// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

namespace qvn {

/// How a world-tracking session runs.
struct ArConfiguration
{
    bool gravityAlignment = true;
    bool autofocus = true;
    bool horizontalPlanes = false;
    /// The captured image size; an empty size means the platform's default format.
    QSize videoFormat;
    bool sceneDepth = false;

    friend bool operator==(const ArConfiguration &, const ArConfiguration &) = default;
};

} // namespace qvn
