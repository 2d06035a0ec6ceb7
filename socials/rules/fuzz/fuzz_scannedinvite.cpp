// SPDX-License-Identifier: MIT
// Any text a camera might read: filtering never crashes, and an accepted code is 1 to 64
// printable ASCII characters that `parseInviteCode` would also have taken from the text.
#include "core/types/invitecode.h"
#include "socials/rules/scannedinvite.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> code = qvn::scannedInviteCode(text);
    if (code && (!qvn::isScannedInviteCode(*code) || qvn::parseInviteCode(text) != code))
        std::abort();
    return 0;
}
