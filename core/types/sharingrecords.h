// SPDX-License-Identifier: MIT
#pragma once

// Records of location sharing: sharing targets, inbox items, device and account keys, and the
// sealed plaintext.

#include "core/types/jsoncodec.h"

namespace qvn {

/// A user or a group the own position is shared with (exactly one of the two is set).
struct SharingTarget
{
    std::optional<QString> userId;
    std::optional<QString> groupId;
    friend bool operator==(const SharingTarget &, const SharingTarget &) = default;
};

/// Answer of GET "/api/vismo/sharing".
struct SharingDTO
{
    std::optional<bool> enabled;
    std::optional<QList<SharingTarget>> targets;
    std::optional<QList<SharingTarget>> disabledTargets;
    friend bool operator==(const SharingDTO &, const SharingDTO &) = default;
};

/// Body of PUT "/api/vismo/sharing".
struct SharingUpdateBody
{
    QList<SharingTarget> targets;
    bool enabled = false;
    friend bool operator==(const SharingUpdateBody &, const SharingUpdateBody &) = default;
};

/// One sealed position waiting in the inbox.
struct InboxItemDTO
{
    std::optional<QString> senderUserId; ///< from "sender_user_id", "sender_id" or "from_user_id"
    std::optional<QString> senderDeviceId;
    std::optional<QString> recipientDeviceId;
    QString ciphertextB64;
    std::optional<QString> ts; ///< from "ts", else "created_at"
    friend bool operator==(const InboxItemDTO &, const InboxItemDTO &) = default;
};

/// One sealed blob for one recipient device (body of POST "/api/vismo/blobs").
struct BlobItem
{
    QString recipientDeviceId;
    QString ciphertextB64;
    friend bool operator==(const BlobItem &, const BlobItem &) = default;
};

struct BlobsBody
{
    QList<BlobItem> items;
    friend bool operator==(const BlobsBody &, const BlobsBody &) = default;
};

/// A device's published agreement key.
struct DeviceKeyDTO
{
    QString deviceId;
    QString pubkeyB64; ///< Base64 of a raw 32-byte X25519 public key
    friend bool operator==(const DeviceKeyDTO &, const DeviceKeyDTO &) = default;
};

/// Body of PUT "/api/keys/devices": the agreement key signed with the identity key.
struct DeviceKeyBody
{
    QString deviceId;
    QString pubkeyB64;
    QString signatureB64; ///< Base64 of the Ed25519 signature over the 32 raw key bytes
    friend bool operator==(const DeviceKeyBody &, const DeviceKeyBody &) = default;
};

/// A wrapped account private key.
struct KeyBlobDTO
{
    std::optional<int> v;
    std::optional<QString> alg;
    QString nonceB64;
    QString ctB64;
    friend bool operator==(const KeyBlobDTO &, const KeyBlobDTO &) = default;
};

/// Answer of GET "/api/keys/account".
struct AccountKeyDTO
{
    QString pubkeyB64;
    KeyBlobDTO keyBlob;
    friend bool operator==(const AccountKeyDTO &, const AccountKeyDTO &) = default;
};

/// Body of PUT "/api/keys/account".
struct AccountKeyBody
{
    QString pubkeyB64;
    KeyBlobDTO keyBlob;
    bool replace = false;
    friend bool operator==(const AccountKeyBody &, const AccountKeyBody &) = default;
};

/// The plaintext of a sealed position: only present fields are written.
struct VismoPlaintext
{
    std::optional<double> lon;
    std::optional<double> lat;
    std::optional<QString> levelId;
    std::optional<QString> building;
    std::optional<QString> roomId;
    std::optional<double> accuracyM;
    std::optional<QString> poseId;
    std::optional<double> ts; ///< seconds since 1970
    std::optional<QString> event;
    friend bool operator==(const VismoPlaintext &, const VismoPlaintext &) = default;
};

template <> struct JsonRecord<SharingTarget>
{
    static constexpr auto fields = std::tuple { jsonField("userId", &SharingTarget::userId),
        jsonField("groupId", &SharingTarget::groupId) };
};

template <> struct JsonRecord<SharingDTO>
{
    static constexpr auto fields
        = std::tuple { jsonField("enabled", &SharingDTO::enabled), jsonField("targets", &SharingDTO::targets),
              jsonField("disabledTargets", &SharingDTO::disabledTargets) };
};

template <> struct JsonRecord<SharingUpdateBody>
{
    static constexpr auto fields = std::tuple { jsonField("targets", &SharingUpdateBody::targets),
        jsonField("enabled", &SharingUpdateBody::enabled) };
};

template <> struct JsonRecord<InboxItemDTO>
{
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
    static constexpr auto fields = std::tuple { jsonField("items", &BlobsBody::items) };
};

template <> struct JsonRecord<DeviceKeyDTO>
{
    static constexpr auto fields = std::tuple { jsonField("deviceId", &DeviceKeyDTO::deviceId),
        jsonField("pubkeyB64", &DeviceKeyDTO::pubkeyB64) };
};

template <> struct JsonRecord<DeviceKeyBody>
{
    static constexpr auto fields = std::tuple { jsonField("deviceId", &DeviceKeyBody::deviceId),
        jsonField("pubkeyB64", &DeviceKeyBody::pubkeyB64),
        jsonField("signatureB64", &DeviceKeyBody::signatureB64) };
};

template <> struct JsonRecord<KeyBlobDTO>
{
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
    static constexpr auto fields = std::tuple { jsonField("lon", &VismoPlaintext::lon),
        jsonField("lat", &VismoPlaintext::lat), jsonField("levelId", &VismoPlaintext::levelId),
        jsonField("building", &VismoPlaintext::building), jsonField("roomId", &VismoPlaintext::roomId),
        jsonField("accuracyM", &VismoPlaintext::accuracyM), jsonField("poseId", &VismoPlaintext::poseId),
        jsonField("ts", &VismoPlaintext::ts), jsonField("event", &VismoPlaintext::event) };
};

// The codecs of the tables above are compiled once, in sharingrecords.cpp.
extern template struct JsonRecordCodec<SharingTarget>;
extern template struct JsonRecordCodec<SharingDTO>;
extern template struct JsonRecordCodec<SharingUpdateBody>;
extern template struct JsonRecordCodec<InboxItemDTO>;
extern template struct JsonRecordCodec<BlobItem>;
extern template struct JsonRecordCodec<BlobsBody>;
extern template struct JsonRecordCodec<DeviceKeyDTO>;
extern template struct JsonRecordCodec<DeviceKeyBody>;
extern template struct JsonRecordCodec<KeyBlobDTO>;
extern template struct JsonRecordCodec<AccountKeyDTO>;
extern template struct JsonRecordCodec<AccountKeyBody>;
extern template struct JsonRecordCodec<VismoPlaintext>;

} // namespace qvn
