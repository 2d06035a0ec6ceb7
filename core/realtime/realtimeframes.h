// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

/// The relay's frames as plain values, so that neither the client nor the relay
/// needs the generated protobuf types in its headers. Encoding is one binary
/// WebSocket message per frame (see realtime.proto).
namespace qvn::realtime {

struct Connect
{
    QString token;
};
struct Connected
{
    QString clientId;
};
struct Subscribe
{
    QString channel;
};
struct Subscribed
{
    QString channel;
};
struct Unsubscribe
{
    QString channel;
};
struct Publication
{
    QString channel;
    QByteArray data;
};
struct Publish
{
    QString channel;
    QByteArray data;
};
struct Ping
{
    std::uint64_t nonce = 0;
};
struct Pong
{
    std::uint64_t nonce = 0;
};
struct Error
{
    std::uint32_t code = 0;
    QString message;
    QString channel;
};

using Frame = std::variant<Connect, Connected, Subscribe, Subscribed, Unsubscribe, Publication, Publish, Ping,
    Pong, Error>;

/// Serialises one frame.
[[nodiscard]] QByteArray encodeFrame(const Frame &frame);

/// Parses one frame; nullopt for bytes that are not a frame or a frame of a kind this
/// build does not know (an empty oneof).
[[nodiscard]] std::optional<Frame> decodeFrame(const QByteArray &bytes);

} // namespace qvn::realtime
