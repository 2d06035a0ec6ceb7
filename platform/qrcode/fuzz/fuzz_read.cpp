// SPDX-License-Identifier: MIT
// Any grey buffer as a camera frame: the first two bytes give the width (1–256), the rest are
// the pixels, as many rows as they fill. Reading never crashes and never reads past the buffer.
#include "platform/qrcode/qrreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int width = 1 + ((int(data[0]) << 8 | int(data[1])) % 256);
    const size_t pixels = size - 2;
    const int height = int(pixels / size_t(width));
    if (height == 0)
        return 0;
    (void)qvn::readQrCodes(data + 2, width, height, width);
    return 0;
}
