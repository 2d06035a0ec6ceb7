// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arconfiguration.h"

#include <QList>
#include <QSize>

namespace qvn {

/// The world-tracking configuration of a walk: gravity-aligned with autofocus; with the
/// overlay, horizontal plane detection and the default video format; without it no planes and
/// the format of the smallest image area (the earlier of equal ones in `formats`), which keeps
/// the camera cheap; scene depth when `depth`. Pure.
[[nodiscard]] ArConfiguration makeArConfiguration(const QList<QSize> &formats, bool depth, bool overlay);

} // namespace qvn
