// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/jsoncodec.h"

namespace qvn {

/// An identifier the server sends as text or as a number. Read as: a string unchanged; a
/// number truncated toward zero and written in decimal; anything else fails with
/// "id is neither string nor number". Written back as text.
struct FlexibleID
{
    QString value;

    friend bool operator==(const FlexibleID &, const FlexibleID &) = default;
};

template <> struct JsonCodec<FlexibleID>
{
    static QJsonValue encode(const FlexibleID &id, JsonKeyStyle) { return id.value; }
    static FlexibleID decode(const QJsonValue &json);
};

/// The identifier text of a JSON value, or nothing when it is neither string nor number.
[[nodiscard]] std::optional<QString> flexibleIdText(const QJsonValue &json);

} // namespace qvn
