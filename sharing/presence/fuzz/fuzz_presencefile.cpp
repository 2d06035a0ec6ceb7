// SPDX-License-Identifier: MIT
// A presence file of any bytes: decoded whole or refused; what decodes encodes and decodes
// back to lists of the same times (texts may differ where the input held broken UTF-16
// escapes), and its statistics compute.
#include "sharing/presence/presencefile.h"
#include "sharing/presence/presencestats.h"

#include <QDateTime>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto contents = qvn::PresenceFile::decode(QByteArrayView(data, qsizetype(size)));
    if (!contents)
        return 0;
    const auto again = qvn::PresenceFile::decode(qvn::PresenceFile::encode(*contents));
    if (!again || again->samples.size() != contents->samples.size()
        || again->friends.size() != contents->friends.size())
        std::abort();
    for (qsizetype i = 0; i < contents->samples.size(); ++i) {
        if (again->samples[i].ts != contents->samples[i].ts)
            std::abort();
    }
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767261600, QTimeZone::utc());
    (void)qvn::PresenceStats::compute(contents->samples, contents->friends, now);
    return 0;
}
