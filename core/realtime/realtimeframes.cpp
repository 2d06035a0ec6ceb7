// SPDX-License-Identifier: MIT
#include "core/realtime/realtimeframes.h"

#include "realtime.pb.h"

namespace qvn::realtime {
namespace {

// Converts between the relay's frame structs and their protobuf bytes. `encodeFrame` visits the
// variant with `Encoder`, which fills the matching kind of a `pb::Frame`, and `decodeFrame` parses
// the bytes and switches on the kind that is set. Names, tokens and messages travel as UTF-8,
// while publication payloads pass through as raw bytes.
std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The length is passed explicitly, so zero bytes inside a payload survive.
std::string raw(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString text(const std::string &value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Makes a deep copy, which `encodeFrame` relies on: the serialized string it passes in is a
// temporary.
QByteArray bytes(const std::string &value)
{
    return QByteArray(value.data(), qsizetype(value.size()));
}

// `std::visit` needs an overload for every alternative, so a new frame type without one does not
// compile. Calling `mutable_…()` selects the kind even when the fields are empty: a Subscribe with
// an empty channel still arrives as a Subscribe.
struct Encoder
{
    qvn::realtime::pb::Frame &out;
    void operator()(const Connect &f) { out.mutable_connect()->set_token(utf8(f.token)); }
    void operator()(const Connected &f) { out.mutable_connected()->set_client_id(utf8(f.clientId)); }
    void operator()(const Subscribe &f) { out.mutable_subscribe()->set_channel(utf8(f.channel)); }
    void operator()(const Subscribed &f) { out.mutable_subscribed()->set_channel(utf8(f.channel)); }
    void operator()(const Unsubscribe &f) { out.mutable_unsubscribe()->set_channel(utf8(f.channel)); }
    void operator()(const Publication &f)
    {
        auto *m = out.mutable_publication();
        m->set_channel(utf8(f.channel));
        m->set_data(raw(f.data));
    }
    void operator()(const Publish &f)
    {
        auto *m = out.mutable_publish();
        m->set_channel(utf8(f.channel));
        m->set_data(raw(f.data));
    }
    void operator()(const Ping &f) { out.mutable_ping()->set_nonce(f.nonce); }
    void operator()(const Pong &f) { out.mutable_pong()->set_nonce(f.nonce); }
    void operator()(const Error &f)
    {
        auto *m = out.mutable_error();
        m->set_code(f.code);
        m->set_message(utf8(f.message));
        m->set_channel(utf8(f.channel));
    }
};

} // namespace

QByteArray encodeFrame(const Frame &frame)
{
    pb::Frame message;
    std::visit(Encoder { message }, frame);
    return bytes(message.SerializeAsString());
}

std::optional<Frame> decodeFrame(const QByteArray &data)
{
    pb::Frame m;
    // Empty input parses successfully as a message without a kind, so it passes this test and
    // gives nullopt at the end instead.
    if (!m.ParseFromArray(data.constData(), int(data.size())))
        return std::nullopt;
    switch (m.kind_case()) {
    case pb::Frame::kConnect:
        return Connect { text(m.connect().token()) };
    case pb::Frame::kConnected:
        return Connected { text(m.connected().client_id()) };
    case pb::Frame::kSubscribe:
        return Subscribe { text(m.subscribe().channel()) };
    case pb::Frame::kSubscribed:
        return Subscribed { text(m.subscribed().channel()) };
    case pb::Frame::kUnsubscribe:
        return Unsubscribe { text(m.unsubscribe().channel()) };
    case pb::Frame::kPublication:
        return Publication { text(m.publication().channel()), bytes(m.publication().data()) };
    case pb::Frame::kPublish:
        return Publish { text(m.publish().channel()), bytes(m.publish().data()) };
    case pb::Frame::kPing:
        return Ping { m.ping().nonce() };
    case pb::Frame::kPong:
        return Pong { m.pong().nonce() };
    case pb::Frame::kError:
        return Error { m.error().code(), text(m.error().message()), text(m.error().channel()) };
    // Listed in place of a `default`, so compilers can warn when a newly added kind is not
    // handled. A kind this schema does not know also ends up here.
    case pb::Frame::KIND_NOT_SET:
        break;
    }
    return std::nullopt;
}

} // namespace qvn::realtime
