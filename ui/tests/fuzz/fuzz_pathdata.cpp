// SPDX-License-Identifier: MIT
// Fuzz target: path data from outside (splash assets, the map's own highlight path) must never
// crash the parser, and what it returns must be drawable.
#include "ui/pathdata.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qvn::PathDataResult result = qvn::parsePathDataChecked(text);
    for (int i = 0; i < result.path.elementCount(); ++i) {
        const QPainterPath::Element e = result.path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            __builtin_trap();
    }
    (void)result.path.boundingRect();
    return 0;
}
