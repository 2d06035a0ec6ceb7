// SPDX-License-Identifier: MIT
// Any bytes as an uploaded calendar file: the reader returns, within its bounds, and the
// course numbers of what it read can be looked up.
#include "timetable/engine/coursenumbers.h"
#include "tools/devserver/icscalendarreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qvn::dev::IcsReading reading = qvn::dev::readIcsCalendar(bytes, 200);
    if (reading.eventsRead > 200 || reading.events.size() > reading.eventsRead)
        __builtin_trap();
    for (const qvn::dev::IcsEventText &event : reading.events)
        (void)qvn::timetable::courseNumbers(event.summary + u'\n' + event.description);
    return 0;
}
