// SPDX-License-Identifier: MIT
#include "ui/kitfeedback.h"

#include "platform/feedback/desktopfeedback.h"

namespace qvn {

namespace {
// Hands out the installed feedback object, or a desktop one that is built on the first call that
// needs it and then kept.
Feedback *g_installedFeedback = nullptr;
}

Feedback &KitFeedback::current()
{
    if (g_installedFeedback)
        return *g_installedFeedback;
    static DesktopFeedback desktop;
    return desktop;
}

void KitFeedback::install(Feedback *feedback)
{
    g_installedFeedback = feedback;
}

} // namespace qvn
