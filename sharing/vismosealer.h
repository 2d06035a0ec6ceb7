// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/sharingrecords.h"

#include <QList>

namespace qvn {

/// The items of one upload of sealed positions: each plaintext sealed to each key, keys
/// outermost, both in the given orders, each item carrying its key's `deviceId` unchanged (a
/// device id or "acct:<user id>"). Items that cannot be made are left out: a key that is
/// empty, not Base64 or not 32 bytes, a record that does not encode (a number that is not
/// finite) or does not seal. Pure and stateless: any thread. Each seal costs two X25519
/// operations, so a caller on the main thread moves large fan-outs to a worker.
class VismoSealer
{
public:
    [[nodiscard]] static QList<BlobItem> sealAll(
        const QList<DeviceKeyDTO> &keys, const QList<VismoPlaintext> &plaintexts);
};

} // namespace qvn
