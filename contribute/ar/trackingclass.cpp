// SPDX-License-Identifier: MIT
#include "contribute/ar/trackingclass.h"

namespace qvn {

// Maps a frame's tracking state and reason to the codes and text of a TrackingClass. The state
// decides first, so the reason counts only under Limited: Normal with ExcessiveMotion still gives
// 2, 0.
TrackingClass classifyTracking(ArTrackingState state, ArTrackingReason reason)
{
    switch (state) {
    case ArTrackingState::NotAvailable:
        return { 0, 0, QStringLiteral("lost") };
    case ArTrackingState::Normal:
        return { 2, 0, QStringLiteral("normal") };
    case ArTrackingState::Limited:
        break;
    }
    switch (reason) {
    case ArTrackingReason::Initializing:
        return { 1, 1, QStringLiteral("initializing") };
    case ArTrackingReason::ExcessiveMotion:
        return { 1, 2, QStringLiteral("fast motion") };
    case ArTrackingReason::InsufficientFeatures:
        return { 1, 3, QStringLiteral("too few features") };
    case ArTrackingReason::Relocalizing:
        return { 1, 4, QStringLiteral("relocalizing") };
    // Limited tracking without a stated reason also gets code 9, so reason 0 never appears beside
    // state 1.
    case ArTrackingReason::None:
    case ArTrackingReason::Other:
        break;
    }
    // A limit the walker cannot act on reads like relocalizing; the record keeps it apart.
    return { 1, 9, QStringLiteral("relocalizing") };
}

} // namespace qvn
