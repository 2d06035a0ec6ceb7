// SPDX-License-Identifier: MIT
// Messages a running instance reads from later launches of the app.
#include "platform/appentry/entryrequest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto request = qvn::EntryRequest::decode(message)) {
        // What decodes must encode back to the same request.
        if (qvn::EntryRequest::decode(request->encode()) != request)
            __builtin_trap();
    }
    return 0;
}
