// SPDX-License-Identifier: MIT
// Any bytes as another user's avatar record: reading it, choosing what to show and laying the
// figure out at 40 points never crash, and every shape is finite and inside the square.
#include "core/types/jsoncodec.h"
#include "profile/avatar/engine/avatardisplay.h"
#include "profile/avatar/engine/avatarfigurelayout.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qreal kSize = 40;

bool finite(qreal v)
{
    return std::isfinite(v);
}

void check(const qvn::AvatarShape &shape)
{
    const QRectF &r = shape.rect;
    if (!finite(r.x()) || !finite(r.y()) || !finite(r.width()) || !finite(r.height()) || !finite(shape.radius)
        || !finite(shape.bottomRadius) || !finite(shape.strokeWidth))
        std::abort();
    constexpr qreal kSlack = 1e-9;
    if (r.left() < -kSlack || r.top() < -kSlack || r.right() > kSize + kSlack || r.bottom() > kSize + kSlack)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<qvn::AvatarDTO> record;
    try {
        record = qvn::decodeJsonBytes<qvn::AvatarDTO>(bytes);
    } catch (const qvn::JsonDecodeError &) {
        // Not a record: the view shows the initials.
    }
    const qvn::AvatarDisplay display = qvn::AvatarDisplay::choose(record);
    const qvn::AvatarSpec spec = display.figure.value_or(qvn::AvatarSpec::fallback);
    for (const qvn::AvatarShape &shape : qvn::AvatarFigureLayout::shapes(spec, kSize))
        check(shape);
    (void)qvn::AvatarFigureLayout::pinKey(
        record, QStringLiteral("Ada"), qvn::AvatarPose::idle, kSize, QStringLiteral("Ada"), true, false);
    return 0;
}
