// SPDX-License-Identifier: MIT
#pragma once

class QObject;

namespace qvn {

/// Whether every walk map under `root` (its object tree) that shows a walk has its style and
/// the rooms its screen bound to it, with no room load of a guided walk screen under way: the
/// next frame draws the map whole. For whatever pictures a window (the shot tool, the demo);
/// it waits on nothing itself. Main thread.
[[nodiscard]] bool walkMapsReady(const QObject &root);

} // namespace qvn
