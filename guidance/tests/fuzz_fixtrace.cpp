// SPDX-License-Identifier: MIT
// Fix-trace reader on arbitrary bytes (a trace file handed to the replay tool, a demo friend's
// walk): fixes or a reason, never a crash; every fix it accepts has finite numbers.
#include "guidance/fixtrace.h"

#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)qvn::FixTrace::verticalOrders(bytes);
    QString error;
    const auto fixes = qvn::FixTrace::parse(bytes, &error);
    if (!fixes) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    for (const qvn::TraceFix &fix : qvn::FixTrace::withNoise(*fixes, 3, 1)) {
        if (!std::isfinite(fix.t) || !std::isfinite(fix.accuracy))
            std::abort();
    }
    for (const qvn::TraceFix &fix : *fixes) {
        if (!std::isfinite(fix.lon) || !std::isfinite(fix.lat))
            std::abort();
    }
    return 0;
}
