// SPDX-License-Identifier: MIT
#include "contribute/ar/arconfigurationrule.h"

namespace qvn {

// Scans the formats just when the overlay is off, so with the overlay on, or with an empty list,
// `videoFormat` keeps its default.
ArConfiguration makeArConfiguration(const QList<QSize> &formats, bool depth, bool overlay)
{
    ArConfiguration configuration;
    configuration.gravityAlignment = true;
    configuration.autofocus = true;
    configuration.horizontalPlanes = overlay;
    configuration.sceneDepth = depth;
    if (!overlay) {
        // −1 means no format seen yet; the strict comparison below keeps 640×480 over a later
        // 480×640.
        qint64 smallest = -1;
        for (const QSize &format : formats) {
            const qint64 area = qint64(format.width()) * format.height();
            if (smallest < 0 || area < smallest) {
                smallest = area;
                configuration.videoFormat = format;
            }
        }
    }
    return configuration;
}

} // namespace qvn
