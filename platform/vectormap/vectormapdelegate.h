// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapannotation.h"
#include "platform/vectormap/vectormaptypes.h"

#include <QPointF>

namespace qvn::vectormap {

/// What a vector map view tells its owner, as the component tells its delegate. Every call comes
/// on the main thread, from the event loop (never from inside a call the owner made), so the
/// owner may change the view from any of them.
class VectorMapDelegate
{
public:
    virtual ~VectorMapDelegate();

    /// The style given last has been read and its layers and sources exist. Not called for a
    /// style that was replaced before it loaded.
    virtual void didFinishLoadingStyle() = 0;
    /// What the view shows is about to change; `reasons` holds VectorCameraChangeReason bits.
    virtual void regionWillChange(std::uint32_t reasons, bool animated) = 0;
    /// What the view shows changed (every frame of a gesture or an animation).
    virtual void regionIsChanging() = 0;
    /// A change of what the view shows ended.
    virtual void regionDidChange(bool animated) = 0;
    /// A tap that no annotation took, at a view point.
    virtual void didTap(QPointF point) = 0;
    /// A tap on an enabled annotation.
    virtual void didSelectAnnotation(map::MapAnnotationId id) = 0;
};

} // namespace qvn::vectormap
