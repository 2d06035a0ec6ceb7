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

// Codable records: their field tables and codecs are compiled once, in sharingrecords.cpp.
QVN_JSON_RECORD(SharingTarget);
QVN_JSON_RECORD(SharingDTO);
QVN_JSON_RECORD(SharingUpdateBody);
QVN_JSON_RECORD(InboxItemDTO);
QVN_JSON_RECORD(BlobItem);
QVN_JSON_RECORD(BlobsBody);
QVN_JSON_RECORD(DeviceKeyDTO);
QVN_JSON_RECORD(DeviceKeyBody);
QVN_JSON_RECORD(KeyBlobDTO);
QVN_JSON_RECORD(AccountKeyDTO);
QVN_JSON_RECORD(AccountKeyBody);
QVN_JSON_RECORD(VismoPlaintext);

} // namespace qvn
