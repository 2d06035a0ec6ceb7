// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a relay payload and as an inbox answer. Reading must never crash
// and must keep its bounds: a control message or items, never both; at most kMaxItems items,
// each with a ciphertext of 1 to kMaxCiphertextChars characters.
#include "sharing/service/payload/vismopayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkItems(const QList<qvn::InboxItemDTO> &items)
{
    if (items.size() > qvn::VismoPayloadReader::kMaxItems)
        std::abort();
    for (const qvn::InboxItemDTO &item : items) {
        if (item.ciphertextB64.isEmpty()
            || item.ciphertextB64.size() > qvn::VismoPayloadReader::kMaxCiphertextChars)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qvn::VismoPayload relay = qvn::VismoPayloadReader::readRelay(bytes);
    if (relay.control && !relay.items.isEmpty())
        std::abort();
    if (relay.control && relay.control->kind == qvn::VismoControl::Kind::vanish
        && (!relay.control->userId || relay.control->userId->isEmpty()))
        std::abort();
    checkItems(relay.items);
    checkItems(qvn::VismoPayloadReader::readInbox(bytes));
    return 0;
}
