// SPDX-License-Identifier: MIT
// Any bytes as a lunch channel message: classifying never crashes, and a message it follows
// always names a session (never the empty id, which would address the session collection).
#include "food/engine/lunchmessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    const qvn::LunchMessage message = qvn::LunchMessage::classify(payload);
    if (message.action == qvn::LunchMessage::Action::follow
        && (message.sessionId.isEmpty() || message.sessionId.size() > qvn::LunchMessage::kMaxSessionIdLength))
        std::abort();
    return 0;
}
