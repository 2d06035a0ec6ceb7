// SPDX-License-Identifier: MIT
// Any bytes as a package's copyright file: the reader answers, never crashes, keeps at most
// its limit of holders, none empty, and the row text ends with a full stop.
#include "tools/licences/copyrightfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const qvn::CopyrightFile file
        = qvn::CopyrightFile::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (file.holders.size() > qvn::CopyrightFile::kMaxHolders || file.holders.contains(QString())
        || !file.rowText().endsWith(u'.'))
        std::abort();
    return 0;
}
