// SPDX-License-Identifier: MIT
#include "core/types/sharingrecords.h"

namespace qvn {

// The codecs of the field tables in sharingrecords.h, compiled here once for every reader.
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
template struct JsonRecordCodec<VismoPlaintext>;

} // namespace qvn
