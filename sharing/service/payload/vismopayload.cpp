// SPDX-License-Identifier: MIT
#include "sharing/service/payload/vismopayload.h"

#include "core/types/itemsorarray.h"

namespace qvn {

namespace {

/// The four optional texts a control message may carry; a field of another type makes the
/// object no control message at all.
struct ControlMessage
{
    std::optional<QString> type;
    std::optional<QString> event;
    std::optional<QString> senderUserId;
    std::optional<QString> userId;
};

} // namespace

// A specialisation has to stand in the template's own namespace, so the unnamed namespace is
// closed before it and opened again after it.
template <> struct JsonRecord<ControlMessage>
{
    static constexpr auto fields = std::tuple { jsonField("type", &ControlMessage::type),
        jsonField("event", &ControlMessage::event), jsonField("senderUserId", &ControlMessage::senderUserId),
        jsonField("userId", &ControlMessage::userId) };
};

namespace {

std::optional<QJsonValue> parse(QByteArrayView bytes)
{
    // Checked before toByteArray copies the view, so an oversized payload costs neither a copy nor
    // a parse. Exactly 8388608 bytes still pass.
    if (bytes.size() > VismoPayloadReader::kMaxPayloadBytes)
        return std::nullopt;
    try {
        return parseJsonBytes(bytes.toByteArray());
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

std::optional<VismoControl> controlOf(const QJsonValue &json)
{
    ControlMessage message;
    try {
        message = decodeJson<ControlMessage>(json);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
    // A vanish without a sender names nobody to drop, so it is not taken here; it can still count
    // as keys_changed through its event.
    if (message.type == u"vanish" && message.senderUserId && !message.senderUserId->isEmpty())
        return VismoControl { VismoControl::Kind::vanish, message.senderUserId };
    if (message.type == u"keys_changed" || message.event == u"keys_changed")
        return VismoControl { VismoControl::Kind::keysChanged, message.userId };
    return std::nullopt;
}

std::optional<InboxItemDTO> itemOf(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    try {
        InboxItemDTO item = decodeJson<InboxItemDTO>(json);
        if (item.ciphertextB64.isEmpty()
            || item.ciphertextB64.size() > VismoPayloadReader::kMaxCiphertextChars)
            return std::nullopt;
        return item;
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

/// The array a list answer carries: the value itself, or the first list key holding an array.
QJsonArray listOf(const QJsonValue &json)
{
    if (json.isArray())
        return json.toArray();
    const QJsonObject object = json.toObject();
    // The first key that holds an array wins, even an empty array. A value that is no object
    // becomes an empty object above, so no key matches and the list is empty.
    for (const char *key : kListKeys) {
        const QJsonValue inner = object.value(QLatin1String(key));
        if (inner.isArray())
            return inner.toArray();
    }
    return {};
}

QList<InboxItemDTO> itemsOf(const QJsonValue &json)
{
    const QJsonArray list = listOf(json);
    QList<InboxItemDTO> items;
    for (const QJsonValue &element : list) {
        if (auto item = itemOf(element))
            items.append(std::move(*item));
    }
    // Counts only the items that could be read, as the others were skipped above. With 1003 items
    // the first 3 go and the last 1000 keep their order.
    if (items.size() > VismoPayloadReader::kMaxItems)
        items.remove(0, items.size() - VismoPayloadReader::kMaxItems);
    return items;
}

} // namespace

VismoPayload VismoPayloadReader::readRelay(QByteArrayView bytes)
{
    const auto json = parse(bytes);
    if (!json)
        return {};
    if (auto control = controlOf(*json))
        return { std::move(control), {} };
    // An object that merely wraps a list has no ciphertext, so itemOf refuses it and it goes on to
    // itemsOf.
    if (auto item = itemOf(*json))
        return { std::nullopt, { std::move(*item) } };
    return { std::nullopt, itemsOf(*json) };
}

QList<InboxItemDTO> VismoPayloadReader::readInbox(QByteArrayView bytes)
{
    const auto json = parse(bytes);
    // An unreadable answer and an empty inbox both give an empty list, so a caller cannot tell
    // them apart.
    return json ? itemsOf(*json) : QList<InboxItemDTO> {};
}

} // namespace qvn
