// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace qvn::map {

Q_NAMESPACE

/// Why the user moved the map: reported once when a gesture begins, so that a caller can stop
/// following the user's position, say.
enum class MapGesture {
    Pan, ///< one- or two-finger drag, or a mouse drag
    Pinch, ///< two fingers spreading or closing
    Rotate, ///< two fingers turning, or a Ctrl-drag
    Tilt, ///< two fingers dragged up or down together, or a Shift-drag
    DoubleTap, ///< zoom in one step about the tapped point
    Wheel, ///< mouse wheel or touchpad scroll zoom
    Keys, ///< arrow, plus and minus keys
};
Q_ENUM_NS(MapGesture)

} // namespace qvn::map
