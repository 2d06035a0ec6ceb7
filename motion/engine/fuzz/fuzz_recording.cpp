// SPDX-License-Identifier: MIT
// Any bytes as a motion recording: read or refused with a reason, never a crash.
#include "motion/engine/motionrecordingreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto summary = qvn::MotionRecordingReader::read(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), &error);
    if (!summary && error.isEmpty())
        __builtin_trap();
    return 0;
}
