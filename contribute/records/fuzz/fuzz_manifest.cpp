// SPDX-License-Identifier: MIT
// Any bytes as a "manifest.json": decoding never crashes, and a decoded manifest writes back
// to a file that decodes to the same manifest.
#include "contribute/records/uploadmanifest.h"

#include <cstdlib>

using namespace qvn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto manifest
        = UploadManifest::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!manifest)
        return 0;
    (void)manifest->pendingChunks();
    const auto again = UploadManifest::decode(manifest->encode());
    if (!again || !(*again == *manifest))
        std::abort();
    return 0;
}
