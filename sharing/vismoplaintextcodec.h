// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/sharingrecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace qvn {

/// The JSON form of the sealed location message's plaintext: one UTF-8 object with snake_case
/// keys ("lon", "lat", "level_id", "building", "room_id", "accuracy_m", "pose_id", "ts",
/// "event"), absent fields left out (never null), so an empty message is "{}". Reading converts
/// the keys back, takes every field as optional and ignores unknown keys. Stateless; any thread.
class VismoPlaintextCodec
{
public:
    /// The object's bytes; none when a number is NaN or infinite (JSON cannot carry it).
    [[nodiscard]] static std::optional<QByteArray> encode(const VismoPlaintext &message);
    /// The message; none when the bytes are not one JSON object whose fields have their types.
    [[nodiscard]] static std::optional<VismoPlaintext> decode(QByteArrayView json);
};

} // namespace qvn
