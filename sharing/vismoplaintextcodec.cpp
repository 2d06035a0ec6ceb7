// SPDX-License-Identifier: MIT
#include "sharing/vismoplaintextcodec.h"

#include "core/types/jsoncodec.h"

#include <cmath>

namespace qvn {

namespace {

// Wraps the shared JSON functions so that failure comes back as an empty optional: encode checks
// its four numbers first, and decode catches the parser's error. An absent number passes this
// check, since its field is simply left out.
bool finite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

} // namespace

std::optional<QByteArray> VismoPlaintextCodec::encode(const VismoPlaintext &message)
{
    if (!finite(message.lon) || !finite(message.lat) || !finite(message.accuracyM) || !finite(message.ts))
        return std::nullopt;
    return encodeJsonBytes(message, JsonKeyStyle::SnakeCase);
}

std::optional<VismoPlaintext> VismoPlaintextCodec::decode(QByteArrayView json)
{
    try {
        const QJsonValue value = parseJsonBytes(json.toByteArray());
        // Parsing "[]" succeeds, so the shape is tested separately.
        if (!value.isObject())
            return std::nullopt;
        return decodeJson<VismoPlaintext>(value);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

} // namespace qvn
