// SPDX-License-Identifier: MIT
// The body of a refused route request, as any server may send it: a detail or nothing, never a
// crash; a detail is never blank and always turns into a message ending with a full stop.
#include "core/failuretext.h"
#include "navigate/navroutedisplay.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> detail = qvn::serverDetail(body);
    if (detail
        && std::all_of(detail->cbegin(), detail->cend(), [](QChar c) { return c == u' ' || c == u'\t'; }))
        std::abort(); // blank details are passed over
    if (!qvn::NavRouteDisplay::noRouteMessage(detail).endsWith(u'.'))
        std::abort();
    return 0;
}
