// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a frame log. Reading never crashes, and what it keeps is sound:
// finite timestamps, depth maps whose bytes match their size.
#include "platform/ar/arframelog.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto log = qvn::ArFrameLog::parse(bytes, QStringLiteral("/nonexistent"));
    if (!log)
        return 0;
    for (const qvn::ArLogEntry &entry : log->entries) {
        if (!std::isfinite(qvn::timestampOf(entry)))
            std::abort();
        if (const auto *frame = std::get_if<qvn::ArFrame>(&entry)) {
            for (const float v : frame->transform)
                if (!std::isfinite(v))
                    std::abort();
            if (frame->depth) {
                const size_t pixels
                    = size_t(frame->depth->size.width()) * size_t(frame->depth->size.height());
                if (frame->depth->depth.size() != pixels
                    || (!frame->depth->confidence.empty() && frame->depth->confidence.size() != pixels))
                    std::abort();
            }
        }
    }
    return 0;
}
