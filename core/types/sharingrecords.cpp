// SPDX-License-Identifier: MIT
#include "core/types/sharingrecords.h"

namespace qvn {

// Field tables of the records declared in sharingrecords.h.

template <> struct JsonRecord<SharingTarget>
{
    // The table accepts both members as optional and does not pick between them; setting just one
    // is up to whoever builds the target.
    static constexpr auto fields = std::tuple { jsonField("userId", &SharingTarget::userId),
        jsonField("groupId", &SharingTarget::groupId) };
};

template <> struct JsonRecord<SharingDTO>
{
    // An absent list and an empty one are different values, so test the optional before reading
    // its targets.
    static constexpr auto fields
        = std::tuple { jsonField("enabled", &SharingDTO::enabled), jsonField("targets", &SharingDTO::targets),
              jsonField("disabledTargets", &SharingDTO::disabledTargets) };
};

template <> struct JsonRecord<SharingUpdateBody>
{
    // Neither member can be absent, unlike in `SharingDTO`. A default-built body therefore says
    // "disabled, no targets"; to change only the switch, fill in the current targets as well.
    static constexpr auto fields = std::tuple { jsonField("targets", &SharingUpdateBody::targets),
        jsonField("enabled", &SharingUpdateBody::enabled) };
};

template <> struct JsonRecord<InboxItemDTO>
{
    // The names after the rule are further keys for the same member, so an item that carries only
    // "from_user_id" still fills `senderUserId`. The rule argument has to come before them.
    static constexpr auto fields = std::tuple { jsonField("senderUserId", &InboxItemDTO::senderUserId,
                                                    JsonFieldRule::Strict, "senderId", "fromUserId"),
        jsonField("senderDeviceId", &InboxItemDTO::senderDeviceId),
        jsonField("recipientDeviceId", &InboxItemDTO::recipientDeviceId),
        jsonField("ciphertextB64", &InboxItemDTO::ciphertextB64),
        jsonField("ts", &InboxItemDTO::ts, JsonFieldRule::Strict, "createdAt") };
};

template <> struct JsonRecord<BlobItem>
{
    static constexpr auto fields = std::tuple { jsonField("recipientDeviceId", &BlobItem::recipientDeviceId),
        jsonField("ciphertextB64", &BlobItem::ciphertextB64) };
};

template <> struct JsonRecord<BlobsBody>
{
    // The list sits under a key, making the body an object and not a bare array. A position for
    // three devices takes three items.
    static constexpr auto fields = std::tuple { jsonField("items", &BlobsBody::items) };
};

template <> struct JsonRecord<DeviceKeyDTO>
{
    // The key stays Base64 text here: 32 raw bytes give 44 characters with padding. Decoding and
    // checking the length are left to the reader.
    static constexpr auto fields = std::tuple { jsonField("deviceId", &DeviceKeyDTO::deviceId),
        jsonField("pubkeyB64", &DeviceKeyDTO::pubkeyB64) };
};

template <> struct JsonRecord<DeviceKeyBody>
{
    // The signature is made over the decoded key bytes, so verifying it against the text of
    // `pubkeyB64` would fail.
    static constexpr auto fields = std::tuple { jsonField("deviceId", &DeviceKeyBody::deviceId),
        jsonField("pubkeyB64", &DeviceKeyBody::pubkeyB64),
        jsonField("signatureB64", &DeviceKeyBody::signatureB64) };
};

template <> struct JsonRecord<KeyBlobDTO>
{
    // `v` and `alg` may be missing while the nonce and ciphertext are plain strings, so look at
    // the optionals before choosing how to unwrap.
    static constexpr auto fields
        = std::tuple { jsonField("v", &KeyBlobDTO::v), jsonField("alg", &KeyBlobDTO::alg),
              jsonField("nonceB64", &KeyBlobDTO::nonceB64), jsonField("ctB64", &KeyBlobDTO::ctB64) };
};

template <> struct JsonRecord<AccountKeyDTO>
{
    static constexpr auto fields = std::tuple { jsonField("pubkeyB64", &AccountKeyDTO::pubkeyB64),
        jsonField("keyBlob", &AccountKeyDTO::keyBlob) };
};

template <> struct JsonRecord<AccountKeyBody>
{
    static constexpr auto fields = std::tuple { jsonField("pubkeyB64", &AccountKeyBody::pubkeyB64),
        jsonField("keyBlob", &AccountKeyBody::keyBlob), jsonField("replace", &AccountKeyBody::replace) };
};

template <> struct JsonRecord<VismoPlaintext>
{
    // These keys travel inside the sealed data, so the sending and receiving devices must agree on
    // them. `ts` is a number of seconds here, such as 1.5 for 1500 ms, whereas `InboxItemDTO::ts`
    // is text.
    static constexpr auto fields = std::tuple { jsonField("lon", &VismoPlaintext::lon),
        jsonField("lat", &VismoPlaintext::lat), jsonField("levelId", &VismoPlaintext::levelId),
        jsonField("building", &VismoPlaintext::building), jsonField("roomId", &VismoPlaintext::roomId),
        jsonField("accuracyM", &VismoPlaintext::accuracyM), jsonField("poseId", &VismoPlaintext::poseId),
        jsonField("ts", &VismoPlaintext::ts), jsonField("event", &VismoPlaintext::event) };
};

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<SharingTarget>;
template struct JsonRecordCodec<SharingDTO>;
template struct JsonRecordCodec<SharingUpdateBody>;
template struct JsonRecordCodec<InboxItemDTO>;
template struct JsonRecordCodec<BlobItem>;
template struct JsonRecordCodec<BlobsBody>;
template struct JsonRecordCodec<DeviceKeyDTO>;
template struct JsonRecordCodec<DeviceKeyBody>;
template struct JsonRecordCodec<KeyBlobDTO>;
template struct JsonRecordCodec<AccountKeyDTO>;
template struct JsonRecordCodec<AccountKeyBody>;
// Keep this list in step with the tables above and the `QVN_JSON_RECORD` lines in the header.
template struct JsonRecordCodec<VismoPlaintext>;

} // namespace qvn
