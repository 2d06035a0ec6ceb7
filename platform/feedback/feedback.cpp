// SPDX-License-Identifier: MIT
#include "platform/feedback/feedback.h"

namespace qvn {

bool Feedback::announce(const QString &text)
{
    // Spoken feedback exists only for screen-reader users; everyone else sees the banner.
    if (text.isEmpty() || !isScreenReaderRunning())
        return false;
    postAnnouncement(text);
    return true;
}

} // namespace qvn
