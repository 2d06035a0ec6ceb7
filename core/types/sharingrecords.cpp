// SPDX-License-Identifier: MIT
#include "core/types/sharingrecords.h"

namespace qvn {

// The codecs of the field tables in sharingrecords.h, compiled here once for every reader.
template struct JsonCodec<SharingTarget>;
template struct JsonCodec<SharingDTO>;
template struct JsonCodec<SharingUpdateBody>;
template struct JsonCodec<InboxItemDTO>;
template struct JsonCodec<BlobItem>;
template struct JsonCodec<BlobsBody>;
template struct JsonCodec<DeviceKeyDTO>;
template struct JsonCodec<DeviceKeyBody>;
template struct JsonCodec<KeyBlobDTO>;
template struct JsonCodec<AccountKeyDTO>;
template struct JsonCodec<AccountKeyBody>;
template struct JsonCodec<VismoPlaintext>;

} // namespace qvn
